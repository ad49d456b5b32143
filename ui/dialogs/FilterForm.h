#pragma once

// What every filter dialog shares: the dialog road of one opening on the
// active document window (preview begun, the form's resets, the modal
// show, the apply on OK, the preview always ended), the preview road into
// the canvas view, and the apply road onto the current layer.

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

#include "ops/FilterFrame.h"
#include "view/FilterPreview.h"

namespace gesk {

class CMangaView;

class TFormFilter : public QDialog {
 public:
  TFormFilter(const char* objectName, const char* caption);

  // One opening: nothing without an active document window. mrOk or
  // mrCancel (see ui/dialogs/ModalSeam.h).
  int RunDialog();
  // Gives the focus to OK when it is enabled.
  virtual void FormActivate();
  virtual void UpdatePreview() = 0;
  virtual void Apply() = 0;

  QCheckBox* CheckBoxPreview = nullptr;
  QPushButton *BitBtnOk = nullptr, *BitBtnCancel = nullptr;

 protected:
  // Before the show: what the form resets, then its FormShow.
  virtual void ResetControls() {}
  virtual void FormShow() = 0;
  // After the show, whatever its answer (before the apply).
  virtual void FormClose() {}
  QCheckBox* AddPreviewBox();
  // OK and Cancel in a row at the bottom.
  void AddButtons();
  // The preview road on the active document's view, then its repaint.
  void RunPreview(const TPreviewFilter& filter);
  // The apply road; a filter that cannot get its memory says so in a
  // message box and changes nothing.
  void RunApply(const TLayerFilter& filter);
  // The active document's current layer kind, -1 without one.
  static int CurrentLayerKind();
};

}  // namespace gesk
