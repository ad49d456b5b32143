#include "text/FontMatch.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <map>
#include <utility>

#include "base/TextConvert.h"

namespace gesk {
namespace {

struct TMatchKey {
  std::string family;
  int charset;
  bool bold;
  bool italic;
  friend auto operator<=>(const TMatchKey&, const TMatchKey&) = default;
};

// Lives as long as the process: faces are never closed, so the sized fonts
// and glyphs made from them stay valid whatever order things end in.
struct TFontEngine {
  FT_Library library = nullptr;
  // The font configuration is our own, loaded at the first match and
  // released when the process ends.
  FcConfig* config = nullptr;
  bool failed = false;
  // Every face opened so far, by file and index (null: the file failed).
  std::map<std::pair<std::string, int>, FT_Face> faces;
  // Answers already given; face names come from documents, so the table is
  // emptied when it grows past kMaxMatches.
  std::map<TMatchKey, TFaceMatch> matches;
  static constexpr size_t kMaxMatches = 256;
};

TFontEngine& Engine() {
  static TFontEngine* engine = new TFontEngine();
  return *engine;
}

FT_Face OpenFace(TFontEngine& e, const std::string& file, int index) {
  const auto key = std::make_pair(file, index);
  if (auto it = e.faces.find(key); it != e.faces.end()) return it->second;
  FT_Face face = nullptr;
  if (FT_New_Face(e.library, file.c_str(), index, &face) != 0) {
    face = nullptr;
  } else if (!FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    face = nullptr;
  }
  e.faces.emplace(key, face);
  return face;
}

void ReleaseConfig() {
  TFontEngine& e = Engine();
  if (e.config) FcConfigDestroy(e.config);
  e.config = nullptr;
  e.failed = true;
}

bool Ready(TFontEngine& e) {
  if (e.failed) return false;
  if (!e.library && FT_Init_FreeType(&e.library) != 0) {
    e.library = nullptr;
    e.failed = true;
    return false;
  }
  if (!e.config) {
    e.config = FcInitLoadConfigAndFonts();
    if (!e.config) {
      e.failed = true;
      return false;
    }
    std::atexit(ReleaseConfig);
  }
  return true;
}

TFaceMatch AskFontconfig(TFontEngine& e, const TMatchKey& key) {
  TFaceMatch result;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return result;
  if (!key.family.empty()) {
    const std::string utf8 = SjisToUtf8(key.family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
  }
  FcPatternAddString(pattern, FC_LANG,
                     reinterpret_cast<const FcChar8*>(LanguageOfCharset(key.charset)));
  FcPatternAddInteger(pattern, FC_WEIGHT, key.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, key.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(e.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult outcome = FcResultNoMatch;
  FcPattern* match = FcFontMatch(e.config, pattern, &outcome);
  FcPatternDestroy(pattern);
  if (!match) return result;

  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    result.face = OpenFace(e, reinterpret_cast<const char*>(file), index);
  }
  // fontconfig's own rules usually ask for the synthetic styles; the face's
  // weight and slant decide where they do not.
  FcBool embolden = FcFalse;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  FcMatrix* matrix = nullptr;
  FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  const bool sheared =
      FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix->xy != 0;
  result.embolden = key.bold && (embolden || weight < FC_WEIGHT_DEMIBOLD);
  result.oblique = key.italic && (sheared || slant == FC_SLANT_ROMAN);
  FcPatternDestroy(match);
  return result;
}

}  // namespace

const char* LanguageOfCharset(int charset) {
  switch (charset) {
    case 1:  // the default set is the program's own code page
    case 128:
      return "ja";
    case 129:
    case 130:
      return "ko";
    case 134:
      return "zh-cn";
    case 136:
      return "zh-tw";
    case 161:
      return "el";
    case 162:
      return "tr";
    case 163:
      return "vi";
    case 177:
      return "he";
    case 178:
      return "ar";
    case 186:
      return "lt";
    case 204:
      return "ru";
    case 222:
      return "th";
    case 238:
      return "pl";
    default:
      return "en";
  }
}

TFaceMatch MatchFace(const std::string& family, int charset, bool bold, bool italic) {
  TFontEngine& e = Engine();
  if (!Ready(e)) return {};
  TMatchKey key{family, charset, bold, italic};
  if (auto it = e.matches.find(key); it != e.matches.end()) return it->second;
  if (e.matches.size() >= TFontEngine::kMaxMatches) e.matches.clear();
  const TFaceMatch match = AskFontconfig(e, key);
  e.matches.emplace(std::move(key), match);
  return match;
}

}  // namespace gesk
