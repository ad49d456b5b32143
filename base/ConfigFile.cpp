#include "base/ConfigFile.h"

#include <sys/stat.h>
#include <tinyxml.h>

#include <algorithm>
#include <boost/lexical_cast.hpp>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/FileRead.h"
#include "base/ReplaceFile.h"
#include "base/TextConvert.h"
#include "base/TextHelpers.h"
#include "base/XmlHelpers.h"

namespace gesk {

namespace {

const char* TypeName(int32_t type) {
  switch (type) {
    case CConfigValue::kBool:
      return "bool";
    case CConfigValue::kStr:
      return "str";
    case CConfigValue::kReal:
      return "real";
    case CConfigValue::kNum:
      return "num";
    default:
      return nullptr;
  }
}

std::string ValueText(const CConfigValue& v) {
  switch (v.type) {
    case CConfigValue::kBool:
      return v.boolValue ? "true" : "false";
    case CConfigValue::kStr:
      return v.strValue;
    case CConfigValue::kReal:
      return RealToString(v.realValue);
    default:
      return IntToString(v.numValue);
  }
}

// Makes text something a settings file carries and the next load takes as it
// stands: well-formed UTF-8 without the characters the XML reader skips as
// byte-order marks (U+FEFF, U+FFFE, U+FFFF), whatever cannot be carried
// becoming U+FFFD. `from` spares a byte-order mark at the start of a whole
// file. True when anything was replaced.
bool MakeCarriable(std::string& text, size_t from = 0) {
  bool replaced = RepairUtf8(text);
  for (size_t i = text.find('\xEF', from); i != std::string::npos; i = text.find('\xEF', i + 1)) {
    const std::string_view c(text.data() + i, std::min<size_t>(3, text.size() - i));
    if (c == "\xEF\xBB\xBF" || c == "\xEF\xBF\xBE" || c == "\xEF\xBF\xBF") {
      text.replace(i, 3, "\xEF\xBF\xBD");
      replaced = true;
    }
  }
  return replaced;
}

// True when a settings file that did not load held nothing that could be
// lost: it is missing or empty.
bool NothingToLoad(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
  return S_ISREG(st.st_mode) && st.st_size == 0;
}

// A value read from the file; false for a type the store does not know. A
// number that does not parse becomes 0 rather than ending the load.
bool ReadValue(const TiXmlElement* e, CConfigValue& v) {
  v.key = e->Value();
  const char* typeAttr = e->Attribute("type");
  const char* valueAttr = e->Attribute("value");
  const std::string_view type = typeAttr != nullptr ? typeAttr : "";
  const char* text = valueAttr != nullptr ? valueAttr : "";
  if (type == "bool") {
    v.type = CConfigValue::kBool;
    v.boolValue = std::strcmp(text, "true") == 0 ? 1 : 0;
  } else if (type == "str") {
    v.type = CConfigValue::kStr;
    v.strValue = text;
  } else if (type == "real") {
    double d = 0.0;
    try {
      d = ParseDouble(text);
    } catch (...) {
    }
    // "inf" and "nan" parse, but no setting can use them.
    v.type = CConfigValue::kReal;
    v.realValue = std::isfinite(d) ? d : 0.0;
  } else if (type == "num") {
    v.type = CConfigValue::kNum;
    v.numValue = ParseNumberText(text);
  } else {
    return false;
  }
  return true;
}

// The values of one section by key, for a load: open addressing over
// indexes into the section's values, each slot keeping its key's hash, so
// that a lookup compares keys only on a matching hash and growing the table
// hashes no key again.
class CKeyTable {
 public:
  // Made when the load first meets the section, from the values it already
  // holds, with room for the expected new ones.
  bool Made() const { return !slots_.empty(); }
  void Make(const CConfigValues& values, size_t expected) {
    size_t size = 16;
    while (size < 2 * (values.size() + expected)) size *= 2;
    slots_.assign(size, TSlot{});
    for (size_t i = 0; i < values.size(); ++i) Insert(Hash(values[i].key), i);
  }
  static uint32_t Hash(std::string_view key) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(key));
  }
  // The index of the value stored under key, or SIZE_MAX.
  size_t Find(const CConfigValues& values, std::string_view key, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const TSlot& slot = slots_[at];
      if (slot.index == 0) return SIZE_MAX;
      if (slot.hash == hash && values[slot.index - 1].key == key) return slot.index - 1;
    }
  }
  void Insert(uint32_t hash, size_t index) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at].index != 0) at = (at + 1) & mask;
    slots_[at] = TSlot{hash, static_cast<uint32_t>(index + 1)};
    ++count_;
  }

 private:
  struct TSlot {
    uint32_t hash = 0;
    uint32_t index = 0;  // 1 + the value's index; 0 for a free slot
  };
  void Grow() {
    std::vector<TSlot> old(slots_.size() * 2);
    old.swap(slots_);
    count_ = 0;
    for (const TSlot& slot : old)
      if (slot.index != 0) Insert(slot.hash, slot.index - 1);
  }

  std::vector<TSlot> slots_;
  size_t count_ = 0;
};

// Builds a value with one of the typed setters and stores it.
template <typename T>
void StoreTyped(CConfigFile& store, const std::string& section, const std::string& key,
                void (CConfigValue::*set)(std::string, T), T value) {
  CConfigValue v;
  (v.*set)(key, std::move(value));
  store.SetValue(section, v);
}

}  // namespace

bool CConfigFile::FindSection(const std::string& name, int& index) const {
  for (size_t i = 0; i < sectionNames_.size(); ++i) {
    if (sectionNames_[i] == name) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

bool CConfigFile::FindKey(const CConfigValues& values, const std::string& key, int& index) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].key == key) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

int CConfigFile::AddSection(const std::string& name) {
  int index = 0;
  if (FindSection(name, index)) return index;
  sectionNames_.push_back(name);
  sections_.emplace_back();
  return static_cast<int>(sectionNames_.size()) - 1;
}

bool CConfigFile::FindValue(const std::string& section, const std::string& key,
                            const CConfigValue*& value) const {
  int s = 0, k = 0;
  if (!FindSection(section, s) || !FindKey(sections_[size_t(s)], key, k)) return false;
  value = &sections_[size_t(s)][size_t(k)];
  return true;
}

int CConfigFile::SetValue(const std::string& section, const CConfigValue& value) {
  CConfigValues& values = sections_[size_t(AddSection(section))];
  int k = 0;
  if (FindKey(values, value.key, k)) {
    values[size_t(k)] = value;
    return 0;
  }
  values.push_back(value);
  return 1;
}

void CConfigFile::SetNum(const std::string& section, const std::string& key, int32_t value) {
  StoreTyped(*this, section, key, &CConfigValue::SetNum, value);
}

void CConfigFile::SetReal(const std::string& section, const std::string& key, double value) {
  StoreTyped(*this, section, key, &CConfigValue::SetReal, value);
}

void CConfigFile::SetStr(const std::string& section, const std::string& key,
                         const std::string& sjis) {
  StoreTyped(*this, section, key, &CConfigValue::SetStrFromSjis, sjis);
}

void CConfigFile::SetBool(const std::string& section, const std::string& key, bool flag) {
  StoreTyped(*this, section, key, &CConfigValue::SetBool, flag);
}

const CConfigValue* CConfigFile::Typed(const std::string& section, const std::string& key,
                                       int32_t type) const {
  const CConfigValue* v = nullptr;
  if (!FindValue(section, key, v) || v->type != type) return nullptr;
  return v;
}

bool CConfigFile::GetNum(const std::string& section, const std::string& key, int32_t& value) const {
  const CConfigValue* v = Typed(section, key, CConfigValue::kNum);
  if (v != nullptr) value = v->numValue;
  return v != nullptr;
}

bool CConfigFile::GetReal(const std::string& section, const std::string& key, double& value) const {
  const CConfigValue* v = Typed(section, key, CConfigValue::kReal);
  if (v != nullptr) value = v->realValue;
  return v != nullptr;
}

bool CConfigFile::GetStr(const std::string& section, const std::string& key,
                         std::string& sjis) const {
  const CConfigValue* v = Typed(section, key, CConfigValue::kStr);
  if (v != nullptr) sjis = Utf8ToSjis(v->strValue);
  return v != nullptr;
}

bool CConfigFile::GetBool(const std::string& section, const std::string& key, bool& flag) const {
  const CConfigValue* v = Typed(section, key, CConfigValue::kBool);
  if (v != nullptr) flag = v->boolValue != 0;
  return v != nullptr;
}

bool CConfigFile::Load(const std::string& path) {
  CFileRead file;
  if (!file.Load(path, kConfigMaxFileSize)) return NothingToLoad(path);
  // A byte the parser cannot take would cost the whole file; it costs only
  // its own character instead. The text ends at its first NUL, as the
  // parser reads it.
  const char* data = reinterpret_cast<const char*>(file.GetData());
  std::string text(data, strnlen(data, size_t(file.GetSize())));
  bool repaired = MakeCarriable(text, text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  TiXmlDocument doc;
  if (!XmlParseText(doc, text.data(), text.size())) return false;
  const TiXmlElement* root = doc.FirstChildElement(rootName_.c_str());
  // No root: a file of something else loads nothing, as it should; but when
  // a repair ended the reading before the root, the file was refused.
  if (root == nullptr) return !repaired;
  // The sections and keys are found through indexes made for this load, so
  // that a file of very many values loads in time linear in its size; what is
  // stored is what AddSection and SetValue would store.
  std::unordered_map<std::string, size_t> sectionIndex;
  for (size_t i = 0; i < sections_.size(); ++i) sectionIndex.emplace(sectionNames_[i], i);
  std::vector<CKeyTable> keyIndex(sections_.size());
  bool allKnown = true;
  for (const TiXmlElement* s = root->FirstChildElement(); s != nullptr;
       s = s->NextSiblingElement()) {
    const auto [section, added] = sectionIndex.emplace(s->Value(), sections_.size());
    if (added) {
      sectionNames_.push_back(section->first);
      sections_.emplace_back();
      keyIndex.emplace_back();
    }
    CConfigValues& values = sections_[section->second];
    CKeyTable& keys = keyIndex[section->second];
    size_t children = 0;
    for (const TiXmlElement* e = s->FirstChildElement(); e != nullptr;
         e = e->NextSiblingElement()) {
      ++children;
    }
    if (!keys.Made()) keys.Make(values, children);
    // Grown by at least half, so that a section given again and again does
    // not move its values each time.
    if (values.capacity() < values.size() + children)
      values.reserve(std::max(values.size() + children, values.capacity() * 3 / 2));
    for (const TiXmlElement* e = s->FirstChildElement(); e != nullptr;
         e = e->NextSiblingElement()) {
      CConfigValue v;
      if (!ReadValue(e, v)) allKnown = false;
      // A character reference can still make a byte that is no text.
      if (v.type == CConfigValue::kStr && MakeCarriable(v.strValue)) repaired = true;
      const uint32_t hash = CKeyTable::Hash(v.key);
      const size_t index = keys.Find(values, v.key, hash);
      if (index == SIZE_MAX) {
        keys.Insert(hash, values.size());
        values.push_back(std::move(v));
      } else {
        values[index] = std::move(v);
      }
    }
  }
  return allKnown && !repaired;
}

bool CConfigFile::Save(const std::string& path) const {
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement* root = new TiXmlElement(rootName_.c_str());
  doc.LinkEndChild(root);
  for (size_t i = 0; i < sectionNames_.size(); ++i) {
    TiXmlElement* section = new TiXmlElement(sectionNames_[i].c_str());
    root->LinkEndChild(section);
    for (const CConfigValue& v : sections_[i]) {
      TiXmlElement* e = new TiXmlElement(v.key.c_str());
      if (const char* type = TypeName(v.type)) {
        std::string text = ValueText(v);
        MakeCarriable(text);
        e->SetAttribute("type", type);
        e->SetAttribute("value", text.c_str());
      }
      section->LinkEndChild(e);
    }
  }
  CReplaceFile file;
  if (!file.Open(path)) return false;
  return doc.SaveFile(file.Stream()) && file.Commit();
}

int32_t ParseNumberText(const char* text) {
  // Up to nine plain digits cannot overflow and read the same as below.
  int32_t n = 0;
  size_t digits = 0;
  for (; digits < 9 && text[digits] >= '0' && text[digits] <= '9'; ++digits)
    n = n * 10 + (text[digits] - '0');
  if (digits > 0 && text[digits] == '\0') return n;
  try {
    return ParseInt(text);
  } catch (...) {
    return 0;
  }
}

int32_t ParseInt(std::string text) {
  if (text.empty()) return 0;
  return boost::lexical_cast<int32_t>(text);
}

double ParseDouble(std::string text) {
  if (text.empty()) return 0.0;
  return boost::lexical_cast<double>(text);
}

}  // namespace gesk
