// The extension lists and dialog filters (FileFilters.h).

#include "fileio/FileFilters.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/PathHelpers.h"
#include "base/TextHelpers.h"

namespace gesk {
namespace {

// Answers which extensions may be opened or saved, and builds the file dialogs' filter strings and
// converts them for Qt. The two arrays serve the extension tests, while the filters are spelled
// out separately, so a new format has to be added in each place that should know it. The array
// sizes must match their entries: a size too large leaves empty views at the end, which would
// match an empty extension.
constexpr std::array<std::string_view, 12> kOpenable = {".jpg", ".jpeg", ".png",    ".tga",
                                                        ".tif", ".tiff", ".bmp",    ".rvl",
                                                        ".kvp", ".kvx",  ".kvxmob", ".psd"};
// The openable list without ".rvl" and ".kvxmob".
constexpr std::array<std::string_view, 10> kSavable = {".jpg",  ".jpeg", ".png", ".tga", ".tif",
                                                       ".tiff", ".bmp",  ".kvp", ".kvx", ".psd"};

template <size_t N>
bool Contains(const std::array<std::string_view, N>& list, const std::string& extension) {
  // The match is exact, so ".PNG" is not found; LowerExtension gives the form needed.
  return std::find(list.begin(), list.end(), extension) != list.end();
}

}  // namespace

bool IsOpenableExtension(const std::string& extension) { return Contains(kOpenable, extension); }

bool IsSavableExtension(const std::string& extension) { return Contains(kSavable, extension); }

std::string BuildOpenFilter() {
  std::string f = "画像ファイル";
  // Names and patterns must alternate between the bars, since ToDialogFilters pairs them by
  // position.
  f += "|*.bmp;*.png;*.jpeg;*.jpg;*.tga;*.tif;*.tiff;*.kvp;*.kvx;*.kvxbin;*.kvxmob;*.rvl;*.psd";
  f += "|";
  f += "kelvor+";
  f += " (*.kvp)|*.kvp";
  f += "|";
  f += "kelvor+";
  f += " (*.kvx+.kvxbin)|*.kvx;*.kvxbin";
  f += "|PSD (*.psd)|*.psd";
  f += "|PNG (*.png)|*.png";
  f += "|BMP (*.bmp)|*.bmp";
  f += "|JPEG (*.jpg)|*.jpg;*.jpeg";
  f += "|TGA (*.tga)|*.tga";
  f += "|TIFF (*.tif)|*.tif;*.tiff";
  return f;
}

std::string BuildImageFilter() {
  std::string f = "画像ファイル";
  // Leaves out the kvp, kvx, rvl and psd families that the open filter offers.
  f += "|*.bmp;*.png;*.jpeg;*.jpg;*.tga;*.tif;*.tiff";
  f += "|PNG (*.png)|*.png";
  f += "|BMP (*.bmp)|*.bmp";
  f += "|JPEG (*.jpg)|*.jpg;*.jpeg";
  f += "|TGA (*.tga)|*.tga";
  f += "|TIFF (*.tif)|*.tif;*.tiff";
  return f;
}

// Splits at the bars, then joins the parts in pairs: "A|*.a;*.b" gives the parts "A" and
// "*.a;*.b", and the single entry "A (*.a *.b)".
std::vector<std::string> ToDialogFilters(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = filter.find('|', start);
    parts.push_back(
        filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    // The piece after the last bar is already stored here, so an empty filter yields one empty
    // part and no entries.
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<std::string> entries;
  // Needing i + 1 in range drops a last name that has no patterns.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string patterns = parts[i + 1];
    if (patterns.empty()) continue;
    std::replace(patterns.begin(), patterns.end(), ';', ' ');
    entries.push_back(parts[i] + " (" + patterns + ")");
  }
  return entries;
}

std::string ToDialogFilterText(const std::string& filter) {
  std::string text;
  for (const std::string& entry : ToDialogFilters(filter)) {
    // Added before every entry but the first, so the text never ends in a separator.
    if (!text.empty()) text += ";;";
    text += entry;
  }
  return text;
}

std::string LowerExtension(const std::string& path) {
  std::string extension = GetFileExtension(path);
  ToLowerInPlace(extension);
  return extension;
}

}  // namespace gesk
