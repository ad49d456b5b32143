/*
 * Creates the program's shared windows, wires them together and takes them down again. CreateForms
 * expects MainForm to exist and works in dependency order: hosts, panels, dialogs, their settings,
 * the links between them, and finally FormLast, whose constructor does the last start-up work. The
 * windows are reached through global pointers, so the callbacks set here test those pointers each
 * time they run. DestroyForms goes through the same steps backwards.
 */
#include "app/Forms.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <vector>

#include "app/ProgressWin.h"
#include "ui/ResourceWin.h"
#include "ui/dialogs/about.h"
#include "app/childwin.h"
#include "app/main.h"
#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "input/Tablet.h"
#include "platform/Platform.h"
#include "ui/FormInstance.h"
#include "ui/dialogs/BrushDesignWin.h"
#include "ui/dialogs/DialogForms.h"
#include "ui/dialogs/DialogSettings.h"
#include "ui/dialogs/FilterHost.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/Object3DWin.h"
#include "ui/dialogs/ObjectTextWin.h"
#include "ui/dialogs/PSDOptionWin.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/BrushControlWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/ColorWin.h"
#include "ui/panels/ControlWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/ObjectWin.h"
#include "ui/panels/PaletteWin.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/ToolbarWin.h"

namespace gesk {

TFormLast* FormLast = nullptr;

void CreateForms() {
  CreateFormInstance(FormProgress);
  CreateFormInstance(FormResource);
  CreateFormInstance(AboutBox);
  // Both hosts are in place before the panels and dialogs are created, and DestroyForms clears
  // them only after those are gone.
  SetPanelHost(MainPanelHost());
  SetFilterHost(MainFilterHost());
  CreatePanelForms();
  CreateDialogForms();
  if (MainForm) SetDialogSystem(MainForm->GetSystem());
  if (MainForm)
    SetDialogSettings(&MainForm->ConfigStore(), MainForm->SettingsFolder(),
                      MainForm->TemplateFolder());
  // Loading has to wait until the configuration store and folders have been handed over above.
  if (FormNew) FormNew->LoadSettings();
  if (FormPSDOption) FormPSDOption->LoadSettings();
  if (FormObjectText) FormObjectText->LoadSettings();
  ConnectBrushDesigner();
  // The 3D editor lays the active page under its view.
  if (FormObject3D) {
    // Looks up the active window at every call instead of capturing one, so the answer follows the
    // user's switching and is null when no document is active.
    FormObject3D->activeDocument = []() -> const CMangaEngine* {
      const TMDIChild* child = MainForm ? MainForm->GetActiveChild() : nullptr;
      return child ? child->GetEngine() : nullptr;
    };
  }
  // Must stay last: the constructor of TFormLast places, fills and reads the panels made above.
  CreateFormInstance(FormLast);
}

void ConnectBrushDesigner() {
  if (!FormBrush || !FormBrushDesign) return;
  // The library keeps a pointer into FormBrush. DestroyForms takes down the dialogs before the
  // panels, which keeps that pointer valid for as long as the designer exists.
  FormBrushDesign->library = {
      FormBrush->GetScriptFolder(), FormBrush->GetBitmapFolder(), &FormBrush->brushBitmap,
      [](const std::string& path) { return FormBrush && FormBrush->LoadBitmapBrushImage(path); }};
  // The brush is edited in the designer and read back only on OK; any other answer returns false
  // before GetBrush is reached.
  FormBrush->designBrush = [](CBrushInfo& b) {
    if (!FormBrushDesign) return false;
    FormBrushDesign->SetBrush(b);
    if (FormBrushDesign->ShowModal() != mrOk) return false;
    // A file that could not be copied in has been reported; the brush keeps
    // the file name it had.
    FormBrushDesign->GetBrush(b);
    return true;
  };
}

void DestroyForms() {
  DestroyFormInstance(FormLast);
  DestroyDialogForms();
  DestroyPanelForms();
  SetFilterHost(nullptr);
  SetPanelHost(nullptr);
  DestroyFormInstance(AboutBox);
  DestroyFormInstance(FormResource);
  DestroyFormInstance(FormProgress);
}

bool IsOnSomeMonitor(int x, int y) {
  std::vector<TMonitorRect> monitors;
  // When the monitors cannot be listed the point counts as visible, so the user is not asked to
  // move a window that may be in plain sight.
  if (!GetPlatform().displays->EnumerateMonitors(monitors) || monitors.empty()) return true;
  for (const TMonitorRect& m : monitors) {
    // The right and bottom edges are exclusive: a monitor at 0 with a width of 1920 holds x from 0
    // to 1919, and 1920 belongs to its neighbour.
    if (x >= m.left && x < m.left + m.width && y >= m.top && y < m.top + m.height) return true;
  }
  return false;
}

TFormLast::TFormLast() {
  setObjectName("FormLast");
  setWindowTitle("FormLast");
  resize(262, 126);
  FormCreate();
}

void TFormLast::FormCreate() {
  TMainForm* main = MainForm;
  // Without a main window nothing is set up and no timer starts.
  if (main == nullptr) return;
  const QRect frame = main->geometry();
  // The window's centre stands for the whole window, so one that hangs partly over an edge is left
  // where it is.
  const int x = frame.left() + frame.width() / 2;
  const int y = frame.top() + frame.height() / 2;
  // The question is asked only when the centre is on no monitor, and only the answer 3 moves the
  // windows.
  if (!IsOnSomeMonitor(x, y) && ShowMessageBox(nullptr, GetMessageText(7), 1, 2) == 3) {
    // Back to the normal state first, so that the new geometry is not set on a maximised or
    // minimised window.
    main->setWindowState(Qt::WindowNoState);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The fixed size serves only when Qt reports no primary screen.
    const QSize full = screen != nullptr ? screen->availableSize() : QSize(1024, 768);
    main->setGeometry(0, 0, full.width(), full.height());
    // The panels go back to their default places.
    if (FormNavi) FormNavi->SetDefaultPlacement();
    if (FormLayer) FormLayer->ResetPlacement();
    if (FormObject) FormObject->SetDefaultPlacement();
    if (FormBrush) FormBrush->SetDefaultPlacement();
    if (FormBrushControl) FormBrushControl->PlaceDefault();
    if (FormColor) FormColor->SetDefaultPlacement();
    if (FormPalette) FormPalette->SetDefaultPlacement();
    if (FormToolbar) FormToolbar->PlaceDefault();
    if (FormControl) FormControl->PlaceDefault();
    if (FormAlign) FormAlign->SetDefaultPlacement();
  }
  if (FormBrush) {
    FormBrush->ApplySelectedBrush();
    FormBrush->UpdateNameAndStatus();
  }
  if (FormToolbar) FormToolbar->SelectTool(0, true);
  // Without a working tablet the pressure boxes are greyed out, but their check marks are not
  // changed.
  if (FormControl && (main->GetTablet() == nullptr || !main->GetTablet()->IsAvailable())) {
    FormControl->CheckBoxBrushPress->setEnabled(false);
    FormControl->CheckBoxErasePressureSize->setEnabled(false);
    FormControl->CheckBoxErasePressureTrans->setEnabled(false);
  }
  if (FormBrush) FormBrush->RefreshGroupNames();
  if (FormPalette) FormPalette->RefreshGroupNames();
  // The timers start after the panels have been set up, so no tick can find them half prepared.
  main->TimerWatch->start();
  main->TimerTablet->start();
  main->TimerAnt->start();
  if (FormControl) FormControl->TimerUpdate->start();
}

}  // namespace gesk
