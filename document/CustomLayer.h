#pragma once

// The layer panel's eight custom layer presets: a layer kind with its mode,
// opacity, colour, draft flag, halftone screen and name, kept in the
// "LayerWindow" section of the settings as "CustomLayerType0" ... and used
// to add a layer set up that way in one step.

#include <array>
#include <cstdint>
#include <string>

namespace gesk {

class CConfigFile;
class CMangaEngine;
class CMangaLayer;
class CMangaUndo;

class CCustomLayer {
 public:
  static constexpr int kSlots = 8;

  uint8_t type = 0;  // 0 1bpp, 1 8bpp, 2 32bpp, 3 vector
  uint8_t mode = 0;  // 0 normal .. 3 inverse
  uint8_t alpha = 255;
  uint32_t color = 0xFF000000;
  bool draft = false;
  bool halftone = false;
  int32_t halftoneLine = 60;
  std::string name;  // Shift_JIS; empty: the slot is undefined

  // Everything but the type back to the defaults.
  void Reset();
  bool IsDefined() const { return !name.empty(); }

  // The slot's keys that are present overwrite their fields; byte fields
  // keep the low 8 bits of the stored number.
  void Load(const CConfigFile& config, const std::string& section, int slot);
  // All ten keys, for a defined slot only.
  void Save(CConfigFile& config, const std::string& section, int slot) const;
  // Fills the preset from a layer: kind and mode (modes above 3 as 0),
  // opacity, draft, colour, and an 8bpp layer's screen.
  void Capture(const CMangaLayer& layer, const std::string& presetName);
};

using TCustomLayers = std::array<CCustomLayer, CCustomLayer::kSlots>;

// "&3 name" for a defined slot 2, "Undefined2" for an undefined one.
std::string CustomLayerCaption(int slot, const CCustomLayer& preset);
// The dialog's description of the layer being saved: kind word, opacity in
// percent, the mode word of modes 0..3, " ...".
std::string CustomLayerStatus(const CMangaLayer& layer);

// Adds the preset's layer above the current one, recorded as "Layer Add",
// with its mode (1..3), name, opacity, draft flag, colour (1bpp and 8bpp)
// and a dot screen (8bpp with the halftone on). The document is not marked
// modified. The new index, or -1 (nothing recorded) for a type outside 0..3
// or at 256 layers.
int32_t AddCustomLayerCommand(CMangaEngine& doc, CMangaUndo& undo, const CCustomLayer& preset);

}  // namespace gesk
