/*
 * Prints a document through one shared printer, so settings made in the setup dialog carry over to
 * the next print.
 */
#include "app/PrintCommand.h"

#include <QPrintDialog>
#include <QPrinter>

#include <new>

#include "app/ProgressWin.h"
#include "app/childwin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/PrintOutWin.h"

namespace gesk {

QPrinter& MainPrinter() {
  // Created on first use and never deleted, so no destructor runs for it at exit.
  static QPrinter* printer = [] {
    auto* p = new QPrinter(QPrinter::HighResolution);
    p->setFullPage(true);
    return p;
  }();
  return *printer;
}

void PrintCommand(TMDIChild* child) {
  if (child == nullptr || child->GetEngine() == nullptr || FormPrintOut == nullptr) return;
  CMangaEngine& engine = *child->GetEngine();
  QPrinter& printer = MainPrinter();
  if (!FormPrintOut->Prepare(&printer, engine)) return;
  // Starts each print at one copy, whatever was chosen last time.
  FormPrintOut->UpDownNum->setValue(1);
  FormPrintOut->UpDownNum->setEnabled(true);
  if (FormPrintOut->ShowModal() != mrOk) return;
  printer.setCopyCount(FormPrintOut->UpDownNum->value());
  CQtPrintTarget target(printer);
  // Both ways out below call EndProgress, which hides the progress window and restores the cursor.
  BeginProgress(false);
  try {
    PrintDocument(target, engine, PrintPageOf(FormPrintOut->Metrics()),
                  FormPrintOut->ComboBoxPos->currentIndex(), GetProgressCallback());
  } catch (const std::bad_alloc&) {
    // Memory ran out part way: the bands drawn so far must not go out as a
    // document. The command's guard tells the user.
    target.Abort();
    EndProgress();
    throw;
  }
  EndProgress();
}

void PrintSetupCommand(QWidget* parent) {
  QPrintDialog dialog(&MainPrinter(), parent);
  dialog.exec();
  // Set again after the dialog, so that (0, 0) remains the paper's corner whatever the dialog
  // changed.
  MainPrinter().setFullPage(true);
}

}  // namespace gesk
