// Behaviour shared by the 1-, 8- and 32-bit images: sizes, strides, failed
// resizes, bounds and wrapped access.

#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/ImageView.h"

// Huge requests must fail as an allocation failure, not abort the test.
extern "C" const char* kv_test_asan_options() { return "allocator_may_return_null=1"; }

namespace gesk {
namespace {

// Adapters give every depth the same static interface, so one typed test body can run on bits,
// bytes and 32-bit pixels. Value(n) supplies test data; here it has only two values, so neighbours
// with n of equal parity cannot be told apart.
struct Depth1 {
  using Image = CImage1;
  static int Stride(int w) { return (w + 7) / 8; }
  static uint32_t Get(const Image& i, int x, int y) { return i.GetBit(x, y); }
  static uint32_t GetWrap(const Image& i, int x, int y) { return i.GetBitWrap(x, y); }
  static void Set(Image& i, int x, int y, uint32_t v) { i.SetBit(x, y, v & 1); }
  static uint32_t Value(int n) { return n & 1; }
  static void Fill(Image& i, uint32_t v) { i.Fill(v); }
  static bool IsAll(const Image& i, uint32_t v) { return i.IsAll(v); }
};

struct Depth8 {
  using Image = CImage8;
  static int Stride(int w) { return w; }
  static uint32_t Get(const Image& i, int x, int y) { return i.GetPixel(x, y); }
  static uint32_t GetWrap(const Image& i, int x, int y) { return i.GetPixelWrap(x, y); }
  static void Set(Image& i, int x, int y, uint32_t v) { i.SetPixel(x, y, static_cast<uint8_t>(v)); }
  // 37 is odd, so the values stay distinct for n = 0..255 even after the cast wraps: n = 19 gives
  // 704, stored as 192.
  static uint32_t Value(int n) { return static_cast<uint8_t>(n * 37 + 1); }
  static void Fill(Image& i, uint32_t v) { i.Fill(static_cast<uint8_t>(v)); }
  static bool IsAll(const Image& i, uint32_t v) { return i.IsAll(static_cast<uint8_t>(v)); }
};

// A template because CImage32 and CImageView are driven through the same accessors and differ here
// only in the type under test.
template <class ImageT>
struct Depth32Of {
  using Image = ImageT;
  static int Stride(int w) { return 4 * w; }
  static uint32_t Get(const Image& i, int x, int y) { return i.GetPixel(x, y); }
  static uint32_t GetWrap(const Image& i, int x, int y) { return i.GetPixelWrap(x, y); }
  static void Set(Image& i, int x, int y, uint32_t v) { i.SetPixel(x, y, v); }
  // The multiplication binds before the xor, so n = 0 gives 0x81020304. Its four bytes all differ,
  // which would expose swapped channels.
  static uint32_t Value(int n) { return 0x01020304u * (n + 1) ^ 0x80000000u; }
  static void Fill(Image& i, uint32_t v) { i.Fill(v); }
  static bool IsAll(const Image& i, uint32_t v) { return i.IsAll(v); }
};

template <class D>
class ImageBuffers : public ::testing::Test {};
using Depths = ::testing::Types<Depth1, Depth8, Depth32Of<CImage32>, Depth32Of<CImageView>>;
TYPED_TEST_SUITE(ImageBuffers, Depths);

TYPED_TEST(ImageBuffers, SidesAreAtLeastOneAndRowsArePacked) {
  using D = TypeParam;
  typename D::Image img;
  ASSERT_TRUE(img.Resize(0, 5));
  EXPECT_EQ(img.Width(), 1);
  EXPECT_EQ(img.Height(), 5);
  for (int w : {1, 7, 8, 9, 10, 33}) {
    ASSERT_TRUE(img.Resize(w, 3));
    // For one bit per pixel the widths 7, 8, 9 and 33 need 1, 1, 2 and 5 bytes; the other depths
    // have no padding at all.
    EXPECT_EQ(img.Stride(), D::Stride(w)) << w;
  }
  ASSERT_TRUE(img.Resize(16, 16));
  EXPECT_TRUE(img.IsSquarePowerOfTwo());
  EXPECT_EQ(img.Mask(), 15);
  ASSERT_TRUE(img.Resize(12, 12));
  EXPECT_FALSE(img.IsSquarePowerOfTwo());
  // The mask is the side minus one for any square, so it is a usable bit mask only when
  // IsSquarePowerOfTwo() also holds. Sides that differ give 0.
  EXPECT_EQ(img.Mask(), 11);
  ASSERT_TRUE(img.Resize(16, 8));
  EXPECT_FALSE(img.IsSquarePowerOfTwo());
  EXPECT_EQ(img.Mask(), 0);
}

TYPED_TEST(ImageBuffers, ResizeToTheSameSizeKeepsThePixels) {
  using D = TypeParam;
  typename D::Image img;
  ASSERT_TRUE(img.Resize(5, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) D::Set(img, x, y, D::Value(x + 5 * y));
  // Asking for the current size must succeed without clearing or replacing the contents.
  ASSERT_TRUE(img.Resize(5, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(D::Get(img, x, y), D::Value(x + 5 * y));
}

TYPED_TEST(ImageBuffers, OutsideReadsZeroAndWritesNothing) {
  using D = TypeParam;
  typename D::Image img;
  ASSERT_TRUE(img.Resize(4, 3));
  D::Fill(img, 0);
  // Each edge is missed by one pixel, then by the extreme ints, where bounds arithmetic could
  // overflow. Value(1) is non-zero at every depth, so a stray write would break the IsAll check
  // below.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MIN, 0}, {0, INT_MAX}}) {
    D::Set(img, x, y, D::Value(1));
    EXPECT_EQ(D::Get(img, x, y), 0u);
  }
  EXPECT_TRUE(D::IsAll(img, 0));
}

TYPED_TEST(ImageBuffers, WrappedAccessRepeatsTheImage) {
  using D = TypeParam;
  typename D::Image img;
  ASSERT_TRUE(img.Resize(4, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) D::Set(img, x, y, D::Value(x + 4 * y));
  EXPECT_EQ(D::GetWrap(img, -1, 0), D::Get(img, 3, 0));
  EXPECT_EQ(D::GetWrap(img, -4, 0), D::Get(img, 0, 0));
  // C++ remainders keep the sign of the dividend: -5 % 4 is -1 and has to become 3, just as row -1
  // becomes 2.
  EXPECT_EQ(D::GetWrap(img, -5, -1), D::Get(img, 3, 2));
  EXPECT_EQ(D::GetWrap(img, 9, 7), D::Get(img, 1, 1));
  // INT_MIN is a multiple of 4, hence column 0. Modulo 3 it leaves -2, hence row 1. Negating the
  // coordinate first would overflow.
  EXPECT_EQ(D::GetWrap(img, INT_MIN, INT_MIN), D::Get(img, 0, 1));
}

// A failed allocation leaves an image that everything treats as empty.
TYPED_TEST(ImageBuffers, FailedResizeLeavesAnEmptyImage) {
  using D = TypeParam;
  typename D::Image img;
  ASSERT_TRUE(img.Resize(3, 3));
  // The old 3 x 3 buffer is not kept on failure: size and stride drop to 0 along with the pixels.
  EXPECT_FALSE(img.Resize(INT_MAX, INT_MAX));
  EXPECT_EQ(img.Width(), 0);
  EXPECT_EQ(img.Height(), 0);
  EXPECT_EQ(img.Stride(), 0);
  D::Set(img, 0, 0, D::Value(1));
  EXPECT_EQ(D::Get(img, 0, 0), 0u);
  // With both sides 0, wrapping must return before it divides by the width or height.
  EXPECT_EQ(D::GetWrap(img, 5, 5), 0u);
  D::Fill(img, D::Value(2));
  EXPECT_EQ(img.RowAddress(0), nullptr);
  typename D::Image other;
  // An empty image can be neither source nor target of a copy, and both directions report false.
  EXPECT_FALSE(other.CopyImage(0, 0, img));
  EXPECT_FALSE(img.CopyImage(0, 0, other));
  // And it recovers with the next successful resize.
  ASSERT_TRUE(img.Resize(2, 2));
  D::Set(img, 1, 1, D::Value(3));
  EXPECT_EQ(D::Get(img, 1, 1), D::Value(3));
}

TYPED_TEST(ImageBuffers, CopyFromAFreedImageLeavesAnEmptyImage) {
  using D = TypeParam;
  typename D::Image src, dst;
  ASSERT_TRUE(src.Resize(4, 3));
  // Free() keeps the 4 x 3 size but drops the pixels, so CopyFrom cannot judge the source by its
  // dimensions. The target has to lose its own 2 x 2 buffer too, or stale pixels would pass for a
  // copy.
  src.Free();
  ASSERT_TRUE(dst.Resize(2, 2));
  EXPECT_FALSE(dst.CopyFrom(src));
  EXPECT_EQ(dst.Bits(), nullptr);
  EXPECT_EQ(D::Get(dst, 0, 0), 0u);
  EXPECT_EQ(dst.RowAddress(0), nullptr);
}

TYPED_TEST(ImageBuffers, CopyImageClipsToBothImages) {
  using D = TypeParam;
  typename D::Image src, dst;
  ASSERT_TRUE(src.Resize(3, 2));
  ASSERT_TRUE(dst.Resize(4, 4));
  D::Fill(dst, 0);
  // The | 1 makes every source pixel non-zero at every depth, so a copied pixel always stands out
  // from the zero background. Without it, half of the 1-bit values would be 0.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) D::Set(src, x, y, D::Value(1 + x + 3 * y) | 1);
  EXPECT_TRUE(dst.CopyImage(2, 3, src));  // only (0, 0), (1, 0) of the source land
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint32_t want = (y == 3 && x >= 2) ? D::Get(src, x - 2, 0) : 0;
      EXPECT_EQ(D::Get(dst, x, y), want) << x << "," << y;
    }
  // Column 4 is just past the right edge, and three columns placed at -3 end just before column 0.
  // Neither overlaps the target, so the copy reports false.
  EXPECT_FALSE(dst.CopyImage(4, 0, src));
  EXPECT_FALSE(dst.CopyImage(-3, 0, src));
}

TEST(ImageBuffers, ZeroByZeroHasNoBuffer) {
  // The constructor accepts 0 x 0 as it is, whereas Resize raises a zero side to 1.
  CImage32 img(0, 0);
  EXPECT_EQ(img.Width(), 0);
  EXPECT_EQ(img.Pixels(), nullptr);
  EXPECT_EQ(img.GetPixel(0, 0), 0u);
  EXPECT_EQ(img.PixelAddress(0, 0), nullptr);
  EXPECT_FALSE(img.FillRect(0, 0, 1, 1, 0xFFFFFFFFu));
  // Starts at 1 to show that a failed IsUniform still overwrites its output with 0.
  uint32_t v = 1;
  EXPECT_FALSE(img.IsUniform(v));
  EXPECT_EQ(v, 0u);
  CImage8 eight(0, 0);
  EXPECT_EQ(eight.Bits(), nullptr);
  EXPECT_EQ(eight.GetPixel(0, 0), 0);
  // Sized from there on.
  ASSERT_TRUE(img.Resize(2, 1));
  EXPECT_NE(img.Pixels(), nullptr);
}

TEST(ImageBuffers, FreedImageReadsAsEmptyAndResizesAgain) {
  CImage32 img(4, 4);
  img.Fill(0xFF00FF00u);
  img.Free();
  EXPECT_EQ(img.Width(), 4);  // the size stays, the pixels are gone
  EXPECT_EQ(img.GetPixel(1, 1), 0u);
  EXPECT_FALSE(img.BlendHLine(0, 3, 1, 0xFFFFFFFFu, 255));
  // The requested size equals the one still recorded, so the shortcut for unchanged sizes must
  // also look for a missing buffer. Otherwise this call would succeed and leave no pixels.
  EXPECT_TRUE(img.Resize(4, 4));
  EXPECT_NE(img.PixelAddress(3, 3), nullptr);
}

TEST(ImageBuffers, ViewBuffersAreAlignedAndDefaultToEightByEight) {
  CImageView view;
  EXPECT_EQ(view.Width(), 8);
  EXPECT_EQ(view.Height(), 8);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(view.Bits()) % CImageView::kAlignment, 0u);
  ASSERT_TRUE(view.Resize(33, 7));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(view.Bits()) % CImageView::kAlignment, 0u);
  EXPECT_EQ(view.Stride(), 33 * 4);
  view.Fill(0x80112233u);
  // 0x80112233 is stored lowest byte first, so blue 0x33 leads and alpha 0x80 comes last.
  EXPECT_EQ(view.Bits()[0], 0x33);  // B, G, R, A in memory
  EXPECT_EQ(view.Bits()[3], 0x80);
  CImage32& asImage = view;  // resizes through the view's own allocator
  ASSERT_TRUE(asImage.Resize(5, 5));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(view.Bits()) % CImageView::kAlignment, 0u);
  // A zeroed resize keeps the view's own buffer too (a tile-pool block freed
  // as an aligned one would corrupt the heap).
  view.Fill(0xFFFFFFFFu);
  // The first size equals the current one, so the path that normally keeps the pixels has to clear
  // them here. The others force a larger and then a smaller image.
  for (const auto& size : {std::pair{5, 5}, std::pair{128, 128}, std::pair{64, 64}}) {
    ASSERT_TRUE(asImage.ResizeZeroed(size.first, size.second));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(view.Bits()) % CImageView::kAlignment, 0u);
    for (int y = 0; y < view.Height(); ++y)
      for (int x = 0; x < view.Width(); ++x) ASSERT_EQ(view.GetPixel(x, y), 0u);
    // Leaves the buffer full of ones, so the next round finds zeros only if ResizeZeroed really
    // cleared it, even when memory is reused.
    view.Fill(0xFFFFFFFFu);
  }
}

}  // namespace
}  // namespace gesk
