#include "base/FontList.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "base/TextConvert.h"

namespace gesk {

namespace {

// The outline families that cover a language, by every family name a face
// has (a Japanese face often has a Latin and a Japanese one, and documents
// name it by either).
std::vector<std::string> ListFamilies(FcConfig* config, const char* language) {
  std::vector<std::string> families;
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* languages = FcLangSetCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  if (pattern && languages && objects) {
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    if (FcFontSet* fonts = FcFontList(config, pattern, objects)) {
      for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
             ++n) {
          families.emplace_back(reinterpret_cast<const char*>(family));
        }
      }
      FcFontSetDestroy(fonts);
    }
  }
  if (objects) FcObjectSetDestroy(objects);
  if (languages) FcLangSetDestroy(languages);
  if (pattern) FcPatternDestroy(pattern);
  std::sort(families.begin(), families.end());
  return families;
}

// With `twins`, every family is listed again as its vertical-writing twin
// once all of them are in.
bool AddFamilies(CFontList& list, FcConfig* config, const char* language, uint8_t charSet,
                 bool twins) {
  const std::vector<std::string> families = ListFamilies(config, language);
  for (const std::string& family : families) {
    list.AddFont(Utf8ToSjis(family), TFontRecord{charSet, family});
  }
  if (twins) {
    for (const std::string& family : families) {
      list.AddFont(kVerticalFaceMark + Utf8ToSjis(family), TFontRecord{charSet, family});
    }
  }
  return !families.empty();
}

}  // namespace

bool CFontList::Enumerate(bool withShiftJis) {
  names_.clear();
  records_.clear();
  // A configuration of our own, released afterwards: the library's shared
  // one is never freed.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return false;
  if (withShiftJis) AddFamilies(*this, config, "ja", kShiftJisCharSet, true);
  const bool found = AddFamilies(*this, config, "en", kAnsiCharSet, false);
  FcConfigDestroy(config);
  return found;
}

bool CFontList::AddFont(const std::string& name, const TFontRecord& record) {
  int index;
  if (Find(name, index)) return false;
  names_.push_back(name);
  records_.push_back(record);
  return true;
}

std::string CFontList::NameAt(int index) const {
  return index >= 0 && index < Count() ? names_[index] : std::string();
}

bool CFontList::Find(const std::string& name, int& index) const {
  const auto it = std::find(names_.begin(), names_.end(), name);
  index = it == names_.end() ? -1 : static_cast<int>(it - names_.begin());
  return index >= 0;
}

uint8_t CFontList::CharSetOf(const std::string& name) const {
  int index;
  return Find(name, index) ? records_[index].charSet : kAnsiCharSet;
}

}  // namespace gesk
