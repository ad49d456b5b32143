/*
 * Checks that a page saved as an XML part (.kvx) and a binary part (.kvxbin) comes back the same,
 * that hand-made or damaged pairs open or are refused by fixed rules, and that a save cut short
 * does not cost the user the old document. BuildMixed fills a page, ExpectSameDocument compares
 * two of them, and WritePair with Root and Layer puts together pairs a save would not write. The
 * saving tests first count the write, fsync, close and rename calls of a save, then fail or kill
 * it at each one and look at the files before opening them again. Tests that touch files work in a
 * temporary folder of their own.
 */
#include "docfile/LayeredDocument.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/BitStream.h"
#include "base/MD5Hash.h"
#include "base/MemoryBudget.h"
#include "base/XmlHelpers.h"
#include "docfile/LayeredPair.h"
#include "document/Packer.h"
#include "fileio/FileTools.h"
#include "fileio/TileStream.h"
#include "fileio/TimeHash.h"
#include "platform/Platform.h"
#include "support/AllocationWatch.h"
#include "support/DocumentFixture.h"
#include "support/ReplaceFileFaults.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"
#include "view/MangaNaviView.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;

// "レイヤ" and "線画" in Shift_JIS.
const std::string kJapaneseName = "\x83\x8C\x83\x43\x83\x84";
const std::string kJapaneseSnap = "\x90\xFC\x89\xE6";

// A page with every kind of layer, offsets, halftone, modes, names and
// snaps of every kind.
void BuildMixed(CMangaEngine& e) {
  e.ResetDocument(300, 200);
  e.SetDpi(350);
  CMangaLayer* a = InsertLayer(e, kLayer32);
  // The layer covers the page and one more tile to the left and top: 300 + 128 = 428 by 200 + 128
  // = 328, placed at -128, -128.
  a->GetTile32().Resize(428, 328);
  a->SetOffset(-128, -128);
  // The largest product, 399 * 40503 = 16160697, stays below 2^24, so the colour changes from
  // pixel to pixel while the alpha byte stays 0x80.
  for (int i = 0; i < 400; ++i)
    a->GetTile32().SetPixel(i, (i * 7) % 328, 0x80000000u | uint32_t(i * 40503));
  a->GetProperties().mode = 4;
  a->GetProperties().alpha = 200;
  a->SetName(kJapaneseName);
  CMangaLayer* b = InsertLayer(e, kLayer8);
  // The values run from 1 to 250 and miss 0, so each pixel written differs from an empty one.
  for (int i = 0; i < 300; ++i) b->GetTile8().SetPixel(i, i % 200, uint8_t(1 + i % 250));
  b->SetColor(0xFF1234ABu);
  b->SetHalftone(1, 85, true);
  b->RebuildHalftone();
  b->GetProperties().clipping = 1;
  b->GetProperties().locked = 1;
  b->SetGroup(3);
  CMangaLayer* c = InsertLayer(e, kLayer1);
  for (int i = 0; i < 300; i += 3) c->GetTile1().SetPixel(i, 199 - i % 200, 1);
  c->SetColor(0xFFFF0000u);
  c->GetProperties().visible = 0;
  c->GetProperties().mode = 5;
  c->GetProperties().draft = 1;
  CMangaLayer* v = InsertLayer(e, kLayerVector);
  e.InsertVectorObject(v, 0)->SetRect(10, 20, 30, 40);
  e.InsertVectorObject(v, 1)->SetEllipse(-5, 6, 70, 8);
  // The counter is a value of its own, apart from the two objects in the list. Setting 7 shows
  // that the file carries it and that the reader does not simply count the objects.
  v->SetVectorCount(7);
  v->GetProperties().antiAlias = 2;
  v->GetProperties().masking = 1;
  v->GetProperties().maskingType = 2;
  v->GetProperties().protectAlpha = 1;
  // Neither the bottom nor the top of the four layers, so a reader that fell back to either end
  // would be noticed.
  e.SetCurrentLayer(1);

  CSnapData para;
  para.name = kJapaneseSnap;
  para.angle = 0.785398;
  CSnapData radial;
  radial.kind = CSnapData::kRadial;
  radial.centreX = 120, radial.centreY = -40;
  // A vanishing-point snap shares the kind of the radial one and is told apart by radialKind, so
  // both fields have to survive the file.
  CSnapData vanish;
  vanish.kind = CSnapData::kRadial;
  vanish.radialKind = 1;
  // The steps 10.5 and -3.25 have exact binary values, so the points can be compared without a
  // tolerance after going through text. The last one is (31.5, -9.75).
  for (int i = 0; i < 4; ++i) vanish.points[i] = {i * 10.5, i * -3.25};
  vanish.placedPoints = 4;
  CSnapData circle;
  circle.kind = CSnapData::kConcentric;
  circle.centreX = 5, circle.centreY = 6;
  CSnapData curve;
  curve.kind = CSnapData::kCurve;
  curve.ellipse = 1;
  curve.curvePoints = {{1.5, 2.5}, {100, 50.25}, {7, 8}};
  e.GetSnapList() = {para, radial, vanish, circle, curve};
}

// Compares tile by tile, where raw is the size of one 128 x 128 tile in bytes: 65536 at 32 bits,
// 16384 at 8 bits and 2048 at 1 bit. A failed ASSERT ends this helper, not the test that called
// it.
template <class TTiles>
void ExpectSameTiles(const TTiles& a, const TTiles& b, size_t raw, const std::string& what) {
  ASSERT_EQ(a.Width(), b.Width()) << what;
  ASSERT_EQ(a.Height(), b.Height()) << what;
  for (int r = 0; r < a.TileRows(); ++r)
    for (int c = 0; c < a.TileCols(); ++c) {
      const auto* x = a.TileSlot(c, r);
      const auto* y = b.TileSlot(c, r);
      // A missing tile has to be missing on both sides; a blank tile in place of none counts as a
      // difference. Stopping here also keeps the comparison below from following a null pointer.
      ASSERT_EQ(x != nullptr, y != nullptr) << what << " " << c << "," << r;
      if (x) {
        EXPECT_EQ(memcmp(x->Bits(), y->Bits(), raw), 0) << what << " " << c << "," << r;
      }
    }
}

// Compares what the file is meant to carry, field by field. Vector layers are compared by their
// counter and their number of objects, not by the shape of each object, so a test that cares about
// an object has to look at it itself.
void ExpectSameDocument(const CMangaEngine& a, const CMangaEngine& b) {
  EXPECT_EQ(a.GetWidth(), b.GetWidth());
  EXPECT_EQ(a.GetHeight(), b.GetHeight());
  EXPECT_EQ(a.GetDpi(), b.GetDpi());
  EXPECT_EQ(a.GetLayerIdCounter(), b.GetLayerIdCounter());
  EXPECT_EQ(a.GetCreateTime(), b.GetCreateTime());
  EXPECT_EQ(a.GetRevision(), b.GetRevision());
  EXPECT_EQ(a.GetCurrentLayerIndex(), b.GetCurrentLayerIndex());
  // Has to stop on a difference, because the loop uses the count of a to index the layers of b.
  ASSERT_EQ(a.GetLayerCount(), b.GetLayerCount());
  for (int i = 0; i < a.GetLayerCount(); ++i) {
    const CMangaLayer& x = *a.GetLayer(i);
    const CMangaLayer& y = *b.GetLayer(i);
    const std::string at = "layer " + std::to_string(i);
    ASSERT_EQ(x.GetType(), y.GetType()) << at;
    const TMangaLayerProp &p = x.GetProperties(), &q = y.GetProperties();
    EXPECT_EQ(p.mode, q.mode) << at;
    EXPECT_EQ(p.visible, q.visible) << at;
    EXPECT_EQ(p.alpha, q.alpha) << at;
    EXPECT_EQ(p.draft, q.draft) << at;
    EXPECT_EQ(p.locked, q.locked) << at;
    EXPECT_EQ(p.clipping, q.clipping) << at;
    EXPECT_EQ(p.masking, q.masking) << at;
    EXPECT_EQ(p.maskingType, q.maskingType) << at;
    EXPECT_EQ(p.protectAlpha, q.protectAlpha) << at;
    EXPECT_EQ(p.ofsx, q.ofsx) << at;
    EXPECT_EQ(p.ofsy, q.ofsy) << at;
    EXPECT_EQ(p.name, q.name) << at;
    EXPECT_EQ(x.GetId(), y.GetId()) << at;
    EXPECT_EQ(x.GetGroup(), y.GetGroup()) << at;
    EXPECT_EQ(x.GetWidth(), y.GetWidth()) << at;
    EXPECT_EQ(x.GetHeight(), y.GetHeight()) << at;
    // Some properties belong to certain kinds of layer: colour is compared for 8-bit and 1-bit
    // layers, the halftone for 8-bit ones and anti-aliasing for vector layers.
    switch (x.GetType()) {
      case kLayer32:
        ExpectSameTiles(x.GetTile32(), y.GetTile32(), 65536, at);
        break;
      case kLayer8:
        EXPECT_EQ(p.color, q.color) << at;
        EXPECT_EQ(p.halftoneType, q.halftoneType) << at;
        EXPECT_EQ(p.halftoneLine, q.halftoneLine) << at;
        ExpectSameTiles(x.GetTile8(), y.GetTile8(), 16384, at);
        break;
      case kLayer1:
        EXPECT_EQ(p.color, q.color) << at;
        ExpectSameTiles(x.GetTile1(), y.GetTile1(), 2048, at);
        break;
      default:
        EXPECT_EQ(p.antiAlias, q.antiAlias) << at;
        EXPECT_EQ(x.GetVectorCount(), y.GetVectorCount()) << at;
        EXPECT_EQ(x.GetVectorList().GetCount(), y.GetVectorList().GetCount()) << at;
        break;
    }
  }
  // The list is reached through a getter that is not const; nothing is changed through it here.
  auto& sa = const_cast<CMangaEngine&>(a).GetSnapList();
  auto& sb = const_cast<CMangaEngine&>(b).GetSnapList();
  ASSERT_EQ(sa.size(), sb.size());
  for (size_t i = 0; i < sa.size(); ++i) {
    EXPECT_EQ(sa[i].name, sb[i].name) << i;
    EXPECT_EQ(sa[i].kind, sb[i].kind) << i;
    EXPECT_EQ(sa[i].radialKind, sb[i].radialKind) << i;
    EXPECT_DOUBLE_EQ(sa[i].angle, sb[i].angle) << i;
    EXPECT_EQ(sa[i].centreX, sb[i].centreX) << i;
    EXPECT_EQ(sa[i].centreY, sb[i].centreY) << i;
    EXPECT_EQ(sa[i].placedPoints, sb[i].placedPoints) << i;
    EXPECT_EQ(sa[i].ellipse, sb[i].ellipse) << i;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(sa[i].points[k].x, sb[i].points[k].x) << i;
    ASSERT_EQ(sa[i].curvePoints.size(), sb[i].curvePoints.size()) << i;
    for (size_t k = 0; k < sa[i].curvePoints.size(); ++k)
      EXPECT_EQ(sa[i].curvePoints[k].y, sb[i].curvePoints[k].y) << i;
  }
}

bool Read(CMangaEngine& e, const std::string& path, TOpenResult& result) {
  return ReadLayeredDocument(e, path, nullptr, result, nullptr);
}

// Returns the text after the first from up to the next to, and an empty string when from is not
// found. With to missing, b is npos and the length becomes so large that substr runs to the end of
// the text.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t a = text.find(from);
  if (a == std::string::npos) return {};
  const size_t b = text.find(to, a + from.size());
  return text.substr(a + from.size(), b - a - from.size());
}

// The digest is taken of the characters, not of the number they spell: "0123" and "123" hash
// differently, and the empty text has a hash too. 2200000000 is there because it does not fit a
// signed 32-bit number.
TEST(TimeHash, IsTheDigestOfTheTextAndTheSalt) {
  const struct {
    const char* time;
    const char* hash;
  } cases[] = {{"1341464589", "a154196d171dbf6618b16667b77a8b1e"},
               {"0123", "1966310b7ef7e594ac84e0edc091e3e3"},
               {"123", "86b15f905e2700dfee24b2cbc4673067"},
               {"", "99ec867f4fbc21761257b772a9cd0a4b"},
               {"2200000000", "d480a2f1c9ba4d1418552d873c73537c"}};
  for (const auto& c : cases) {
    EXPECT_EQ(MakeTimeHash(c.time), c.hash) << c.time;
    EXPECT_TRUE(CheckTimeHash(c.time, c.hash)) << c.time;
  }
  // The comparison is by exact text, so the right digest in capital letters is refused.
  EXPECT_FALSE(CheckTimeHash("1341464589", "A109A2CA65024B6CDDA6384AB3712D35"));
  EXPECT_FALSE(CheckTimeHash("123", MakeTimeHash("0123")));
  EXPECT_FALSE(CheckTimeHash("123", ""));
}

TEST(LayeredDocument, ValueWords) {
  const char* modes[] = {"normal", "mul", "add", "inverse", "overlay", "screen"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(LayerModeToString(i), modes[i]);
    EXPECT_EQ(LayerModeFromString(modes[i]), i);
  }
  // A value outside the table is written as the first word, and an unknown word reads as 0. Words
  // match by case, so "Mul" is unknown and does not read as 1.
  EXPECT_EQ(LayerModeToString(9), "normal");
  EXPECT_EQ(LayerModeFromString("Mul"), 0);
  const char* aa[] = {"each", "on", "off"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(AntiAliasModeToString(i), aa[i]);
    EXPECT_EQ(AntiAliasModeFromString(aa[i]), i);
  }
  EXPECT_EQ(AntiAliasModeToString(-1), "each");
  EXPECT_EQ(AntiAliasModeFromString(""), 0);
  EXPECT_EQ(LayeredBinaryPath("/a/b.kvx"), "/a/b.kvxbin");
  // The dot of the folder a.d is not taken for an extension. A path without an extension has no
  // binary part, which the empty string tells.
  EXPECT_EQ(LayeredBinaryPath("/a.d/b"), "");
}

TEST(LayeredDocument, MixedDocumentRoundTripsBitForBit) {
  TempDir dir;
  Doc d;
  BuildMixed(d.engine);
  // An object's bitmap goes to a chunk named after its layer's place in the
  // file and its own.
  CImage32 picture(6, 4);
  // One flat colour is enough, since the last pixel, (5, 3) of 6 x 4, is looked at after the
  // reopen.
  picture.Fill(0xFF336699u);
  d.engine.GetLayer(3)->GetVectorList().GetItem(1)->SetImage(picture, 11);
  const std::string path = dir / "page.kvx";
  ASSERT_TRUE(WriteLayeredDocument(d.engine, path, nullptr));
  // The save sets the revision and the creation time in the document in memory too, not just in
  // the file. That is why the original can be compared with the reopened one below without any
  // adjustment.
  EXPECT_EQ(d.engine.GetRevision(), 1);
  EXPECT_NE(d.engine.GetCreateTime(), 0);
  Doc back;
  TOpenResult result;
  ASSERT_TRUE(Read(back.engine, path, result));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.createTime, d.engine.GetCreateTime());
  ExpectSameDocument(d.engine, back.engine);
  const CMangaVector& image = *back.engine.GetLayer(3)->GetVectorList().GetItem(1);
  ASSERT_EQ(image.GetImageBpp(), 32);
  EXPECT_EQ(image.GetImageTiles32().GetPixel(5, 3), 0xFF336699u);

  // The reopened document saves to the same XML but for the update time and
  // the revision.
  const std::string first = TempDir::ReadText(path);
  ASSERT_TRUE(WriteLayeredDocument(back.engine, dir / "again.kvx", nullptr));
  std::string second = TempDir::ReadText(dir / "again.kvx");
  EXPECT_EQ(Between(first, "<CreateTime", "/>"), Between(second, "<CreateTime", "/>"));
  // The reopened document starts from the stored revision 1, so its own save writes 2.
  EXPECT_EQ(Between(second, "rev=\"", "\""), "2");
  const std::string update1 = Between(first, "<UpdateTime", "/>");
  const std::string update2 = Between(second, "<UpdateTime", "/>");
  // The whole UpdateTime element is swapped, which covers the time, its hash, the revision and the
  // pair id drawn anew by each save. After that a single comparison proves everything else equal,
  // down to the byte.
  second.replace(second.find(update2), update2.size(), update1);
  EXPECT_EQ(first, second);
}

// An opened document counts a layer's histograms when they are first asked
// for, not while it opens: they count the layer's pixels as they are then,
// and equal what counting at once would give. The layers come from the open
// as not changed.
TEST(LayeredDocument, HistogramsAreCountedWhenAskedFor) {
  TempDir dir;
  Doc d;
  BuildMixed(d.engine);
  const std::string path = dir / "page.kvx";
  ASSERT_TRUE(WriteLayeredDocument(d.engine, path, nullptr));
  Doc back;
  TOpenResult result;
  ASSERT_TRUE(Read(back.engine, path, result));
  // Layers 0 and 1 of BuildMixed are the 32-bit and the 8-bit one.
  CMangaLayer& colour = *back.engine.GetLayer(0);
  CMangaLayer& grey = *back.engine.GetLayer(1);
  for (CMangaLayer* layer : {&colour, &grey}) EXPECT_FALSE(layer->IsChanged());
  // Pixels put in after the open, with nothing told: the first look counts them.
  colour.GetTile32().SetPixel(3, 4, 0xFF0A0B0Cu);
  grey.GetTile8().SetPixel(299, 199, 77);
  // Copies the four tables of 256 counts into one vector of 1024. A copy is needed because a
  // recount would otherwise change the numbers already taken.
  const auto counts = [](const CMangaLayer& layer) {
    std::vector<uint32_t> all;
    for (int i = 0; i < 4; ++i)
      all.insert(all.end(), layer.GetHistogram(i), layer.GetHistogram(i) + 256);
    return all;
  };
  // This is the first time the histograms are asked for, so the counting happens here, after the
  // two pixels above were set. The forced recount that follows must give the same numbers.
  const std::vector<uint32_t> colourSeen = counts(colour), greySeen = counts(grey);
  colour.UpdateHistograms();
  grey.UpdateHistograms();
  EXPECT_EQ(colourSeen, counts(colour));
  EXPECT_EQ(greySeen, counts(grey));
  EXPECT_GE(grey.GetHistogram(0)[77], 1u);
}

// Reads the pair with a short script that shares no code with the writer, so an error made alike
// in our writer and our reader would still show.
TEST(LayeredDocument, OtherToolsReadBothParts) {
  ASSERT_TOOL("python3");
  TempDir dir;
  Doc d;
  BuildMixed(d.engine);
  // The reset drops the layers of BuildMixed: the tile count expected below has room for just the
  // three raster layers added from here on.
  d.engine.ResetDocument(1000, 500);
  CMangaLayer* l = InsertLayer(d.engine, kLayer32);
  for (int y = 100; y < 400; ++y)
    for (int x = 200; x < 800; ++x) l->GetTile32().SetPixel(x, y, 0xFF2040E0u);
  l->RefreshAll();
  InsertLayer(d.engine, kLayer8)->GetTile8().SetPixel(999, 499, 77);
  InsertLayer(d.engine, kLayer1)->GetTile1().SetPixel(500, 250, 1);
  const std::string path = dir / "page.kvx";
  ASSERT_TRUE(WriteLayeredDocument(d.engine, path, nullptr));
  // The XML parses, every tile of every raster layer inflates to a whole
  // tile, and the thumbnail chunk holds 256 x 128 pixels.
  const std::string script = R"(
import sys, struct, zlib, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
data = open(sys.argv[2], 'rb').read()
chunks, at = {}, 0
while at + 132 <= len(data):
    total, method, stored, size = struct.unpack_from('<4I', data, at + 4)
    name = data[at + 68:at + 132].split(b'\0')[0].decode()
    body = data[at + 132:at + 132 + stored]
    chunks[name] = zlib.decompress(body) if method == 1 else body
    at += total
raw = {'32bpp': 65536, '8bpp': 16384, '1bpp': 2048}
tiles = 0
for layer in root.find('Layers'):
    kind = layer.get('type')
    if kind not in raw: continue
    s = chunks[layer.get('bin')]
    count = struct.unpack_from('<I', s, 0)[0]
    at = 8
    for i in range(count):
        x, y, flag, size = struct.unpack_from('<4I', s, at)
        assert len(zlib.decompress(s[at + 16:at + 16 + size])) == raw[kind]
        at += 16 + (size + 3) // 4 * 4
        tiles += 1
thumb = root.find('Thumb')
w, h = int(thumb.get('width')), int(thumb.get('height'))
assert len(chunks['thumb']) == w * h * 4 == 131072, (w, h)
open(sys.argv[3], 'wb').write(chunks['thumb'])
print(root.get('width'), root.get('height'), w, h, tiles)
)";
  // The script steps from chunk to chunk by the total size in each header, which is 132 bytes long
  // with the name in its last 64. In a tile stream each tile has a 16-byte head, and its data is
  // padded to four bytes, so 5 bytes of data take up 8.
  TempDir::Write(dir / "check.py", script);
  const TToolRun run = RunTool("python3 " + dir / "check.py" + " " + path + " " +
                               dir / "page.kvxbin" + " " + dir / "thumb.raw");
  ASSERT_EQ(run.status, 0) << run.out;
  // The longer side of the thumbnail is 256, so 1000 x 500 becomes 256 x 128. The two tiles added
  // to the count are those of the single pixels in the 8-bit and the 1-bit layer.
  EXPECT_EQ(run.out, "1000 500 256 128 " + std::to_string(l->GetTile32().CountTiles() + 2) + "\n");
  // Without this tool the look at the picture is left out and the rest of the test still runs.
  if (RunTool("command -v convert").status == 0) {
    const std::string png = dir / "thumb.png";
    // The pixels are 32-bit words with alpha at the top, which lie in memory as blue, green, red,
    // alpha on a little-endian machine; hence bgra.
    ASSERT_EQ(
        RunTool("convert -size 256x128 -depth 8 bgra:" + dir / "thumb.raw" + " " + png).status, 0);
    if (const char* keep = getenv("KV_SHEET_DIR"))
      std::filesystem::copy_file(png, std::string(keep) + "/layered_thumb.png",
                                 std::filesystem::copy_options::overwrite_existing);
    // The blue block lies in the middle of the white page.
    const TToolRun centre =
        RunTool("convert " + png + " -format '%[pixel:p{128,64}] %[pixel:p{5,5}]' info:");
    // 0xFF2040E0 is red 32, green 64, blue 224. Thumbnail pixel (128, 64) falls on page position
    // (500, 250), inside the block, and (5, 5) on about (20, 20), outside it.
    EXPECT_NE(centre.out.find("(32,64,224)"), std::string::npos) << centre.out;
    EXPECT_NE(centre.out.find("(255,255,255)"), std::string::npos) << centre.out;
  }
  // The thumbnail reader gives the same pixels and the page size.
  CImage32 thumb;
  int32_t w = 0, h = 0;
  // The two numbers returned are the size of the page; the size of the thumbnail is that of the
  // image.
  ASSERT_TRUE(ReadLayeredDocumentThumbnail(thumb, path, w, h));
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 500);
  EXPECT_EQ(thumb.Width(), 256);
  EXPECT_EQ(thumb.Height(), 128);
  EXPECT_EQ(TempDir::ReadBytes(dir / "thumb.raw"),
            std::vector<uint8_t>(thumb.Bits(), thumb.Bits() + 131072));
}

// ---------------------------------------------------------------- hand-made files

struct TChunk {
  std::string name;
  std::vector<uint8_t> bytes;
  // 0 stores the bytes as they are and 1 deflates them.
  uint32_t method = 0;
};

// Writes hand.kvx and hand.kvxbin over those of an earlier call and returns the path of the XML
// part. Chunks carry the names the XML refers to in its bin attributes. Neither part gets a pair
// mark unless the caller supplies one, and a binary part without a mark is accepted beside any XML
// part.
std::string WritePair(const TempDir& dir, const std::string& xml,
                      const std::vector<TChunk>& chunks = {}) {
  const std::string path = dir / "hand.kvx";
  TempDir::Write(path, xml);
  CPackerEncode enc;
  EXPECT_TRUE(enc.Open(dir / "hand.kvxbin"));
  for (const TChunk& c : chunks)
    enc.WriteChunk(c.bytes.data(), uint32_t(c.bytes.size()), c.name, c.method);
  // Written last in every pair, so the binary part holds a chunk even when the caller gives none.
  enc.WriteChunk("x", 1, "filler", 0);
  EXPECT_TRUE(enc.Close());
  return path;
}

// Wraps inner in the root element the reader looks for. A caller that passes attrs replaces the
// default size and resolution altogether, so the width and height have to be given again.
std::string Root(const std::string& inner,
                 const std::string& attrs = "width=\"300\" height=\"200\" dpi=\"600\"") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Kelvor " + attrs + ">" + inner +
         "</Kelvor>";
}

std::string Layer(const std::string& attrs) { return "<Layer " + attrs + " />"; }

// Sets apart what the reader repairs from what makes it refuse the file. The active layer is held
// to the layers there are: 9 of three becomes 2, and -4 or "x1" becomes 0. Layers with an unusable
// size or an unknown type are dropped, and a page left without layers gets one. A malformed canvas
// width, revision, snap angle or object counter fails the whole open.
TEST(LayeredDocument, ReaderCases) {
  TempDir dir;
  const std::string plain = "width=\"300\" height=\"200\" type=\"32bpp\"";
  // The digest is the one the TimeHash test expects for 2200000000, a time beyond 2147483647, the
  // last second a signed 32-bit number holds.
  const std::string good = "time=\"2200000000\" timeHash=\"d480a2f1c9ba4d1418552d873c73537c\"";
  struct TCase {
    const char* name;
    std::string xml;
    bool opens;
    int layers;
    int current;
  } cases[] = {
      {"no layers", Root(""), true, 1, 0},
      {"active beyond the top",
       Root("<Layers active=\"9\">" + Layer(plain) + Layer(plain) + Layer(plain) + "</Layers>"),
       true, 3, 2},
      {"active negative",
       Root("<Layers active=\"-4\">" + Layer(plain) + Layer(plain) + "</Layers>"), true, 2, 0},
      {"active malformed",
       Root("<Layers active=\"x1\">" + Layer(plain) + Layer(plain) + "</Layers>"), true, 2, 0},
      {"width 0, unknown type and oversize skipped",
       Root("<Layers active=\"0\">" + Layer("width=\"0\" height=\"200\" type=\"32bpp\"") +
            Layer("width=\"300\" height=\"200\" type=\"64bpp\"") +
            Layer("width=\"40000\" height=\"200\" type=\"8bpp\"") +
            Layer("width=\"33000\" height=\"200\" ofsx=\"-384\" type=\"8bpp\"") +
            Layer("width=\"w\" height=\"200\" type=\"1bpp\"") + "</Layers>"),
       true, 1, 0},
      {"malformed guarded numbers",
       Root("<Layers>" + Layer(plain + " alpha=\"x\" halftoneLine=\"y\"") + "</Layers>"), true, 1,
       0},
      {"malformed canvas width", Root("", "width=\"3oo\" height=\"200\""), false, 0, 0},
      {"malformed revision", Root("<UpdateTime rev=\"two\" />"), false, 0, 0},
      {"malformed snap angle", Root("<Snaps><Snap type=\"para\" rad=\"1..5\" /></Snaps>"), false, 0,
       0},
      {"malformed object counter",
       Root("<Layers>" + Layer("width=\"300\" height=\"200\" vectorCount=\"z\" type=\"vector\"") +
            "</Layers>"),
       false, 0, 0},
      {"time after 2038", Root("<CreateTime " + good + " /><UpdateTime " + good + " rev=\"4\" />"),
       true, 1, 0},
  };
  for (const TCase& c : cases) {
    Doc d;
    TOpenResult result;
    const std::string path = WritePair(dir, c.xml);
    ASSERT_EQ(Read(d.engine, path, result), c.opens) << c.name;
    // After a refused open the test makes no claim about what the document holds.
    if (!c.opens) continue;
    EXPECT_EQ(d.engine.GetLayerCount(), c.layers) << c.name;
    EXPECT_EQ(d.engine.GetCurrentLayerIndex(), c.current) << c.name;
  }
}

// Well-formed XML that is not a document does not open as a blank page
// (which the next save would write over the user's file); both files stay
// as they were and the reader itself says nothing (the open's own message
// follows).
TEST(LayeredDocument, XmlThatIsNotADocumentDoesNotOpen) {
  CHeadlessPlatform platform;
  // The message boxes of this platform are recorded instead of shown, so the test can tell that
  // the reader stayed silent.
  CPlatformScope scope(platform.Services());
  TempDir dir;
  // The root has to be the document element itself, spelled in its own case: a bare Layers element
  // is refused, and so is "kelvor" with a small k.
  for (const std::string xml : {"<foo/>", "<?xml version=\"1.0\"?><Other width=\"8\"/>",
                                "<Layers><Layer width=\"8\" height=\"8\" type=\"32bpp\"/></Layers>",
                                "<kelvor width=\"8\" height=\"8\"/>"}) {
    const std::string path = WritePair(dir, xml);
    // Taken before the open, as the binary part is checked for changes as well as the XML part.
    const auto bin = TempDir::ReadBytes(dir / "hand.kvxbin");
    Doc d;
    TOpenResult result;
    EXPECT_FALSE(Read(d.engine, path, result)) << xml;
    EXPECT_EQ(TempDir::ReadText(path), xml);
    EXPECT_EQ(TempDir::ReadBytes(dir / "hand.kvxbin"), bin);
  }
  EXPECT_TRUE(platform.messageBox.Calls().empty());
}

// A hash that is wrong, missing or in capital letters sets the status to 1 but does not stop the
// open, and the creation time is handed over either way. In the second case the update time ends
// in 1 while its hash belongs to the time ending in 0.
TEST(LayeredDocument, TimesAndTheirHashes) {
  TempDir dir;
  const std::string late = "time=\"2200000000\" timeHash=\"d480a2f1c9ba4d1418552d873c73537c\"";
  const struct {
    std::string xml;
    int status;
  } cases[] = {
      {Root("<CreateTime " + late + " /><UpdateTime " + late + " rev=\"4\" />"), 0},
      {Root("<CreateTime " + late +
            " /><UpdateTime time=\"2200000001\" timeHash=\"d480a2f1c9ba4d1418552d873c73537c\" />"),
       1},
      {Root("<CreateTime time=\"2200000000\" />"), 1},
      {Root("<CreateTime time=\"2200000000\" timeHash=\"D480A2F1C9BA4D1418552D873C73537C\" />"), 1},
  };
  for (const auto& c : cases) {
    Doc d;
    TOpenResult result;
    ASSERT_TRUE(Read(d.engine, WritePair(dir, c.xml), result));
    EXPECT_EQ(result.status, c.status) << c.xml;
    EXPECT_EQ(result.createTime, 2200000000);
  }
  // A document made after January 2038 keeps its time through a save, and
  // the next revision follows the stored one.
  Doc d;
  TOpenResult result;
  // The first case again, the one whose hashes agree and whose revision is 4.
  ASSERT_TRUE(Read(d.engine, WritePair(dir, cases[0].xml), result));
  ASSERT_TRUE(WriteLayeredDocument(d.engine, dir / "saved.kvx", nullptr));
  const std::string saved = TempDir::ReadText(dir / "saved.kvx");
  EXPECT_NE(saved.find("<CreateTime time=\"2200000000\""), std::string::npos) << saved;
  // The stored revision 4 plus one for this save.
  EXPECT_NE(saved.find("rev=\"5\""), std::string::npos);
}

TEST(LayeredDocument, SnapsAsTheFileGivesThem) {
  TempDir dir;
  std::string six;
  // Six points with x from 0.5 to 5.5, two more than a vanishing-point snap holds.
  for (int i = 0; i < 6; ++i) six += "<point x=\"" + std::to_string(i) + ".5\" y=\"2\" />";
  Doc d;
  TOpenResult result;
  ASSERT_TRUE(Read(
      d.engine,
      WritePair(dir, Root("<Snaps><Snap name=\"v\" type=\"vanish\">" + six +
                          "</Snap><Snap type=\"spiral\" rad=\"3\" x=\"4\" />"
                          "<Snap type=\"radial\" x=\"12.9\" y=\"-3.7\" />"
                          "<Snap type=\"curve\"><point x=\"1\"/><point y=\"2\"/></Snap></Snaps>")),
      result));
  const auto& snaps = d.engine.GetSnapList();
  ASSERT_EQ(snaps.size(), 4u);
  // The points past the fourth are dropped, so the last one kept has x 3.5.
  EXPECT_EQ(snaps[0].placedPoints, 4);
  EXPECT_EQ(snaps[0].points[3].x, 3.5);
  // An unknown word gives a parallel snap, and the attributes beside it are not used: rad="3"
  // leaves the angle at 0.
  EXPECT_EQ(snaps[1].kind, CSnapData::kParallel);
  EXPECT_EQ(snaps[1].angle, 0.0);
  // Fractions of a centre are cut off towards zero: 12.9 becomes 12, and -3.7 becomes -3 rather
  // than -4.
  EXPECT_EQ(snaps[2].centreX, 12);
  EXPECT_EQ(snaps[2].centreY, -3);
  ASSERT_EQ(snaps[3].curvePoints.size(), 2u);
  // A coordinate missing from a point counts as 0 and the point stays.
  EXPECT_EQ(snaps[3].curvePoints[1].x, 0.0);
  EXPECT_EQ(snaps[3].curvePoints[1].y, 2.0);
}

// Snaps whose coordinates lie beyond what a layer offset may be (guide
// arithmetic would overflow), or curves too many or too long for a stroke to
// snap to quickly, are left out; the snaps beside them stay.
TEST(LayeredDocument, SnapsOutOfReachAreLeftOut) {
  TempDir dir;
  // Makes n points in a straight line, step apart, so the length of the curve is (n - 1) * step.
  auto points = [](int n, double step) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "<point x=\"" + std::to_string(i * step) + "\" y=\"7\" />";
    return text;
  };
  const std::string inReach = "<point x=\"1\" y=\"2\" />";
  // Each limit is tried on both sides. A coordinate may reach 268435456, which is 2^28, but not
  // one more, and a curve may have 1024 points but not 1025. Seventeen points make 16 * 32760 =
  // 524160 of length and are kept; eighteen make 556920 and are dropped.
  const struct {
    const char* what;
    std::string snap;
    bool kept;
  } cases[] = {
      {"radial at the edge", "<Snap type=\"radial\" x=\"268435456\" y=\"-268435456\" />", true},
      {"radial past it", "<Snap type=\"radial\" x=\"268435457\" y=\"0\" />", false},
      {"radial far out", "<Snap type=\"radial\" x=\"1e300\" y=\"0\" />", false},
      {"circle far out", "<Snap type=\"circle\" x=\"5\" y=\"-3e9\" />", false},
      {"vanish in reach", "<Snap type=\"vanish\">" + points(4, 1000) + "</Snap>", true},
      {"vanish far out",
       "<Snap type=\"vanish\">" + inReach + inReach + "<point x=\"5e8\" y=\"0\" />" + inReach +
           "</Snap>",
       false},
      {"curve in reach", "<Snap type=\"curve\">" + points(1024, 0.5) + "</Snap>", true},
      {"curve far out", "<Snap type=\"curve\">" + inReach + "<point x=\"1\" y=\"1e9\" /></Snap>",
       false},
      {"curve of too many points", "<Snap type=\"curve\">" + points(1025, 0.5) + "</Snap>", false},
      {"curve about the largest page twice",
       "<Snap type=\"curve\">" + points(17, 32760) + "</Snap>", true},
      {"curve too long", "<Snap type=\"curve\">" + points(18, 32760) + "</Snap>", false},
      {"parallel at any angle", "<Snap type=\"para\" rad=\"1e300\" />", true},
  };
  for (const auto& c : cases) {
    Doc d;
    TOpenResult result;
    // The tried snap stands between two good ones, so the count shows whether it was kept and the
    // names at both ends show that its neighbours were not lost with it.
    ASSERT_TRUE(Read(d.engine,
                     WritePair(dir, Root("<Snaps><Snap name=\"a\" type=\"para\" />" + c.snap +
                                         "<Snap name=\"z\" type=\"circle\" x=\"3\" /></Snaps>")),
                     result))
        << c.what;
    const auto& snaps = d.engine.GetSnapList();
    ASSERT_EQ(snaps.size(), c.kept ? 3u : 2u) << c.what;
    EXPECT_EQ(snaps.front().name, "a") << c.what;
    EXPECT_EQ(snaps.back().name, "z") << c.what;
  }
}

TEST(LayeredDocument, LayerDetailsAsTheFileGivesThem) {
  TempDir dir;
  // Layer 0 a row stream ("binType" 1), layer 1 skipped, layer 2 a vector
  // layer whose objects are read from its own index, layer 3 an 8bpp layer
  // with an unknown screen word and a positive, off-grid offset, layer 4 a
  // 1bpp layer without colour.
  CImageTile32 rows;
  rows.Resize(300, 200);
  rows.SetPixel(10, 20, 0xFF00FF00u);
  CBitStream rowStream(1024);
  ASSERT_TRUE(WriteRowStream32(rows, rowStream));
  CImageTile8 dots;
  dots.Resize(300, 200);
  dots.SetPixel(5, 5, 200);
  CBitStream dotStream(1024);
  ASSERT_TRUE(WriteTileStream8(dots, dotStream));
  // The third chunk is named for layer 2, the place of the vector layer in the file, although it
  // becomes layer 1 once the layer before it is skipped. Objects would lose their pictures if the
  // name were built from the place in the document.
  const std::vector<TChunk> chunks = {
      {"rows", {rowStream.GetData(), rowStream.GetData() + rowStream.GetSize()}},
      {"dots", {dotStream.GetData(), dotStream.GetData() + dotStream.GetSize()}},
      {"layer2vector0", {rowStream.GetData(), rowStream.GetData() + rowStream.GetSize()}},
  };
  const std::string xml = Root(
      "<Layers>" + Layer("width=\"300\" height=\"200\" binType=\"1\" bin=\"rows\" type=\"32bpp\"") +
      Layer("width=\"0\" height=\"200\" type=\"vector\"") +
      "<Layer width=\"300\" height=\"200\" type=\"vector\"><S type=\"img\" bpp=\"32\" "
      "width=\"300\" height=\"200\" x=\"0\" y=\"0\" zoomx=\"1\" zoomy=\"1\" dpi=\"350\"/>"
      "<S type=\"rect\" x=\"1\" y=\"2\" w=\"3\" h=\"4\"/></Layer>" +
      Layer("width=\"300\" height=\"200\" ofsx=\"37\" ofsy=\"-5\" binType=\"2\" bin=\"dots\" "
            "halftoneType=\"dots\" halftoneLine=\"q\" alpha=\"300\" type=\"8bpp\"") +
      Layer("width=\"300\" height=\"200\" type=\"1bpp\"") + "</Layers>");
  Doc d;
  TOpenResult result;
  ASSERT_TRUE(Read(d.engine, WritePair(dir, xml, chunks), result));
  // The file lists five layers; the one of width 0 is gone, so from here on the indexes are one
  // lower than in the file.
  ASSERT_EQ(d.engine.GetLayerCount(), 4);
  EXPECT_EQ(d.engine.GetLayer(0)->GetTile32().GetPixel(10, 20), 0xFF00FF00u);
  ASSERT_EQ(d.engine.GetLayer(1)->GetVectorList().GetCount(), 2);
  const CMangaVector& image = *d.engine.GetLayer(1)->GetVectorList().GetItem(0);
  ASSERT_EQ(image.GetImageBpp(), 32);
  EXPECT_EQ(image.GetImageTiles32().GetPixel(10, 20), 0xFF00FF00u);
  // The layer has no vectorCount attribute, so the counter starts at the number of objects read.
  EXPECT_EQ(d.engine.GetLayer(1)->GetVectorCount(), 2);
  const CMangaLayer& grey = *d.engine.GetLayer(2);
  // "dots" is no known screen word and reads as 0, and an alpha of 300 is held to 255.
  EXPECT_EQ(grey.GetHalftoneType(), 0);
  EXPECT_EQ(grey.GetAlpha(), 255);
  // The reader moves the offset to a multiple of 128 that is not to the right of the page edge,
  // and shifts the pixels to make up for it.
  EXPECT_LE(grey.GetOffsetX(), 0);
  EXPECT_EQ(grey.GetOffsetX() % 128, 0);
  EXPECT_EQ(grey.GetOffsetY() % 128, 0);
  // The content keeps its place on the page.
  EXPECT_EQ(grey.GetTile8().GetPixel(5 + 37 - grey.GetOffsetX(), 0 - grey.GetOffsetY()), 200);
  EXPECT_EQ(d.engine.GetLayer(3)->GetColor(), 0u);
  // The layer id counter is the layer count when the root has none.
  EXPECT_EQ(d.engine.GetLayerIdCounter(), 4);
}

// Damages one raster layer in the binary part and cuts another off from its chunk in the XML. The
// open must still succeed, keep every layer in place and give the names of those two.
TEST(LayeredDocument, LayersWithDamagedOrMissingPixelsOpenAndAreNamed) {
  TempDir dir;
  Doc d;
  BuildMixed(d.engine);
  const std::string path = dir / "page.kvx";
  ASSERT_TRUE(WriteLayeredDocument(d.engine, path, nullptr));
  {
    // The untouched pair first, to show that the names reported later come from the damage.
    Doc back;
    TOpenResult result;
    ASSERT_TRUE(Read(back.engine, path, result));
    EXPECT_TRUE(result.damagedLayers.empty());
  }
  // The raster layers by kind, with their chunks.
  TiXmlDocument xml;
  ASSERT_TRUE(xml.LoadFile(path.c_str()));
  std::string bin32, bin8;
  int index32 = -1, index8 = -1, index1 = -1, i = 0;
  // Finds the layers through the XML because the chunk names are the writer's choice. Here i
  // counts each Layer element, so it equals the layer's index in the document.
  for (const TiXmlElement* e =
           xml.FirstChildElement("Kelvor")->FirstChildElement("Layers")->FirstChildElement("Layer");
       e; e = e->NextSiblingElement("Layer"), ++i) {
    const std::string type = e->Attribute("type") ? e->Attribute("type") : "";
    if (type == "32bpp") bin32 = e->Attribute("bin"), index32 = i;
    if (type == "8bpp") bin8 = e->Attribute("bin"), index8 = i;
    if (type == "1bpp") index1 = i;
  }
  // The list of names expected below puts the 32-bit layer first, which holds only in this order.
  ASSERT_LT(index32, index8);
  ASSERT_GE(index32, 0);
  ASSERT_GE(index1, 0);
  // The 32-bit layer's first tile no longer inflates; the 8-bit layer's
  // chunk is gone.
  std::string binary = TempDir::ReadText(LayeredBinaryPath(path));
  // The closing zero belongs to the search, so that a name is not found as the beginning of a
  // longer one.
  const size_t name = binary.find(bin32 + std::string(1, '\0'));
  ASSERT_NE(name, std::string::npos);
  // The name starts 68 bytes into the chunk header. Going back by 68 gives the start of the chunk,
  // and adding the header size gives the first byte of its payload.
  const size_t payload = name - 68 + kPackerHeaderSize;
  // The stream head takes 8 bytes and the head of the first tile 16, so the tile's deflated data
  // begins at byte 24. As many bytes go in as come out, which leaves the sizes in the headers
  // true.
  binary.replace(payload + 24, 16, std::string(16, '\xFF'));
  TempDir::Write(LayeredBinaryPath(path), binary);
  std::string text = TempDir::ReadText(path);
  // The quotes are part of the search and of the replaced length, hence the two extra characters.
  text.replace(text.find("\"" + bin8 + "\""), bin8.size() + 2, "\"gone\"");
  TempDir::Write(path, text);

  Doc back;
  TOpenResult result;
  ASSERT_TRUE(Read(back.engine, path, result));
  EXPECT_EQ(back.engine.GetLayerCount(), d.engine.GetLayerCount());
  const std::vector<std::string> lost = {d.engine.GetLayer(index32)->GetNameString(),
                                         d.engine.GetLayer(index8)->GetNameString()};
  EXPECT_EQ(result.damagedLayers, lost);
  EXPECT_EQ(lost[0], kJapaneseName);
  // What was read stays: the 1-bit layer whole, the 8-bit layer empty.
  ExpectSameTiles(d.engine.GetLayer(index1)->GetTile1(), back.engine.GetLayer(index1)->GetTile1(),
                  2048, "1-bit layer");
  // A layer whose chunk is missing is still there, with no tiles, so the layers above it keep
  // their index.
  EXPECT_EQ(back.engine.GetLayer(index8)->GetTile8().CountTiles(), 0);
}

TEST(LayeredDocument, AGarbledBinaryPartNamesEveryRasterLayerUnnamedOnesByKind) {
  TempDir dir;
  const std::string path = dir / "page.kvx";
  // The path is relative, so the test has to be run from a folder that has the fuzz folder beside
  // it.
  TempDir::Write(path, TempDir::ReadText("../fuzz/corpus/layered_xml/full.kvx"));
  // These bytes hold no chunk, and therefore no pair mark either. A part without a mark is not
  // refused as belonging to another save, so the open goes on and loses the pixels layer by layer.
  TempDir::Write(LayeredBinaryPath(path), std::string(300, '\x5A'));
  Doc back;
  TOpenResult result;
  ASSERT_TRUE(Read(back.engine, path, result));
  EXPECT_EQ(back.engine.GetLayerCount(), 5);
  // A layer without a name is reported by its kind in brackets. The fifth layer is not among the
  // lost ones.
  const std::vector<std::string> lost = {"L1", "(32bpp)", "(8bpp)", "(1bpp)"};
  EXPECT_EQ(result.damagedLayers, lost);
}

TEST(LayeredDocument, LayersPastThe256thAreIgnored) {
  TempDir dir;
  std::string layers;
  for (int i = 0; i < 300; ++i) layers += Layer("width=\"8\" height=\"8\" type=\"1bpp\"");
  Doc d;
  TOpenResult result;
  ASSERT_TRUE(Read(
      d.engine, WritePair(dir, Root("<Layers>" + layers + "</Layers>", "width=\"8\" height=\"8\"")),
      result));
  EXPECT_EQ(d.engine.GetLayerCount(), 256);
}

TEST(LayeredDocument, ThumbnailReaderHoldsToTheChunk) {
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  TempDir dir;
  // These 512 bytes are a quarter of the 32 x 16 x 4 = 2048 the first case declares. At 128 bytes
  // a row they fill rows 0 to 3, so (31, 3) is the last pixel set and (0, 4) the first one left
  // clear.
  std::vector<uint8_t> quarter(16 * 8 * 4, 0xAB);
  const struct {
    std::string thumb;
    std::vector<TChunk> chunks;
    bool ok;
  } cases[] = {
      {"<Thumb width=\"32\" height=\"16\" bin=\"thumb\" />", {{"thumb", quarter, 1}}, true},
      {"<Thumb width=\"257\" height=\"16\" bin=\"thumb\" />", {{"thumb", quarter, 1}}, false},
      {"<Thumb width=\"32\" height=\"16\" bin=\"none\" />", {{"thumb", quarter, 1}}, false},
      {"<Thumb width=\"-3\" height=\"16\" bin=\"thumb\" />", {{"thumb", quarter, 1}}, false},
  };
  for (const auto& c : cases) {
    CImage32 image;
    int32_t w = 0, h = 0;
    EXPECT_EQ(ReadLayeredDocumentThumbnail(image, WritePair(dir, Root(c.thumb), c.chunks), w, h),
              c.ok)
        << c.thumb;
    if (!c.ok) continue;
    EXPECT_EQ(w, 300);
    // A short chunk fills what it holds; the rest stays clear.
    EXPECT_EQ(image.GetPixel(0, 0), 0xABABABABu);
    EXPECT_EQ(image.GetPixel(31, 3), 0xABABABABu);
    EXPECT_EQ(image.GetPixel(0, 4), 0u);
  }
  // A thumbnail that cannot be used is refused without a message; the missing binary part below
  // does bring one.
  EXPECT_TRUE(platform.messageBox.Calls().empty());
  // A missing binary part is told, in both readers.
  std::filesystem::remove(dir / "hand.kvxbin");
  CImage32 image;
  int32_t w = 0, h = 0;
  EXPECT_FALSE(ReadLayeredDocumentThumbnail(image, dir / "hand.kvx", w, h));
  Doc d;
  TOpenResult result;
  EXPECT_FALSE(Read(d.engine, dir / "hand.kvx", result));
  // One message from each reader. The second is the one of the document reader, and it names the
  // binary part rather than the XML part.
  ASSERT_EQ(platform.messageBox.Calls().size(), 2u);
  EXPECT_EQ(platform.messageBox.Calls()[1].text,
            "BINARY part not found! \n\n" + dir / "hand.kvxbin");
  EXPECT_EQ(platform.messageBox.Calls()[1].icon, kMessageIconWarning);
  // The path is shown as the file system spells it.
  const std::string folder = dir / "漫画";
  std::filesystem::create_directory(folder);
  // The XML part alone is copied, so the binary part is missing in this folder as well.
  std::filesystem::copy_file(dir / "hand.kvx", folder + "/テスト.kvx");
  EXPECT_FALSE(ReadLayeredDocumentThumbnail(image, folder + "/テスト.kvx", w, h));
  ASSERT_EQ(platform.messageBox.Calls().size(), 3u);
  EXPECT_EQ(platform.messageBox.Calls()[2].text,
            "BINARY part not found! \n\n" + folder + "/テスト.kvxbin");
}

// ---------------------------------------------------------------- safe saving

size_t FilesIn(const TempDir& dir) {
  // Counts every entry, hidden files and folders included, so anything a save leaves behind raises
  // the number.
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++n;
  return n;
}

// Makes each write, fsync, close and rename of a save fail in turn. After each failure both old
// files must be there byte for byte with nothing beside them.
TEST(LayeredDocument, AFailedSaveKeepsTheOldPair) {
  TempDir dir;
  const std::string path = dir / "page.kvx";
  Doc old;
  BuildMixed(old.engine);
  ASSERT_TRUE(WriteLayeredDocument(old.engine, path, nullptr));
  const auto oldXml = TempDir::ReadBytes(path);
  const auto oldBin = TempDir::ReadBytes(dir / "page.kvxbin");
  Doc next;
  BuildMixed(next.engine);
  // One changed pixel is enough to make the new binary part differ from the old one.
  next.engine.GetLayer(0)->GetTile32().SetPixel(1, 1, 0xFFFFFFFFu);
  auto expectOld = [&](const std::string& what) {
    EXPECT_EQ(TempDir::ReadBytes(path), oldXml) << what;
    EXPECT_EQ(TempDir::ReadBytes(dir / "page.kvxbin"), oldBin) << what;
    EXPECT_EQ(FilesIn(dir), 2u) << what;
  };
  for (EReplaceCall call :
       {EReplaceCall::kWrite, EReplaceCall::kFsync, EReplaceCall::kClose, EReplaceCall::kRename}) {
    int calls = 0;
    {
      // With -1 no call fails and the calls are merely counted. The count comes from a save of the
      // same document under another name.
      ScopedReplaceFault count(call, -1);
      ASSERT_TRUE(WriteLayeredDocument(next.engine, dir / "probe.kvx", nullptr));
      calls = count.Calls();
    }
    // The probe files have to go before expectOld runs, because it allows two files in the folder.
    std::filesystem::remove(dir / "probe.kvx");
    std::filesystem::remove(dir / "probe.kvxbin");
    // With a count of 0 the loop below would pass without having tried anything.
    EXPECT_GT(calls, 0);
    for (int i = 0; i < calls; ++i) {
      {
        // The fault is confined to this block, so it is over before the files are read and
        // checked.
        ScopedReplaceFault fault(call, i);
        EXPECT_FALSE(WriteLayeredDocument(next.engine, path, nullptr)) << int(call) << " " << i;
      }
      expectOld("call " + std::to_string(int(call)) + " #" + std::to_string(i));
    }
  }
  {
    // Stands for a full disk: a file that grows past 2000 bytes cannot be written further.
    ScopedFileSizeLimit full(2000);
    EXPECT_FALSE(WriteLayeredDocument(next.engine, path, nullptr));
  }
  expectOld("full disk");
  // Without an old pair a failed save leaves nothing.
  {
    // Index 1 is the second rename, which comes after the binary part has gone in place. With no
    // old part to put back, the new binary part has to be taken away again.
    ScopedReplaceFault fault(EReplaceCall::kRename, 1);
    EXPECT_FALSE(WriteLayeredDocument(next.engine, dir / "new.kvx", nullptr));
  }
  expectOld("new pair");
  ASSERT_TRUE(WriteLayeredDocument(next.engine, path, nullptr));
  EXPECT_NE(TempDir::ReadBytes(dir / "page.kvxbin"), oldBin);
  EXPECT_EQ(FilesIn(dir), 2u);
}

// The file names in the folder that begin with prefix.
std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    // Searching backwards from position 0 can match at the start alone, so this tests the prefix.
    // An empty prefix matches every name.
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

// Saving through a link (or a chain of them, relative or absolute) puts both
// parts beside the file the link leads to: the link stays a link, nothing
// new appears beside it, and the document reopens whole through the link and
// at its target.
TEST(LayeredDocument, ASaveThroughALinkKeepsBothPartsTogether) {
  TempDir dir;
  std::filesystem::create_directories(dir / "real");
  const std::string target = dir / "real/page.kvx";
  Doc old;
  BuildMixed(old.engine);
  ASSERT_TRUE(WriteLayeredDocument(old.engine, target, nullptr));
  // The first link is relative, so its target is looked up from the folder the link lies in. The
  // second one is absolute and leads to the first, which makes a chain of two.
  std::filesystem::create_symlink("real/page.kvx", dir / "near.kvx");
  std::filesystem::create_symlink(dir / "near.kvx", dir / "far.kvx");
  // Each round saves another value at (1, 1), so a file left over from the round before would be
  // recognised.
  int shade = 1;
  for (const char* link : {"near.kvx", "far.kvx"}) {
    Doc next;
    BuildMixed(next.engine);
    next.engine.GetLayer(0)->GetTile32().SetPixel(1, 1, 0xFF000000u | uint32_t(shade));
    ASSERT_TRUE(WriteLayeredDocument(next.engine, dir / link, nullptr)) << link;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / link)) << link;
    EXPECT_TRUE(NamesStartingWith(dir.Path().string(), "near.kvxbin").empty()) << link;
    EXPECT_TRUE(NamesStartingWith(dir.Path().string(), "far.kvxbin").empty()) << link;
    EXPECT_EQ(LayeredBinaryPartOf(dir / link), dir / "real/page.kvxbin");
    // Opening through the link has to find the binary part in the target's folder, since there is
    // none beside the link.
    for (const std::string& path : {dir / link, target}) {
      Doc back;
      TOpenResult result;
      ASSERT_TRUE(Read(back.engine, path, result)) << path;
      EXPECT_EQ(back.engine.GetLayer(0)->GetTile32().GetPixel(1, 1), 0xFF000000u | uint32_t(shade))
          << path;
      EXPECT_EQ(back.engine.GetRevision(), next.engine.GetRevision()) << path;
    }
    ++shade;
  }
  EXPECT_EQ(NamesStartingWith((dir / "real"), ""),
            (std::vector<std::string>{"page.kvx", "page.kvxbin"}));
}

// A save killed at any of its system calls, before or after the call, leaves
// a pair that opens as the old document whole or the new one whole, never
// the old XML part with the new pixels; the open puts back what the save
// kept aside and leaves no keep folder behind.
TEST(LayeredDocument, ASaveKilledAnywhereOpensAsOneWholeDocument) {
  TempDir dir;
  const std::string path = dir / "page.kvx";
  // Small pages, so that a save makes few calls.
  auto build = [](CMangaEngine& e) {
    e.ResetDocument(64, 48);
    InsertLayer(e, kLayer32)->GetTile32().SetPixel(30, 20, 0xFF102030u);
    InsertLayer(e, kLayer1)->GetTile1().SetPixel(3, 2, 1);
  };
  Doc old;
  build(old.engine);
  ASSERT_TRUE(WriteLayeredDocument(old.engine, path, nullptr));
  const auto oldXml = TempDir::ReadBytes(path);
  const auto oldBin = TempDir::ReadBytes(dir / "page.kvxbin");
  Doc next;
  build(next.engine);
  // This pixel tells the two documents apart: it is 0 in the old one and 0xFFFFFFFF in the new
  // one.
  next.engine.GetLayer(0)->GetTile32().SetPixel(1, 1, 0xFFFFFFFFu);
  // The calls of a save that replaces a pair, counted on a pair of its own.
  int calls[4] = {};
  {
    const std::string probe = dir / "probe/page.kvx";
    std::filesystem::create_directories(dir / "probe");
    // Saved once before counting, so that every counted save replaces an existing pair as the
    // killed ones will.
    ASSERT_TRUE(WriteLayeredDocument(next.engine, probe, nullptr));
    for (EReplaceCall call : {EReplaceCall::kWrite, EReplaceCall::kFsync, EReplaceCall::kClose,
                              EReplaceCall::kRename}) {
      ScopedReplaceFault count(call, -1);
      ASSERT_TRUE(WriteLayeredDocument(next.engine, probe, nullptr));
      calls[int(call)] = count.Calls();
    }
    std::filesystem::remove_all(dir / "probe");
    // The probe saves raised the revision of next. Setting it back makes a killed save write the
    // old revision plus one.
    next.engine.SetRevision(old.engine.GetRevision());
  }
  // The binary part is renamed into place first and the XML part second. A kill between the two is
  // what leaves new pixels beside the old XML.
  ASSERT_EQ(calls[int(EReplaceCall::kRename)], 2);
  int mixed = 0;
  for (EReplaceCall call :
       {EReplaceCall::kWrite, EReplaceCall::kFsync, EReplaceCall::kClose, EReplaceCall::kRename}) {
    for (int i = 0; i < calls[int(call)]; ++i) {
      for (bool after : {false, true}) {
        const std::string at =
            std::to_string(int(call)) + " #" + std::to_string(i) + (after ? " after" : " before");
        // Every round starts again from the old pair, because the round before may have left the
        // new one.
        TempDir::Write(path, std::string(oldXml.begin(), oldXml.end()));
        TempDir::Write(dir / "page.kvxbin", std::string(oldBin.begin(), oldBin.end()));
        ASSERT_TRUE(RunSaveKilledAt(call, i, after, [&] {
          return WriteLayeredDocument(next.engine, path, nullptr);
        })) << at;
        // The files have to be looked at before the open, since the open repairs a mixed pair and
        // the evidence would be gone.
        const bool newPixels = TempDir::ReadBytes(dir / "page.kvxbin") != oldBin;
        if (newPixels && TempDir::ReadBytes(path) == oldXml) ++mixed;
        Doc back;
        TOpenResult result;
        ASSERT_TRUE(Read(back.engine, path, result)) << at;
        const uint32_t pixel = back.engine.GetLayer(0)->GetTile32().GetPixel(1, 1);
        const int32_t rev = back.engine.GetRevision();
        // Revision and pixel must come from the same save: either the old revision with 0, or one
        // more than the revision of next with 0xFFFFFFFF. The killed save does not raise the
        // revision of next here, hence the plus one.
        EXPECT_TRUE((rev == old.engine.GetRevision() && pixel == 0) ||
                    (rev == next.engine.GetRevision() + 1 && pixel == 0xFFFFFFFFu))
            << at << ": revision " << rev << ", pixel " << std::hex << pixel;
        EXPECT_TRUE(NamesStartingWith(dir.Path().string(), ".kvkeep-").empty()) << at;
      }
    }
  }
  // The case that mixed the two saves was among them.
  EXPECT_GT(mixed, 0);
  // The next save leaves only the pair.
  ASSERT_TRUE(WriteLayeredDocument(next.engine, path, nullptr));
  EXPECT_EQ(FilesIn(dir), 2u);
}

// Two new documents first saved to one path within one second carry the
// same times and revision. A save of the second killed between its two
// renames leaves its pixels beside the first one's XML part; the open still
// tells them apart, puts the first one's kept pixels back and opens it
// whole.
TEST(LayeredDocument, NewDocumentsSavedWithinOneSecondAreNotMixed) {
  TempDir dir;
  const std::string path = dir / "page.kvx";
  auto build = [](CMangaEngine& e, uint32_t pixel) {
    e.ResetDocument(64, 48);
    InsertLayer(e, kLayer32)->GetTile32().SetPixel(1, 1, pixel);
  };
  std::vector<uint8_t> firstXml, firstBin;
  bool sameSecond = false;
  // Each try starts as a second begins; one that a second turns in is made
  // again.
  for (int attempt = 0; attempt < 10 && !sameSecond; ++attempt) {
    // The whole folder goes, so that neither a pair nor a keep folder of an earlier try takes part
    // in this one.
    std::filesystem::remove_all(dir.Path());
    std::filesystem::create_directories(dir.Path());
    Doc first, second;
    build(first.engine, 0xFF0000FFu);
    build(second.engine, 0xFFFFFFFFu);
    const std::time_t before = std::time(nullptr);
    while (std::time(nullptr) == before) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::time_t start = std::time(nullptr);
    ASSERT_TRUE(WriteLayeredDocument(first.engine, path, nullptr));
    firstXml = TempDir::ReadBytes(path);
    firstBin = TempDir::ReadBytes(dir / "page.kvxbin");
    // Killed right after the binary part went in place.
    ASSERT_TRUE(RunSaveKilledAt(EReplaceCall::kRename, 0, true, [&] {
      return WriteLayeredDocument(second.engine, path, nullptr);
    }));
    // The second is read again after both saves. If it has moved on, the two saves may carry
    // different times and the try proves nothing.
    sameSecond = std::time(nullptr) == start;
  }
  ASSERT_TRUE(sameSecond);
  // These checks show that the dangerous state was really reached: the XML of the first save,
  // pixels that are not its own, and a keep folder to repair from.
  ASSERT_EQ(TempDir::ReadBytes(path), firstXml);
  ASSERT_NE(TempDir::ReadBytes(dir / "page.kvxbin"), firstBin);
  ASSERT_FALSE(NamesStartingWith(dir.Path().string(), ".kvkeep-").empty());
  Doc back;
  TOpenResult result;
  ASSERT_TRUE(Read(back.engine, path, result));
  EXPECT_EQ(back.engine.GetLayer(0)->GetTile32().GetPixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(TempDir::ReadBytes(dir / "page.kvxbin"), firstBin);
  EXPECT_TRUE(NamesStartingWith(dir.Path().string(), ".kvkeep-").empty());
}

// The mark's times and the save's id both tie the parts: a binary part
// belongs when both agree, when it has no mark at all, and, for files
// written before saves had an id, when neither part has an id.
TEST(LayeredDocument, PairMarksWithAndWithoutTheSavesId) {
  TempDir dir;
  // The mark that belongs to this XML is "c u 3": the two time hashes and the revision, with a
  // space between. An empty id leaves the pairId attribute out, as in a file written before saves
  // had one.
  auto xml = [](const std::string& id) {
    return Root("<CreateTime time=\"5\" timeHash=\"c\" /><UpdateTime time=\"6\" timeHash=\"u\" "
                "rev=\"3\"" +
                (id.empty() ? std::string() : " pairId=\"" + id + "\"") + " />");
  };
  auto chunk = [](const char* name, const std::string& text) {
    return TChunk{name, std::vector<uint8_t>(text.begin(), text.end())};
  };
  // The foreign id differs in its last digit alone, so the ids have to be compared in full. In the
  // last case the id agrees but the revision is 4 instead of 3, and that too is refused.
  const struct {
    const char* name;
    std::string xmlId;
    std::vector<TChunk> chunks;
    bool opens;
  } cases[] = {
      {"written before saves had an id", "", {chunk("pair", "c u 3")}, true},
      {"no mark at all", "0123456789abcdef", {}, true},
      {"same times and id",
       "0123456789abcdef",
       {chunk("pair", "c u 3"), chunk("pairid", "0123456789abcdef")},
       true},
      {"another save's id",
       "0123456789abcdef",
       {chunk("pair", "c u 3"), chunk("pairid", "0123456789abcdee")},
       false},
      {"pixels of an older save without an id", "0123456789abcdef", {chunk("pair", "c u 3")}, false},
      {"an XML part of an older save", "", {chunk("pair", "c u 3"), chunk("pairid", "01")}, false},
      {"other times, same id",
       "0123456789abcdef",
       {chunk("pair", "c u 4"), chunk("pairid", "0123456789abcdef")},
       false},
  };
  for (const auto& c : cases) {
    Doc d;
    TOpenResult result;
    EXPECT_EQ(Read(d.engine, WritePair(dir, xml(c.xmlId), c.chunks), result), c.opens) << c.name;
  }
  // Every save draws its own id, so two saves of one document in one
  // second still differ.
  Doc page;
  BuildMixed(page.engine);
  ASSERT_TRUE(WriteLayeredDocument(page.engine, dir / "a.kvx", nullptr));
  // Set back so that both files carry the same revision. When both saves fall in one second, the
  // id is the one thing left to tell them apart.
  page.engine.SetRevision(0);
  ASSERT_TRUE(WriteLayeredDocument(page.engine, dir / "b.kvx", nullptr));
  TiXmlDocument a, b;
  ASSERT_TRUE(XmlLoadFile(a, dir / "a.kvx"));
  ASSERT_TRUE(XmlLoadFile(b, dir / "b.kvx"));
  EXPECT_EQ(PairMarkOfXml(a).id.size(), 16u);
  EXPECT_NE(PairMarkOfXml(a).id, PairMarkOfXml(b).id);
}

// Parts of two different saves cannot be made whole when nothing that
// belongs was kept aside, or only by a save still running in another
// process: the open fails and neither file is changed. Once the save that
// kept the old part has ended, the next open puts it back.
TEST(LayeredDocument, APairThatCannotBeMadeWholeDoesNotOpen) {
  TempDir dir;
  Doc a, b;
  BuildMixed(a.engine);
  BuildMixed(b.engine);
  b.engine.GetLayer(0)->GetTile32().SetPixel(1, 1, 0xFFFFFFFFu);
  ASSERT_TRUE(WriteLayeredDocument(a.engine, dir / "a.kvx", nullptr));
  // Saved twice, b is a later revision than a, whatever the clock.
  ASSERT_TRUE(WriteLayeredDocument(b.engine, dir / "b.kvx", nullptr));
  ASSERT_TRUE(WriteLayeredDocument(b.engine, dir / "b.kvx", nullptr));
  const auto aBin = TempDir::ReadBytes(dir / "a.kvxbin");
  // Puts the later pixels of b beside the XML of a, with no keep folder that could help.
  std::filesystem::copy_file(dir / "b.kvxbin", dir / "a.kvxbin",
                             std::filesystem::copy_options::overwrite_existing);
  const auto xml = TempDir::ReadBytes(dir / "a.kvx");
  const auto bin = TempDir::ReadBytes(dir / "a.kvxbin");
  auto expectRefused = [&](const std::string& what) {
    Doc d;
    TOpenResult result;
    EXPECT_FALSE(Read(d.engine, dir / "a.kvx", result)) << what;
    EXPECT_EQ(TempDir::ReadBytes(dir / "a.kvx"), xml) << what;
    EXPECT_EQ(TempDir::ReadBytes(dir / "a.kvxbin"), bin) << what;
  };
  expectRefused("nothing kept");
  // The old part of a, kept by a save of a process that still runs.
  const std::string prefix = ".kvkeep-" + Md5HexOfString("a.kvxbin").substr(0, 16) + "-";
  auto keepFor = [&](pid_t pid) {
    const std::string keep = dir / (prefix + std::to_string(pid) + "-k");
    std::filesystem::create_directory(keep);
    TempDir::Write(keep + "/old", std::string(aBin.begin(), aBin.end()));
    return keep;
  };
  // The parent is a process other than this one that is sure to be running, so the part kept in
  // its name must be left alone.
  const std::string running = keepFor(getppid());
  expectRefused("kept by a running save");
  EXPECT_TRUE(std::filesystem::exists(running + "/old"));
  std::filesystem::remove_all(running);
  // The same kept by a save whose process has ended.
  const pid_t ended = fork();
  // _exit leaves the child without running exit handlers or flushing buffers copied from the test
  // program.
  if (ended == 0) _exit(0);
  // Until it is waited for, an ended child still holds its process id and would look like a
  // process that exists.
  waitpid(ended, nullptr, 0);
  keepFor(ended);
  Doc d;
  TOpenResult result;
  ASSERT_TRUE(Read(d.engine, dir / "a.kvx", result));
  // The pixel is 0 in a and white in b, so this is the document of a with its own pixels back.
  EXPECT_EQ(d.engine.GetLayer(0)->GetTile32().GetPixel(1, 1), 0u);
  EXPECT_EQ(TempDir::ReadBytes(dir / "a.kvxbin"), aBin);
  EXPECT_TRUE(NamesStartingWith(dir.Path().string(), ".kvkeep-").empty());
}

// A binary part of one chunk written as it lies in the file, for payloads
// the chunk writer would not make.
void WriteRawChunk(const std::string& path, const std::string& name, uint32_t method,
                   const std::vector<uint8_t>& payload, uint32_t uncompressed) {
  // Zeroed first, so the name copied in below ends with a zero. The name has to be shorter than
  // the header's name field, as nothing here cuts it.
  TPackerHeader h{};
  memcpy(h.magic, "PAC ", 4);
  // The total includes the header itself; the stored size is the payload alone.
  h.totalSize = uint32_t(payload.size()) + kPackerHeaderSize;
  h.method = method;
  h.storedSize = uint32_t(payload.size());
  h.uncompressedSize = uncompressed;
  memcpy(h.name, name.data(), name.size());
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof(h));
  bytes.append(payload.begin(), payload.end());
  TempDir::Write(path, bytes);
}

// A layer chunk whose inflated size, or whose list of tiles, does not fit
// the memory there is makes the open fail with the out-of-memory message
// before anything of that size is allocated; with the memory there the same
// files open.
TEST(LayeredDocument, LayerPixelsThatDoNotFitMemoryAreRefused) {
  if (!ScopedAllocationWatch::Available()) GTEST_SKIP() << "needs the sanitizer runtime";
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  TempDir dir;
  // A small page, and a layer 16384 pixels square that reaches far beyond
  // it to the top left: a row of the row stream is 4 + 65536 bytes.
  const std::string layer =
      "width=\"16384\" height=\"16384\" ofsx=\"-16128\" ofsy=\"-16128\" bin=\"px\" "
      "type=\"32bpp\"";
  // The percent sign holds the place of the binType, which each case fills in below.
  const std::string xml = Root("<Layers>" + Layer(layer + " binType=\"%\"") + "</Layers>",
                               "width=\"256\" height=\"256\"");
  // 1024 rows of zeros (64 MiB), deflated into a few tens of kilobytes.
  const uint32_t rows = 1024 * (4 + 65536);
  // A tile stream listing 1024 tiles (64 MiB of tiles) in 100 kilobytes.
  const std::vector<uint8_t> zeroTile = DeflatedZeros(65536);
  std::vector<uint8_t> tiles;
  // Appends a number as four bytes, lowest first, the order the stream uses.
  auto word = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) tiles.push_back(uint8_t(v >> (8 * i)));
  };
  // The stream opens with the number of tiles and a second word, the 8 bytes that come before the
  // first tile.
  word(1024);
  word(128);
  for (uint32_t i = 0; i < 1024; ++i) {
    // The layer is 16384 / 128 = 128 tiles wide, so 1024 tiles fill its top 8 rows. Each head
    // gives column, row, a flag and the length of the data, and the data is then padded to four
    // bytes.
    word(i % 128), word(i / 128), word(0), word(uint32_t(zeroTile.size()));
    tiles.insert(tiles.end(), zeroTile.begin(), zeroTile.end());
    while (tiles.size() % 4 != 0) tiles.push_back(0);
  }
  // Both cases need about 64 MiB, one in the inflated chunk and one in the tiles it lists. Rows of
  // zeros leave no tiles behind, whereas tiles listed in a tile stream are kept even when blank;
  // hence 0 and 1024.
  const struct {
    const char* what;
    const char* binType;
    uint32_t method;
    std::vector<uint8_t> payload;
    uint32_t size;
    int tiles;
  } cases[] = {
      {"deflated row stream", "1", kPackerZlib, DeflatedZeros(rows), rows, 0},
      {"stored tile stream", "2", kPackerStored, tiles, uint32_t(tiles.size()), 1024},
  };
  size_t shown = 0;
  for (const auto& c : cases) {
    std::string text = xml;
    text.replace(text.find('%'), 1, c.binType);
    TempDir::Write(dir / "big.kvx", text);
    WriteRawChunk(dir / "big.kvxbin", "px", c.method, c.payload, c.size);
    {
      // 32 MiB is half of what either file needs.
      CMemoryBudgetScope budget(int64_t(32) << 20);
      ScopedAllocationWatch watch;
      Doc d;
      TOpenResult result;
      EXPECT_FALSE(Read(d.engine, dir / "big.kvx", result)) << c.what;
      // The largest single allocation stays below 16 MiB and the peak below the budget, which
      // shows that the size was checked before the memory was asked for.
      EXPECT_LT(watch.Largest(), size_t(16) << 20) << c.what;
      EXPECT_LT(watch.Peak(), size_t(32) << 20) << c.what;
    }
    ASSERT_EQ(platform.messageBox.Calls().size(), shown + 1) << c.what;
    // The messages add up over the cases, so shown is the index of the one this case brought.
    EXPECT_EQ(platform.messageBox.Calls()[shown].text, "Not enough memory\n\n64 MB") << c.what;
    ++shown;
    // The small budget ended with the block above; 1 GiB is enough for the same files to open, so
    // it was the memory and not the content that was refused.
    CMemoryBudgetScope plenty(int64_t(1) << 30);
    Doc d;
    TOpenResult result;
    ASSERT_TRUE(Read(d.engine, dir / "big.kvx", result)) << c.what;
    EXPECT_EQ(d.engine.GetLayer(0)->GetTile32().CountTiles(), c.tiles) << c.what;
  }
}

}  // namespace
}  // namespace gesk
