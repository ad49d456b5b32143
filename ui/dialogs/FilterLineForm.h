#pragma once

// What the concentration, speed and flash line dialogs share: the seed of
// one opening, the document they preview on and apply to, and the pacing of
// the live preview (a slider change previews at once, fast when the last
// full preview was slow; a 100 ms timer runs one full preview once the
// controls have rested for 800 ms).

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdint>
#include <vector>

namespace gesk {

class CMangaControl;
class CMangaEngine;
class CMangaUndo;
class CMangaView;
class CEffectLine;

// The active document window's parts a line dialog works on.
struct TLineDocument {
  CMangaView* view = nullptr;
  CMangaEngine* document = nullptr;
  CMangaUndo* undo = nullptr;
  CMangaControl* control = nullptr;
};

class TFormFilterLines : public QDialog {
 public:
  TFormFilterLines(const char* objectName, const char* caption);

  // The document of this opening (the view's preview begun by the caller)
  // and a new seed; null view or document: previews and the apply do
  // nothing.
  void BeginOpening(const TLineDocument& target, uint32_t seed);
  void EndOpening();
  // One opening on the document: the view's preview begun, a new seed from
  // the clock, the form's own preparations (OnOpening), the modal show with
  // its full preview, the apply on OK (a coverage that cannot be had is
  // reported in a message box and changes nothing), then the preview ended.
  // mrOk or mrCancel; the caller refreshes the panels (0x21) and redraws
  // the window after it.
  int RunOpening(const TLineDocument& target);
  void FormShow() { UpdatePreview(false); }

  void UpdatePreview(bool fast);
  void TakeSnapshot();
  bool HasChanged() const;
  void TimerTimer();
  // The OnChange of the track bars (unless resetting).
  void TrackBarLenChange();
  // The wave count's arrows and typing in its edit: only the change tick,
  // so the timer previews once the count rests.
  void UpDownWaveNumChanging();

  uint32_t Seed() const { return seed_; }
  uint32_t LastFullPreviewMs() const { return lastFullMs_; }
  void SetLastFullPreviewMs(uint32_t ms) { lastFullMs_ = ms; }
  // Previews run in this opening, and whether the last one drew fast.
  int PreviewCount() const { return previewCount_; }
  bool LastPreviewFast() const { return lastPreviewFast_; }

  QTimer* Timer;
  QStatusBar* StatusBar;
  QPushButton *ButtonReset = nullptr, *BitBtnOk = nullptr, *BitBtnCancel = nullptr;
  // The sliders every line dialog has, with their value labels.
  QSlider *TrackBarLen = nullptr, *TrackBarWidth = nullptr, *TrackBarDensity = nullptr,
          *TrackBarLenRandom = nullptr, *TrackBarWidthRandom = nullptr,
          *TrackBarDensityRandom = nullptr;
  QLabel *LabelLenValue = nullptr, *LabelWidthValue = nullptr, *LabelDensityValue = nullptr,
         *LabelLenRandomValue = nullptr, *LabelWidthRandomValue = nullptr,
         *LabelDensityRandomValue = nullptr;
  // The wave controls of the concentration and flash line dialogs.
  QSpinBox* UpDownWaveNum = nullptr;
  QSlider *TrackBarWavePower = nullptr, *TrackBarWavePhase = nullptr;
  QLabel *LabelWavePower = nullptr, *LabelWavePowerValue = nullptr, *LabelWavePhase = nullptr,
         *LabelWavePhaseValue = nullptr;

 protected:
  // Draws the lines of the controls into the view's preview tiles.
  virtual void DrawPreview(const TLineDocument& target, bool fastMode) = 0;
  virtual void UpdateLabels() = 0;
  // The numeric controls the snapshot holds.
  virtual std::vector<int> SnapshotValues() const = 0;
  // The wave controls, enabled by the timer while the wave count is not 0
  // (none in the speed line dialog).
  void UpdateWaveControls();
  virtual void OnOpening() {}
  virtual void ButtonResetClick() = 0;
  // Reset, OK and Cancel with the status bar below them (last in the form).
  void AddButtons();
  // The apply of the form's generator; false when the coverage could not
  // be had.
  virtual bool ApplyLines() = 0;
  // The boxes that depend on the current layer's kind.
  virtual void EnableForLayer(int32_t kind) = 0;

  // A row of the control grid: the caption (its own from the captions'
  // table when none is given), the slider and, once AddValueLabel names it,
  // the slider's value label beside it.
  QSlider* AddTrackBar(const char* name, int minimum, int maximum, int position,
                       QLabel* caption = nullptr);
  // "Label<X>Value" goes beside "TrackBar<X>"; other names below the rest.
  QLabel* AddValueLabel(const char* name);
  // The column right of the control grid (the paint box and what belongs
  // to it).
  QVBoxLayout* SideColumn() { return side_; }
  // " px / " and " mm" of the full line width at the document's dpi.
  QString WidthText(int position) const;
  // The six common sliders in the form's order (the speed line dialog has
  // the spacing jitter before the width jitter) and their labels.
  void AddLineControls(int lengthDefault, bool spacingBeforeWidth);
  void AddWaveControls();
  // The common fields of the record, from the sliders (and the wave).
  void ReadLineParams(CEffectLine& line) const;
  void UpdateLineLabels();
  std::vector<int> LineValues() const;

  TLineDocument target_;
  uint32_t seed_ = 0;
  QGridLayout* grid_ = nullptr;
  QVBoxLayout* side_ = nullptr;
  bool resetting_ = false;
  bool dirty_ = false;
  uint32_t lastChangeTick_ = 0;

 private:
  std::vector<int> snapshot_;
  uint32_t lastFullMs_ = 0;
  int previewCount_ = 0;
  bool lastPreviewFast_ = false;
};

}  // namespace gesk
