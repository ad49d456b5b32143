#include "ui/dialogs/DitherWin.h"

namespace gesk {

TFormDither* FormDither = nullptr;

TFormDither::TFormDither() : TDialogForm("TFormDither", "二値化設定") {
  ComboBoxStyle = AddComboBox("ComboBoxStyle",
                              {"ハーフトーン", "50% を基準に", "順列 (4x4 ディザ)",
                               "横ライン (4x4 ディザ)", "縦ライン (4x4 ディザ)"},
                              0);
  ComboBoxHalftoneLine = AddComboBox("ComboBoxHalftoneLine",
                                     {"80", "70", "60", "50", "40", "30", "20", "10"}, 2, true);
}

}  // namespace gesk
