#pragma once

// What a canvas composite was made from, kept beside it so that a later
// render can tell whether the composite still shows the document, and where
// not.

#include <cstdint>
#include <vector>

#include "document/MangaLayerProp.h"
#include "image/NRect.h"

namespace gesk {

class CMangaLayer;
class CMangaSelect;

// One layer as the composite saw it: the whole property record, so that a
// property compositing comes to read is covered without being named here,
// and what lives beside the record. The move offsets are kept as the layer
// reports them, for the key state bends them. `bounds` is where the layer
// may draw, in mip pixels of the composite's level (the whole composite
// for a vector layer); `journal` and `changeCount` tell the layer's change
// journal and how far it had gone.
struct TLayerStamp {
  const CMangaLayer* layer = nullptr;
  uint64_t journal = 0;
  uint64_t changeCount = 0;
  int32_t type = 0, id = 0, group = 0;
  double moveOffsetX = 0, moveOffsetY = 0;
  TMangaLayerProp prop;
  NRECT bounds;
  // Everything but the journal's count and the bounds.
  bool SameLayer(const TLayerStamp& o) const {
    return layer == o.layer && journal == o.journal && type == o.type && id == o.id &&
           group == o.group && moveOffsetX == o.moveOffsetX && moveOffsetY == o.moveOffsetY &&
           prop == o.prop;
  }
  bool operator==(const TLayerStamp&) const = default;
};

// The document, settings and view inputs packed in words (`words` for
// everything the layers below the first one drawn anew read, `top` for
// what only the layers above and the floating pixels read), the selection
// shown over the layers, and one entry per layer. Made anew into kept
// storage on each render: once the vectors have grown, filling it allocates
// nothing but a layer name longer than any it held.
struct TComposeStamp {
  std::vector<uint64_t> words;
  std::vector<uint64_t> top;
  const CMangaSelect* selection = nullptr;
  uint64_t selectionJournal = 0;
  uint64_t selectionCount = 0;
  bool selectionShown = false;
  std::vector<TLayerStamp> layers;
  bool operator==(const TComposeStamp&) const = default;
  void clear() { words.clear(), top.clear(), layers.clear(), selection = nullptr; }
};

}  // namespace gesk
