#pragma once

// The brush-control panel: a preview of the brush in use with sliders for
// its diameter, minimum width and opacity and a row per brush parameter. It
// edits the brush the tool state's stroke is drawn with: the library brush,
// or the eraser's or the stamp's own.

#include <QStatusBar>

#include <cstdint>
#include <memory>
#include <string>

#include "ui/panels/PanelForm.h"
#include "view/panels/MangaBrushControlView.h"

namespace gesk {

class CPanelSurface;

class TFormBrushControl : public TPanelForm {
 public:
  TFormBrushControl();
  ~TFormBrushControl() override;

  void SyncToTool();
  void Redraw();
  // kind 0 diameter, 1 minimum width, 2 opacity.
  void ShowStatus(int32_t kind);
  void ShowLastStatus() { ShowStatus(statusKind); }
  // The status text of slider kind for the stroke's brush.
  std::string StatusText(int32_t kind) const;
  void FitHeight();
  void CheckPointerLeft();
  void PlaceDefault();
  void SaveSettings();
  void FormResize();

  // Handlers; (x, y) in the client area, button 0 left, 1 right, 2 middle.
  void FormMouseDown(int x, int y, int button);
  void FormMouseMove(int x, int y);
  void FormMouseUp(int x, int y);

  // The text the status bar shows (Shift_JIS).
  const std::string& Status() const { return status_; }
  CMangaBrushControlView& View() { return view_; }
  // The diameter the canvas shows while the diameter slider is dragged.
  double CanvasCircle() const { return circle_; }

  int32_t statusKind = 0;
  uint32_t resetTick = 0;
  bool pointerInside = false;

  CPanelSurface* Client;
  QStatusBar* StatusBar;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void ClientMouseDown(int x, int y, int button) override { FormMouseDown(x, y, button); }
  void ClientMouseMove(int x, int y) override { FormMouseMove(x, y); }
  void ClientMouseUp(int x, int y) override { FormMouseUp(x, y); }

 private:
  void SetStatus(const std::string& sjis);
  CBrushInfo* StrokeBrush() const;

  CMangaBrushControlView view_;
  int button_ = 0;
  double circle_ = 0.0;
  std::string status_;
};

extern TFormBrushControl* FormBrushControl;

}  // namespace gesk
