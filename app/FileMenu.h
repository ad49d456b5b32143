#pragma once

// The open dialog of the File menu: the filter turned into Qt's name
// filters, and the seam through which the dialog runs (the program shows
// it; a test answers for the user).

#include <QStringList>

#include <functional>
#include <string>

class QFileDialog;

namespace gesk {

// "description|patterns|description|patterns..." (UTF-8, patterns joined by
// ';') as Qt name filters: "description (pattern pattern)".
QStringList OpenDialogNameFilters(const std::string& filter);

// What the user did with the open dialog: the files in the order chosen
// and the filter index counted from 1.
struct TOpenDialogAnswer {
  bool ok = false;
  QStringList files;
  int filterIndex = 1;
};
using TOpenDialogRunner = std::function<TOpenDialogAnswer(QFileDialog& dialog)>;
// Replaces how the dialog runs; an empty runner puts back the modal show.
void SetOpenDialogRunner(TOpenDialogRunner runner);

}  // namespace gesk
