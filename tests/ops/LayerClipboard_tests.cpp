/*
 * Checks copy, merged copy, cut and paste of layers by painting a layer in a fake edit host,
 * running the command and reading the outcome from the clipboard, the layer, the undo history or
 * the recorded message boxes. The clipboard and platform are shared by the host and the command
 * under test through scopes set up by the fixture. Paste placement also depends on a copy origin
 * and a copy source kept in the host's system object, so some tests set these by hand before
 * pasting. A question box takes its answer from a queue, so the answer has to be queued before the
 * paste that asks.
 */
#include "ops/LayerClipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Clipboard.h"
#include "base/ClipboardExchange.h"
#include "base/CrtRandom.h"
#include "base/MessageText.h"
#include "base/Parallel.h"
#include "base/TextConvert.h"
#include "document/MangaUndo.h"
#include "document/UndoData.h"
#include "image/AllocationLimit.h"
#include "image/ClipboardImage.h"
#include "ops/SelectOps.h"
#include "platform/Platform.h"
#include "support/DibBuilder.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;
using testing_ops::LayerPixels;

// An in-memory clipboard and a scripted platform for every test.
class LayerClipboard : public testing::Test {
 protected:
  // Declared before the scope that refers to it, so it is built first and destroyed after the
  // scope is gone. The platform pair below follows the same order.
  CMemoryClipboard clipboard;
  CClipboardScope clipboardScope{clipboard};
  CHeadlessPlatform headless;
  CPlatformScope platformScope{headless.Services()};

  // Returns the raw bytes of the bitmap on the clipboard. The vector stays empty when there is no
  // bitmap, and the vector layer test relies on that.
  std::vector<uint8_t> Dib() {
    std::vector<uint8_t> dib;
    clipboard.Open();
    clipboard.GetData(TClipboardFormat::Dib, dib);
    clipboard.Close();
    return dib;
  }
  const std::vector<CHeadlessMessageBox::TCall>& Boxes() { return headless.messageBox.Calls(); }
};

// The first argument 0 steps back through the history. A cut followed by a paste therefore needs
// two calls.
void Undo(FakeEditHost& host) { host.undo.UndoRedo(0, host.engine, nullptr); }

// Random opaque and half transparent pixels, by the layer's depth.
void Scatter(CMangaLayer& layer, uint32_t seed, int x0 = 0, int y0 = 0) {
  // A fixed seed gives the same pixels for the same layer, so a page can be built again and
  // compared with an earlier one.
  CrtSrand(seed);
  // Pixels left of x0 and above y0 are left untouched. Both differences are used as divisors
  // below, so x0 and y0 must lie inside the layer.
  const int w = layer.GetWidth() - x0, h = layer.GetHeight() - y0;
  for (int i = 0; i < 20000; ++i) {
    const int x = x0 + CrtRand() % w, y = y0 + CrtRand() % h;
    // The top bit keeps the alpha at 128 or more, and the lowest bit makes the byte stored in an 8
    // bit layer odd. No painted pixel is therefore zero at either depth.
    const uint32_t v = uint32_t(CrtRand()) * 2654435761u | 0x80000001u;
    switch (layer.GetType()) {
      case kLayer32:
        layer.GetTile32().SetPixel(x, y, v);
        break;
      case kLayer8:
        layer.GetTile8().SetPixel(x, y, uint8_t(v));
        break;
      default:
        layer.GetTile1().SetPixel(x, y, 1);
        break;
    }
  }
}

// Takes layer coordinates, not canvas ones. For a layer at offset -128, canvas x 20 is found at
// layer x 148.
uint32_t LayerPixel(CMangaLayer& layer, int x, int y) {
  switch (layer.GetType()) {
    case kLayer32:
      return layer.GetTile32().GetPixel(x, y);
    case kLayer8:
      return layer.GetTile8().GetPixel(x, y);
    default:
      return layer.GetTile1().GetPixel(x, y);
  }
}

// The clipboard's bitmap at its depth, pixel by pixel (1 bit as 0/1).
struct TPasted {
  // The sizes stay 0 when the clipboard could not be read, so the size checks in the tests fail
  // before At indexes the empty vector.
  int depth = 0, w = 0, h = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * w + x]; }
};
// The paste call reports the depth it found, and the pixels are then read from the one image that
// matches it.
TPasted ReadClipboard() {
  TPasted p;
  CImage32 i32;
  CImage8 i8;
  CImage1 i1;
  if (!PasteDibFromClipboard(&i32, &i8, &i1, p.depth)) return p;
  p.w = p.depth == 32 ? i32.Width() : p.depth == 8 ? i8.Width() : i1.Width();
  p.h = p.depth == 32 ? i32.Height() : p.depth == 8 ? i8.Height() : i1.Height();
  // Rows are appended from the top down, which is the order At assumes when it computes y * w + x.
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      p.pixels.push_back(p.depth == 32  ? i32.GetPixel(x, y)
                         : p.depth == 8 ? i8.GetPixel(x, y)
                                        : uint32_t(i1.GetBit(x, y)));
  return p;
}

// A rectangle of full coverage at (20, 10, 30, 40) with a clear hole and a
// column of coverage 100.
void MaskWithHole(FakeEditHost& host) {
  // The mask is painted directly instead of through SelectRect, so that one selection holds
  // coverage 255, 100 and 0.
  CImageTile8& mask = host.engine.GetCurrentSelection()->GetMask();
  for (int y = 10; y < 50; ++y)
    for (int x = 20; x < 50; ++x) mask.SetPixel(x, y, 255);
  // The hole lies well inside the rectangle, so the selection's bounds stay 30 by 40. In the copy
  // it appears at x and y 10 to 14.
  for (int y = 20; y < 25; ++y)
    for (int x = 30; x < 35; ++x) mask.SetPixel(x, y, 0);
  // Canvas column 40 becomes column 20 of the copied image, since the rectangle starts at 20.
  for (int y = 10; y < 50; ++y) mask.SetPixel(40, y, 100);
  host.engine.GetCurrentSelection()->SetShapeKind(2);
}

// A rectangle selection (20, 10, 30, 40) on the canvas.
void SelectRectForTest(FakeEditHost& host) {
  // Callers switch selectAA off first, because their checks expect pixels to be either fully
  // inside the rectangle or fully outside it.
  SelectRect(&host, nullptr, 20, 10, 30, 40, 30, 40, 0);
}

// Works out the expected pixel from the layer and the mask for each depth. It also checks that a
// copy leaves the undo history alone and records the canvas place and the resolution.
TEST_F(LayerClipboard, CopyOfASelectionTakesItsRectAndClearsWhatItDoesNotCover) {
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    FakeEditHost host(300, 200, kind);
    // Moves the layer so that canvas and layer coordinates differ by 128. A copy that confused the
    // two would read the wrong pixels.
    host.Layer().SetOffset(-128, -128);
    Scatter(host.Layer(), 1);
    MaskWithHole(host);
    const int32_t steps = host.undo.GetCount();
    CopyToClipboard(&host, nullptr);
    EXPECT_EQ(host.undo.GetCount(), steps);
    const TPasted p = ReadClipboard();
    ASSERT_EQ(p.depth, kind == kLayer32 ? 32 : kind == kLayer8 ? 8 : 1);
    ASSERT_EQ(p.w, 30);
    ASSERT_EQ(p.h, 40);
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 30; ++x) {
        // Copy pixel (0, 0) is canvas (20, 10), which is layer pixel (148, 138) at this offset.
        const uint32_t under = LayerPixel(host.Layer(), 20 + x + 128, 10 + y + 128);
        const int coverage = host.engine.GetCurrentSelection()->GetMask().GetPixel(20 + x, 10 + y);
        uint32_t expected = under;
        // An uncovered 32 bit pixel loses its alpha but keeps its colour bits, so 0xC0102030
        // becomes 0x00102030. The other depths become 0.
        if (coverage == 0) expected = kind == kLayer32 ? under & 0x00FFFFFF : 0;
        if (coverage == 100) {
          if (kind == kLayer32) {
            // Coverage 100 takes 255 - 100 = 155 off the alpha. Alpha 200 becomes 45, and alpha
            // 128 would go negative, so it stops at 0.
            const int a = std::max(0, int(under >> 24) - 155);
            expected = (under & 0x00FFFFFF) | uint32_t(a) << 24;
          } else if (kind == kLayer8) {
            expected = uint32_t(std::max(0, int(under) - 155));
          } else {
            // One bit cannot hold partial coverage, and 100 is too low to keep the pixel.
            expected = 0;
          }
        }
        wrong += p.At(x, y) != expected;
      }
    EXPECT_EQ(wrong, 0) << kind;
    int32_t ox = -1, oy = -1;
    // The origin is the selection's corner on the canvas, not in the layer, so the layer's offset
    // must not show up in it.
    host.system.GetPasteOrigin(&host.engine, ox, oy);
    EXPECT_EQ(ox, 20);
    EXPECT_EQ(oy, 10);
    EXPECT_EQ(host.system.GetCopyDpi(), host.engine.GetDpi());
  }
}

// Without a selection the copy starts at the first inked column and row if the layer's offset is
// negative. At offset 0 the empty lead is copied too.
TEST_F(LayerClipboard, CopyWithoutSelectionDropsTheEmptyLeadOfANegativeOffsetOnly) {
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    FakeEditHost host(300, 200, kind);
    host.Layer().SetOffset(-128, -128);
    // Makes 20000 draws over 150 by 60 pixels, enough to ink column 150 and row 140. The exact
    // size checks below depend on that.
    Scatter(host.Layer(), 2, 150, 140);
    const NRECT b(150, 140, 0, 0);
    CopyToClipboard(&host, nullptr);
    TPasted p = ReadClipboard();
    ASSERT_EQ(p.w, 300 - 150) << kind;
    ASSERT_EQ(p.h, 200 - 140);
    int wrong = 0;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        wrong += p.At(x, y) != LayerPixel(host.Layer(), b.x + x, b.y + y);
    EXPECT_EQ(wrong, 0);
    int32_t ox = -1, oy = -1;
    host.system.GetPasteOrigin(&host.engine, ox, oy);
    // The trimmed lead is not added to the origin. The first copied column lies at canvas x 150 -
    // 128 = 22, yet the origin is 0.
    EXPECT_EQ(ox, 0);

    host.Layer().SetOffset(0, 0);
    CopyToClipboard(&host, nullptr);
    p = ReadClipboard();
    EXPECT_EQ(p.w, 300);
    EXPECT_EQ(p.h, 200);
    EXPECT_EQ(p.At(299, 199), LayerPixel(host.Layer(), 299, 199));
  }
}

TEST_F(LayerClipboard, CutThenPasteMakesALayerAboveAndTwoUndosRestore) {
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    FakeEditHost host(300, 200, kind);
    Scatter(host.Layer(), 3);
    const auto before = LayerPixels(host.Layer());
    // Hard edges are needed here, because the loop below expects a pixel to be either moved whole
    // or left as it was.
    host.Options().selectAA = 0;
    SelectRectForTest(host);
    EXPECT_EQ(CutToClipboard(&host, nullptr), 0x121u);
    EXPECT_EQ(host.undo.PeekUndo()->label, "Cut");
    // Taken before the paste, because host.Layer() follows the current layer and returns the
    // pasted one afterwards.
    CMangaLayer& cut = host.Layer();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(PasteFromClipboard(&host, nullptr), 0x9A0u);
    EXPECT_TRUE(Boxes().empty());  // our own image asks nothing
    ASSERT_EQ(host.engine.GetLayerCount(), 2);
    EXPECT_EQ(host.engine.GetCurrentLayerIndex(), 1);
    CMangaLayer& pasted = host.Layer();
    EXPECT_EQ(pasted.GetType(), kind);
    EXPECT_EQ(host.undo.PeekUndo()->label, kind == kLayer32  ? "Paste (32bpp)"
                                           : kind == kLayer8 ? "Paste (8bpp)"
                                                             : "Paste (1bpp)");
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        // The rectangle covers x 20 to 49 and y 10 to 49. Inside it the old pixel must be on the
        // new layer and the hole in the cut one, and outside it the other way round.
        const bool in = x >= 20 && x < 50 && y >= 10 && y < 50;
        const uint32_t old = before[size_t(y) * 300 + x];
        const uint32_t hole = kind == kLayer32 ? old & 0x00FFFFFF : 0;
        wrong += LayerPixel(pasted, x, y) != (in ? old : 0);
        wrong += LayerPixel(cut, x, y) != (in ? hole : old);
      }
    EXPECT_EQ(wrong, 0) << kind;
    // The first undo removes the pasted layer, and the second puts the cut pixels back.
    Undo(host);
    Undo(host);
    EXPECT_EQ(host.engine.GetLayerCount(), 1);
    EXPECT_EQ(LayerPixels(host.Layer()), before);
  }
}

TEST_F(LayerClipboard, ForeignColourImagesAskWhetherToKeepTransparency) {
  FakeEditHost host(100, 100, kLayer32);
  // 32 bits with a half transparent pixel: No makes it opaque, Yes keeps it.
  CImageTile32 picture;
  // Pixels that are not set stay 0, so the picture also has fully transparent ones to check.
  picture.Resize(3, 2);
  picture.SetPixel(1, 1, 0x80102030u);
  for (int answer : {kMessageAnswerNo, kMessageAnswerYes}) {
    clipboard.Open();
    clipboard.Empty();
    // The bitmap goes onto the clipboard directly, not through the program's own copy, so the
    // paste treats it as foreign and asks.
    clipboard.SetData(TClipboardFormat::Dib, BuildDib32FromTiles(&picture));
    clipboard.Close();
    headless.messageBox.QueueAnswer(answer);
    EXPECT_EQ(PasteFromClipboard(&host, nullptr), 0x9A0u);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().text, SjisToUtf8(GetMessageText(5)));
    EXPECT_EQ(Boxes().back().buttons, kMessageButtonsYesNo);
    EXPECT_EQ(host.Layer().GetTile32().GetPixel(1, 1),
              answer == kMessageAnswerYes ? 0x80102030u : 0xFF102030u);
    // An empty pixel turns into opaque black when transparency is refused.
    EXPECT_EQ(host.Layer().GetTile32().GetPixel(0, 0),
              answer == kMessageAnswerYes ? 0u : 0xFF000000u);
  }
  // 24 bits are asked about too, and come out opaque either way.
  const size_t asked = Boxes().size();
  clipboard.Open();
  clipboard.Empty();
  // The row holds blue, green and red, followed by one byte that pads it to four. That is why
  // 0x30, 0x20, 0x10 is read back as 0xFF102030.
  clipboard.SetData(TClipboardFormat::Dib,
                    BuildTestDib(TTestDib(1, 1, 24).Rows({{0x30, 0x20, 0x10, 0}})));
  clipboard.Close();
  headless.messageBox.QueueAnswer(kMessageAnswerYes);
  EXPECT_EQ(PasteFromClipboard(&host, nullptr), 0x9A0u);
  EXPECT_EQ(Boxes().size(), asked + 1);
  EXPECT_EQ(host.Layer().GetTile32().GetPixel(0, 0), 0xFF102030u);
}

// A colour bitmap pasted onto a raster layer goes straight into the new
// layer's tiles: the page, the new layer and its undo step are what pasting
// the bitmap's decoded image gives, for 16, 24 and 32 bits stored either way
// up, kept or made opaque, at the copy's origin (which may push the layer
// past the canvas), on one thread and on several.
TEST_F(LayerClipboard, AColourBitmapPastesAsItsDecodedImage) {
  CrtSrand(84);
  for (int round = 0; round < 12; ++round) {
    const int bits = round % 3 == 0 ? 16 : round % 3 == 1 ? 24 : 32;
    const int w = 1 + CrtRand() % 300, h = 1 + CrtRand() % 200;
    // Bitmap rows are padded to a multiple of four bytes. Three pixels of 24 bits take 9 bytes, so
    // the stride is 12.
    const int stride = (w * bits / 8 + 3) / 4 * 4;
    std::vector<std::vector<uint8_t>> rows(size_t(h), std::vector<uint8_t>(size_t(stride), 0));
    // The first four of each nine bytes are zero. The padding is left at zero because the loop
    // stops at the last pixel byte.
    for (auto& row : rows)
      for (size_t i = 0; i < size_t(w * bits / 8); ++i)
        row[i] = uint8_t(i % 9 < 4 ? 0 : CrtRand());  // zero pixels among them
    // A negative height marks a bitmap stored from the top row down, which odd rounds use.
    const bool topDown = round % 2 == 1;
    const std::vector<uint8_t> dib =
        BuildTestDib(TTestDib(w, topDown ? -h : h, uint16_t(bits)).Rows(rows));
    const bool opaque = round % 4 >= 2;
    // Up to round 6 the image is pasted at the canvas corner, and later rounds shift it by up to
    // 119 and 89 pixels.
    const int ox = round > 6 ? int(CrtRand() % 120) : 0, oy = round > 6 ? int(CrtRand() % 90) : 0;
    // Builds the same starting page for the reference host and the tested one. The copy source
    // names the host's own engine, as a copy made from that engine would leave it.
    const auto page = [&](FakeEditHost& host) {
      Scatter(host.Layer(), 9);
      host.engine.GetSystem()->SetCopyOrigin(ox, oy);
      host.engine.GetSystem()->SetCopySource(&host.engine);
      clipboard.Open();
      clipboard.Empty();
      clipboard.SetData(TClipboardFormat::Dib, dib);
      clipboard.Close();
    };
    // The tile count is part of the state, so a paste that creates needless empty tiles differs
    // even when its pixels are right.
    const auto state = [](FakeEditHost& host) {
      std::vector<uint32_t> s = {
          uint32_t(host.engine.GetLayerCount()), uint32_t(host.engine.GetCurrentLayerIndex()),
          uint32_t(host.undo.GetCount()),        uint32_t(host.Layer().GetWidth()),
          uint32_t(host.Layer().GetHeight()),    uint32_t(host.Layer().GetTile32().CountTiles())};
      const std::vector<uint32_t> pixels = LayerPixels(host.Layer());
      s.insert(s.end(), pixels.begin(), pixels.end());
      return s;
    };
    // The decoded image pasted, as the whole bitmap was before.
    FakeEditHost want(250, 180, kLayer32);
    page(want);
    CImage32 image;
    CImage8 unused8;
    CImage1 unused1;
    int depth = 0;
    ASSERT_TRUE(PasteDibFromClipboard(&image, &unused8, &unused1, depth));
    // Does to the decoded image what the answer No does to a foreign bitmap, so that both pastes
    // should end up equal.
    if (opaque)
      for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
          image.SetPixel(x, y, image.GetPixel(x, y) | 0xFF000000u);
    PasteImage32(&want, image, "Paste (32bpp)");
    const std::vector<uint32_t> pasted = state(want);
    Undo(want);
    const std::vector<uint32_t> undone = state(want);
    for (int threads : {1, 4}) {
      SetThreadCap(threads);
      FakeEditHost got(250, 180, kLayer32);
      page(got);
      // A bitmap without the program's marker: the question decides.
      headless.messageBox.QueueAnswer(opaque ? kMessageAnswerNo : kMessageAnswerYes);
      EXPECT_EQ(PasteFromClipboard(&got, nullptr), 0x9A0u);
      // Reset straight after the paste, so that the comparisons, the undo and the next round's
      // reference do not run under this cap.
      SetThreadCap(0);
      EXPECT_EQ(state(got), pasted) << "round " << round << " threads " << threads;
      Undo(got);
      EXPECT_EQ(state(got), undone) << "round " << round << " undone";
    }
  }
}

TEST_F(LayerClipboard, PasteOnAVectorLayerAddsAnImageObjectAtTheOrigin) {
  FakeEditHost host(300, 200, kLayerVector);
  // Set before the copy, so that the pasted object can be checked for carrying 350.
  host.engine.SetDpi(350);
  CMangaLayer& below = *host.engine.GetLayer(0);
  Scatter(below, 4);
  // The host starts with the vector layer on top of another layer. The copy is made from the lower
  // one, and then the vector layer is made current to receive the paste.
  host.engine.SetCurrentLayer(0);
  host.Options().selectAA = 0;
  SelectRectForTest(host);
  CopyToClipboard(&host, nullptr);
  host.engine.SetCurrentLayer(1);
  const int32_t layers = host.engine.GetLayerCount();
  EXPECT_EQ(PasteFromClipboard(&host, nullptr), 0x9A0u);
  // The count must not change, because the picture becomes an object in the vector list and not a
  // new layer.
  EXPECT_EQ(host.engine.GetLayerCount(), layers);
  CVectorList& list = host.Layer().GetVectorList();
  ASSERT_EQ(list.GetCount(), 1);
  const CMangaVector& object = *list.GetItem(0);
  EXPECT_EQ(object.GetProp().kind, 11);
  EXPECT_EQ(object.GetProp().name, GetMessageText(72));
  EXPECT_EQ(object.GetProp().dpi, 350);
  EXPECT_EQ(object.GetBounds().x, 20);
  EXPECT_EQ(object.GetBounds().y, 10);
  EXPECT_EQ(host.undo.PeekUndo()->type, 17);
  // Copying a vector layer copies nothing and keeps the origin.
  clipboard.Open();
  // Emptied first, so that any bitmap found afterwards could only come from the copy below.
  clipboard.Empty();
  clipboard.Close();
  CopyToClipboard(&host, nullptr);
  EXPECT_TRUE(Dib().empty());
  // Starts at 0, so reading 20 shows that the origin of the earlier raster copy is still in place.
  int32_t ox = 0, oy = 0;
  host.system.GetPasteOrigin(&host.engine, ox, oy);
  EXPECT_EQ(ox, 20);
}

TEST_F(LayerClipboard, CopyMergedTakesTheCompositeUnderTheSelectionOnly) {
  FakeEditHost host(300, 200, kLayer32);
  // Lies inside the rectangle selected later, and lands at (5, 5) of the copy because the
  // rectangle starts at (20, 10).
  host.Layer().GetTile32().SetPixel(25, 15, 0xFF336699u);
  CImageTile32 other;
  other.Resize(2, 2);
  other.SetPixel(0, 0, 0xFFFFFFFFu);
  CopyTiledImage32ToClipboard(other);
  // With no selection a merged copy must leave these bytes on the clipboard, though it still names
  // this engine as the copy source.
  const std::vector<uint8_t> kept = Dib();
  CopyMergedToClipboard(&host);
  EXPECT_EQ(Dib(), kept);
  EXPECT_EQ(host.system.GetCopySource(), &host.engine);

  host.Options().selectAA = 0;
  SelectRectForTest(host);
  CopyMergedToClipboard(&host);
  const TPasted p = ReadClipboard();
  ASSERT_EQ(p.w, 30);
  EXPECT_EQ(p.At(5, 5), 0xFF336699u);
}

TEST_F(LayerClipboard, FullLayerListAndOversizedOrUnreadableImagesChangeNothing) {
  FakeEditHost host(200, 100, kLayer8);
  CImageTile8 picture;
  picture.Resize(4, 4);
  picture.SetPixel(1, 1, 200);
  CopyTiledImage8ToClipboard(picture);

  // 256 layers: no layer and no step.
  int32_t index = 0;
  while (host.engine.GetLayerCount() < 256) host.engine.InsertLayer8(index);
  const int32_t steps = host.undo.GetCount();
  PasteFromClipboard(&host, nullptr);
  EXPECT_EQ(host.engine.GetLayerCount(), 256);
  EXPECT_EQ(host.undo.GetCount(), steps);

  // An image that would take the new layer past 32760 pixels.
  FakeEditHost small(200, 100, kLayer8);
  // The picture is 4 pixels wide, so the layer would need 32758 + 4 = 32762 columns, two more than
  // allowed.
  small.system.SetCopyOrigin(32758, 0);
  small.system.SetCopySource(&small.engine);
  EXPECT_EQ(PasteFromClipboard(&small, nullptr), 0u);
  // A single box in total also shows that the paste onto the full layer list above gave no
  // message.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, SjisToUtf8(GetMessageText(2)));
  EXPECT_EQ(small.engine.GetLayerCount(), 1);
  EXPECT_EQ(small.undo.GetCount(), 0);
  small.system.SetCopyOrigin(32756, 0);  // exactly fits
  EXPECT_EQ(PasteFromClipboard(&small, nullptr), 0x9A0u);
  EXPECT_EQ(small.Layer().GetTile8().Width(), 32760);
  // Picture pixel (1, 1) lands at x 32756 + 1, just inside the widest layer.
  EXPECT_EQ(small.Layer().GetTile8().GetPixel(32757, 1), 200);

  // Nothing readable.
  clipboard.Open();
  clipboard.Empty();
  clipboard.Close();
  EXPECT_EQ(PasteFromClipboard(&small, nullptr), 0u);
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].icon, kMessageIconWarning);
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

TEST_F(LayerClipboard, ASelectionTileHoldingNothingCopiesAndCutsWithoutHarm) {
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    FakeEditHost host(300, 200, kind);
    Scatter(host.Layer(), 6);
    const auto before = LayerPixels(host.Layer());
    // Creates a mask tile without covering a pixel. Code that takes an existing tile as proof of a
    // selection would find no bounds here.
    host.engine.GetCurrentSelection()->GetMask().GetOrCreateTile(1, 1);
    CopyToClipboard(&host, nullptr);
    CopyMergedToClipboard(&host);
    CutToClipboard(&host, nullptr);
    EXPECT_EQ(LayerPixels(host.Layer()), before) << kind;
  }
}

// A paste that runs out of memory for the new layer's tiles, at every point:
// either the page is as after a paste with memory to spare, or it is as
// before (no new layer, no step) and a warning says so.
TEST_F(LayerClipboard, PasteOutOfMemoryLeavesThePageAsItWas) {
  for (int32_t kind : {kLayer32, kLayer8, kLayer1}) {
    const auto page = [&](FakeEditHost& host) {
      Scatter(host.Layer(), 7);
      host.Options().selectAA = 0;
      SelectRectForTest(host);
      CopyToClipboard(&host, nullptr);
      // The rectangle is already on the clipboard, so the paste needs no selection.
      host.engine.GetCurrentSelection()->Clear();
      // Little left on the layer, so the new one needs far more tiles than
      // its before-edit copy (which follows it, as after any edit) held.
      CMangaLayer& layer = host.Layer();
      // Frees the tiles of all three depths, so the page need not ask which one the layer uses.
      layer.GetTile32().FreeAllTiles();
      layer.GetTile8().FreeAllTiles();
      layer.GetTile1().FreeAllTiles();
      // Inks a 10 by 10 corner, which lies in a single tile of the 400 by 300 layer.
      Scatter(layer, 8, 390, 290);
      host.engine.TakeLayerCopy();
    };
    const auto state = [](FakeEditHost& host) {
      std::vector<uint32_t> s = {uint32_t(host.engine.GetLayerCount()),
                                 uint32_t(host.engine.GetCurrentLayerIndex()),
                                 uint32_t(host.undo.GetCount()), uint32_t(host.undo.CanUndo())};
      // Visits the layers by making each one current, because host.Layer() reads the current
      // layer.
      for (int32_t i = 0; i < host.engine.GetLayerCount(); ++i) {
        host.engine.SetCurrentLayer(i);
        const std::vector<uint32_t> pixels = LayerPixels(host.Layer());
        s.insert(s.end(), pixels.begin(), pixels.end());
      }
      // Element 1 holds the index that was current on entry, so taking the state leaves the host
      // as it was.
      host.engine.SetCurrentLayer(int32_t(s[1]));
      return s;
    };
    std::vector<uint32_t> before, done;
    {
      FakeEditHost host(400, 300, kind);
      page(host);
      before = state(host);
      PasteFromClipboard(&host, nullptr);
      done = state(host);
      // If both states were equal, the loop below could not tell a finished paste from a failed
      // one.
      ASSERT_NE(done, before);
    }
    bool completed = false;
    int noMemory = 0;
    // Allows one more allocation in each pass, so the paste fails at one point after another until
    // it succeeds. The bound of 2000 stops the loop if it never does.
    for (int64_t allowed = 0; allowed < 2000 && !completed; ++allowed) {
      FakeEditHost host(400, 300, kind);
      page(host);
      const size_t boxes = Boxes().size();
      {
        // The limit ends with this block, so reading the state afterwards is not affected by it.
        CImageAllocationLimit limit(allowed);
        PasteFromClipboard(&host, nullptr);
      }
      const std::vector<uint32_t> after = state(host);
      completed = after == done;
      if (completed) continue;
      ASSERT_EQ(after, before) << kind << " allowed " << allowed;
      ASSERT_EQ(Boxes().size(), boxes + 1) << kind << " allowed " << allowed;
      EXPECT_EQ(Boxes().back().icon, kMessageIconWarning);
      // A failure may be reported with another warning text, so boxes that start with the memory
      // message are counted, and one is enough.
      if (Boxes().back().text.rfind("Not enough memory\n\n", 0) == 0) ++noMemory;
    }
    EXPECT_TRUE(completed) << kind;
    EXPECT_GT(noMemory, 0) << kind;
  }
}

}  // namespace
}  // namespace gesk
