/*
 * Starts the dialog behind a Filter menu command, along one of two roads. Forms derived from
 * TFormFilter go through RunFilter, and their RunDialog handles the preview, the apply and the
 * repaint itself. The line forms go through RunLines, which first collects the view, document,
 * undo and control from the host, and then does the refresh and repaint around RunOpening. A form
 * pointer that is still null makes either road return without effect.
 */
#include "ui/dialogs/FilterDialogs.h"

#include "document/RefreshFlags.h"
#include "ops/EditHost.h"
#include "ui/dialogs/FilterBalanceWin.h"
#include "ui/dialogs/FilterChannelWin.h"
#include "ui/dialogs/FilterGaussWin.h"
#include "ui/dialogs/FilterHSVWin.h"
#include "ui/dialogs/FilterHost.h"
#include "ui/dialogs/FilterLevelWin.h"
#include "ui/dialogs/FilterLineWins.h"
#include "ui/dialogs/FilterMosaicWin.h"
#include "ui/dialogs/FilterMotionWin.h"
#include "ui/dialogs/FilterNoiseWin.h"
#include "ui/dialogs/FilterPosterWin.h"
#include "ui/dialogs/FilterRadialWin.h"
#include "ui/dialogs/FilterTonecurveWin.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {

namespace {

void RunFilter(TFormFilter* form) {
  if (form) form->RunDialog();
}

// The line dialogs' road: their own opening, then the panels' refresh after
// OK and the window's repaint.
void RunLines(TFormFilterLines* form) {
  IFilterHost* host = FilterHost();
  CEditHost* controller = host ? host->FilterController() : nullptr;
  // A non-null controller implies a non-null host, so the host can be used in the last test
  // without a check of its own.
  if (!form || !controller || !host->FilterView()) return;
  const TLineDocument target{host->FilterView(), controller->EditDocument(), controller->EditUndo(),
                             controller->EditControl()};
  if (form->RunOpening(target) == mrOk) host->RefreshPanels(RF_LAYER_LIST | RF_NAVI_LAYOUT);
  host->RedrawFilterView();
}

}  // namespace

void ShowGaussDialog() { RunFilter(FormFilterGauss); }
void ShowLevelsDialog(int32_t histogram) {
  if (!FormFilterLevel) return;
  // The mode has to be stored before the run, because RunDialog calls ResetControls, which uses it
  // and sets it back to -1.
  FormFilterLevel->SetOpeningMode(histogram);
  RunFilter(FormFilterLevel);
}
void ShowHSVDialog() { RunFilter(FormFilterHSV); }
void ShowChannelDialog() { RunFilter(FormFilterChannel); }
void ShowTonecurveDialog() { RunFilter(FormFilterTonecurve); }
void ShowBalanceDialog() { RunFilter(FormFilterBalance); }
void ShowMosaicDialog() { RunFilter(FormFilterMosaic); }
void ShowPosterDialog() { RunFilter(FormFilterPoster); }
void ShowMotionDialog() { RunFilter(FormFilterMotion); }
void ShowRadialDialog() { RunFilter(FormFilterRadial); }
void ShowNoiseDialog() { RunFilter(FormFilterNoise); }
void ShowConcentDialog() { RunLines(FormFilterConcent); }
void ShowRyusenDialog() { RunLines(FormFilterRyusen); }
void ShowUniDialog() { RunLines(FormFilterUni); }

}  // namespace gesk
