/*
 * Turns image, text and comic guide objects into attributes of their "S" element and back. With an
 * encoder or decoder, pixels travel as a row stream in a named chunk, and the element holds the
 * size and depth needed to rebuild the tiles. Without one, an image carries a whole file as Base64
 * and a text is drawn again from its settings. The readers first make the object the right kind,
 * then fill in its properties, because making a bitmap resets the position. A bitmap that can't be
 * loaded is no failure: false from a reader means a malformed number.
 */
#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "base/Base64.h"
#include "base/BitStream.h"
#include "base/FileRead.h"
#include "base/FontList.h"
#include "base/NumberParse.h"
#include "base/SysHelpers.h"
#include "base/TextHelpers.h"
#include "base/XmlHelpers.h"
#include "document/MangaVector.h"
#include "document/Packer.h"
#include "fileio/ImageImport.h"
#include "fileio/PngWrite.h"
#include "fileio/TileStream.h"
#include "image/NumericHelpers.h"
#include "vector/VectorXml.h"
#include "vector/VectorXmlParts.h"

namespace gesk {

namespace {

// Gives a set bit of a 1-bit bitmap full opacity, and restores the alpha byte that the edge
// colour's six hex digits leave out.
constexpr uint32_t kOpaque = 0xFF000000u;
// The longest side LoadChunkBitmap accepts; it is tested before any tiles are sized from the
// file's numbers.
constexpr int32_t kMaxBitmapSide = 32760;
constexpr size_t kMaxExtension = 8;

std::string_view AttrView(const TiXmlElement& e, const char* name) {
  const char* text = e.Attribute(name);
  return text ? std::string_view(text) : std::string_view();
}

// The size of the bitmap in use; 1 x 1 for a depth the object cannot have.
void BitmapSize(CMangaVector& v, int32_t& w, int32_t& h) {
  switch (v.GetImageBpp()) {
    case 32:
      w = v.GetImageTiles32().Width(), h = v.GetImageTiles32().Height();
      break;
    case 8:
      w = v.GetImageTiles8().Width(), h = v.GetImageTiles8().Height();
      break;
    case 1:
      w = v.GetImageTiles1().Width(), h = v.GetImageTiles1().Height();
      break;
    default:
      // Keeps the written size valid for such an object; WriteBitmapChunk gives it an empty chunk,
      // and BitmapToImage a single transparent pixel.
      w = h = 1;
      break;
  }
}

// A private folder in the system's temporary folder for one payload file,
// removed with what it holds.
class CPayloadFolder {
 public:
  CPayloadFolder() {
    const std::string temp = GetTempFolder();
    if (temp.empty()) return;
    // mkdtemp replaces the six X in place, so afterwards pattern holds the real name. If it fails,
    // folder_ stays empty and IsOpen reports it.
    std::string pattern = temp + "kelvor-rvl-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
  }
  ~CPayloadFolder() {
    if (folder_.empty()) return;
    // The file goes first because rmdir removes only an empty folder. File() is the one name
    // cleaned up, so anything else put in the folder would keep it on the disk.
    unlink(File().c_str());
    rmdir(folder_.c_str());
  }
  // Two copies would share one folder, and the first to be destroyed would delete the other's
  // file.
  CPayloadFolder(const CPayloadFolder&) = delete;
  CPayloadFolder& operator=(const CPayloadFolder&) = delete;

  bool IsOpen() const { return !folder_.empty(); }
  // Meaningful only after IsOpen: with no folder this would be "/payload" in the root.
  std::string File() const { return folder_ + "/payload"; }

 private:
  std::string folder_;
};

// ---- writing -----------------------------------------------------------

template <class TTiles>
bool WriteChunk(TTiles& tiles, bool (*writeRows)(TTiles&, CBitStream&), CPackerEncode& encoder,
                const std::string& name) {
  // The whole stream is built in memory before the encoder sees it, so a row writer that fails
  // leaves no chunk behind.
  CBitStream stream(1024);
  if (!writeRows(tiles, stream)) return false;
  return encoder.WriteChunk(stream.GetData(), uint32_t(stream.GetSize()), name, kPackerZlib);
}

bool WriteBitmapChunk(CMangaVector& v, CPackerEncode& encoder, const std::string& name) {
  switch (v.GetImageBpp()) {
    case 32:
      return WriteChunk(v.GetImageTiles32(), &WriteRowStream32, encoder, name);
    case 8:
      return WriteChunk(v.GetImageTiles8(), &WriteRowStream8, encoder, name);
    case 1:
      return WriteChunk(v.GetImageTiles1(), &WriteRowStream1, encoder, name);
    default:
      // The element names its chunk whatever the depth, so an empty one is written. On reading it
      // counts as found but gives no bitmap.
      return encoder.WriteChunk(nullptr, 0, name, kPackerZlib);
  }
}

// The bitmap as a plain picture: 32-bit pixels as they are, 8- and 1-bit
// values as black of that opacity (a set bit fully opaque).
bool BitmapToImage(CMangaVector& v, CImage32& image) {
  int32_t w = 0, h = 0;
  BitmapSize(v, w, h);
  if (w < 1 || h < 1 || !image.Resize(w, h)) return false;
  // Rows without tiles are skipped below and rely on this fill to be transparent.
  image.Fill(0);
  switch (v.GetImageBpp()) {
    case 32: {
      CImageTile32& tiles = v.GetImageTiles32();
      for (int32_t y = 0; y < h; ++y)
        if (tiles.LoadRow(0, y, w)) memcpy(image.RowAddress(y), tiles.RowBuffer(), size_t(w) * 4);
      break;
    }
    case 8: {
      CImageTile8& tiles = v.GetImageTiles8();
      for (int32_t y = 0; y < h; ++y) {
        if (!tiles.LoadRow(0, y, w)) continue;
        const uint8_t* src = tiles.RowBuffer();
        uint32_t* dst = image.RowAddress(y);
        // The value becomes the alpha byte over black: 0x80 gives 0x80000000, black at about half
        // opacity.
        for (int32_t x = 0; x < w; ++x) dst[x] = uint32_t(src[x]) << 24;
      }
      break;
    }
    case 1: {
      const CImageTile1& tiles = v.GetImageTiles1();
      for (int32_t y = 0; y < h; ++y) {
        if (!tiles.RowHasTiles(0, y, w)) continue;
        uint32_t* dst = image.RowAddress(y);
        for (int32_t x = 0; x < w; ++x) dst[x] = tiles.GetPixel(x, y) ? kOpaque : 0;
      }
      break;
    }
    default:
      break;
  }
  return true;
}

// The bitmap as the bytes of a PNG file; false when it cannot be made.
bool EncodeBitmapPng(CMangaVector& v, std::vector<uint8_t>& bytes) {
  // The PNG takes a detour through a temporary file, since the writer works on a path. The
  // conditions must run in this order, and the bytes are copied out before the folder and its file
  // vanish on return.
  CImage32 image;
  if (!BitmapToImage(v, image)) return false;
  CPayloadFolder folder;
  CFileRead file;
  if (!folder.IsOpen() || !WritePng32(folder.File(), image, nullptr) || !file.Load(folder.File()))
    return false;
  bytes.assign(file.GetData(), file.GetData() + file.GetSize());
  return true;
}

void WriteFilePayload(CMangaVector& v, TiXmlElement& e) {
  // The file bytes an image was loaded from go out unchanged, which spares it another encoding.
  // Only an object without them is turned into a PNG.
  if (!v.GetFileData().empty()) {
    const std::vector<uint8_t>& data = v.GetFileData();
    e.SetAttribute("data", Base64Encode(data.data(), int32_t(data.size())));
    e.SetAttribute("ext", v.GetFileExt());
    return;
  }
  std::vector<uint8_t> png;
  const bool made = EncodeBitmapPng(v, png);
  // If no PNG could be made, the data is empty; LoadFilePayload then stops early and the object is
  // read without an image.
  e.SetAttribute("data", made ? Base64Encode(png.data(), int32_t(png.size())) : std::string());
  e.SetAttribute("ext", "png");
}

// ---- reading -----------------------------------------------------------

int32_t DepthOf(std::string_view bpp) {
  // Only the exact texts count. 0 stands for any other depth, and LoadChunkBitmap makes no bitmap
  // from it.
  if (bpp == "32") return 32;
  if (bpp == "8") return 8;
  if (bpp == "1") return 1;
  return 0;
}

// The largest row stream a bitmap of this size and depth can have.
uint32_t RowStreamLimit(int32_t w, int32_t h, int32_t depth) {
  // Rows are padded to a multiple of 64 pixels, with four bytes more per row. A width of 100
  // becomes 128: at 1 bit that is 16 + 4 = 20 bytes a row, at 32 bits 512 + 4 = 516, so ten rows
  // need 200 or 5160.
  const int64_t padded = (int64_t(w) + 63) / 64 * 64;
  const int64_t row = depth == 1 ? padded / 8 : depth == 8 ? padded : padded * 4;
  // Worked out in 64 bits: 32760 x 32760 at 32 bits gives 4,294,049,760, too much for a signed
  // 32-bit number but just within uint32_t.
  return uint32_t(std::min<int64_t>(int64_t(h) * (4 + row), UINT32_MAX));
}

// The tiles must have their size before the rows are read into them; if Resize fails, the rows
// aren't touched.
template <class TTiles>
bool FillTiles(TTiles& tiles, int32_t w, int32_t h,
               bool (*readRows)(TTiles&, const uint8_t*, size_t), const uint8_t* data,
               size_t size) {
  return tiles.Resize(w, h) && readRows(tiles, data, size);
}

// Looks up the element's chunk; found tells whether it is there. Makes the
// object a bitmap object of kind from it when its payload is a row stream
// that fits the size. True when the object got its bitmap.
bool LoadChunkBitmap(CMangaVector& v, const TVectorReadContext& context, int32_t kind,
                     int32_t depth, int32_t w, int32_t h, bool& found) {
  const bool sized = w >= 1 && h >= 1 && w <= kMaxBitmapSide && h <= kMaxBitmapSide;
  // The limit is computed only for an acceptable size, so negative or huge sides never enter the
  // sum. An unknown depth counts as 32 bits, the largest case.
  const uint32_t limit = sized ? RowStreamLimit(w, h, depth ? depth : 32) : 0;
  TPackerHeader header;
  std::unique_ptr<uint8_t[]> data;
  // The chunk is looked up even when the size is unusable, because the caller needs found to tell
  // a missing chunk from a bad one.
  found = context.decoder->ReadChunk(context.chunkName, limit, header, data);
  if (!found || !data || header.uncompressedSize == 0 || !sized) return false;
  const uint8_t* bytes = data.get();
  const size_t size = header.uncompressedSize;
  switch (depth) {
    case 32: {
      CImageTile32 tiles;
      if (!FillTiles(tiles, w, h, &ReadRowStream32, bytes, size)) return false;
      // The tiles are filled as a local first, so a stream that doesn't fit leaves the object as
      // it was. This holds for all three depths.
      v.SetBitmapTiles32(tiles, kind);
      return true;
    }
    case 8: {
      CImageTile8 tiles;
      if (!FillTiles(tiles, w, h, &ReadRowStream8, bytes, size)) return false;
      v.SetBitmapTiles8(tiles, kind);
      return true;
    }
    case 1: {
      CImageTile1 tiles;
      if (!FillTiles(tiles, w, h, &ReadRowStream1, bytes, size)) return false;
      v.SetBitmapTiles1(tiles, kind);
      return true;
    }
    default:
      return false;
  }
}

// The extension only picks a loader: 1 to 8 letters or digits.
bool IsPayloadExtension(std::string_view ext) {
  if (ext.empty() || ext.size() > kMaxExtension) return false;
  // The ranges are spelled out since isalnum depends on the locale. "png" and "PNG" pass; "tar.gz"
  // fails because of the dot.
  return std::all_of(ext.begin(), ext.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the test so that the file is closed even after a short write. Its result
  // counts too, as buffered bytes may fail only when they are flushed.
  return fclose(f) == 0 && ok;
}

// The file payload decoded and loaded by its extension into an image object.
void LoadFilePayload(CMangaVector& v, const TiXmlElement& e) {
  const std::string_view ext = AttrView(e, "ext");
  const std::string_view text = AttrView(e, "data");
  // Base64Decode takes the length as int32_t, so a longer text is turned away before the cast.
  if (!IsPayloadExtension(ext) || text.size() > size_t(INT32_MAX)) return;
  std::vector<uint8_t> bytes;
  if (!Base64Decode(text.data(), int32_t(text.size()), bytes) || bytes.empty()) return;
  CPayloadFolder folder;
  if (!folder.IsOpen() || !WriteBytes(folder.File(), bytes)) return;
  // The payload file has no extension of its own, so the loader is told separately: "PNG" becomes
  // ".png".
  std::string loader = std::string(".").append(ext);
  ToLowerInPlace(loader);
  CImage32 image;
  int dpi = 0;
  if (!LoadImageFile(image, folder.File(), loader, dpi)) return;
  // The same kind, 11, that ReadImageObject passes for a chunk bitmap. The dpi found in the file
  // is not used; the element's own attribute decides.
  v.SetImage(image, 11);
  // Kept only once the picture has loaded, with the extension as it was spelled, so
  // WriteFilePayload can write the same payload again.
  v.SetFileData(bytes.data(), bytes.size(), std::string(ext));
}

bool ReadInt(const TiXmlElement& e, const char* name, int32_t& value) {
  return TryParseInt32(AttrView(e, name), value);
}

bool ReadNumber(const TiXmlElement& e, const char* name, double& value) {
  return TryParseDouble(AttrView(e, name), value);
}

// The guarded settings of a text object; false where a number stopped them.
bool ReadTextSettings(CMangaVector& v, const TiXmlElement& e, const std::string& font,
                      const CFontList* fonts) {
  CTextBalloon& balloon = v.GetTextBalloon();
  // The settings are applied one by one as they are read, so the order decides what survives a
  // malformed number: a bad "lm" keeps font, size and character margin, but position, edge and
  // rotation are not reached.
  balloon.SetFont(font, fonts ? fonts->CharSetOf(font) : kAnsiCharSet);
  double size = 0.0, charMargin = 0.0, lineMargin = 0.0, x = 0.0, y = 0.0;
  if (!ReadNumber(e, "cs", size)) return false;
  balloon.SetSize(size);
  if (!ReadNumber(e, "cm", charMargin)) return false;
  balloon.SetCharMargin(charMargin);
  if (!ReadNumber(e, "lm", lineMargin)) return false;
  balloon.SetLineMargin(lineMargin);
  if (!ReadNumber(e, "ofsx", x) || !ReadNumber(e, "ofsy", y)) return false;
  v.SetPosition(TruncToInt32Saturated(x), TruncToInt32Saturated(y));
  // WriteTextObject leaves the edge out when its width is 0, so a missing attribute is normal and
  // changes nothing.
  if (!AttrView(e, "edgePixel").empty()) {
    int32_t edge = 0;
    if (!ReadInt(e, "edgePixel", edge)) return false;
    balloon.SetEdgeWidth(edge);
  }
  if (!AttrView(e, "rotRad").empty()) {
    double angle = 0.0;
    if (!ReadNumber(e, "rotRad", angle)) return false;
    balloon.SetRotation(angle);
  }
  return true;
}

}  // namespace

bool WriteImageObject(CMangaVector& v, TiXmlElement& e, CPackerEncode* encoder,
                      const std::string& chunkName) {
  const TMangaVectorProp& p = v.GetProp();
  int32_t w = 0, h = 0;
  BitmapSize(v, w, h);
  e.SetAttribute("type", "img");
  e.SetAttribute("x", FormatCompactNumber(v.GetX()));
  e.SetAttribute("y", FormatCompactNumber(v.GetY()));
  e.SetAttribute("width", FormatCompactNumber(w));
  e.SetAttribute("height", FormatCompactNumber(h));
  e.SetAttribute("bpp", FormatCompactNumber(v.GetImageBpp()));
  e.SetAttribute("dpi", FormatCompactNumber(p.dpi));
  e.SetAttribute("zoomx", FormatCompactNumber(p.zoomx));
  e.SetAttribute("zoomy", FormatCompactNumber(p.zoomy));
  e.SetAttribute("repeatx", FormatCompactNumber(p.repeatx));
  e.SetAttribute("repeaty", FormatCompactNumber(p.repeaty));
  // In chunk form the result is the encoder's. In file form it is true even when no picture could
  // be made, since only a failed chunk counts as an error.
  if (encoder) {
    e.SetAttribute("bin", chunkName);
    return WriteBitmapChunk(v, *encoder, chunkName);
  }
  WriteFilePayload(v, e);
  return true;
}

bool ReadImageObject(CMangaVector& v, const TiXmlElement& e, const TVectorReadContext& context) {
  if (context.decoder) {
    int32_t w = 0, h = 0;
    // Needed only for the chunk, whose tiles are sized from these; a file payload brings its own
    // size.
    if (!ReadInt(e, "width", w) || !ReadInt(e, "height", h)) return false;
    bool found = false;
    // The result is ignored on purpose: an image whose chunk is missing or unusable still gets its
    // position, zoom and other properties.
    LoadChunkBitmap(v, context, 11, DepthOf(AttrView(e, "bpp")), w, h, found);
  } else {
    LoadFilePayload(v, e);
  }
  double x = 0.0, y = 0.0, zoomx = 0.0, zoomy = 0.0;
  int32_t dpi = 0;
  // All five are parsed before the first is stored, so a malformed one leaves position, zoom and
  // dpi untouched. This follows the loading because a new bitmap puts the object at 0, 0.
  if (!ReadNumber(e, "x", x) || !ReadNumber(e, "y", y) || !ReadNumber(e, "zoomx", zoomx) ||
      !ReadNumber(e, "zoomy", zoomy) || !ReadInt(e, "dpi", dpi))
    return false;
  v.SetPosition(TruncToInt32Saturated(x), TruncToInt32Saturated(y));
  // Resolution and zooms are divided by and scaled with elsewhere: absent or
  // zero ones keep their defaults.
  TMangaVectorProp& p = v.GetProp();
  if (zoomx != 0.0) p.zoomx = zoomx;
  if (zoomy != 0.0) p.zoomy = zoomy;
  if (dpi != 0) p.dpi = dpi;
  // Read directly into the properties. An absent value keeps the present one, while a written 0 is
  // taken, unlike with the zooms above.
  if (!AttrView(e, "repeatx").empty() && !ReadInt(e, "repeatx", p.repeatx)) return false;
  if (!AttrView(e, "repeaty").empty() && !ReadInt(e, "repeaty", p.repeaty)) return false;
  return true;
}

bool WriteTextObject(CMangaVector& v, TiXmlElement& e, CPackerEncode* encoder,
                     const std::string& chunkName) {
  const CTextBalloon& b = v.GetTextBalloon();
  int32_t w = 0, h = 0;
  BitmapSize(v, w, h);
  static const char* const kAlign[] = {"top", "center", "bottom"};
  e.SetAttribute("type", "text");
  XmlSetAttributeSjis(&e, "font", b.GetFontName());
  e.SetAttribute("unit", b.GetUnit() == 1 ? "pixel" : "pt");
  e.SetAttribute("cs", RealToString(b.GetSize()));
  e.SetAttribute("lm", RealToString(b.GetLineMargin()));
  e.SetAttribute("cm", RealToString(b.GetCharMargin()));
  e.SetAttribute("column", BoolToString(b.IsColumn()));
  e.SetAttribute("bold", BoolToString(b.IsBold()));
  e.SetAttribute("italic", BoolToString(b.IsItalic()));
  e.SetAttribute("strike", BoolToString(b.IsStrike()));
  e.SetAttribute("under", BoolToString(b.IsUnderline()));
  const int32_t align = b.GetAlign();
  // The table index is the alignment value itself; a value outside 0 to 2 is written as "top".
  e.SetAttribute("align", kAlign[align >= 0 && align < 3 ? align : 0]);
  e.SetAttribute("ofsx", IntToString(v.GetX()));
  e.SetAttribute("ofsy", IntToString(v.GetY()));
  e.SetAttribute("width", FormatCompactNumber(w));
  e.SetAttribute("height", FormatCompactNumber(h));
  e.SetAttribute("bpp", FormatCompactNumber(v.GetImageBpp()));
  if (b.GetEdgeWidth() != 0) {
    e.SetAttribute("edgePixel", IntToString(b.GetEdgeWidth()));
    e.SetAttribute("edgeColor", IntToHexString(b.GetEdgeColor() & 0xFFFFFF, 6));
  }
  e.SetAttribute("rotRad", RealToString(b.GetRotation()));
  if (encoder) e.SetAttribute("bin", chunkName);
  // One child element per line, in order, since ReadTextObject adds them back as they come and
  // names the object after the first.
  for (int32_t i = 0; i < b.GetLineCount(); ++i) {
    auto* line = new TiXmlElement("Line");
    XmlSetAttributeSjis(line, "text", b.GetLine(i));
    e.LinkEndChild(line);
  }
  return encoder ? WriteBitmapChunk(v, *encoder, chunkName) : true;
}

bool ReadTextObject(CMangaVector& v, const TiXmlElement& e, const TVectorReadContext& context) {
  // Starts the object as a text without lines, so that the "Line" elements below are all it holds.
  v.SetText(std::string());
  CTextBalloon& b = v.GetTextBalloon();
  b.SetColumn(AttrView(e, "column") == "true");
  b.SetBold(AttrView(e, "bold") == "true");
  b.SetItalic(AttrView(e, "italic") == "true");
  b.SetStrike(AttrView(e, "strike") == "true");
  b.SetUnderline(AttrView(e, "under") == "true");
  const std::string_view unit = AttrView(e, "unit");
  // Any other unit, or none, leaves the balloon's own.
  if (unit == "pt") b.SetUnit(0);
  if (unit == "pixel") b.SetUnit(1);
  const std::string_view align = AttrView(e, "align");
  if (align == "center") b.SetAlign(1);
  // "right" is accepted as another word for "bottom"; only "bottom" is ever written. "top" needs
  // no case, as unknown words leave the alignment alone.
  if (align == "bottom" || align == "right") b.SetAlign(2);
  const std::string font = XmlGetAttributeSjis(&e, "font");
  const std::string_view edgeColor = AttrView(e, "edgeColor");
  // Set outside ReadTextSettings, so the edge colour is taken even when a malformed number ends
  // the other settings.
  if (!edgeColor.empty()) b.SetEdgeColor(uint32_t(HexToInt(std::string(edgeColor))) | kOpaque);
  // A malformed number here only ends the settings.
  ReadTextSettings(v, e, font, context.fonts);
  bool first = true;
  for (const TiXmlElement* line = e.FirstChildElement("Line"); line;
       line = line->NextSiblingElement("Line")) {
    const std::string text = XmlGetAttributeSjis(line, "text");
    b.AddLine(text);
    if (first) v.SetName(text);
    first = false;
  }
  // Drawing needs the settings and all the lines, so it can't move further up. A missing depth
  // means there is no stored bitmap to look for.
  if (!context.decoder || AttrView(e, "bpp").empty()) {
    v.BuildTextImage(b);
    return true;
  }
  int32_t w = 0, h = 0;
  if (!ReadInt(e, "width", w) || !ReadInt(e, "height", h)) return false;
  bool found = false;
  LoadChunkBitmap(v, context, 12, DepthOf(AttrView(e, "bpp")), w, h, found);
  // Only a missing chunk makes the text be drawn again. One that is there but gives no bitmap,
  // such as the empty chunk of an unsupported depth, is accepted as it is.
  if (!found) {
    v.BuildTextImage(b);
    return true;
  }
  // Making the bitmap put the object at 0, 0.
  double x = 0.0, y = 0.0;
  // Repeats the placing done in ReadTextSettings. If either number is malformed, the text keeps
  // the position it has, and the read still succeeds.
  if (ReadNumber(e, "ofsx", x) && ReadNumber(e, "ofsy", y))
    v.SetPosition(TruncToInt32Saturated(x), TruncToInt32Saturated(y));
  return true;
}

// Lengths use RealToString to keep more than three decimals, and the spread flag, a number in the
// template, is written as a boolean text.
void WriteComicObject(const CMangaVector& v, TiXmlElement& e) {
  const TComicTemplate& c = v.GetProp().comic;
  e.SetAttribute("type", "comic");
  e.SetAttribute("innerWidth", RealToString(c.innerWidth));
  e.SetAttribute("innerHeight", RealToString(c.innerHeight));
  e.SetAttribute("outerWidth", RealToString(c.outerWidth));
  e.SetAttribute("outerHeight", RealToString(c.outerHeight));
  e.SetAttribute("cutSize", RealToString(c.cutSize));
  e.SetAttribute("open", BoolToString(c.open != 0));
  e.SetAttribute("openOffset", RealToString(c.openOffset));
}

bool ReadComicObject(CMangaVector& v, const TiXmlElement& e) {
  // Makes v a comic guide before its template is filled in place, so the fields read before a
  // malformed number remain.
  v.SetComicGuide(XmlGetAttributeSjis(&e, "name"));
  return ReadComicGuideAttributes(e, v.GetProp().comic);
}

}  // namespace gesk
