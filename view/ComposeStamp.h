#pragma once

// What a canvas composite was made from, kept beside it so that a later
// render can tell whether the composite still shows the document.

#include <cstdint>
#include <vector>

#include "document/MangaLayerProp.h"

namespace gesk {

class CMangaLayer;

// One layer as the composite saw it: the whole property record, so that a
// property compositing comes to read is covered without being named here,
// and what lives beside the record. The move offsets are kept as the layer
// reports them, for the key state bends them.
struct TLayerStamp {
  const CMangaLayer* layer = nullptr;
  uint64_t changeCount = 0;
  int32_t type = 0, id = 0, group = 0;
  double moveOffsetX = 0, moveOffsetY = 0;
  TMangaLayerProp prop;
  bool operator==(const TLayerStamp&) const = default;
};

// The document, selection, settings and view inputs packed in words, and
// one entry per layer. Made anew into kept storage on each render: once the
// vectors have grown, filling it allocates nothing but a layer name longer
// than any it held.
struct TComposeStamp {
  std::vector<uint64_t> words;
  std::vector<TLayerStamp> layers;
  bool operator==(const TComposeStamp&) const = default;
  void clear() { words.clear(), layers.clear(); }
};

}  // namespace gesk
