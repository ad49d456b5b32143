#include "docfile/LayeredDocument.h"

#include <tinyxml.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include <boost/lexical_cast.hpp>

#include "base/BitStream.h"
#include "base/ConfigFile.h"
#include "base/DateTimeText.h"
#include "base/LittleEndian.h"
#include "base/MemoryBudget.h"
#include "base/PathHelpers.h"
#include "base/ReplaceFile.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "base/TextHelpers.h"
#include "base/XmlHelpers.h"
#include "docfile/LayeredPair.h"
#include "document/MangaEngine.h"
#include "document/Packer.h"
#include "fileio/TileStream.h"
#include "fileio/TimeHash.h"
#include "image/RectHelpers.h"
#include "platform/MessageBoxHost.h"
#include "vector/VectorXml.h"
#include "view/MangaNaviView.h"

namespace gesk {

namespace {

constexpr int32_t kThumbBox = 256;
constexpr int32_t kMaxCanvasSide = 32760;
// The tile table of a layer is one pointer per cell; a file may not ask for
// more cells than 64 times those of the largest canvas.
constexpr int64_t kMaxLayerTileCells = int64_t(256) * 256 * 64;
constexpr int64_t kMaxLayerOffset = int64_t(1) << 28;
// A curve snap's points and the length of its polyline: far more than a
// guide drawn by hand around the largest page, little enough that a stroke
// snapping to it stays quick.
constexpr size_t kMaxCurvePoints = 1024;
constexpr double kMaxCurveLength = 16.0 * kMaxCanvasSide;
constexpr const char* kThumbChunk = "thumb";

const char* const kModeWords[] = {"normal", "mul", "add", "inverse", "overlay", "screen"};
const char* const kAntiAliasWords[] = {"each", "on", "off"};
const char* const kHalftoneWords[] = {"none", "circle", "xline", "yline"};
const char* const kTypeWords[] = {"1bpp", "8bpp", "32bpp", "vector"};

template <size_t N>
int32_t WordIndex(const char* const (&words)[N], const std::string& text) {
  for (size_t i = 0; i < N; ++i)
    if (text == words[i]) return int32_t(i);
  return -1;
}

std::string Int64Text(int64_t value) { return std::to_string(value); }

// The strict number conversions of the file: the empty text is 0, anything
// else must be wholly a number. The Try forms report a malformed text; the
// others throw, which abandons the whole read.
bool TryParseInt(const std::string& text, int32_t& value) {
  try {
    value = ParseInt(text);
    return true;
  } catch (...) {
    return false;
  }
}

int64_t ParseInt64(const std::string& text) {
  if (text.empty()) return 0;
  return boost::lexical_cast<int64_t>(text);
}

// A real of the file; one that is not finite counts as 0.
double ParseReal(const std::string& text) {
  const double value = ParseDouble(text);
  return std::isfinite(value) ? value : 0.0;
}

// Truncated toward zero and held to the 32-bit range.
int32_t TruncToInt(double value) {
  if (value <= -2147483648.0) return INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return int32_t(value);
}

std::string Attr(const TiXmlElement* e, const char* name) { return XmlGetAttribute(e, name); }

void SetInt(TiXmlElement* e, const char* name, int64_t value) {
  e->SetAttribute(name, Int64Text(value));
}
void SetBool(TiXmlElement* e, const char* name, bool value) {
  e->SetAttribute(name, BoolToString(value));
}

// ---------------------------------------------------------------- writing

void WriteTime(TiXmlElement* e, int64_t time) {
  const std::string text = Int64Text(time);
  e->SetAttribute("time", text);
  e->SetAttribute("timeString", FormatTimestamp(time));
  e->SetAttribute("timeHash", MakeTimeHash(text));
}

void WriteSnap(TiXmlElement* parent, const CSnapData& snap) {
  TiXmlElement* e = new TiXmlElement("Snap");
  parent->LinkEndChild(e);
  XmlSetAttributeSjis(e, "name", snap.name);
  auto point = [&](const CVector2<double>& p) {
    TiXmlElement* child = new TiXmlElement("point");
    e->LinkEndChild(child);
    child->SetAttribute("x", RealToString(p.x));
    child->SetAttribute("y", RealToString(p.y));
  };
  switch (snap.kind) {
    case CSnapData::kParallel:
      e->SetAttribute("type", "para");
      e->SetAttribute("rad", RealToString(snap.angle));
      break;
    case CSnapData::kRadial:
      if (snap.radialKind == 0) {
        e->SetAttribute("type", "radial");
        SetInt(e, "x", snap.centreX);
        SetInt(e, "y", snap.centreY);
      } else if (snap.radialKind == 1) {
        e->SetAttribute("type", "vanish");
        for (const auto& p : snap.points) point(p);
      }
      break;
    case CSnapData::kConcentric:
      e->SetAttribute("type", "circle");
      SetInt(e, "x", snap.centreX);
      SetInt(e, "y", snap.centreY);
      break;
    case CSnapData::kCurve:
      e->SetAttribute("type", "curve");
      SetBool(e, "ellipse", snap.ellipse != 0);
      for (const auto& p : snap.curvePoints) point(p);
      break;
    default:
      break;
  }
}

template <class TTiles, class Write>
bool WritePixelChunk(CPackerEncode& chunks, const std::string& name, const TTiles& tiles,
                     Write write) {
  CBitStream stream(1 << 20);
  const bool ok = write(tiles, stream);
  const bool written =
      chunks.WriteChunk(stream.GetData(), uint32_t(stream.GetSize()), name, kPackerStored);
  return ok && written;
}

// Builds the XML tree and the chunks of the binary part; false when a chunk
// could not be made or written whole.
bool BuildDocument(CMangaEngine& document, TiXmlDocument& xml, CPackerEncode& chunks,
                   TProgressCallback progress) {
  bool ok = true;
  xml.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement* root = new TiXmlElement("Kelvor");
  xml.LinkEndChild(root);
  SetInt(root, "width", document.GetWidth());
  SetInt(root, "height", document.GetHeight());
  SetInt(root, "dpi", document.GetDpi());
  SetInt(root, "layerCount", document.GetLayerIdCounter());

  if (document.GetCreateTime() == 0) document.SetCreateTime(int64_t(std::time(nullptr)));
  TiXmlElement* created = new TiXmlElement("CreateTime");
  root->LinkEndChild(created);
  WriteTime(created, document.GetCreateTime());

  TiXmlElement* updated = new TiXmlElement("UpdateTime");
  root->LinkEndChild(updated);
  WriteTime(updated, int64_t(std::time(nullptr)));
  document.IncrementRevision();
  SetInt(updated, "rev", document.GetRevision());
  updated->SetAttribute(kPairIdAttribute, NewPairId());

  NRECT fit;
  FitAspectRect(kThumbBox, kThumbBox, document.GetWidth(), document.GetHeight(), fit);
  const int32_t tw = std::clamp(fit.width, 1, kThumbBox);
  const int32_t th = std::clamp(fit.height, 1, kThumbBox);
  CImage32 thumb;
  thumb.Resize(tw, th);
  thumb.Fill(0);
  RenderDocumentImage(document, thumb);
  if (thumb.Width() != tw || thumb.Height() != th ||
      !chunks.WriteChunk(thumb.Bits(), uint32_t(tw) * uint32_t(th) * 4, kThumbChunk, kPackerZlib)) {
    ok = false;
  }
  TiXmlElement* thumbElement = new TiXmlElement("Thumb");
  root->LinkEndChild(thumbElement);
  SetInt(thumbElement, "width", tw);
  SetInt(thumbElement, "height", th);
  thumbElement->SetAttribute("bin", kThumbChunk);

  TiXmlElement* snaps = new TiXmlElement("Snaps");
  root->LinkEndChild(snaps);
  for (const CSnapData& snap : document.GetSnapList()) WriteSnap(snaps, snap);

  TiXmlElement* layers = new TiXmlElement("Layers");
  root->LinkEndChild(layers);
  SetInt(layers, "active", document.GetCurrentLayerIndex());
  const int32_t count = document.GetLayerCount();
  for (int32_t i = 0; i < count; ++i) {
    ReportProgressSteps(progress, i, count);
    CMangaLayer* layer = document.GetLayer(i);
    if (layer == nullptr) continue;
    const int32_t kind = layer->GetType();
    TiXmlElement* e = new TiXmlElement("Layer");
    layers->LinkEndChild(e);
    SetInt(e, "ofsx", layer->GetOffsetX());
    SetInt(e, "ofsy", layer->GetOffsetY());
    SetInt(e, "width", layer->GetWidth());
    SetInt(e, "height", layer->GetHeight());
    e->SetAttribute("mode", LayerModeToString(layer->GetMode()));
    SetInt(e, "alpha", layer->GetAlpha());
    SetBool(e, "visible", layer->IsVisible());
    SetBool(e, "protectAlpha", layer->IsProtectAlpha());
    SetBool(e, "locked", layer->IsLocked());
    SetBool(e, "clipping", layer->IsClipping());
    SetBool(e, "masking", layer->IsMasking());
    SetInt(e, "maskingType", layer->GetMaskingType());
    SetInt(e, "group", layer->GetGroup());
    SetInt(e, "id", layer->GetId());
    SetBool(e, "draft", layer->IsDraft());
    XmlSetAttributeSjis(e, "name", layer->GetNameString());
    if (kind == kLayerVector) {
      SetInt(e, "vectorCount", layer->GetVectorCount());
      e->SetAttribute("aa", AntiAliasModeToString(layer->GetAntiAliasMode()));
    }
    e->SetAttribute("binType", "2");
    const std::string prefix = "layer" + IntToString(i);
    e->SetAttribute("bin", prefix + "img");
    if (kind == kLayer8 || kind == kLayer1)
      e->SetAttribute("color", IntToHexString(layer->GetColor(), 8));
    if (kind == kLayer8) {
      const int32_t type = layer->GetHalftoneType();
      if (type >= 0 && type < 4) e->SetAttribute("halftoneType", kHalftoneWords[type]);
      SetInt(e, "halftoneLine", layer->GetHalftoneLine());
    }
    switch (kind) {
      case kLayer32:
        ok = WritePixelChunk(chunks, prefix + "img", layer->GetTile32(), WriteTileStream32) && ok;
        break;
      case kLayer8:
        ok = WritePixelChunk(chunks, prefix + "img", layer->GetTile8(), WriteTileStream8) && ok;
        break;
      case kLayer1:
        ok = WritePixelChunk(chunks, prefix + "img", layer->GetTile1(), WriteTileStream1) && ok;
        break;
      default:
        ok = WriteVectorObjects(*layer, *e, &chunks, prefix + "vector") && ok;
        break;
    }
    if (kind >= 0 && kind < 4) e->SetAttribute("type", kTypeWords[kind]);
  }
  // Last, the mark that ties this binary part to this XML part.
  const TPairMark mark = PairMarkOfXml(xml);
  ok = chunks.WriteChunk(mark.times.data(), uint32_t(mark.times.size()), kPairChunk,
                         kPackerStored) &&
       ok;
  ok = chunks.WriteChunk(mark.id.data(), uint32_t(mark.id.size()), kPairIdChunk, kPackerStored) &&
       ok;
  return ok;
}

// ---------------------------------------------------------------- reading

// Whether a snap read from the file lies where a guide can be: every
// coordinate within the reach of layer offsets (so that no guide arithmetic
// overflows), and a curve of at most kMaxCurvePoints points whose polyline
// is at most kMaxCurveLength long (so that a stroke snapping to it stays
// quick).
bool SnapInReach(const CSnapData& snap) {
  const auto near = [](double v) { return std::fabs(v) <= double(kMaxLayerOffset); };
  const auto nearPoint = [&](const CVector2<double>& p) { return near(p.x) && near(p.y); };
  if (!near(snap.centreX) || !near(snap.centreY)) return false;
  if (!std::all_of(std::begin(snap.points), std::end(snap.points), nearPoint)) return false;
  if (snap.curvePoints.size() > kMaxCurvePoints) return false;
  double length = 0;
  for (size_t i = 0; i < snap.curvePoints.size(); ++i) {
    const CVector2<double>& p = snap.curvePoints[i];
    if (!nearPoint(p)) return false;
    if (i > 0)
      length += std::hypot(p.x - snap.curvePoints[i - 1].x, p.y - snap.curvePoints[i - 1].y);
  }
  return length <= kMaxCurveLength;
}

// A snap out of reach is left out, as a layer out of bounds is.
void ReadSnaps(CMangaEngine& document, const TiXmlElement* snaps) {
  for (const TiXmlElement* e = snaps->FirstChildElement("Snap"); e;
       e = e->NextSiblingElement("Snap")) {
    CSnapData snap;
    snap.name = XmlGetAttributeSjis(e, "name");
    const std::string type = Attr(e, "type");
    bool inReach = true;
    auto centre = [&] {
      const std::string x = Attr(e, "x"), y = Attr(e, "y");
      if (!x.empty()) snap.centreX = TruncToInt(ParseReal(x));
      if (!y.empty()) snap.centreY = TruncToInt(ParseReal(y));
    };
    if (type == "para") {
      const std::string rad = Attr(e, "rad");
      if (!rad.empty()) snap.angle = ParseReal(rad);
    } else if (type == "radial") {
      snap.kind = CSnapData::kRadial;
      snap.radialKind = 0;
      centre();
    } else if (type == "vanish") {
      snap.kind = CSnapData::kRadial;
      snap.radialKind = 1;
      int n = 0;
      for (const TiXmlElement* p = e->FirstChildElement("point"); p && n < 4;
           p = p->NextSiblingElement("point"), ++n) {
        const std::string x = Attr(p, "x"), y = Attr(p, "y");
        if (!x.empty()) snap.points[n].x = ParseReal(x);
        if (!y.empty()) snap.points[n].y = ParseReal(y);
        ++snap.placedPoints;
      }
    } else if (type == "circle") {
      snap.kind = CSnapData::kConcentric;
      centre();
    } else if (type == "curve") {
      snap.kind = CSnapData::kCurve;
      snap.ellipse = Attr(e, "ellipse") == "true" ? 1 : 0;
      for (const TiXmlElement* p = e->FirstChildElement("point"); p && inReach;
           p = p->NextSiblingElement("point")) {
        // Points past the limit are not even collected.
        inReach = snap.curvePoints.size() < kMaxCurvePoints;
        if (inReach)
          snap.curvePoints.emplace_back(ParseReal(Attr(p, "x")), ParseReal(Attr(p, "y")));
      }
    }
    if (inReach && SnapInReach(snap)) document.GetSnapList().push_back(snap);
  }
}

// The largest payload a layer's pixel chunk can need: every cell a tile
// record of a tile that did not compress, or every row a record.
uint32_t PixelChunkLimit(int64_t cells, int64_t rawTile, int64_t height, int64_t rowBytes) {
  const int64_t tiles = 8 + cells * (16 + rawTile + rawTile / 1000 + 64);
  const int64_t rows = height * (4 + rowBytes);
  return uint32_t(std::min<int64_t>(std::max(tiles, rows), UINT32_MAX));
}

// Fills the tiles from the layer's chunk. False, with the bytes it would
// take in wanted, when the chunk or the tiles it lists do not fit the memory
// there is. A chunk that is missing or damaged leaves the tiles as far as they
// got and whole false: what could be read of it stays.
template <class TTiles, class TileRead, class RowRead>
bool FillPixels(TTiles& tiles, const CPackerDecode& chunks, const std::string& bin, bool tileStream,
                TileRead readTiles, RowRead readRows, int64_t& wanted, bool& whole) {
  const int64_t cells = int64_t(tiles.TileCols()) * tiles.TileRows();
  const int64_t raw = int64_t(TTiles::kTileRowBytes) * TTiles::kTileSide;
  const int64_t rowBytes = int64_t(tiles.TileCols()) * TTiles::kTileRowBytes;
  TPackerHeader header;
  std::unique_ptr<uint8_t[]> data;
  if (bin.empty()) return true;
  uint32_t unaffordable = 0;
  if (!chunks.ReadChunk(bin, PixelChunkLimit(cells, raw, tiles.Height(), rowBytes), header, data,
                        &unaffordable)) {
    wanted = unaffordable;
    if (unaffordable != 0) return false;
    whole = false;
    return true;
  }
  // An empty chunk is an empty layer.
  if (!data) return true;
  // Every tile a tile stream lists is made whole, whatever its record holds;
  // a record takes at least its 16-byte head.
  if (tileStream && header.uncompressedSize >= 8) {
    const int64_t listed = std::min<int64_t>(
        {LoadLE32(data.get()), cells, (int64_t(header.uncompressedSize) - 8) / 16});
    if (!ClaimFitsMemory(listed * raw)) {
      wanted = listed * raw;
      return false;
    }
  }
  // A damaged stream keeps what it filled; the layer opens all the same.
  whole = tileStream ? readTiles(tiles, data.get(), header.uncompressedSize)
                     : readRows(tiles, data.get(), header.uncompressedSize);
  return true;
}

// A raster layer's store that is not on the tile grid, lies right of or
// below the canvas's origin, or does not cover the canvas is laid out again;
// an empty one becomes a canvas-sized empty store.
void NormaliseStore(CMangaEngine& document, CMangaLayer& layer) {
  auto normal = [&] {
    const int32_t x = layer.GetOffsetX(), y = layer.GetOffsetY();
    return x <= 0 && y <= 0 && x % 128 == 0 && y % 128 == 0 &&
           int64_t(layer.GetWidth()) + x >= document.GetWidth() &&
           int64_t(layer.GetHeight()) + y >= document.GetHeight();
  };
  if (!layer.IsRaster() || normal()) return;
  layer.ShiftAndTrim(0, 0);
  if (!normal()) {
    layer.SetOffset(0, 0);
    switch (layer.GetType()) {
      case kLayer32:
        layer.GetTile32().Resize(document.GetWidth(), document.GetHeight());
        break;
      case kLayer8:
        layer.GetTile8().Resize(document.GetWidth(), document.GetHeight());
        layer.GetTile1().Resize(document.GetWidth(), document.GetHeight());
        break;
      default:
        layer.GetTile1().Resize(document.GetWidth(), document.GetHeight());
        break;
    }
  }
  document.ResizeWorkTilesForLayer(layer);
  if (layer.GetType() == kLayer8) layer.GetMipmap1().SetSource(&layer.GetTile1());
  layer.ResizeThumbnails();
  layer.RefreshAll();
}

// Applies the layer's properties in file order, stopping at the first
// malformed number: the rest keep the values the new layer was given.
void ApplyProperties(CMangaEngine& document, CMangaLayer& layer, const TiXmlElement* e) {
  int32_t x = 0, y = 0;
  if (!TryParseInt(Attr(e, "ofsx"), x) || !TryParseInt(Attr(e, "ofsy"), y)) return;
  layer.SetOffset(x, y);
  NormaliseStore(document, layer);
  layer.SetName(XmlGetAttributeSjis(e, "name"));
  TMangaLayerProp& prop = layer.GetProperties();
  prop.mode = LayerModeFromString(Attr(e, "mode"));
  const std::string alphaText = Attr(e, "alpha");
  int32_t alpha = 255;
  if (!alphaText.empty() && !TryParseInt(alphaText, alpha)) return;
  prop.alpha = uint8_t(std::clamp(alpha, 0, 255));
  prop.visible = StringToBoolDef(Attr(e, "visible"), true) ? 1 : 0;
  prop.protectAlpha = StringToBoolDef(Attr(e, "protectAlpha"), false) ? 1 : 0;
  prop.locked = StringToBoolDef(Attr(e, "locked"), false) ? 1 : 0;
  prop.antiAlias = AntiAliasModeFromString(Attr(e, "aa"));
  prop.clipping = StringToBoolDef(Attr(e, "clipping"), false) ? 1 : 0;
  prop.masking = StringToBoolDef(Attr(e, "masking"), false) ? 1 : 0;
  int32_t maskingType = 0;
  if (!TryParseInt(Attr(e, "maskingType"), maskingType)) return;
  prop.maskingType = maskingType;
  const std::string groupText = Attr(e, "group");
  int32_t group = -1;
  if (!groupText.empty() && !TryParseInt(groupText, group)) return;
  layer.SetGroup(group);
  int32_t id = 0;
  if (!TryParseInt(Attr(e, "id"), id)) return;
  layer.SetId(id);
  prop.draft = StringToBoolDef(Attr(e, "draft"), false) ? 1 : 0;
}

// Sizes a new raster layer's store, fills it from its chunk and builds the
// caches on it. False (wanted set) and whole as FillPixels.
template <class TTiles, class TMipmap, class TileRead, class RowRead>
bool LoadStore(CMangaEngine& document, CMangaLayer& layer, TTiles& tiles, TMipmap& mipmap,
               int32_t w, int32_t h, const CPackerDecode& chunks, const std::string& bin,
               bool tileStream, TileRead readTiles, RowRead readRows, int64_t& wanted,
               bool& whole) {
  tiles.Resize(w, h);
  document.ResizeWorkTilesForLayer(layer);
  if (!FillPixels(tiles, chunks, bin, tileStream, readTiles, readRows, wanted, whole)) return false;
  mipmap.SetSource(&tiles);
  layer.ResizeThumbnails();
  layer.RefreshAll();
  return true;
}

// False when the objects of a vector layer stopped at a malformed number, and
// when the layer's pixels do not fit the memory there is (wanted then tells
// how much they would take). A raster layer whose pixels could not be read
// whole opens with what was read, and its name joins the result's damaged
// layers.
bool ReadLayer(CMangaEngine& document, const TiXmlElement* e, int32_t i,
               const CPackerDecode& chunks, const CFontList* fonts, TOpenResult& result,
               int64_t& wanted) {
  int32_t w = 0, h = 0;
  if (!TryParseInt(Attr(e, "width"), w)) w = 0;
  if (!TryParseInt(Attr(e, "height"), h)) h = 0;
  if (w <= 0 || h <= 0) return true;
  // A store can exceed the canvas only by the distance its offset moves it.
  int32_t ofsx = 0, ofsy = 0;
  TryParseInt(Attr(e, "ofsx"), ofsx);
  TryParseInt(Attr(e, "ofsy"), ofsy);
  if (w > kMaxCanvasSide + std::abs(int64_t(ofsx)) || h > kMaxCanvasSide + std::abs(int64_t(ofsy)))
    return true;
  // Offsets this far out cannot come from a page, and the layout of the
  // store must be able to add them to its size.
  if (std::abs(int64_t(ofsx)) > kMaxLayerOffset || std::abs(int64_t(ofsy)) > kMaxLayerOffset)
    return true;
  if ((int64_t(w) + 127) / 128 * ((int64_t(h) + 127) / 128) > kMaxLayerTileCells) return true;

  const bool tileStream = Attr(e, "binType") == "2";
  const std::string bin = Attr(e, "bin");
  const int32_t type = WordIndex(kTypeWords, Attr(e, "type"));
  int32_t index = -1;
  CMangaLayer* layer = nullptr;
  bool whole = true;
  switch (type) {
    case kLayer32:
      layer = document.InsertLayer32(index);
      if (!layer) return true;
      if (!LoadStore(document, *layer, layer->GetTile32(), layer->GetMipmap32(), w, h, chunks, bin,
                     tileStream, ReadTileStream32, ReadRowStream32, wanted, whole))
        return false;
      layer->DeferHistograms();
      break;
    case kLayer8: {
      layer = document.InsertLayer8(index);
      if (!layer) return true;
      // The 1-bit store holds the halftone screen of the densities.
      layer->GetTile1().Resize(w, h);
      layer->GetMipmap1().SetSource(&layer->GetTile1());
      if (!LoadStore(document, *layer, layer->GetTile8(), layer->GetMipmap8(), w, h, chunks, bin,
                     tileStream, ReadTileStream8, ReadRowStream8, wanted, whole))
        return false;
      layer->DeferHistograms();
      layer->SetColor(uint32_t(HexToInt(Attr(e, "color"))));
      int32_t lines = 60;
      const std::string lineText = Attr(e, "halftoneLine");
      if (lineText.empty() || !TryParseInt(lineText, lines)) lines = 60;
      const int32_t halftone = WordIndex(kHalftoneWords, Attr(e, "halftoneType"));
      if (halftone >= 0) layer->SetHalftone(halftone, lines, true);
      layer->RebuildHalftone();
      break;
    }
    case kLayer1:
      layer = document.InsertLayer1(index);
      if (!layer) return true;
      if (!LoadStore(document, *layer, layer->GetTile1(), layer->GetMipmap1(), w, h, chunks, bin,
                     tileStream, ReadTileStream1, ReadRowStream1, wanted, whole))
        return false;
      layer->SetColor(uint32_t(HexToInt(Attr(e, "color"))));
      break;
    case kLayerVector: {
      layer = document.InsertVectorLayer(index);
      if (!layer) return true;
      layer->SetSize(w, h);
      if (!ReadVectorObjects(*layer, *e, &chunks, "layer" + IntToString(i) + "vector", fonts,
                             nullptr))
        return false;
      const std::string counter = Attr(e, "vectorCount");
      layer->SetVectorCount(counter.empty() ? layer->GetVectorList().GetCount()
                                            : ParseInt(counter));
      layer->RefreshAll();
      break;
    }
    default:
      return true;
  }
  ApplyProperties(document, *layer, e);
  if (!whole) {
    // A layer without a name goes by its kind, as the layer panel shows it.
    std::string shown = layer->GetNameString();
    if (shown.empty()) shown.append("(").append(Attr(e, "type")).append(")");
    result.damagedLayers.push_back(shown);
  }
  return true;
}

// False for an XML part that is not a document (no "Kelvor" root), and as
// ReadLayer.
bool ReadDocument(CMangaEngine& document, const TiXmlDocument& xml, const CPackerDecode& chunks,
                  const CFontList* fonts, TOpenResult& result, TProgressCallback progress,
                  int64_t& wanted) {
  const TiXmlElement* root = xml.FirstChildElement("Kelvor");
  if (root == nullptr) return false;
  int32_t current = document.GetLayerCount() - 1;
  document.ResetDocument(ParseInt(Attr(root, "width")), ParseInt(Attr(root, "height")));
  document.SetDpi(ParseInt(Attr(root, "dpi")));
  if (const TiXmlElement* e = root->FirstChildElement("CreateTime")) {
    const std::string time = Attr(e, "time");
    document.SetCreateTime(ParseInt64(time));
    result.createTime = document.GetCreateTime();
    if (!CheckTimeHash(time, Attr(e, "timeHash"))) result.status = 1;
  }
  if (const TiXmlElement* e = root->FirstChildElement("UpdateTime")) {
    document.SetRevision(ParseInt(Attr(e, "rev")));
    if (!CheckTimeHash(Attr(e, "time"), Attr(e, "timeHash"))) result.status = 1;
  }
  if (const TiXmlElement* snaps = root->FirstChildElement("Snaps")) ReadSnaps(document, snaps);
  if (const TiXmlElement* layers = root->FirstChildElement("Layers")) {
    const std::string active = Attr(layers, "active");
    if (!active.empty()) TryParseInt(active, current);
    const int32_t count = XmlCountChildren(layers, "Layer");
    int32_t i = 0;
    for (const TiXmlElement* e = layers->FirstChildElement("Layer");
         e && i < CMangaEngine::kMaxLayers; e = e->NextSiblingElement("Layer"), ++i) {
      ReportProgressSteps(progress, i, count);
      if (!ReadLayer(document, e, i, chunks, fonts, result, wanted)) return false;
    }
  }
  const std::string counter = Attr(root, "layerCount");
  document.SetLayerIdCounter(root->Attribute("layerCount") == nullptr ? document.GetLayerCount()
                                                                      : ParseInt(counter));
  if (document.GetLayerCount() == 0) {
    int32_t index = -1;
    document.InsertLayer32(index);
  }
  document.SetCurrentLayer(current);
  return true;
}

// The XML part the path leads to: the file at the end of its links (the
// path itself when it is none, or when the links cannot be followed).
std::string XmlTarget(const std::string& xmlPath) {
  std::string target;
  return ResolveSaveTarget(xmlPath, target) ? target : xmlPath;
}

// Loads both parts of the document at xmlTarget; a missing binary part is
// told to the user.
bool LoadParts(const std::string& xmlTarget, CPackerDecode& chunks, TiXmlDocument& xml) {
  const std::string binaryPath = LayeredBinaryPath(xmlTarget);
  if (binaryPath.empty()) return false;
  if (!PathExists(binaryPath)) {
    ShowMessageBox(nullptr, "BINARY part not found! \n\n" + Utf8ToSjis(binaryPath),
                   kMessageIconWarning, kMessageButtonsOk);
    return false;
  }
  return chunks.Open(binaryPath) && XmlLoadFile(xml, xmlTarget);
}

}  // namespace

std::string LayerModeToString(int32_t mode) { return kModeWords[mode >= 0 && mode < 6 ? mode : 0]; }
int32_t LayerModeFromString(const std::string& text) {
  return std::max(0, WordIndex(kModeWords, text));
}
std::string AntiAliasModeToString(int32_t mode) {
  return kAntiAliasWords[mode >= 0 && mode < 3 ? mode : 0];
}
int32_t AntiAliasModeFromString(const std::string& text) {
  return std::max(0, WordIndex(kAntiAliasWords, text));
}

std::string LayeredBinaryPartOf(const std::string& xmlPath) {
  return LayeredBinaryPath(XmlTarget(xmlPath));
}

void RepairLayeredDocument(const std::string& xmlPath) { RepairLayeredPair(XmlTarget(xmlPath)); }

bool WriteLayeredDocument(CMangaEngine& document, const std::string& xmlPath,
                          TProgressCallback progress) {
  // Both parts go beside the file a link leads to, never beside the link.
  std::string xmlTarget;
  if (!ResolveSaveTarget(xmlPath, xmlTarget)) return false;
  const std::string binaryPath = LayeredBinaryPath(xmlTarget);
  if (binaryPath.empty()) return false;
  CPackerEncode chunks;
  if (!chunks.Open(binaryPath)) return false;
  TiXmlDocument xml;
  bool ok = false;
  try {
    ok = BuildDocument(document, xml, chunks, progress);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  CReplaceFile xmlFile;
  ok = ok && xmlFile.Open(xmlTarget) && xml.SaveFile(xmlFile.Stream());
  ok = ok && chunks.Stage() && xmlFile.Stage();
  if (!ok) {
    chunks.Discard();
    xmlFile.Discard();
    return false;
  }
  return InstallPair(chunks, xmlFile);
}

bool ReadLayeredDocument(CMangaEngine& document, const std::string& xmlPath, const CFontList* fonts,
                         TOpenResult& result, TProgressCallback progress) {
  const std::string xmlTarget = XmlTarget(xmlPath);
  RepairLayeredPair(xmlTarget);
  CPackerDecode chunks;
  TiXmlDocument xml;
  if (!LoadParts(xmlTarget, chunks, xml)) return false;
  // Parts of two different saves never open as one document.
  if (!PairMarkMatches(chunks, PairMarkOfXml(xml))) return false;
  int64_t wanted = 0;
  bool read = false;
  try {
    read = ReadDocument(document, xml, chunks, fonts, result, progress, wanted);
  } catch (...) {
    // A malformed number the document cannot do without, or no memory.
    return false;
  }
  if (wanted > 0) ShowNotEnoughMemory(wanted);
  return read;
}

namespace {

// The stored thumbnail and the page size from the XML part, the thumbnail's
// chunk read through chunk(name, maxSize, header, data).
template <class Chunk>
bool ThumbnailFrom(const TiXmlDocument& xml, Chunk chunk, CImage32& image, int32_t& width,
                   int32_t& height) {
  try {
    const TiXmlElement* root = xml.FirstChildElement("Kelvor");
    if (!root) return false;
    width = ParseInt(Attr(root, "width"));
    height = ParseInt(Attr(root, "height"));
    const TiXmlElement* thumb = root->FirstChildElement("Thumb");
    if (!thumb) return false;
    const int32_t w = ParseInt(Attr(thumb, "width"));
    const int32_t h = ParseInt(Attr(thumb, "height"));
    if (w <= 0 || h <= 0 || w > kThumbBox || h > kThumbBox) return false;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    TPackerHeader header;
    std::unique_ptr<uint8_t[]> data;
    if (!chunk(Attr(thumb, "bin"), uint32_t(kThumbBox * kThumbBox * 4), header, data)) return false;
    if (!image.Resize(w, h)) return false;
    image.Fill(0);
    if (data) memcpy(image.Bits(), data.get(), std::min<size_t>(bytes, header.uncompressedSize));
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool ReadLayeredDocumentThumbnail(CImage32& image, const std::string& xmlPath, int32_t& width,
                                  int32_t& height) {
  CPackerDecode chunks;
  TiXmlDocument xml;
  if (!LoadParts(XmlTarget(xmlPath), chunks, xml)) return false;
  const auto chunk = [&chunks](const std::string& name, uint32_t maxSize, TPackerHeader& header,
                               std::unique_ptr<uint8_t[]>& data) {
    return chunks.ReadChunk(name, maxSize, header, data);
  };
  return ThumbnailFrom(xml, chunk, image, width, height);
}

bool ReadLayeredThumbnailFromParts(CImage32& image, const char* xmlText, size_t xmlSize, FILE* file,
                                   uint64_t binaryOffset, uint64_t binarySize, int32_t& width,
                                   int32_t& height) {
  TiXmlDocument xml;
  if (!XmlParseText(xml, xmlText, xmlSize)) return false;
  const auto chunk = [&](const std::string& name, uint32_t maxSize, TPackerHeader& header,
                         std::unique_ptr<uint8_t[]>& data) {
    return FindPackerChunkInFile(file, binaryOffset, binarySize, name, maxSize, header, data);
  };
  return ThumbnailFrom(xml, chunk, image, width, height);
}

}  // namespace gesk
