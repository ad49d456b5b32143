/*
 * Lets the user pick a dither style and carries it to a document's dither object. ApplyToDocument
 * finds the system that owns the dither and passes it with the document's dpi to ApplyToDither,
 * which does the change.
 */
#include "ui/dialogs/DitherWin.h"

#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "filters/Dither.h"
#include "input/WaitCursor.h"
#include "ui/dialogs/DialogSettings.h"

namespace gesk {

TFormDither* FormDither = nullptr;

TFormDither::TFormDither() : TDialogForm("TFormDither", "二値化設定") {
  AddLabel("LabelStyle", "スタイル");
  ComboBoxStyle = AddComboBox("ComboBoxStyle",
                              {"ハーフトーン", "50% を基準に", "順列 (4x4 ディザ)",
                               "横ライン (4x4 ディザ)", "縦ライン (4x4 ディザ)"},
                              0);
  // Index 2 preselects "60"; the box is editable, so other values can be typed.
  ComboBoxHalftoneLine = AddComboBox("ComboBoxHalftoneLine",
                                     {"80", "70", "60", "50", "40", "30", "20", "10"}, 2, true);
  ComboBoxHalftoneLine->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
  LabelLine = AddLabel("LabelLine", "線");
  AddLabel("StatusBar", "グラデーション、パターンに適用");
  AddButtons();
  setFixedSize(sizeHint());
  QObject::connect(ComboBoxStyle, &QComboBox::currentIndexChanged, this,
                   [this] { ComboBoxStyleChange(); });
}

void TFormDither::ComboBoxStyleChange() {
  const bool halftone = ComboBoxStyle->currentIndex() == 0;
  ComboBoxHalftoneLine->setEnabled(halftone);
  LabelLine->setEnabled(halftone);
}

void TFormDither::ApplyToDither(CDither& dither, int dpi, bool forced) {
  // Skips the work only when halftone is chosen, already active and at this dpi. Styles 1 to 4 go
  // through each time, as does a forced call.
  if (!forced && ComboBoxStyle->currentIndex() == 0 && dither.GetMode() == 0 &&
      dither.GetDpi() == dpi)
    return;
  CWaitCursorScope wait;
  dither.SetScreen(dither.GetLines(), dpi);
  // The list index is the mode number, so the order of the style items must not change.
  dither.SetMode(ComboBoxStyle->currentIndex());
}

void TFormDither::ApplyToDocument(CMangaEngine* document, bool forced) {
  // The document's own system wins; the shared one is the fallback.
  CMangaSystem* system = document && document->GetSystem() ? document->GetSystem() : DialogSystem();
  if (!document || !system) return;
  ApplyToDither(system->GetDither(), document->GetDpi(), forced);
}

void TFormDither::FormActivate() {
  if (BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

}  // namespace gesk
