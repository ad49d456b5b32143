/*
 * Edits two pairs of opacity and colour, index 0 for the outside of the selection and 1 for the
 * quick mask. ShowModal loads the caller's values into the sliders, and the mouse handlers change
 * the sliders and redraw. Slider values go back to sliderValue only after OK, while a picked
 * colour is written to colors at once.
 */
#include "ui/dialogs/SelectModeWin.h"

#include <QMouseEvent>

#include <cmath>

#include "ui/ColorDialog.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {

TFormSelectMode* FormSelectMode = nullptr;

TFormSelectMode::TFormSelectMode() : TDialogForm("TFormSelectMode", "選択範囲カラー設定") {
  const char* headings[2] = {"選択範囲外の強調", "クイックマスク (選択ペン)"};
  const char* alphaBoxes[2] = {"PaintBoxAlpha", "PaintBoxAlpha2"};
  const char* alphaLabels[2] = {"LabelAlpha", "LabelAlpha2"};
  const char* swatchBoxes[2] = {"PaintBox", "PaintBox2"};
  for (int i = 0; i < 2; ++i) {
    AddLabel(i == 0 ? "LabelEmphasis" : "LabelQuickMask", headings[i]);
    AddLabel(i == 0 ? "LabelTrans" : "LabelTrans2", "不透明度");
    PaintBoxAlpha[i] = new TPaintBox(this, alphaBoxes[i], 145, 21);
    layout()->addWidget(PaintBoxAlpha[i]);
    LabelAlpha[i] = AddLabel(alphaLabels[i], "255");
    AddLabel(i == 0 ? "LabelColor" : "LabelQuickColor", "カラー");
    PaintBoxColor[i] = new TPaintBox(this, swatchBoxes[i], 17, 17);
    layout()->addWidget(PaintBoxColor[i]);
    // The slider's bounds match the paint box and its image, so mouse positions in the box can be
    // passed on unchanged.
    sliders[i].SetBounds(0, 0, 145, 21);
    sliders[i].SetRange(0, 255);
    sliders[i].AddValue(255);
    sliderImages[i].Resize(145, 21);
    swatches[i].Resize(17, 17);
    PaintBoxAlpha[i]->SetImage(&sliderImages[i]);
    PaintBoxColor[i]->SetImage(&swatches[i]);
    // The handlers capture i by value because they run long after the loop variable is gone.
    PaintBoxAlpha[i]->onDown = [this, i](QMouseEvent* e) {
      sliders[i].MouseDown(int(e->position().x()), int(e->position().y()));
      Redraw();
    };
    PaintBoxAlpha[i]->onMove = [this, i](QMouseEvent* e) {
      sliders[i].MouseMove(int(e->position().x()), int(e->position().y()));
      Redraw();
    };
    PaintBoxAlpha[i]->onUp = [this, i](QMouseEvent*) {
      sliders[i].MouseUp();
      Redraw();
    };
    PaintBoxColor[i]->onDown = [this, i](QMouseEvent*) { PaintBoxMouseDown(i); };
  }
  AddButtons();
  AddLabel("StatusBar1", "");
  Redraw();
}

int TFormSelectMode::ShowModal() {
  double shown[2];
  for (int i = 0; i < 2; ++i) {
    sliders[i].SetValue(0, sliderValue[i]);
    // The value is read back from the slider rather than taken from sliderValue, so a change made
    // by SetValue itself does not later count as a move by the user.
    shown[i] = sliders[i].GetValue(0);
  }
  Redraw();
  const int result = TDialogForm::ShowModal();
  if (result == mrOk) {
    // A slider the user moved gives its value; one left alone keeps the
    // value as the caller (or a script) put it.
    for (int i = 0; i < 2; ++i)
      if (sliders[i].GetValue(0) != shown[i]) sliderValue[i] = sliders[i].GetValue(0);
  }
  return result;
}

void TFormSelectMode::Redraw() {
  for (int i = 0; i < 2; ++i) {
    // Drawn as every opacity slider of the program is: the tinted part up
    // to the value and the red line at it (past the right edge at 255).
    sliders[i].PaintToImage(sliderImages[i]);
    PaintBoxAlpha[i]->update();
    swatches[i].Fill(colors[i]);
    PaintBoxColor[i]->update();
    // The fraction is dropped for display only: 127.9 shows as 127 while the slider keeps its
    // value.
    const QString text = QString::number(int(std::trunc(sliders[i].GetValue(0))));
    if (LabelAlpha[i]->text() != text) LabelAlpha[i]->setText(text);
  }
}

void TFormSelectMode::PaintBoxMouseDown(int i) {
  const uint32_t c = colors[i];
  // The colour dialog takes red in the low byte and blue in the third, so the two trade places:
  // 0xFF102030 goes in as 0x302010. The way back swaps them again and sets the alpha to 255, which
  // the dialog's value does not carry.
  uint32_t ref = ((c >> 16) & 255) | (c & 0xFF00) | ((c & 255) << 16);
  if (PickColorDialog(this, 0, ref))
    colors[i] = 0xFF000000u | ((ref & 255) << 16) | (ref & 0xFF00) | ((ref >> 16) & 255);
  Redraw();
}

}  // namespace gesk
