#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ConfigValue.h"

namespace gesk {

// Settings files larger than this are refused unread.
inline constexpr int32_t kConfigMaxFileSize = 16 << 20;

// The values of one section, in the order their keys were first stored.
using CConfigValues = std::vector<CConfigValue>;
using CConfigValuesList = std::vector<CConfigValues>;

// The settings store: named sections of typed values, read from and written
// to an XML file:
//   <Config>
//     <MainWindow>
//       <Left type="num" value="10" />
// A getter succeeds only for a present key of the asked type and otherwise
// leaves the caller's default alone. Names compare as exact byte strings;
// nothing is ever removed. Strings are Shift_JIS at the typed setters and
// getters and UTF-8 inside the store and the file.
class CConfigFile {
 public:
  bool FindSection(const std::string& name, int& index) const;
  static bool FindKey(const CConfigValues& values, const std::string& key, int& index);
  // The section's index, appending an empty section when it is missing.
  int AddSection(const std::string& name);
  // The pointer stays valid until the next value is added to that section.
  bool FindValue(const std::string& section, const std::string& key,
                 const CConfigValue*& value) const;
  // Stores a copy under its key: 0 when it overwrote a key (in its place),
  // 1 when it appended one.
  int SetValue(const std::string& section, const CConfigValue& value);

  void SetNum(const std::string& section, const std::string& key, int32_t value);
  void SetReal(const std::string& section, const std::string& key, double value);
  void SetStr(const std::string& section, const std::string& key, const std::string& sjis);
  void SetBool(const std::string& section, const std::string& key, bool flag);
  bool GetNum(const std::string& section, const std::string& key, int32_t& value) const;
  bool GetReal(const std::string& section, const std::string& key, double& value) const;
  bool GetStr(const std::string& section, const std::string& key, std::string& sjis) const;
  bool GetBool(const std::string& section, const std::string& key, bool& flag) const;

  // Merges a settings file into the store. A missing or empty file loads
  // nothing and gives true. False when the file was not taken as it stands:
  // refused as a whole (larger than kConfigMaxFileSize, unreadable or
  // malformed; nothing is loaded), or a value that had an unknown type (kept
  // with type 0) or text that a save could not carry (stored with U+FFFD in
  // its place). A number that does not parse loads as 0.
  bool Load(const std::string& path);
  // Writes the whole store; the existing file is replaced only by a complete
  // new one. False when the file could not be written.
  bool Save(const std::string& path) const;

  const std::string& RootName() const { return rootName_; }
  const std::vector<std::string>& SectionNames() const { return sectionNames_; }
  const CConfigValuesList& Sections() const { return sections_; }

 private:
  const CConfigValue* Typed(const std::string& section, const std::string& key, int32_t type) const;

  std::string rootName_ = "Config";
  std::vector<std::string> sectionNames_;
  CConfigValuesList sections_;
};

// The number parsers of every XML reader: the empty text gives 0; any other
// text must be wholly a number (boost::lexical_cast), else
// boost::bad_lexical_cast is thrown to the caller.
int32_t ParseInt(std::string text);
double ParseDouble(std::string text);
// A "num" value's text as a settings load reads it: ParseInt's value, 0 where
// ParseInt throws.
int32_t ParseNumberText(const char* text);

}  // namespace gesk
