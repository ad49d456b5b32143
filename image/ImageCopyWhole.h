#pragma once

// A picture copied whole or not at all, for copies a document keeps (the
// thumbnails of layers and objects in undo steps and duplicates).

#include <new>

namespace gesk {

// Copies source into target; an empty source leaves target empty. When
// memory for the copy cannot be had, std::bad_alloc is thrown.
template <class TImage>
void CopyImageWhole(TImage& target, const TImage& source) {
  if (!source.Bits()) {
    target.Free();
    return;
  }
  if (!target.CopyFrom(source)) throw std::bad_alloc();
}

}  // namespace gesk
