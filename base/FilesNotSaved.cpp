/*
 * Builds one warning box from a message text and the paths that failed.
 */
#include "base/FilesNotSaved.h"

#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "platform/MessageBoxHost.h"

namespace gesk {

namespace {

constexpr int kSaveFailedText = 12;

}  // namespace

void ShowFilesNotSaved(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  std::string text = GetMessageText(kSaveFailedText) + "\n";
  // This newline and the one above leave a blank line before the first path.
  for (const std::string& path : paths) text += "\n" + Utf8ToSjis(path);
  ShowMessageBox(nullptr, text, kMessageIconWarning, kMessageButtonsOk);
}

}  // namespace gesk
