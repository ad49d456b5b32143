#pragma once

// The fixed extension lists and file-dialog filters: which files the recent
// list may reopen, which documents File > Save may write in place, and the
// filters of the open dialog and of the image-only dialog.

#include <string>
#include <vector>

namespace gesk {

// Extensions are lower-case with their dot (".png"); callers lower-case them.
bool IsOpenableExtension(const std::string& extension);
bool IsSavableExtension(const std::string& extension);

// Filters in the "name|patterns|name|patterns" form (UTF-8).
std::string BuildOpenFilter();
std::string BuildImageFilter();

// A "name|patterns" filter as the entries a Qt dialog takes: the patterns go
// in the entry's last parentheses, separated by spaces, so
// "PNG (*.png)|*.png" gives "PNG (*.png) (*.png)". Malformed pairs (a name
// without patterns) are left out.
std::vector<std::string> ToDialogFilters(const std::string& filter);
// The same entries joined with ";;", as QFileDialog::setNameFilter takes them.
std::string ToDialogFilterText(const std::string& filter);

// The extension of a path from its last dot, lower-cased, dot included; empty
// when the file name has no dot.
std::string LowerExtension(const std::string& path);

}  // namespace gesk
