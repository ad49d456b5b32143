#include "ui/panels/NaviWin.h"

namespace gesk {

TFormNavi* FormNavi = nullptr;

TFormNavi::TFormNavi() : TPanelForm("TFormNavi", "ナビゲーター", "NaviWindow") {}

}  // namespace gesk
