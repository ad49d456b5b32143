#pragma once

// Asks for the density that every inked pixel of an 8bpp layer takes.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <cstdint>

namespace gesk {

class TFormHomo : public QDialog {
 public:
  explicit TFormHomo(QWidget* parent = nullptr);

  // mrOk or mrCancel.
  int ShowModal();
  // Starts at the ink density of the foreground colour's grey.
  void Prepare(uint32_t foreColor);
  // The typed density held within 0..255; 255 for a text that is not a number.
  int32_t GetValue() const;
  void ShowPercent();

  // Handlers.
  void TrackBarChange();
  void EditValueKeyUp();

  QLabel* LabelOpaque;
  QLineEdit* EditValue;
  QSlider* TrackBar;
  QLabel* LabelValue;
  QPushButton* BitBtnOk;
  QPushButton* BitBtnCancel;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace gesk
