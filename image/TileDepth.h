/*
 * Lets templated tile code be written once for 32-bit, 8-bit and 1-bit tiles, with the depth
 * settled at compile time. Code that knows its tile class reaches rows, pixels and whole-tile
 * tests through TileDepth, while the RowBytes overloads give copy loops the same byte view of a
 * plain image's row. Pixel is what a tile stores and MipPixel what a 2 x 2 reduction of it yields;
 * the two differ in meaning only for 1-bit tiles. Nothing here holds state.
 */
#pragma once

// What the tiled images need to know about their tile image class: the pixel
// type, how to reach a row, and the few whole-tile tests and 2 x 2
// reductions the mip levels are built from. One traits struct per depth.

#include <cstdint>
#include <memory>

#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"

namespace gesk {

// Raw row bytes of a plain image (no bounds test).
inline uint8_t* RowBytes(CImage32& image, int y) {
  // The rows of this class are not byte pointers as those of the other two are, hence the cast.
  // Callers must scale x by the pixel size themselves.
  return reinterpret_cast<uint8_t*>(image.RowAddress(y));
}
inline const uint8_t* RowBytes(const CImage32& image, int y) {
  return reinterpret_cast<const uint8_t*>(image.RowAddress(y));
}
inline uint8_t* RowBytes(CImage8& image, int y) { return image.RowAddress(y); }
inline const uint8_t* RowBytes(const CImage8& image, int y) { return image.RowAddress(y); }
inline uint8_t* RowBytes(CImage1& image, int y) { return image.RowAddress(y); }
inline const uint8_t* RowBytes(const CImage1& image, int y) { return image.RowAddress(y); }

// Declared without a body, so using it with an image class that has no specialisation below stops
// the build.
template <class TImage>
struct TileDepth;

template <>
struct TileDepth<CImage32> {
  using Pixel = uint32_t;
  using MipPixel = uint32_t;
  // Exactly one of the three flags is true in each specialisation.
  static constexpr bool kIsColor = true, kIsGray = false, kIsBits = false;

  static std::unique_ptr<CImage32> NewTile(int side) {
    auto tile = std::make_unique<CImage32>();
    tile->ResizeZeroed(side, side);
    return tile;
  }
  // Leaves out the zeroing that NewTile asks for, so the caller must write every pixel before one
  // is read.
  static std::unique_ptr<CImage32> NewTileUnset(int side) {
    return std::make_unique<CImage32>(side, side);
  }
  static uint8_t* Row(CImage32& t, int y) { return RowBytes(t, y); }
  static const uint8_t* Row(const CImage32& t, int y) { return RowBytes(t, y); }
  static Pixel Get(const CImage32& t, int x, int y) { return t.GetPixel(x, y); }
  static void Set(CImage32& t, int x, int y, Pixel v) { t.SetPixel(x, y, v); }
  static void Fill(CImage32& t, Pixel v) { t.Fill(v); }
  static void Copy(CImage32& t, const CImage32& from) { t.CopyFrom(from); }
  // A tile nothing shows of: every alpha 0 (colour bytes not looked at).
  static bool IsEmpty(const CImage32& t) { return t.IsFullyTransparent(); }
  // The average of equal pixels is that pixel, so the uniform value serves as the mip value
  // unchanged.
  static bool UniformMip(const CImage32& t, MipPixel& v) { return t.IsUniform(v); }
  // No bounds test on the way: the caller must keep the whole 2 x 2 square inside the tile.
  static MipPixel Reduce2x2(const CImage32& t, int x, int y) { return t.Average2x2Unchecked(x, y); }
};

template <>
struct TileDepth<CImage8> {
  using Pixel = uint8_t;
  using MipPixel = uint8_t;
  static constexpr bool kIsColor = false, kIsGray = true, kIsBits = false;

  static std::unique_ptr<CImage8> NewTile(int side) {
    auto tile = std::make_unique<CImage8>();
    tile->ResizeZeroed(side, side);
    return tile;
  }
  static std::unique_ptr<CImage8> NewTileUnset(int side) {
    return std::make_unique<CImage8>(side, side);
  }
  static uint8_t* Row(CImage8& t, int y) { return RowBytes(t, y); }
  static const uint8_t* Row(const CImage8& t, int y) { return RowBytes(t, y); }
  static Pixel Get(const CImage8& t, int x, int y) { return t.GetPixel(x, y); }
  static void Set(CImage8& t, int x, int y, Pixel v) { t.SetPixel(x, y, v); }
  static void Fill(CImage8& t, Pixel v) { t.Fill(v); }
  static void Copy(CImage8& t, const CImage8& from) { t.CopyFrom(from); }
  // Stricter than the 32-bit test: here every byte must be 0, while a 32-bit tile may still hold
  // colour bytes and count as empty.
  static bool IsEmpty(const CImage8& t) { return t.IsAllZero(); }
  static bool UniformMip(const CImage8& t, MipPixel& v) { return t.IsUniform(v); }
  // The mean of four 8-bit values is at most 255, so the narrowing cast loses nothing.
  static MipPixel Reduce2x2(const CImage8& t, int x, int y) {
    return static_cast<MipPixel>(t.Average2x2Unchecked(x, y));
  }
};

template <>
struct TileDepth<CImage1> {
  using Pixel = uint8_t;     // 0 or 1
  using MipPixel = uint8_t;  // the 8-bit coverage of the levels above
  static constexpr bool kIsColor = false, kIsGray = false, kIsBits = true;

  static std::unique_ptr<CImage1> NewTile(int side) {
    auto tile = std::make_unique<CImage1>();
    tile->ResizeZeroed(side, side);
    return tile;
  }
  static std::unique_ptr<CImage1> NewTileUnset(int side) {
    auto tile = std::make_unique<CImage1>();
    tile->Resize(side, side);
    return tile;
  }
  static uint8_t* Row(CImage1& t, int y) { return RowBytes(t, y); }
  static const uint8_t* Row(const CImage1& t, int y) { return RowBytes(t, y); }
  static Pixel Get(const CImage1& t, int x, int y) { return static_cast<Pixel>(t.GetBit(x, y)); }
  static void Set(CImage1& t, int x, int y, Pixel v) { t.SetBit(x, y, v); }
  static void Fill(CImage1& t, Pixel v) { t.Fill(v); }
  static void Copy(CImage1& t, const CImage1& from) { t.CopyFrom(from); }
  static bool IsEmpty(const CImage1& t) { return t.IsAllZero(); }
  // A uniform bit tile reduces to 255 (set) or 0 (clear).
  static bool UniformMip(const CImage1& t, MipPixel& v) {
    // IsUniform reports the bit through an int, so a local stands between it and the 8-bit v. When
    // the tile is mixed, v is left as the caller had it.
    int bit;
    if (!t.IsUniform(bit)) return false;
    v = bit ? 255 : 0;
    return true;
  }
  // Yields 8-bit coverage rather than a bit, on the scale of UniformMip above, so the result is
  // not a value for Set.
  static MipPixel Reduce2x2(const CImage1& t, int x, int y) {
    return static_cast<MipPixel>(t.Coverage2x2Unchecked(x, y));
  }
};

}  // namespace gesk
