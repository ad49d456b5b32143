#pragma once

// The text editor of text objects: the text, font and balloon settings of
// one text object, of several at once (the text then stays), or of a new
// one. While it is open it previews on the canvas by writing into the
// current object, 500 ms after the last typed change or at once for a
// switch; Cancel puts the object back as it was.

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/UpDown.h"
#include "ui/dialogs/DialogForm.h"

namespace gesk {

class CFontList;
class CMangaControl;
class CMangaEngine;
class CMangaUndo;
class CMangaVector;

// The ten recent fonts, newest first; empty slots are empty strings.
using TRecentFonts = std::array<std::string, 10>;
// The name moves (or goes) to slot 0, the ones before it down one place.
void AddRecentFont(TRecentFonts& fonts, const std::string& name);
TRecentFonts& RecentFonts();

// A number with at most `decimals` decimals, trailing zeros dropped ("C"
// locale); with exact set, always that many.
std::string FormatDecimals(double value, int decimals, bool exact = false);

class TFormObjectText : public TDialogForm {
 public:
  TFormObjectText();
  ~TFormObjectText() override;

  // The roads. Each returns whether the user pressed OK.
  // A new text object at (x, y) of the current vector layer.
  bool AddText(CMangaEngine& document, CMangaUndo* undo, const CMangaControl* control, int32_t x,
               int32_t y);
  // The current text object, or every selected one when several are.
  bool EditTexts(CMangaEngine& document, CMangaUndo* undo);

  // "ObjectTextWindow" of the program's settings: the client size and the
  // font chosen last. Without a saved width the design size stays and
  // nothing else is read.
  void LoadSettings();
  void SaveSettings();

  void FillFontList();
  void LoadFrom(const CMangaVector& object);
  void StoreTo(CMangaVector& object, bool withText);
  void Preview();
  void MarkPending();
  void CheckSize();
  void UpdateColumnFromFont();
  void TimerTimer();
  // The arrows beside the size and spacing entries step them by 0.5 (the
  // size not below 0.5); an entry that is no number stays. Those beside
  // the font box choose the font before (up) or after it.
  void UpDownSizeChangingEx(bool up);
  void UpDownCMChangingEx(bool up);
  void UpDownLMChangingEx(bool up);
  void UpDownFontClick(bool up);
  void ComboBoxFontSelect();

  // Run after each canvas preview: the document window and the object
  // panel relaid out.
  std::function<void()> onPreview;

  // The font list the editor offers (the program's); null offers none.
  const CFontList* fonts = nullptr;
  uint32_t textColor = 0xFF000000, edgeColor = 0xFFFFFFFF;
  int lastFontIndex = 0;
  bool loading = false;
  bool pending = false;
  uint32_t lastChange = 0;
  bool fontListFilled = false;

  QPlainTextEdit* Memo;
  QComboBox *ComboBoxFont, *ComboBoxSize, *ComboBoxUnit, *ComboBoxCharMargin, *ComboBoxLineMargin,
      *ComboBoxAlign;
  QCheckBox *CheckBoxBold, *CheckBoxItalic, *CheckBoxUnder, *CheckBoxStrike, *CheckBoxColumn,
      *CheckBoxAA, *CheckBoxEdge, *CheckBoxPreview;
  QSpinBox *UpDownEdge, *UpDownRot;
  CUpDown *UpDownFont, *UpDownSize, *UpDownCM, *UpDownLM;
  QWidget* PanelEdge;
  QPushButton *PaintBoxColor, *PaintBoxEdge, *SpeedButton, *BitBtnOk, *BitBtnCancel;
  QMenu* PopupMenu;
  QLabel* StatusBar;
  QTimer* Timer;

 private:
  void PickColor(uint32_t& colour);
  void PaintSwatches();
  void PrepareRecentButton();
  // Steps the entry's number; false, changing nothing, when it is none.
  bool StepEntry(QComboBox* box, bool up, double lowest, int decimals, bool exact);
  // CheckSize, the status cleared, then the modal show.
  int Show();

  CMangaEngine* document_ = nullptr;
  CMangaUndo* undo_ = nullptr;
};

extern TFormObjectText* FormObjectText;

}  // namespace gesk
