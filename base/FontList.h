#pragma once

// The fonts installed on the system, listed once at start-up for the font
// boxes of the text tools and to look up the character set of a font that a
// document names.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gesk {

inline constexpr uint8_t kAnsiCharSet = 0;
inline constexpr uint8_t kShiftJisCharSet = 128;

// A face named with this mark in front is the vertical-writing twin of the
// face named by the rest: its full-width characters are drawn turned a
// quarter counter-clockwise, in their vertical forms, so that a line turned
// a quarter clockwise reads as an upright column.
inline constexpr char kVerticalFaceMark = '@';
inline bool IsVerticalFaceName(std::string_view name) {
  return !name.empty() && name.front() == kVerticalFaceMark;
}

// What the list keeps of a font besides its name.
struct TFontRecord {
  uint8_t charSet = kAnsiCharSet;
  std::string family;  // the family as fontconfig names it (UTF-8)
};

class CFontList {
 public:
  // Empties the list, then lists the outline font families that cover
  // Japanese (character set 128) when asked, then those that cover English
  // (character set 0), each pass in name order; a face is listed under
  // every family name it has. Families of bitmap fonts are left out. A
  // family both passes find keeps the record of the first. The Japanese
  // pass then lists the vertical-writing twin ("@" and the name) of each
  // family it found, in the same order, with the same record.
  // True when the last pass found any family.
  bool Enumerate(bool withShiftJis);

  // False when the name is listed already; otherwise appends it.
  bool AddFont(const std::string& name, const TFontRecord& record);

  int Count() const { return static_cast<int>(names_.size()); }
  // Font names are engine text (Shift_JIS). Empty out of range.
  std::string NameAt(int index) const;
  // The first index of exactly this name (case counts); -1 and false when
  // it is not listed.
  bool Find(const std::string& name, int& index) const;
  // The listed font's character set; kAnsiCharSet when it is not listed.
  uint8_t CharSetOf(const std::string& name) const;

 private:
  std::vector<std::string> names_;
  std::vector<TFontRecord> records_;
};

}  // namespace gesk
