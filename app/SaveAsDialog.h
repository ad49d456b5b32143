#pragma once

// The file dialog of Save As, behind a seam: the program shows a
// QFileDialog, tests answer with a script. Without a runner installed the
// dialog answers Cancel, so an unscripted test never waits for a person.

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace gesk {

struct TSaveAsRequest {
  QWidget* owner = nullptr;
  std::vector<std::string> filters;  // Qt form, "PSD (*.psd) (*.psd)"
  int filterIndex = 1;               // 1-based
  std::string defaultSuffix;         // without the dot
  std::string fileName;              // without extension
  std::string initialDir;
  bool overwritePrompt = true;
  std::string chosen;  // out: the path chosen (UTF-8)
};

// True with request.chosen set when the user chose a file.
using TSaveAsRunner = std::function<bool(TSaveAsRequest& request)>;
void SetSaveAsRunner(TSaveAsRunner runner);  // empty: Cancel
bool RunSaveAsDialog(TSaveAsRequest& request);

// The runner of the program: a modal QFileDialog.
bool RunQtSaveAsDialog(TSaveAsRequest& request);

// The Save As filter, in the "name|patterns" form: packed, layered, PSD,
// PNG, BMP, TARGA, JPEG, TIFF.
std::string SaveAsFilter();
// The filter entry (1-based) that a document of this lower-case extension
// starts with.
int SaveAsFilterIndex(const std::string& extension);

}  // namespace gesk
