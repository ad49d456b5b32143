// The object clipboard, the rectangle test and the frame conversions checked
// against plain restatements on seeded random blocks, paths and sequences of
// copy, cut, paste, add, delete, layer switches, foreign writes and closed
// windows across three documents.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/Clipboard.h"
#include "document/MangaUndo.h"
#include "ops/ObjectClipboard.h"
#include "ops/ObjectConvert.h"
#include "support/DocumentFixture.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;

// ---- block layout ---------------------------------------------------------

void PutI32(std::vector<uint8_t>& out, int64_t v) {
  // The cast keeps the low 32 bits, so a negative value goes out in two's complement, lowest byte
  // first: -3 becomes FD FF FF FF. Shifting the value instead of copying memory gives the same
  // bytes on any host.
  const uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(u >> (8 * i)));
}
// Sign-extends the four bytes into 64 bits, so callers can add to and multiply the result without
// 32-bit overflow. There is no bounds check here: at + 3 must lie inside b.
int64_t GetI32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t(b[at + i]) << (8 * i);
  return int32_t(u);
}

// The size field counts only what follows the 12-byte header, so two indexes give 16 + 4 * 2 = 24
// in a block of 36 bytes.
std::vector<uint8_t> RefEncode(const TObjectClipRef& r) {
  std::vector<uint8_t> out = {'G', 'E', 'S', 'K'};
  PutI32(out, r.kind);
  PutI32(out, 16 + 4 * int64_t(r.indexes.size()));
  PutI32(out, r.window);
  PutI32(out, r.layer);
  PutI32(out, r.count);
  PutI32(out, int64_t(r.indexes.size()));
  for (int32_t i : r.indexes) PutI32(out, i);
  return out;
}

// Each check makes the next read legal, so their order matters. The header needs twelve bytes, and
// a size of at least 16 that fits in the data proves that bytes 24 to 27 exist before n is read
// from them. Layer, count and the index values aren't judged here; they pass through as they are.
std::optional<TObjectClipRef> RefParse(const std::vector<uint8_t>& b) {
  if (b.size() < 12 || std::memcmp(b.data(), "GESK", 4) != 0) return std::nullopt;
  const int64_t kind = GetI32(b, 4), size = GetI32(b, 8);
  if (kind != 100 && kind != 101) return std::nullopt;
  if (size < 16 || 12 + size > int64_t(b.size())) return std::nullopt;
  const int64_t n = GetI32(b, 24);
  // The product is taken in 64 bits. In 32 bits an n of 0x40000000 would wrap to 0, match a size
  // of 16 and send the loop below far past the data.
  if (n < 0 || 16 + 4 * n != size) return std::nullopt;
  TObjectClipRef r;
  r.kind = int32_t(kind);
  // An id above 0x7fffffff comes back from GetI32 as a negative number, and the cast restores it.
  r.window = uint32_t(GetI32(b, 12));
  r.layer = int32_t(GetI32(b, 16));
  r.count = int32_t(GetI32(b, 20));
  for (int64_t k = 0; k < n; ++k) r.indexes.push_back(int32_t(GetI32(b, 28 + 4 * size_t(k))));
  return r;
}

TEST(ObjectClipboardReference, BlocksEncodeAndParseAsTheLayoutSays) {
  refrandom::Rng rng(6101);
  for (int c = 0; c < refrandom::Cases(3000); ++c) {
    TObjectClipRef r;
    r.kind = rng.Chance(0.5) ? 100 : 101;
    // The factor of two reaches window ids with the top bit set, up to 0x7fffffff * 2 =
    // 0xfffffffe, which still fits in 32 bits.
    const uint32_t first = uint32_t(rng.Int(0, 0x7fffffff));
    const uint32_t second = (rng.Chance(0.5) ? 2u : 1u);
    r.window = first * second;
    r.layer = rng.Int(-3, 300);
    r.count = rng.Int(-3, 1100);
    for (int k = rng.Int(0, 12); k > 0; --k) r.indexes.push_back(rng.Int(-5, 1100));
    std::vector<uint8_t> block = EncodeObjectClipBlock(r);
    ASSERT_EQ(block, RefEncode(r)) << "case " << c;

    // Hostile variations: flipped bytes, a field overwritten, cut or grown.
    const int how = rng.Int(0, 4);
    // Values 0 to 3 alter the block and 4 leaves it whole, so valid blocks reach the parser too.
    if (how == 0) {
      for (int k = rng.Int(1, 3); k > 0; --k)
        block[size_t(rng.Int(0, int(block.size()) - 1))] = uint8_t(rng.Int(0, 255));
    } else if (how == 1) {
      // An encoded block is a multiple of four bytes and at least 28 long, so this picks one whole
      // field, the tag included, and at + 3 stays in range.
      const size_t at = size_t(rng.Int(0, int(block.size() / 4) - 1)) * 4;
      // 12 and 16 lie on either side of the smallest accepted payload size, 100 and 101 are the
      // accepted kinds, and 0x7fffffff as a size would overflow if 12 were added to it in 32 bits.
      const int32_t values[] = {0, -1, -16, 12, 16, 20, 100, 101, 0x7fffffff, rng.Int(-50, 50)};
      const int32_t v = values[rng.Int(0, 9)];
      for (int i = 0; i < 4; ++i) block[at + i] = uint8_t(uint32_t(v) >> (8 * i));
    } else if (how == 2) {
      // The new length may be 0, which gives an empty block, or the old length, which changes
      // nothing.
      block.resize(size_t(rng.Int(0, int(block.size()))));
    } else if (how == 3) {
      for (int k = rng.Int(1, 9); k > 0; --k) block.push_back(uint8_t(rng.Int(0, 255)));
    }
    TObjectClipRef out;
    const bool ok = ParseObjectClipBlock(block, out);
    const std::optional<TObjectClipRef> want = RefParse(block);
    // The verdicts must agree before the fields are compared, which also guarantees that want
    // holds a value inside the branch below.
    ASSERT_EQ(ok, want.has_value()) << "case " << c << " how " << how;
    if (ok) {
      EXPECT_EQ(out.kind, want->kind);
      EXPECT_EQ(out.window, want->window);
      EXPECT_EQ(out.layer, want->layer);
      EXPECT_EQ(out.count, want->count);
      EXPECT_EQ(out.indexes, want->indexes);
    }
  }
}

// ---- rectangle test -------------------------------------------------------

struct RefRect {
  bool ok = false;
  double x = 0, y = 0, w = 0, h = 0;
};

// Accepts exactly four points whose sides run along the axes, beginning with either a horizontal
// or a vertical side. Coordinates are compared exactly, with no tolerance, and zero width or
// height still counts as a rectangle. On refusal ok is false and the numbers stay 0.
RefRect RefIsRect(const std::vector<CVector2<double>>& p) {
  RefRect r;
  if (p.size() != 4) return r;
  if (p[0].y == p[1].y && p[2].y == p[3].y && p[1].x == p[2].x && p[0].x == p[3].x)
    r = {true, p[0].x, p[0].y, p[1].x - p[0].x, p[3].y - p[0].y};
  // Both forms hold at once only when all four points coincide. Each then gives the same position
  // with zero width and height, so overwriting the first result does no harm.
  if (p[0].x == p[1].x && p[2].x == p[3].x && p[1].y == p[2].y && p[0].y == p[3].y)
    r = {true, p[0].x, p[0].y, p[3].x - p[0].x, p[1].y - p[0].y};
  // Moves the origin to the smallest corner when the path ran backwards. Corners (5,1), (2,1),
  // (2,4), (5,4) give x = 5 and w = -3, which become x = 2 and w = 3.
  if (r.w < 0) r.x += r.w, r.w = -r.w;
  if (r.h < 0) r.y += r.h, r.h = -r.h;
  return r;
}

// Mostly the corners of a rectangle in some order and direction, now and
// then with a point moved, added or dropped, or a 0.5 offset.
std::vector<CVector2<double>> RandomPath(refrandom::Rng& rng) {
  const double xs[2] = {double(rng.Int(-20, 20)), double(rng.Int(-20, 20))};
  const double ys[2] = {double(rng.Int(-20, 20)), double(rng.Int(-20, 20))};
  CVector2<double> corners[4] = {{xs[0], ys[0]}, {xs[1], ys[0]}, {xs[1], ys[1]}, {xs[0], ys[1]}};
  // A step of 3 modulo 4 walks the corners backwards: from start 1 it visits 1, 0, 3, 2.
  const int start = rng.Int(0, 3), step = rng.Chance(0.5) ? 1 : 3;
  std::vector<CVector2<double>> path;
  for (int k = 0; k < 4; ++k) path.push_back(corners[(start + step * k) % 4]);
  const int how = rng.Int(0, 5);
  // The corners are whole numbers, so half a unit makes this coordinate unlike the others and the
  // path can't be a rectangle any more.
  if (how == 1) (rng.Chance(0.5) ? path[rng.Int(0, 3)].x : path[rng.Int(0, 3)].y) += 0.5;
  // Repeating the first point closes the path explicitly; with five points the reference refuses
  // it.
  if (how == 2) path.push_back(path[0]);
  if (how == 3) path.pop_back();
  if (how == 4) path[rng.Int(0, 3)] = {double(rng.Int(-20, 20)), double(rng.Int(-20, 20))};
  return path;
}

TEST(ObjectClipboardReference, RectanglePathsAgreeWithBothFormsOfSides) {
  refrandom::Rng rng(6102);
  for (int c = 0; c < refrandom::Cases(5000); ++c) {
    const std::vector<CVector2<double>> path = RandomPath(rng);
    const RefRect want = RefIsRect(path);
    // -99 lies outside the possible results (positions from -20 to 20, sizes from 0 to 40), so an
    // output left unwritten on success shows up as a mismatch.
    double x = -99, y = -99, w = -99, h = -99;
    const bool ok = IsAxisAlignedRectPath(path, x, y, w, h);
    ASSERT_EQ(ok, want.ok) << "case " << c;
    if (!ok) continue;
    EXPECT_EQ(x, want.x) << "case " << c;
    EXPECT_EQ(y, want.y) << "case " << c;
    EXPECT_EQ(w, want.w) << "case " << c;
    EXPECT_EQ(h, want.h) << "case " << c;
  }
}

// Takes a frame path to a frame rectangle and back, with RefIsRect as the yardstick both ways. A
// path that isn't a rectangle must leave the object's type and the undo history untouched and ask
// for no refresh.
TEST(ObjectClipboardReference, FrameConversionsFollowTheRectangleTest) {
  refrandom::Rng rng(6103);
  for (int c = 0; c < refrandom::Cases(400); ++c) {
    Doc doc;
    doc.engine.NewCanvas(64, 64, kLayer32);
    CMangaLayer* layer = InsertLayer(doc.engine, kLayerVector);
    CMangaVector* o = doc.engine.InsertVectorObject(layer, 0);
    const int width = rng.Int(1, 9);
    const std::vector<CVector2<double>> path = RandomPath(rng);
    o->SetFramePath(path, width);
    o->SetName("frame");
    o->SetColor(0xFF102030);
    layer->SetMarkedObjects({0});
    CMangaUndo undo;

    // Frame to frame rectangle only when the path is a rectangle.
    const RefRect want = RefIsRect(path);
    EXPECT_EQ(CanConvertObject(doc.engine, EObjectConversion::ToFrameRect), want.ok);
    // The 3.0 is the tool's frame width. It must have no effect here: the object's own width is
    // expected after both conversions.
    const TRefreshFlags flags =
        ConvertCurrentObject(doc.engine, &undo, EObjectConversion::ToFrameRect, 3.0);
    if (!want.ok) {
      EXPECT_EQ(flags, 0u);
      EXPECT_EQ(o->GetType(), 5);
      EXPECT_FALSE(undo.CanUndo());
      continue;
    }
    ASSERT_EQ(o->GetType(), 6) << "case " << c;
    EXPECT_EQ(o->GetName(), "frame");
    EXPECT_EQ(o->GetColor(), 0xFF102030u);
    EXPECT_EQ(o->GetProp().width, width);
    const NRECT& r = o->GetRect();
    EXPECT_EQ(r.x, want.x);
    EXPECT_EQ(r.y, want.y);
    EXPECT_EQ(r.width, want.w);
    EXPECT_EQ(r.height, want.h);

    // And back: a closed path from the top-left corner running right first.
    ConvertCurrentObject(doc.engine, &undo, EObjectConversion::ToFrame, 3.0);
    ASSERT_EQ(o->GetType(), 5);
    // The path is rebuilt from the normalized rectangle, so the original starting corner and
    // direction are gone: x = 2, y = 1 and a size of 3 by 3 give (2,1), (5,1), (5,4), (2,4).
    const std::vector<CVector2<double>> back = {{want.x, want.y},
                                                {want.x + want.w, want.y},
                                                {want.x + want.w, want.y + want.h},
                                                {want.x, want.y + want.h}};
    ASSERT_EQ(o->GetPoints().size(), 4u);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(o->GetPoints()[k].x, back[k].x) << "case " << c << " point " << k;
      EXPECT_EQ(o->GetPoints()[k].y, back[k].y) << "case " << c << " point " << k;
    }
    EXPECT_EQ(o->GetProp().width, width) << "a frame rectangle keeps its width";
    EXPECT_EQ(undo.GetCount(), 2);
  }
}

// Pairs a random source kind with a random conversion. In a matching pair the kind changes while
// name, color, alpha, anti-aliasing and visibility carry over; in the others the type stays and no
// undo step appears.
TEST(ObjectClipboardReference, KindConversionsApplyOnlyToTheirSourceKind) {
  refrandom::Rng rng(6105);
  // Kinds 1 and 12 are the source of none of the five conversions, so they test refusal alone.
  const int kinds[] = {1, 2, 5, 6, 12, 20, 21};
  for (int c = 0; c < refrandom::Cases(300); ++c) {
    Doc doc;
    doc.engine.NewCanvas(64, 64, kLayer32);
    CMangaLayer* layer = InsertLayer(doc.engine, kLayerVector);
    CMangaVector* o = doc.engine.InsertVectorObject(layer, 0);
    std::vector<CVector2<double>> path;
    // Random reals seldom share a coordinate, so kind 5 is hardly ever a rectangle here. The
    // accepted case of ToFrameRect is exercised by FrameConversionsFollowTheRectangleTest.
    for (int k = rng.Int(2, 6); k > 0; --k) path.push_back({rng.Real(0, 60), rng.Real(0, 60)});
    std::vector<CStrokePoint> samples;
    for (const auto& p : path) samples.push_back({p.x, p.y, rng.Real(0, 1)});
    const int width = rng.Int(1, 12);
    const int kind = kinds[rng.Int(0, 6)];
    switch (kind) {
      case 1:
        o->SetRect(3, 4, 10, 12);
        break;
      case 2:
        o->SetPolygon(path, true, 0.5);
        break;
      case 5:
        o->SetFramePath(path, width);
        break;
      case 6:
        o->SetFrameRect(3, 4, 10, 12, width);
        break;
      case 12:
        o->SetText("t");
        break;
      case 20:
        o->SetStroke(samples, width, 0.25, true);
        break;
      case 21:
        o->SetLine(path, true, 0.5, width);
        break;
    }
    // The setters for kinds 1, 2 and 12 are given no width, so it is written into the properties
    // directly. A polygon thus has a width of its own, which its conversion to a frame must
    // ignore.
    o->GetProp().width = width;
    o->SetName("n");
    o->SetColor(0xFF00FF00);
    o->SetAlpha(77);
    o->SetAntiAlias(1);
    o->SetVisible(false);
    layer->SetMarkedObjects({0});
    const auto conversion = EObjectConversion(rng.Int(0, 4));
    const double frameWidth = rng.Real(1, 9);
    const bool applies =
        (conversion == EObjectConversion::ToLine && kind == 20) ||
        (conversion == EObjectConversion::ToStroke && kind == 21) ||
        (conversion == EObjectConversion::ToPolygon && kind == 5) ||
        (conversion == EObjectConversion::ToFrame && (kind == 2 || kind == 6)) ||
        (conversion == EObjectConversion::ToFrameRect && kind == 5 && RefIsRect(path).ok);
    CMangaUndo undo;
    EXPECT_EQ(CanConvertObject(doc.engine, conversion), applies) << "case " << c;
    const TRefreshFlags flags = ConvertCurrentObject(doc.engine, &undo, conversion, frameWidth);
    if (!applies) {
      EXPECT_EQ(flags, 0u) << "case " << c;
      EXPECT_EQ(o->GetType(), kind) << "case " << c;
      EXPECT_FALSE(undo.CanUndo()) << "case " << c;
      continue;
    }
    EXPECT_EQ(flags, 0x88A0u);
    ASSERT_EQ(undo.GetCount(), 1);
    EXPECT_EQ(undo.PeekUndo()->label, "Vector Convert");
    EXPECT_EQ(o->GetName(), "n");
    EXPECT_EQ(o->GetColor(), 0xFF00FF00u);
    EXPECT_EQ(o->GetAlpha(), 77);
    EXPECT_EQ(o->GetAntiAlias(), 1);
    EXPECT_FALSE(o->IsVisible());
    const TMangaVectorProp& p = o->GetProp();
    // The lambda has to return void, because ASSERT_EQ leaves the enclosing function with a bare
    // return. A length mismatch ends only this lambda, before got is indexed out of range, and the
    // test goes on.
    auto samePath = [&](const std::vector<CVector2<double>>& got) {
      ASSERT_EQ(got.size(), path.size()) << "case " << c;
      for (size_t k = 0; k < path.size(); ++k) {
        EXPECT_EQ(got[k].x, path[k].x) << "case " << c;
        EXPECT_EQ(got[k].y, path[k].y) << "case " << c;
      }
    };
    switch (conversion) {
      case EObjectConversion::ToLine:
        EXPECT_EQ(p.kind, 21);
        samePath(o->GetPoints());
        EXPECT_EQ(p.round, 0);
        EXPECT_EQ(p.roundRate, 1.0);
        EXPECT_EQ(p.width, width);
        break;
      case EObjectConversion::ToStroke: {
        EXPECT_EQ(p.kind, 20);
        std::vector<CVector2<double>> xy;
        for (const CStrokePoint& q : o->GetStrokePoints()) {
          xy.push_back({q.x, q.y});
          // The source line was built from points without pressure, so the constant 1.0 is
          // expected on every sample.
          EXPECT_EQ(q.pressure, 1.0);
        }
        samePath(xy);
        EXPECT_EQ(p.width, width);
        break;
      }
      case EObjectConversion::ToPolygon:
        EXPECT_EQ(p.kind, 2);
        samePath(o->GetPoints());
        EXPECT_EQ(p.round, 0);
        EXPECT_EQ(p.roundRate, 1.0);
        break;
      case EObjectConversion::ToFrame:
        EXPECT_EQ(p.kind, 5);
        // A polygon takes its width from the tool, cut to a whole number (7.8 gives 7), while a
        // frame rectangle keeps the one it has.
        if (kind == 2) {
          samePath(o->GetPoints());
          EXPECT_EQ(p.width, int(frameWidth)) << "the tool's frame width, truncated";
        } else {
          EXPECT_EQ(p.width, width);
        }
        break;
      case EObjectConversion::ToFrameRect:
        EXPECT_EQ(p.kind, 6);
        EXPECT_EQ(p.width, width);
        break;
    }
    // The object is fetched again from the layer instead of through o, so the check holds even if
    // the undo puts a different object in the list.
    undo.UndoRedo(0, doc.engine, nullptr);
    EXPECT_EQ(layer->GetVectorList().GetItem(0)->GetType(), kind) << "one step takes it back";
  }
}

// ---- copy, cut and paste --------------------------------------------------

constexpr int kLayers = 3;  // 0 raster, 1 and 2 vector
// The most objects a layer may hold. A paste drops what would go beyond it, and the insert step
// skips a layer that has reached it.
constexpr int kFull = 1024;

// One document with its undo history and the handle passed to the clipboard calls. The handle
// stores the addresses of the neighbouring members, so a Window must stay where it was built.
struct Window {
  Doc doc;
  CMangaUndo undo;
  TObjectClipWindow clip;
  // Closing only clears this flag. The document lives on, but its handle is left out of the lists
  // given to the clipboard calls.
  bool open = true;

  // Objects are named window:layer:position, for example "3:1:0", so a name still tells where an
  // object came from after it was pasted elsewhere.
  Window(uint32_t id, int first, int second) {
    doc.engine.NewCanvas(64, 64, kLayer32);
    CMangaLayer* layers[2] = {InsertLayer(doc.engine, kLayerVector),
                              InsertLayer(doc.engine, kLayerVector)};
    const int counts[2] = {first, second};
    for (int l = 0; l < 2; ++l)
      for (int k = 0; k < counts[l]; ++k)
        doc.engine.InsertVectorObject(layers[l], k)
            ->SetName(std::to_string(id) + ":" + std::to_string(l + 1) + ":" + std::to_string(k));
    clip = {id, &doc.engine, &undo};
  }
  CVectorList& Objects(int l) { return doc.engine.GetLayer(l)->GetVectorList(); }
  std::vector<std::string> Names(int l) {
    std::vector<std::string> out;
    for (int k = 0; k < Objects(l).GetCount(); ++k) out.push_back(Objects(l).GetItem(k)->GetName());
    return out;
  }
  // Steps that can be taken back (a step after an undo drops the redo).
  int Steps() const { return undo.GetCount() + undo.GetRedoOffset(); }
  std::string Label() const {
    const TUndoData* step = undo.PeekUndo();
    return step ? step->label : "";
  }
};

// What the clipboard should hold, and what every layer should list.
struct Model {
  // Empty when there is no block of ours to paste. The count inside is the layer's size at the
  // time of the copy or cut, and comparing it with the present size is how a stale block is
  // recognized.
  std::optional<TObjectClipRef> block;
  bool foreign = false;
  // Indexed by the real layer number, so entry 0, the raster layer, stays empty.
  std::vector<std::vector<std::string>> names[3];  // per window, per layer
};

// Each step applies one random operation to the real documents and its plain equivalent to the
// Model, then compares the object names of all windows. The model works out what a paste should do
// before looking at the result, so the two sides are derived separately.
TEST(ObjectClipboardReference, RandomEditingAgreesWithThePlainRules) {
  refrandom::Rng rng(6104);
  for (int run = 0; run < refrandom::Cases(8); ++run) {
    CMemoryClipboard clipboard;
    CClipboardScope scope(clipboard);
    // The first vector layer of w1 starts four short of the limit, so pastes soon run into a full
    // layer. The one in w2 starts empty, which reaches the case with nothing to copy.
    Window w0(3, 4, 6), w1(8, 1020, 2), w2(12, 0, 5);
    Window* win[3] = {&w0, &w1, &w2};
    Model m;
    for (int i = 0; i < 3; ++i) {
      m.names[i].resize(kLayers);
      for (int l = 1; l < kLayers; ++l) m.names[i][l] = win[i]->Names(l);
    }
    auto openWindows = [&] {
      std::vector<TObjectClipWindow> out;
      for (Window* w : win)
        if (w->open) out.push_back(w->clip);
      return out;
    };
    // Draws until it hits an open window. This ends because the closing step leaves at least one
    // open.
    auto pickOpen = [&]() -> int {
      for (;;) {
        const int i = rng.Int(0, 2);
        if (win[i]->open) return i;
      }
    };
    // Cut marks are expected only on the objects of a pending cut that is still ours. Both lists
    // are in ascending order, since the picked positions are gathered that way, so plain equality
    // is enough.
    auto checkCutMarks = [&](const char* what, int step) {
      for (int i = 0; i < 3; ++i) {
        if (!win[i]->open) continue;
        for (int l = 1; l < kLayers; ++l) {
          std::vector<int32_t> got, want;
          for (int k = 0; k < win[i]->Objects(l).GetCount(); ++k)
            if (win[i]->Objects(l).GetItem(k)->GetCutMark()) got.push_back(k);
          if (m.block && !m.foreign && m.block->kind == 101 && m.block->window == win[i]->clip.id &&
              m.block->layer == l && int(m.names[i][l].size()) == m.block->count)
            want = m.block->indexes;
          ASSERT_EQ(got, want) << what << " step " << step << " window " << i << " layer " << l;
        }
      }
    };

    for (int step = 0; step < 60; ++step) {
      const int op = rng.Int(0, 9);
      if (op <= 2) {  // copy or cut the selection of a vector layer
        const int i = pickOpen();
        const int l = rng.Int(1, 2);
        const int count = int(m.names[i][l].size());
        if (count == 0) continue;
        win[i]->doc.engine.SetCurrentLayer(l);
        std::vector<int32_t> pick;
        // Large layers pick about 1 in 100, roughly ten of 1020 objects, and small ones 4 in 10.
        // If chance picks none, one position is forced below, so the call has something to take.
        for (int k = 0; k < count; ++k)
          if (rng.Chance(count > 50 ? 0.01 : 0.4)) pick.push_back(k);
        if (pick.empty()) pick.push_back(rng.Int(0, count - 1));
        win[i]->doc.engine.GetLayer(l)->SetMarkedObjects(pick);
        const bool cut = op == 2;
        const std::vector<TObjectClipWindow> open = openWindows();
        ASSERT_TRUE(cut ? CutObjects(win[i]->clip, open) : CopyObjects(win[i]->clip, open));
        m.block = TObjectClipRef{cut ? 101 : 100, win[i]->clip.id, l, count, pick};
        // Writing a block of our own takes the clipboard back from the other program.
        m.foreign = false;
        checkCutMarks("copy/cut", step);
      } else if (op <= 5) {  // paste into the current vector layer of a window
        const int t = pickOpen();
        const int tl = rng.Int(1, 2);
        win[t]->doc.engine.SetCurrentLayer(tl);
        const int undoBefore[3] = {w0.Steps(), w1.Steps(), w2.Steps()};

        // The reference's own reading of the block.
        int s = -1;
        bool valid = m.block && !m.foreign;
        if (valid) {
          for (int i = 0; i < 3; ++i)
            if (win[i]->open && win[i]->clip.id == m.block->window) s = i;
          // The test for s comes first because names can't be indexed with -1. A layer of 4 that
          // has grown to 5 since the copy fails the count; if an undo brings it back to 4, the
          // block is good again.
          valid = s >= 0 && m.block->layer >= 1 && m.block->layer < kLayers &&
                  int(m.names[s][m.block->layer].size()) == m.block->count;
          for (int32_t k : valid ? m.block->indexes : std::vector<int32_t>{})
            valid = valid && k >= 0 && k < m.block->count;
        }
        const std::vector<TObjectClipWindow> open = openWindows();
        // Kept from before the model is changed, so that an undo at the end of this step can
        // restore it.
        const std::vector<std::vector<std::string>> before[3] = {m.names[0], m.names[1],
                                                                 m.names[2]};
        // Only the presence of our block counts here. A stale or orphaned one still reports true
        // until a paste has tried it and cleared it.
        EXPECT_EQ(CanPasteObjects(), m.block.has_value() && !m.foreign) << "step " << step;
        const TObjectPasteResult result = PasteObjects(win[t]->clip, open);
        if (!valid) {
          m.block.reset();
          EXPECT_EQ(result.pasted, 0) << "step " << step;
          EXPECT_EQ(win[t]->Steps(), undoBefore[t]) << "step " << step;
          EXPECT_FALSE(CanPasteObjects());
          checkCutMarks("failed paste", step);
          continue;
        }
        const int sl = m.block->layer;
        const bool cut = m.block->kind == 101;
        // A copy, because target may be the very same list and grows in the loop below.
        std::vector<std::string> source = m.names[s][sl];
        std::vector<std::string>& target = m.names[t][tl];
        std::vector<int32_t> pasted;  // block positions that found room
        std::vector<int32_t> at;      // where they went in the target
        // Objects are appended in block order until the layer is full: with 1020 there and ten
        // indexes, the first four go in and the rest are dropped.
        for (size_t k = 0; k < m.block->indexes.size(); ++k) {
          if (int(target.size()) >= kFull) continue;
          at.push_back(int32_t(target.size()));
          target.push_back(source[size_t(m.block->indexes[k])]);
          pasted.push_back(m.block->indexes[k]);
        }
        ASSERT_EQ(result.pasted, int(pasted.size())) << "step " << step;
        if (cut) {
          // Only what found room leaves the source. Positions are sorted, made unique and erased
          // from the highest down, so that erasing 3 doesn't shift 1.
          std::vector<int32_t> gone = pasted;
          std::sort(gone.begin(), gone.end());
          gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
          std::vector<std::string>& src = m.names[s][sl];
          for (auto it = gone.rbegin(); it != gone.rend(); ++it) src.erase(src.begin() + *it);
          // In a paste into the layer it was cut from, the removed objects all stood before the
          // appended ones, which therefore move down. Cutting 1 and 3 out of five appends at 5 and
          // 6, and these end up at 3 and 4.
          if (s == t && sl == tl)
            for (int32_t& p : at) p -= int32_t(gone.size());
          // A cut is used up by its paste, while a copy stays and can be pasted again.
          m.block.reset();
        }
        // Steps: one in the target; a cut from another window adds one there.
        EXPECT_EQ(win[t]->Steps(), undoBefore[t] + 1) << "step " << step;
        EXPECT_EQ(win[t]->Label(), cut && s == t ? "Cut/Paste Vector" : "Paste Vector");
        if (cut && s != t) {
          EXPECT_EQ(win[s]->Steps(), undoBefore[s] + 1) << "step " << step;
          EXPECT_EQ(win[s]->Label(), "Cut Vector");
        }
        for (int i = 0; i < 3; ++i) {
          if (i != t && !(cut && i == s)) {
            EXPECT_EQ(win[i]->Steps(), undoBefore[i]) << "step " << step;
          }
        }
        // With a full target nothing was pasted, and the selection isn't checked.
        if (!at.empty()) {
          std::vector<int32_t> selected;
          for (int k = 0; k < win[t]->Objects(tl).GetCount(); ++k)
            if (win[t]->Objects(tl).IsFlagged(k)) selected.push_back(k);
          EXPECT_EQ(selected, at) << "the pasted objects are selected, step " << step;
        }
        for (int k = 0; k < win[t]->Objects(tl).GetCount(); ++k) {
          EXPECT_EQ(win[t]->Objects(tl).GetItem(k)->GetDocument(), &win[t]->doc.engine);
        }
        checkCutMarks("paste", step);
        // Only names go back. The block stays as the paste left it, so a cut that was undone can't
        // be pasted again.
        if (rng.Chance(0.3)) {  // taken back: the target's step, and the source's own
          win[t]->undo.UndoRedo(0, win[t]->doc.engine, nullptr);
          m.names[t] = before[t];
          if (cut && s != t) {
            win[s]->undo.UndoRedo(0, win[s]->doc.engine, nullptr);
            m.names[s] = before[s];
          }
        }
      } else if (op == 6) {  // another object, which makes a reference stale
        const int i = pickOpen();
        const int l = rng.Int(1, 2);
        if (int(m.names[i][l].size()) >= kFull) continue;
        // The position may equal the size, which appends. Anywhere in the layer, the insertion
        // changes its size, and that is what invalidates a block.
        const int k = rng.Int(0, int(m.names[i][l].size()));
        const std::string name = "new" + std::to_string(run) + "." + std::to_string(step);
        win[i]->doc.engine.InsertVectorObject(win[i]->doc.engine.GetLayer(l), k)->SetName(name);
        m.names[i][l].insert(m.names[i][l].begin() + k, name);
      } else if (op == 7) {  // the current layer moves, even to the raster one
        // The model stays as it is, because copy, cut and paste steps choose their own layer
        // first.
        const int i = pickOpen();
        win[i]->doc.engine.SetCurrentLayer(rng.Int(0, 2));
      } else if (op == 8) {  // another program takes the clipboard
        if (rng.Chance(0.5)) {
          clipboard.SetForeign(true);
          m.foreign = true;
        }
      } else if (op == 9 && rng.Chance(0.2)) {  // a window closes, never the last
        const int i = pickOpen();
        if (openWindows().size() > 1) win[i]->open = false;
      }
      // Closed windows are compared too: once closed, they must no longer change.
      for (int i = 0; i < 3; ++i)
        for (int l = 1; l < kLayers; ++l)
          ASSERT_EQ(win[i]->Names(l), m.names[i][l])
              << "run " << run << " step " << step << " window " << i << " layer " << l;
    }
  }
}

}  // namespace
}  // namespace gesk
