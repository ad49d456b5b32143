#pragma once

// A whole document kept by the undo history: its properties and canvas size
// with as many empty layers and selections as it had, every layer packed,
// the current layer, and the current selection's mask and shape.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/MangaLayerPacked.h"
#include "document/TilePacker.h"

namespace gesk {

class CMangaEngine;
class CMangaSelect;

class CMangaEnginePacked {
 public:
  explicit CMangaEnginePacked(int32_t mode = kPackSnappy);
  ~CMangaEnginePacked();
  CMangaEnginePacked(const CMangaEnginePacked&) = delete;
  CMangaEnginePacked& operator=(const CMangaEnginePacked&) = delete;

  void Clear();
  // False, holding nothing, when some pixels could not be packed.
  bool Pack(const CMangaEngine& document);
  // The document becomes the snapshot. Its name, create time and revision
  // stay its own: they say which file it is, which an undo does not change.
  // std::bad_alloc, leaving the document as it was, when memory for the
  // pixels runs out or a record of them is damaged. inPlace writes the
  // pixels straight into the document's stores instead, needing no memory
  // beyond the tiles they fill (for putting back a change that ran out part
  // way); running out then leaves the document part way.
  void Unpack(CMangaEngine& document, bool inPlace = false) const;
  int64_t GetSize() const;
  // The snapshot of the layer at index, or null.
  const CMangaLayerPacked* GetLayer(int32_t index) const {
    return index >= 0 && index < int32_t(layers_.size()) ? layers_[size_t(index)].get() : nullptr;
  }

 private:
  // Unpack written straight into the document.
  void UnpackInPlace(CMangaEngine& document) const;
  // The current selection's caches made for the mask unpacked into it,
  // and its shape kind.
  void FinishSelection(CMangaSelect& selection) const;

  std::unique_ptr<CMangaEngine> structure_;
  std::vector<std::unique_ptr<CMangaLayerPacked>> layers_;
  int32_t mode_;
  int32_t current_ = 0;
  std::unique_ptr<CTilePacker8> mask_;
  int32_t maskWidth_ = 0;
  int32_t maskHeight_ = 0;
  int32_t shapeKind_ = 0;
};

}  // namespace gesk
