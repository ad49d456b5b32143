#pragma once

// The page sizes used most recently for new pages, newest first, and their
// file "style.xml" (root "Styles", one "Style" per entry).

#include <cstdint>
#include <string>
#include <vector>

namespace gesk {

// One page size: width and height in their units (0 pixel, 1 cm, 2 inch)
// and the resolution.
struct TMangaStyle {
  double width = 0.0;
  double height = 0.0;
  int32_t widthUnit = 0;
  int32_t heightUnit = 0;
  int32_t dpi = 0;
};

class CMangaStyles {
 public:
  // The most entries Add keeps; a file may hold more.
  static constexpr int32_t kMaxStyles = 32;

  int32_t GetCount() const { return int32_t(styles_.size()); }
  const TMangaStyle& GetItem(int32_t index) const { return styles_[size_t(index)]; }
  void Clear() { styles_.clear(); }

  // Writes the list through a temporary, so a failed write keeps the old
  // file; false then.
  bool Save(const std::string& path) const;
  // Appends the file's entries (absent or empty attributes take 512, 512,
  // pixel, pixel, 600). A malformed number ends the load: the entries read
  // before it stay, and false tells it. Nothing happens for a file that
  // cannot be parsed or has another root.
  bool Load(const std::string& path);
  // As Load; damaged also tells a file that exists but was not taken whole
  // (unreadable, not XML, another root or a malformed number).
  bool Load(const std::string& path, bool& damaged);
  bool LoadText(const char* text, size_t size);

  // Sizes within 0.01 of each other, the same units and resolution.
  static bool IsSame(const TMangaStyle& a, const TMangaStyle& b);
  // Puts the style first. An equal entry gives way (the new values are
  // kept) and the answer is false; a new style drops the oldest of a full
  // list (the last entry) and the answer is true.
  bool Add(const TMangaStyle& style);
  // An index outside the list is ignored.
  void Remove(int32_t index);

 private:
  std::vector<TMangaStyle> styles_;
};

// "pixel", "cm", "inch" by unit code (any other code "pixel"), and back
// ("cm" 1, "inch" 2, any other text 0).
std::string StyleUnitToString(int32_t unit);
int32_t StyleUnitFromString(const std::string& text);

}  // namespace gesk
