/*
 * Adds up an undo entry's tile copies and packed snapshots, passing over null ones; its object,
 * lists and cell runs are not counted.
 */
#include "document/UndoData.h"

#include "document/MangaLayer.h"

namespace gesk {

TUndoData::TUndoData() = default;
TUndoData::~TUndoData() = default;
TUndoData::TUndoData(TUndoData&&) noexcept = default;
TUndoData& TUndoData::operator=(TUndoData&&) noexcept = default;

int64_t TUndoData::GetSize() const {
  int64_t bytes = 0;
  // A kept redo holds its tiles in these copies, so they count here until PackKeptRedo replaces
  // them with a packer.
  if (layerCopy32) bytes += LayerTileBytes(layerCopy32->CountTiles(), kLayer32);
  if (layerCopy8) bytes += LayerTileBytes(layerCopy8->CountTiles(), kLayer8);
  if (maskCopy) bytes += LayerTileBytes(maskCopy->CountTiles(), kLayer8);
  if (layerCopy1) bytes += LayerTileBytes(layerCopy1->CountTiles(), kLayer1);
  if (packer32) bytes += packer32->GetSize();
  if (packer8) bytes += packer8->GetSize();
  if (packer1) bytes += packer1->GetSize();
  if (packedDocument) bytes += packedDocument->GetSize();
  if (packedLayer) bytes += packedLayer->GetSize();
  if (packedLayer2) bytes += packedLayer2->GetSize();
  return bytes;
}

}  // namespace gesk
