#include "text/TextFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <string>
#include <utility>

#include "base/Babel.h"
#include "base/FontList.h"
#include "text/FontMatch.h"

namespace gesk {
namespace {

// Fonts recently asked for stay made, so that a label drawn again finds its
// glyphs; the least recently used one goes when a new one would pass this.
constexpr size_t kKeptFonts = 32;
// Coverage bytes one font keeps; a glyph larger than a sixteenth of this is
// drawn afresh each time.
constexpr size_t kGlyphCacheBytes = 8u << 20;

using FontList = std::list<std::shared_ptr<const CTextFont>>;
FontList& KeptFonts() {
  static FontList* fonts = new FontList();
  return *fonts;
}

int RoundDiv(int64_t num, int64_t den) {
  return static_cast<int>(num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den)));
}

TTextBar BarInCell(int top, int thickness, int height) {
  thickness = std::clamp(thickness, 1, height);
  return {std::clamp(top, 0, height - thickness), thickness};
}

// The character of a Shift_JIS code as the translator reads it; a code that
// does not stand for one character is drawn as "?".
char32_t UnicodeOf(uint32_t code) {
  std::string bytes;
  if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  const std::u16string u = babel::convert_sjis_to_unicode(bytes);
  return u.size() == 1 ? u[0] : U'?';
}

int FloorHalf(int64_t twice) {
  return static_cast<int>(twice >= 0 ? twice / 2 : -((1 - twice) / 2));
}

// The coverage turned a quarter counter-clockwise in the cell: the point
// (cx, cy) of the cell goes to (tx, ty), each given twice over so that
// halves of pixels stay exact. A pixel at (x, y) lands at
// (tx + y - cy, ty - (x + 1) + cx).
void TurnCounterClockwise(TTextGlyph& glyph, int64_t cx2, int64_t cy2, int64_t tx2, int64_t ty2) {
  const int w = glyph.width, h = glyph.height;
  std::vector<uint8_t> turned(glyph.coverage.size());
  // Old row y becomes new column y; old column x becomes new row w - 1 - x.
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = glyph.coverage.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) turned[static_cast<size_t>(w - 1 - x) * h + y] = src[x];
  }
  glyph.coverage = std::move(turned);
  const int left = glyph.left, top = glyph.top;
  glyph.left = top + FloorHalf(tx2 - cy2);
  glyph.top = FloorHalf(ty2 + cx2) - left - w;
  glyph.width = h;
  glyph.height = w;
}

}  // namespace

// A face scaled so that its Windows ascent plus descent fills the cell height.
struct CTextFont::TSizedFace {
  FT_Face face = nullptr;
  FT_Size size = nullptr;
  bool embolden = false;
  bool oblique = false;
  int64_t cellUnits = 1;    // font units the cell height stands for
  int64_t ascentUnits = 0;  // of which above the baseline
  // The middle of the em square above the baseline, twice over: an
  // ideographic face's typographic ascent and descent bound its em square.
  int64_t emMiddleUnits2 = 0;
  // The face's own shaping tables, opened for its vertical forms.
  mutable hb_font_t* shaper = nullptr;

  ~TSizedFace() {
    if (shaper) hb_font_destroy(shaper);
    if (size) FT_Done_Size(size);
  }

  // The glyph of the face that stands for the character in a column: its
  // vertical form where the face has one, else its own glyph.
  FT_UInt VerticalGlyph(char32_t ch, FT_UInt index) const {
    if (!shaper) {
      hb_face_t* tables = hb_ft_face_create_referenced(face);
      shaper = hb_font_create(tables);
      hb_face_destroy(tables);
    }
    hb_buffer_t* buffer = hb_buffer_create();
    const uint32_t text = ch;
    hb_buffer_add_utf32(buffer, &text, 1, 0, 1);
    hb_buffer_guess_segment_properties(buffer);
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    static const hb_feature_t kVertical[] = {
        {HB_TAG('v', 'e', 'r', 't'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('v', 'r', 't', '2'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
    hb_shape(shaper, buffer, kVertical, 2);
    unsigned int count = 0;
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
    // One character that stays one glyph; anything else keeps the plain one.
    if (count == 1 && glyphs[0].codepoint != 0) index = glyphs[0].codepoint;
    hb_buffer_destroy(buffer);
    return index;
  }

  static std::unique_ptr<TSizedFace> Make(const TFaceMatch& match, int height) {
    if (!match.face) return nullptr;
    auto sized = std::make_unique<TSizedFace>();
    FT_Face face = match.face;
    sized->face = face;
    sized->embolden = match.embolden;
    sized->oblique = match.oblique;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const int64_t upem = std::max<int64_t>(face->units_per_EM, 1);
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      sized->ascentUnits = os2->usWinAscent;
      sized->cellUnits = os2->usWinAscent + os2->usWinDescent;
    } else if (face->ascender - face->descender > 0) {
      sized->ascentUnits = face->ascender;
      sized->cellUnits = face->ascender - face->descender;
    } else {
      sized->ascentUnits = upem * 4 / 5;
      sized->cellUnits = upem;
    }
    if (os2 && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender > 0) {
      sized->emMiddleUnits2 = int64_t{os2->sTypoAscender} + os2->sTypoDescender;
    } else if (face->ascender - face->descender > 0) {
      sized->emMiddleUnits2 = int64_t{face->ascender} + face->descender;
    } else {
      sized->emMiddleUnits2 = sized->ascentUnits * 2 - sized->cellUnits;
    }
    // Em size in 26.6 pixels; a font whose cell is far smaller than its em
    // would draw giant glyphs, so the em is held to four cells.
    const int64_t em = std::clamp<int64_t>(int64_t{height} * upem * 64 / sized->cellUnits, 1,
                                           int64_t{height} * 64 * 4);
    if (FT_New_Size(face, &sized->size) != 0) return nullptr;
    FT_Activate_Size(sized->size);
    FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_NOMINAL, 0, static_cast<FT_Long>(em), 0, 0};
    if (FT_Request_Size(face, &request) != 0) return nullptr;
    return sized;
  }

  // Font units to pixels of a cell of the given height, rounded.
  int Pixels(int64_t units, int height) const { return RoundDiv(units * height, cellUnits); }
};

std::shared_ptr<const CTextFont> CTextFont::Create(const TTextFontRequest& asked) {
  TTextFontRequest request = asked;
  request.height = std::clamp(request.height, 1, kMaxFontHeight);
  FontList& kept = KeptFonts();
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if ((*it)->request_ == request) {
      kept.splice(kept.begin(), kept, it);
      return kept.front();
    }
  }
  std::shared_ptr<CTextFont> font(new CTextFont(request));
  if (!font->Init()) return nullptr;
  kept.push_front(font);
  if (kept.size() > kKeptFonts) kept.pop_back();
  return font;
}

std::shared_ptr<const CTextFont> CTextFont::Default() {
  static const auto* font = new std::shared_ptr<const CTextFont>(
      Create(TTextFontRequest{kDefaultFaceName, kDefaultCharset, kDefaultGuiFontHeight}));
  return *font;
}

CTextFont::CTextFont(const TTextFontRequest& request) : request_(request) {}

CTextFont::~CTextFont() = default;

bool CTextFont::Init() {
  // A vertical-writing twin draws with the face named after its mark.
  vertical_ = IsVerticalFaceName(request_.face);
  const std::string family = vertical_ ? request_.face.substr(1) : request_.face;
  face_ = TSizedFace::Make(MatchFace(family, request_.charset, request_.bold, request_.italic),
                           request_.height);
  if (!face_) return false;
  const int h = request_.height;
  ascent_ = std::clamp(face_->Pixels(face_->ascentUnits, h), 0, h);

  FT_Face face = face_->face;
  const int underline = std::max(1, face_->Pixels(face->underline_thickness, h));
  // The face gives the centre of the underline stem, below the baseline.
  underline_ =
      BarInCell(ascent_ - face_->Pixels(face->underline_position, h) - underline / 2, underline, h);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
    // The face gives the top of the stroke above the baseline.
    strike_ = BarInCell(ascent_ - face_->Pixels(os2->yStrikeoutPosition, h),
                        face_->Pixels(os2->yStrikeoutSize, h), h);
  } else {
    strike_ = BarInCell(ascent_ - ascent_ / 3, underline, h);
  }
  return true;
}

std::shared_ptr<const TTextGlyph> CTextFont::Glyph(uint32_t code) const {
  if (auto it = glyphs_.find(code); it != glyphs_.end()) return it->second;
  std::shared_ptr<const TTextGlyph> glyph = Render(code);
  const size_t bytes = glyph->coverage.size() + sizeof(TTextGlyph);
  if (bytes <= kGlyphCacheBytes / 16) {
    if (glyphBytes_ + bytes > kGlyphCacheBytes) {
      glyphs_.clear();
      glyphBytes_ = 0;
    }
    glyphs_.emplace(code, glyph);
    glyphBytes_ += bytes;
  }
  return glyph;
}

std::shared_ptr<const TTextGlyph> CTextFont::Render(uint32_t code) const {
  auto glyph = std::make_shared<TTextGlyph>();
  const char32_t ch = UnicodeOf(code);
  const TSizedFace* sized = face_.get();
  FT_UInt index = FT_Get_Char_Index(sized->face, ch);
  if (index == 0) {
    if (!fallbackAsked_) {
      fallbackAsked_ = true;
      const TFaceMatch match =
          MatchFace(std::string(), kDefaultCharset, request_.bold, request_.italic);
      if (match.face && match.face != face_->face) {
        fallback_ = TSizedFace::Make(match, request_.height);
      }
    }
    if (fallback_) {
      if (const FT_UInt other = FT_Get_Char_Index(fallback_->face, ch)) {
        sized = fallback_.get();
        index = other;
      }
    }
  }

  // Full-width (two-byte) characters stand upright in a column.
  const bool turned = vertical_ && code > 0xFF;
  if (turned && index != 0) index = sized->VerticalGlyph(ch, index);

  FT_Face face = sized->face;
  FT_Activate_Size(sized->size);
  FT_Int32 flags = request_.antiAlias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
  // The made-up styles are made on outlines.
  if (sized->oblique || sized->embolden) flags |= FT_LOAD_NO_BITMAP;
  if (FT_Load_Glyph(face, index, flags) != 0) return glyph;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (sized->oblique) FT_GlyphSlot_Oblique(slot);
    if (sized->embolden) {
      // Thickened to the right only, by a twenty-fourth of the em and at
      // least a pixel, and the advance grows as much: the line height stays.
      const FT_Pos em = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale);
      const FT_Pos strength = std::max<FT_Pos>(64, (em / 24 + 32) & ~63);
      FT_Outline_EmboldenXY(&slot->outline, strength, 0);
      FT_Outline_Translate(&slot->outline, strength / 2, 0);
      slot->advance.x += strength;
    }
  }
  glyph->advance = static_cast<int>(std::max<FT_Pos>((slot->advance.x + 32) >> 6, 0));
  if (FT_Render_Glyph(slot, request_.antiAlias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) !=
      0) {
    return glyph;
  }

  const FT_Bitmap& bitmap = slot->bitmap;
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  // Outlines render to these two; anything else carries no coverage we use.
  if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return glyph;
  const int w = static_cast<int>(bitmap.width);
  const int h = static_cast<int>(bitmap.rows);
  if (w <= 0 || h <= 0 || !bitmap.buffer) return glyph;
  glyph->left = slot->bitmap_left;
  glyph->top = ascent_ - slot->bitmap_top;
  glyph->width = w;
  glyph->height = h;
  glyph->coverage.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  const int pitch = bitmap.pitch;
  for (int y = 0; y < h; ++y) {
    // A negative pitch stores the rows bottom first.
    const unsigned char* src =
        bitmap.buffer + static_cast<ptrdiff_t>(pitch >= 0 ? y : h - 1 - y) * std::abs(pitch);
    uint8_t* dst = glyph->coverage.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      if (mono) {
        dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else if (request_.antiAlias) {
        dst[x] = src[x];
      } else {
        dst[x] = src[x] >= 128 ? 255 : 0;
      }
    }
  }
  if (turned) {
    // About the middle of the em square, which goes to the middle of the
    // cell: across the column the glyph sits in the middle of the line's
    // height, along it in the middle of its advance.
    const int64_t cy2 =
        int64_t{ascent_} * 2 - sized->Pixels(sized->emMiddleUnits2, request_.height);
    TurnCounterClockwise(*glyph, glyph->advance, cy2, glyph->advance, request_.height);
  }
  return glyph;
}

}  // namespace gesk
