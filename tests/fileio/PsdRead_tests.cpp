/*
 * Opens PSD files and checks what arrives: layers and their settings, pixels, the composite, the
 * thumbnail, and the reason a file is refused. Many tests build a document, save it with Write,
 * find its fields with Layout, patch one or two and open the result in a fresh Doc. Patches
 * overwrite bytes in place, so the offsets taken from the intact file still hold. Other tests use
 * files made by convert or kept in the fuzz corpus, whose relative paths depend on the working
 * directory.
 */
#include "fileio/PsdRead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <span>
#include <string>

#include "document/MangaEngine.h"
#include "fileio/FileTools.h"
#include "fileio/PsdComposite.h"
#include "fileio/PsdRefusal.h"
#include "fileio/PsdTools.h"
#include "fileio/PsdWrite.h"
#include "support/DocumentFixture.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

using namespace psd_test;
using testing_doc::Doc;
using testing_doc::InsertLayer;

bool Write(CMangaEngine& e, const std::string& path) {
  TSaveOptions options;
  return WritePsdDocument(path, e, options, nullptr, nullptr, nullptr);
}

// Both switches are off unless a test asks: reduce turns one-colour 32-bit layers into 1-bit or
// 8-bit ones, and grey turns greyscale artwork into black ink with the darkness as alpha.
bool Read(const std::string& path, CMangaEngine& e, bool reduce = false, bool grey = false) {
  return ReadPsdDocument(path, e, reduce, grey, nullptr);
}

// A layer's pixel at a canvas point, through its offset.
uint32_t CanvasPixel(CMangaLayer& layer, int x, int y) {
  // A read layer may start anywhere, so its offset is taken off: with an offset of -50, canvas
  // column -50 is tile column 0.
  return layer.GetTile32().GetPixel(x - layer.GetOffsetX(), y - layer.GetOffsetY());
}

// Two layers: a drawn bottom one and a hidden multiply one at half opacity.
void MakeTwoLayers(CMangaEngine& e) {
  e.NewCanvas(200, 150, kLayer32);
  for (int x = 10; x < 60; ++x) e.GetLayer(0)->GetTile32().SetPixel(x, 20, 0xFF2040C0);
  CMangaLayer* top = InsertLayer(e, kLayer32);
  top->GetProperties().mode = 1;
  top->GetProperties().alpha = 128;
  top->GetProperties().visible = 0;
  top->SetName("top");
  for (int y = 30; y < 40; ++y) top->GetTile32().SetPixel(100, y, 0x80FF0000);
}

TEST(ReadPsdDocument, LayersKeepModeOpacityVisibilityAndTheCurrentLayer) {
  TempDir dir;
  Doc d;
  MakeTwoLayers(d.engine);
  const std::string path = dir / "x.psd";
  ASSERT_TRUE(Write(d.engine, path));
  Bytes b = FileBytes(path);
  const TLayout l = Layout(b);
  // The value lies 22 bytes into its resource: 4 of signature, 2 of id, 12 of name (a length byte
  // and 11 letters) and 4 of size. The id is therefore 18 bytes before the value.
  const size_t target = l.resourcesAt + 38 + 22;  // the TargetLayer value
  const struct {
    const char* name;
    uint32_t id, index;
    int current;
  } cases[] = {
      {"as written", 1024, 1, 1},
      {"naming the bottom", 1024, 0, 0},
      {"without the resource", 1025, 0, 1},  // the top layer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer carries over between cases, so both fields are set anew in each. In the last case
    // the index is 0 but the id is no longer 1024, and the top layer becoming current shows that
    // the index was not used.
    PutBe16(b, target - 18, c.id);
    PutBe16(b, target, c.index);
    WriteBytes(path, b);
    Doc r;
    ASSERT_TRUE(Read(path, r.engine));
    ASSERT_EQ(r.engine.GetLayerCount(), 2);
    EXPECT_EQ(r.engine.GetCurrentLayerIndex(), c.current);
    CMangaLayer& bottom = *r.engine.GetLayer(0);
    CMangaLayer& top = *r.engine.GetLayer(1);
    EXPECT_EQ(bottom.GetType(), kLayer32);
    EXPECT_EQ(top.GetType(), kLayer32);
    EXPECT_EQ(top.GetMode(), 1);
    EXPECT_EQ(top.GetAlpha(), 128);
    EXPECT_FALSE(top.IsVisible());
    EXPECT_TRUE(bottom.IsVisible());
    EXPECT_EQ(top.GetNameString(), "top");
    EXPECT_EQ(r.engine.GetDpi(), 600);
    for (int y = 0; y < 150; ++y) {
      for (int x = 0; x < 200; ++x) {
        // The source layers were drawn in canvas coordinates and are read directly, while the read
        // ones go through CanvasPixel. Covering the whole canvas also catches pixels that turn up
        // where nothing was drawn.
        ASSERT_EQ(CanvasPixel(bottom, x, y), d.engine.GetLayer(0)->GetTile32().GetPixel(x, y));
        ASSERT_EQ(CanvasPixel(top, x, y), d.engine.GetLayer(1)->GetTile32().GetPixel(x, y));
      }
    }
  }
}

TEST(ReadPsdDocument, LayerLeftOfTheCanvasKeepsItsPlace) {
  TempDir dir;
  Doc d;
  MakeTwoLayers(d.engine);
  const std::string path = dir / "x.psd";
  ASSERT_TRUE(Write(d.engine, path));
  Bytes b = FileBytes(path);
  const TLayout l = Layout(b);
  const TRecord& r = l.records[0];  // 10..60 wide on row 20
  // The record starts with top, left, bottom and right as 32-bit values. Left and right move
  // together, to -50 and 0, because the channel data holds rows of the old width.
  PutBe32(b, r.at + 4, uint32_t(-50));
  PutBe32(b, r.at + 12, uint32_t(-50 + (r.right - r.left)));
  WriteBytes(path, b);
  Doc back;
  ASSERT_TRUE(Read(path, back.engine));
  CMangaLayer& layer = *back.engine.GetLayer(0);
  EXPECT_LT(layer.GetOffsetX(), 0);
  // The tiles may begin further left than the layer, so only an upper limit is set here; the
  // pixels below settle the exact place, with blank neighbours at -51 and 0.
  EXPECT_LE(layer.GetOffsetX(), -50);
  for (int x = -50; x < 0; ++x) EXPECT_EQ(CanvasPixel(layer, x, 20), 0xFF2040C0u) << x;
  EXPECT_EQ(CanvasPixel(layer, 0, 20), 0u);
  EXPECT_EQ(CanvasPixel(layer, -51, 20), 0u);
}

TEST(ReadPsdDocument, OneColourLayersBecomeOneAndEightBitLayers) {
  TempDir dir;
  Doc d;
  d.engine.NewCanvas(64, 64, kLayer32);
  for (int i = 0; i < 64; ++i) d.engine.GetLayer(0)->GetTile32().SetPixel(i, i, 0xFF000000);
  CMangaLayer* soft = InsertLayer(d.engine, kLayer32);
  // Alpha runs from 1 to 253 over one colour, never 0 or 255, so one bit cannot hold this layer
  // but eight can: the alpha becomes the density, and column 10 gives 10 * 4 + 1 = 41.
  for (int i = 0; i < 64; ++i)
    soft->GetTile32().SetPixel(i, 5, uint32_t(i * 4 + 1) << 24 | 0x123456);
  CMangaLayer* colours = InsertLayer(d.engine, kLayer32);
  colours->GetTile32().SetPixel(1, 1, 0xFFFF0000);
  colours->GetTile32().SetPixel(2, 1, 0xFF00FF00);
  const std::string path = dir / "x.psd";
  ASSERT_TRUE(Write(d.engine, path));
  Doc back;
  ASSERT_TRUE(Read(path, back.engine, true));
  ASSERT_EQ(back.engine.GetLayerCount(), 3);
  CMangaLayer& line = *back.engine.GetLayer(0);
  ASSERT_EQ(line.GetType(), kLayer1);
  EXPECT_EQ(line.GetColor() & 0xFFFFFF, 0u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(line.GetTile1().GetPixel(i, i), 1);
  EXPECT_EQ(line.GetTile1().GetPixel(1, 0), 0);
  CMangaLayer& eight = *back.engine.GetLayer(1);
  ASSERT_EQ(eight.GetType(), kLayer8);
  EXPECT_EQ(eight.GetColor() & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(eight.GetTile8().GetPixel(10, 5), 41);
  EXPECT_EQ(back.engine.GetLayer(2)->GetType(), kLayer32);
}

TEST(ReadPsdDocument, GreyArtworkBecomesBlackInk) {
  ASSERT_TOOL("convert");
  TempDir dir;
  const std::string png = dir / "g.png", path = dir / "g.psd";
  ASSERT_EQ(RunTool("convert -size 8x2 xc:white -fill black -draw 'point 1,0' -fill 'gray(128)' "
                    "-draw 'point 3,1' -colorspace Gray -depth 8 " +
                    png)
                .status,
            0);
  // The first image becomes the composite and the second the only layer, hence the same picture
  // twice. RLE is asked for because ZIP channels are refused.
  ASSERT_EQ(RunTool("convert " + png + " " + png + " -depth 8 -compress RLE " + path).status, 0);
  // Unless the file is greyscale, mode 1, the grey switch would have nothing to act on and the
  // test would show nothing.
  ASSERT_EQ(Layout(FileBytes(path)).mode, 1u);
  Doc back;
  ASSERT_TRUE(Read(path, back.engine, false, true));
  ASSERT_EQ(back.engine.GetLayerCount(), 1);
  CMangaLayer& ink = *back.engine.GetLayer(0);
  // Ink is black with alpha 255 - grey: black gives 255, grey 128 gives 127 (0x7F), and white
  // gives 0, a fully blank pixel.
  EXPECT_EQ(CanvasPixel(ink, 1, 0), 0xFF000000u);
  EXPECT_EQ(CanvasPixel(ink, 3, 1), 0x7F000000u);
  EXPECT_EQ(CanvasPixel(ink, 0, 0), 0u);

  Doc reduced;
  ASSERT_TRUE(Read(path, reduced.engine, true, true));
  CMangaLayer& eight = *reduced.engine.GetLayer(0);
  ASSERT_EQ(eight.GetType(), kLayer8);
  EXPECT_EQ(eight.GetColor() & 0xFFFFFF, 0u);
  EXPECT_EQ(eight.GetTile8().GetPixel(1, 0), 255);
  EXPECT_EQ(eight.GetTile8().GetPixel(3, 1), 127);
  EXPECT_EQ(eight.GetTile8().GetPixel(2, 0), 0);
}

TEST(ReadPsdDocument, FilesWithoutLayersOpenAsOneLayerOfTheirDepth) {
  TempDir dir;
  for (const int kind : {kLayer1, kLayer8, kLayer32}) {
    SCOPED_TRACE(kind);
    Doc d;
    d.engine.NewCanvas(37, 9, kind);
    CMangaLayer& layer = *d.engine.GetLayer(0);
    // Opaque pixels throughout mean that the comparison does not depend on how a file without
    // layers treats transparency.
    if (kind == kLayer32) layer.GetTile32().FillAll(0xFF808080);
    for (int x = 0; x < 37; ++x) {
      layer.GetTile1().SetPixel(x, x % 9, 1);
      layer.GetTile8().SetPixel(x, x % 9, uint8_t(x * 7));
      layer.GetTile32().SetPixel(x, x % 9, 0xFF000000 | uint32_t(x * 0x010203));
    }
    const std::string path = dir / "x.psd";
    ASSERT_TRUE(Write(d.engine, path));
    int32_t probed = 0;
    ASSERT_TRUE(ProbePsdDepth(path, probed));
    EXPECT_EQ(probed, kind == kLayer1 ? 1 : kind == kLayer8 ? 8 : 32);
    EXPECT_EQ(IsPsdGray(path), kind == kLayer8);
    Doc back;
    ASSERT_TRUE(Read(path, back.engine));
    ASSERT_EQ(back.engine.GetLayerCount(), 1);
    CMangaLayer& read = *back.engine.GetLayer(0);
    ASSERT_EQ(read.GetType(), kind);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 37; ++x) {
        if (kind == kLayer1) {
          ASSERT_EQ(read.GetTile1().GetPixel(x, y), layer.GetTile1().GetPixel(x, y));
        }
        if (kind == kLayer8) {
          ASSERT_EQ(read.GetTile8().GetPixel(x, y), layer.GetTile8().GetPixel(x, y));
        }
        if (kind == kLayer32) {
          ASSERT_EQ(read.GetTile32().GetPixel(x, y), layer.GetTile32().GetPixel(x, y));
        }
      }
    }
    CImage8 grey;
    CImage1 mono;
    // The mono reader takes 1-bit and 8-bit files and fills the image of that depth. Column 36 was
    // drawn on row 36 % 9 = 0, with the value 36 * 7 = 252.
    EXPECT_EQ(ReadPsdMono(path, &grey, &mono), kind != kLayer32);
    if (kind == kLayer1) {
      EXPECT_EQ(mono.GetBit(36, 0), 1);
    }
    if (kind == kLayer8) {
      EXPECT_EQ(grey.GetPixel(36, 0), 36 * 7 % 256);
    }
  }
}

// An Indexed file by hand: a palette of 768 bytes and more, no resources,
// no layers, a raw composite of 3 x 1.
Bytes IndexedFile(uint32_t paletteBytes) {
  // The 26 header bytes give one channel, height 1, width 3, depth 8 and mode 2. The palette
  // length follows at 26, then the palette as 256 reds, 256 greens and 256 blues, so the count
  // must be at least 515 for the entries set here.
  Bytes b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 8, 0, 2};
  b.resize(b.size() + 4);
  PutBe32(b, 26, paletteBytes);
  Bytes palette(paletteBytes, 0x55);
  palette[1] = 0x10;        // red of index 1
  palette[256 + 2] = 0x20;  // green of index 2
  palette[512 + 2] = 0x30;  // blue of index 2
  b.insert(b.end(), palette.begin(), palette.end());
  // Two empty 4-byte lengths for resources and layers, a 2-byte compression of 0 for raw, then the
  // pixels 0, 1 and 2.
  b.insert(b.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2});
  return b;
}

TEST(ReadPsdComposite, IndexedColoursComeFromThePaletteAndExtraBytesAreSkipped) {
  TempDir dir;
  // With 800 the last 32 bytes belong to no colour. If they were not passed over, the 0x55 filler
  // would be taken for the length of the resources.
  for (const uint32_t bytes : {768u, 800u}) {
    const std::string path = dir / "i.psd";
    WriteBytes(path, IndexedFile(bytes));
    CImage32 image;
    ASSERT_TRUE(ReadPsdComposite(path, image));
    EXPECT_EQ(image.GetPixel(0, 0), 0xFF555555u);
    EXPECT_EQ(image.GetPixel(1, 0), 0xFF105555u);
    EXPECT_EQ(image.GetPixel(2, 0), 0xFF552030u);
    Doc d;
    ASSERT_TRUE(Read(path, d.engine));
    EXPECT_EQ(d.engine.GetLayer(0)->GetTile32().GetPixel(2, 0), 0xFF552030u);
  }
}

TEST(ReadPsdDocument, RefusesWhatItCannotReadWhole) {
  TempDir dir;
  Doc d;
  MakeTwoLayers(d.engine);
  const std::string path = dir / "x.psd";
  ASSERT_TRUE(Write(d.engine, path));
  const Bytes good = FileBytes(path);
  const TLayout l = Layout(good);
  const TRecord& r = l.records[0];
  // Each case overwrites one field of a good file. The extent cases change only the right edge, to
  // one left of the left edge or to a width of 32761, one past the limit. The layer count may be
  // negative, with the sign as a flag, so -257 means 257 layers.
  const struct {
    const char* name;
    size_t at;
    int bytes;
    uint32_t value;
  } cases[] = {
      {"version 2", 4, 2, 2},
      {"16 bits", 22, 2, 16},
      {"width over 32760", 18, 4, 32761},
      {"height 0", 14, 4, 0},
      {"CMYK", 24, 2, 4},
      {"negative extent", r.at + 12, 4, uint32_t(r.left - 1)},
      {"oversized extent", r.at + 12, 4, uint32_t(r.left + 32761)},
      {"ZIP channel", l.channelDataAt, 2, 2},
      {"more than 256 layers", l.sectionAt + 8, 2, uint32_t(-257)},
      {"section past the end", l.sectionAt, 4, uint32_t(good.size())},
      {"ZIP composite", l.imageAt, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = good;
    if (c.bytes == 2) {
      PutBe16(b, c.at, c.value);
    } else {
      PutBe32(b, c.at, c.value);
    }
    WriteBytes(path, b);
    Doc back;
    EXPECT_FALSE(Read(path, back.engine));
    CImage32 composite;
    // The composite reader passes the layers by.
    if (c.at < l.sectionAt + 4 || c.at == l.imageAt) {
      // These cases damage the header, the length of the layer section or the composite itself.
      // The composite reader needs that length to jump over the layers, so it cannot get by
      // without it.
      EXPECT_FALSE(ReadPsdComposite(path, composite));
    }
  }
  // Every file cut short.
  for (size_t n = 0; n < good.size(); n += n < 200 ? 1 : 97) {
    // Lengths go up one at a time to 200, starting from an empty file, then in steps of 97. The
    // composite comes last in the file, so even a late cut leaves it incomplete.
    WriteBytes(path, Bytes(good.begin(), good.begin() + long(n)));
    Doc back;
    CImage32 composite;
    ASSERT_FALSE(Read(path, back.engine)) << n;
    ASSERT_FALSE(ReadPsdComposite(path, composite)) << n;
  }
}

TEST(ReadPsdThumbnail, BadThumbnailBlocksAreRefusedOrPassedBy) {
  TempDir dir;
  Doc d;
  MakeTwoLayers(d.engine);
  CImage32 thumbnail(4, 4);
  thumbnail.Fill(0xFF112233);
  const std::string path = dir / "x.psd";
  TSaveOptions options;
  ASSERT_TRUE(WritePsdDocument(path, d.engine, options, &thumbnail, nullptr, nullptr));
  const Bytes good = FileBytes(path);
  const size_t block = Layout(good).resourcesAt + 38 + 24;
  const size_t size = block + 4 + 2 + 10;  // after the name "Thumbnail"
  // The intact block is 28 bytes of header and 4 rows of 12 bytes, 4 pixels of 3 bytes each.
  // Height 5 would need 60 bytes where 48 are there, a row of 11 cannot hold 4 pixels, and a size
  // of 20 ends inside the header.
  const struct {
    const char* name;
    size_t at;
    uint32_t value;
    bool thumbnail;
  } cases[] = {
      {"as written", size, 28 + 48, true},
      {"block size past the section", size, 0x7FFFFFF0, false},
      {"block size too short", size, 20, false},
      {"height its rows cannot fill", size + 4 + 8, 5, false},
      {"rows narrower than the width", size + 4 + 12, 11, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = good;
    PutBe32(b, c.at, c.value);
    WriteBytes(path, b);
    CImage32 read;
    int32_t w = 0, h = 0;
    EXPECT_EQ(ReadPsdThumbnail(path, read, w, h, nullptr), c.thumbnail);
    if (c.thumbnail) {
      EXPECT_EQ(read.GetPixel(3, 3), 0xFF112233u);
    }
    // The document opens whatever its thumbnail holds.
    Doc back;
    ASSERT_TRUE(Read(path, back.engine));
    EXPECT_EQ(back.engine.GetLayerCount(), 2);
  }
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// The fuzz corpus holds our files, ImageMagick's and files cut short: the
// whole 8-bit RGB, grey, indexed and bitmap ones open; ImageMagick's 16-bit,
// CMYK and large-document ones do not, nor its ZIP layers (its ZIP file's
// composite is packed, and reads) or the packed bits of a Bitmap file's
// layer (its composite reads), and each of those is refused for its reason;
// the cut ones do not open.
TEST(ReadPsdDocument, CorpusFilesOpenUnlessCutOrRefusedForTheirReason) {
  const std::map<std::string, EPsdRefusal> refused = {
      {"magick-16bit-bilevel.psd", EPsdRefusal::kDeepChannels},
      {"magick-16bit-rgba.psd", EPsdRefusal::kDeepChannels},
      {"magick-cmyk.psd", EPsdRefusal::kCmyk},
      {"magick-large.psd", EPsdRefusal::kLargeDocument},
      {"magick-zip.psd", EPsdRefusal::kZip},
      {"magick-bitmap-layer.psd", EPsdRefusal::kBitmapLayers},
  };
  for (const char* prefix : {"ours-", "magick-", "cut-"}) {
    for (const std::string& path : CorpusFiles("psd_document", prefix)) {
      const std::string name = NameOf(path);
      SCOPED_TRACE(name);
      const auto found = refused.find(name);
      const EPsdRefusal why = found == refused.end() ? EPsdRefusal::kNone : found->second;
      const bool cut = std::string(prefix) == "cut-";
      Doc d;
      EXPECT_EQ(Read(path, d.engine), !cut && why == EPsdRefusal::kNone);
      CImage32 composite;
      EXPECT_EQ(ReadPsdComposite(path, composite),
                !cut && (why == EPsdRefusal::kNone || why == EPsdRefusal::kZip ||
                         why == EPsdRefusal::kBitmapLayers));
      // A cut file may end before or after the telling field, so no reason is expected of it
      // either way.
      if (!cut) {
        EXPECT_EQ(ProbePsdRefusal(path), why);
      }
    }
  }
  // The loop above goes by the files it finds, so a listed one gone from the corpus would pass
  // unnoticed without this.
  for (const auto& [name, why] : refused) {
    EXPECT_TRUE(std::filesystem::exists("../fuzz/corpus/psd_document/" + name)) << name;
  }
}

// The reason is found from the file's fields, whatever else it holds: the
// header's version, depth and mode, and the compression of any layer
// channel or of the composite; files that are no PSD, or cut inside the
// layer records, give no reason.
TEST(ProbePsdRefusal, ReadsTheReasonFromTheFields) {
  TempDir dir;
  Doc d;
  d.engine.NewCanvas(8, 6, kLayer32);
  InsertLayer(d.engine, kLayer32);
  InsertLayer(d.engine, kLayer8);
  const std::string path = dir / "x.psd";
  ASSERT_TRUE(Write(d.engine, path));
  const Bytes good = FileBytes(path);
  const TLayout l = Layout(good);
  const auto with = [&](size_t at, uint16_t value) {
    Bytes b = good;
    b[at] = uint8_t(value >> 8);
    b[at + 1] = uint8_t(value);
    return b;
  };
  // The compression field of the last layer's last channel.
  size_t last = l.channelDataAt;
  // Adding all channel lengths reaches the end of the channel data, and taking the last one off
  // steps back to where that channel starts. With lengths 10, 20 and 30 from 100 that is 160 - 30
  // = 130. A channel's length counts its 2-byte compression field, which comes first.
  for (const TRecord& r : l.records)
    for (uint32_t n : r.lengths) last += n;
  last -= l.records.back().lengths.back();
  // Finding no reason does not mean that the file opens: a bare header and an empty file get kNone
  // as well. Compression 2 and 3 are both ZIP, while 4 names nothing.
  const struct {
    const char* name;
    Bytes file;
    EPsdRefusal why;
  } cases[] = {
      {"ours", good, EPsdRefusal::kNone},
      {"version 2", with(4, 2), EPsdRefusal::kLargeDocument},
      {"version 3", with(4, 3), EPsdRefusal::kNone},
      {"16 bits", with(22, 16), EPsdRefusal::kDeepChannels},
      {"32 bits", with(22, 32), EPsdRefusal::kDeepChannels},
      {"CMYK", with(24, 4), EPsdRefusal::kCmyk},
      {"Lab", with(24, 9), EPsdRefusal::kNone},
      {"first channel ZIP", with(l.channelDataAt, 2), EPsdRefusal::kZip},
      {"last channel ZIP with prediction", with(last, 3), EPsdRefusal::kZip},
      {"composite ZIP", with(l.imageAt, 2), EPsdRefusal::kZip},
      {"composite compression 4", with(l.imageAt, 4), EPsdRefusal::kNone},
      // No layer section, and nothing after the composite's compression.
      {"flat, composite ZIP and cut after it",
       FileBytes("../fuzz/corpus/psd_document/bad-zip-composite-cut.psd"), EPsdRefusal::kZip},
      {"layered, composite ZIP and cut after it",
       [&] {
         // The file ends right after the 2-byte compression field, so the reason must be found
         // without reading image data.
         Bytes b = with(l.imageAt, 3);
         b.resize(l.imageAt + 2);
         return b;
       }(),
       EPsdRefusal::kZip},
      {"Bitmap with a layer", FileBytes("../fuzz/corpus/psd_document/magick-bitmap-layer.psd"),
       EPsdRefusal::kBitmapLayers},
      {"Bitmap without layers", FileBytes("../fuzz/corpus/psd_document/ours-flat1.psd"),
       EPsdRefusal::kNone},
      {"no signature",
       [&] {
         Bytes b = good;
         b[0] = 'X';
         return b;
       }(),
       EPsdRefusal::kNone},
      {"header only", Bytes(good.begin(), good.begin() + 26), EPsdRefusal::kNone},
      {"cut in the records", Bytes(good.begin(), good.begin() + l.channelDataAt - 3),
       EPsdRefusal::kNone},
      {"empty", Bytes(), EPsdRefusal::kNone},
  };
  for (const auto& c : cases) {
    // The bytes in memory and the same bytes on disk must lead to the same reason.
    EXPECT_EQ(ProbePsdRefusal(std::span<const uint8_t>(c.file)), c.why) << c.name;
    TempDir::Write(dir / "c.psd", std::string(c.file.begin(), c.file.end()));
    EXPECT_EQ(ProbePsdRefusal(dir / "c.psd"), c.why) << c.name;
  }
  EXPECT_EQ(ProbePsdRefusal(dir / "missing.psd"), EPsdRefusal::kNone);
  EXPECT_EQ(PsdRefusalText(EPsdRefusal::kNone), "");
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// Files the other programs wrote (scripts/interop/psd-fixtures): GIMP's
// yellow-green page under a grey multiply layer at half opacity, hidden, at
// (-5, 7); Krita's copy of our layered file.
TEST(ReadPsdDocument, FilesOfOtherProgramsOpenWithTheirLayers) {
  {
    Doc g;
    ASSERT_TRUE(Read("../fuzz/corpus/psd_document/gimp-layers.psd", g.engine));
    ASSERT_EQ(g.engine.GetLayerCount(), 2);
    EXPECT_EQ(g.engine.GetWidth(), 40);
    EXPECT_EQ(g.engine.GetHeight(), 30);
    CMangaLayer& top = *g.engine.GetLayer(1);
    EXPECT_EQ(top.GetNameString(), "top");
    EXPECT_EQ(top.GetMode(), 1);
    // Half of 255 is 127.5, which another program may round down, so 127 passes as well as 128.
    EXPECT_NEAR(top.GetAlpha(), 128, 1);
    EXPECT_FALSE(top.IsVisible());
    EXPECT_TRUE(g.engine.GetLayer(0)->IsVisible());
    // The 20 x 10 grey block reaches from x = -5 to 14 and y = 7 to 16.
    EXPECT_EQ(CanvasPixel(top, 0, 7), 0xFF808080u);
    EXPECT_EQ(CanvasPixel(top, 14, 16), 0xFF808080u);
    EXPECT_EQ(CanvasPixel(top, 15, 16) >> 24, 0u);
    EXPECT_EQ(CanvasPixel(top, 0, 6) >> 24, 0u);
  }
  {
    Doc ours, krita;
    ASSERT_TRUE(Read("../fuzz/corpus/psd_document/ours-layered.psd", ours.engine));
    ASSERT_TRUE(Read("../fuzz/corpus/psd_document/krita-layers.psd", krita.engine));
    // The counts must agree first, since the loop uses one index for both documents.
    ASSERT_EQ(krita.engine.GetLayerCount(), ours.engine.GetLayerCount());
    for (int32_t i = 0; i < ours.engine.GetLayerCount(); ++i) {
      SCOPED_TRACE(i);
      CMangaLayer& a = *ours.engine.GetLayer(i);
      CMangaLayer& b = *krita.engine.GetLayer(i);
      EXPECT_EQ(b.GetNameString(), a.GetNameString());
      EXPECT_EQ(b.GetMode(), a.GetMode());
      EXPECT_EQ(b.IsVisible(), a.IsVisible());
      EXPECT_NEAR(b.GetAlpha(), a.GetAlpha(), 1);
    }
  }
}

}  // namespace
}  // namespace gesk
