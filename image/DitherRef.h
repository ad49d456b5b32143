#pragma once

#include <concepts>

namespace gesk {

// Borrowed view of the program's dithering settings (anything with
// `IsPixelOn(x, y, grey) const`), so that the image core can turn grey
// levels into bits without linking the filters that own those settings.
// An empty reference thresholds at 128.
class CDitherRef {
 public:
  CDitherRef() = default;
  template <class TDither>
  requires(!std::same_as<TDither, CDitherRef>)
      CDitherRef(const TDither& dither)  // NOLINT: converts implicitly on purpose
      : object_(&dither), isPixelOn_(&Call<TDither>) {}

  bool IsPixelOn(int x, int y, int grey) const {
    return isPixelOn_ ? isPixelOn_(object_, x, y, grey) : grey >= 128;
  }

 private:
  template <class TDither>
  static bool Call(const void* object, int x, int y, int grey) {
    return static_cast<const TDither*>(object)->IsPixelOn(x, y, grey) != 0;
  }

  const void* object_ = nullptr;
  bool (*isPixelOn_)(const void*, int, int, int) = nullptr;
};

}  // namespace gesk
