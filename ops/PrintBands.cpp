/*
 * Works out where a document lands on a printer page and sends it there in bands of 256 rows.
 * PrintDocument takes scale and origin from PlacePrint, then one of two routes: at any scale but
 * exactly 1.0 the picture is flattened whole and drawn scaled into page-wide bands, while at 1.0
 * strips are composed straight from the document. Both routes lay the picture over white, drop the
 * bands IsAllWhite accepts, and call BeginDoc before the first band and EndDoc after the last.
 */
#include "ops/PrintBands.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "document/ComposeOptions.h"
#include "document/Compositor.h"
#include "document/MangaEngine.h"
#include "image/BlendKinds.h"
#include "image/BltParam.h"
#include "image/ImageTile.h"
#include "image/ScaledTileBlit.h"

namespace gesk {

namespace {

constexpr int32_t kBand = 256;

void ReportBand(TProgressCallback progress, int32_t band) {
  if (progress == nullptr) return;
  TProgressInfo info;
  info.kind = 2;
  info.current = band;
  progress(info);
}

// A band without its pixels is the out-of-memory refusal, never a gap.
void RequirePixels(const CImage32& image) {
  if (image.Bits() == nullptr) throw std::bad_alloc();
}

}  // namespace

TPrintPlacement PlacePrint(int32_t documentWidth, int32_t documentHeight, int32_t documentDpi,
                           const TPrintPage& page, int32_t position) {
  TPrintPlacement place;
  // A document without a resolution counts as 600 dpi, which also avoids dividing by zero. On a
  // 300 dpi page the scale is then 0.5 and a width of 1000 prints 500 dots wide.
  const int32_t dpi = documentDpi > 0 ? documentDpi : 600;
  place.scale = double(page.dpiX) / double(dpi);
  place.width = int32_t(std::lround(documentWidth * place.scale));
  place.height = int32_t(std::lround(documentHeight * place.scale));
  place.x = page.offsetX;
  place.y = page.offsetY;
  if (position == 1) {
    place.x = page.printableWidth / 2 - place.width / 2;
    place.y = page.printableHeight / 2 - place.height / 2;
  }
  return place;
}

bool IsAllWhite(const CImage32& image) {
  const uint32_t* p = image.Pixels();
  const size_t n = size_t(image.Width()) * size_t(image.Height());
  return std::all_of(p, p + n, [](uint32_t v) { return v == 0xFFFFFFFFu; });
}

bool PrintDocument(IPrintTarget& printer, CMangaEngine& engine, const TPrintPage& page,
                   int32_t position, TProgressCallback progress) {
  const int32_t width = engine.GetWidth(), height = engine.GetHeight();
  const TPrintPlacement place = PlacePrint(width, height, engine.GetDpi(), page, position);
  if (width <= 0 || height <= 0) return false;
  if (place.scale != 1.0) {
    // The whole picture flattened once over nothing, then drawn scaled into
    // full-width bands of white.
    CImageTile32 composite;
    composite.Resize(width, height);
    TComposeOptions options;
    options.background = 0;
    if (engine.FlattenToTile32(composite, options, 0, height, progress) == 0) return false;
    if (page.printableWidth <= 0 || page.printableHeight < 0) return false;
    CImage32 band(page.printableWidth, kBand);
    RequirePixels(band);
    if (!printer.BeginDoc()) return false;
    TBltParam32 param;
    param.kind = BltKind::kNormalKeep;
    // The end is included so a partly filled last band is drawn: a height of 600 gives bands 0, 1
    // and 2. Each band shifts the picture up by another 256 rows.
    for (int32_t i = 0; i <= page.printableHeight / kBand; ++i) {
      band.Fill(0xFFFFFFFFu);
      ScaledBlitTile32Whole(param, band, place.x, double(place.y) - double(kBand) * i,
                            width * place.scale, height * place.scale, composite);
      if (IsAllWhite(band)) continue;
      printer.DrawBand(0, kBand * i, band);
      ReportBand(progress, i);
    }
    printer.EndDoc();
    return true;
  }
  // One to one: strips of 256 document rows over white go out as they are.
  if (!printer.BeginDoc()) return false;
  TComposeOptions options;
  options.background = 0xFFFFFFFFu;
  CImage32 strip(width, kBand);
  RequirePixels(strip);
  CComposeScratch scratch;
  for (int32_t g = 0; int64_t(kBand) * g <= height; ++g) {
    CompositeRows(engine, strip, options, g, 0, &scratch);
    // The last strip stops at the canvas's bottom edge.
    const int32_t rows = std::min<int32_t>(kBand, height - kBand * g);
    // Reached when the height is a multiple of 256: at 512 the third pass has no rows left.
    if (rows <= 0) continue;
    CImage32 shown(width, rows);
    RequirePixels(shown);
    shown.CopyRect(0, 0, strip, 0, 0, width, rows);
    if (IsAllWhite(shown)) continue;
    printer.DrawBand(place.x, place.y + kBand * g, shown);
    ReportBand(progress, g + 1);
  }
  printer.EndDoc();
  return true;
}

}  // namespace gesk
