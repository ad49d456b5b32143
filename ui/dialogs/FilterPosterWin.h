#pragma once

// The posterize dialog ("ポスタリゼーション"): the number of levels,
// previewed on the canvas as soon as it changes (while the preview box is
// ticked).

#include <QLabel>
#include <QSpinBox>

#include "ui/dialogs/FilterForm.h"

namespace gesk {

class TFormFilterPoster : public TFormFilter {
 public:
  TFormFilterPoster();

  void FormShow() override { UpdatePreview(); }
  // Focuses the level edit with its whole text selected.
  void FormActivate() override;
  // Both preview at once when the level count differs from the one shown.
  void UpDownStepClick();
  void EditStepKeyUp();
  // The up-down's position (a number typed into the edit moves it when the
  // key comes up).
  int GetLevels() const;
  void UpdatePreview() override;
  void Apply() override;
  int PreviewCount() const { return previewCount_; }

  QLabel* LabelStep;
  // The edit and its up-down in one.
  QSpinBox* UpDownStep;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int previewCount_ = 0;
  int lastPreviewed_ = 0;
};

extern TFormFilterPoster* FormFilterPoster;

}  // namespace gesk
