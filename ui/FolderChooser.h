#pragma once

// The folder chooser of the layered export.

#include <string>

class QWidget;

namespace gesk {

// Shows a chooser of existing folders owned by `owner`, titled
// "フォルダを選択してください". The chosen folder's path (UTF-8) ends in the
// folder separator; cancelling gives the empty string.
std::string ChooseFolder(QWidget* owner);

}  // namespace gesk
