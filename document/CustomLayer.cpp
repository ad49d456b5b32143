// The custom layer presets: settings keys, captions and the add command.
#include "document/CustomLayer.h"

#include "base/ConfigFile.h"
#include "base/MessageText.h"
#include "base/TextHelpers.h"
#include "document/LayerCommands.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"

namespace gesk {

namespace {

// Slot 2 of "CustomLayerType" becomes "CustomLayerType2"; Load and Save both build their keys
// here, so they agree.
std::string Key(const char* key, int slot) { return key + IntToString(slot); }

}  // namespace

// The type is left alone, so a caller that wants another kind sets it itself, as Capture does.
void CCustomLayer::Reset() {
  mode = 0;
  alpha = 255;
  color = 0xFF000000;
  draft = false;
  halftone = false;
  halftoneLine = 60;
  name.clear();
}

void CCustomLayer::Load(const CConfigFile& config, const std::string& section, int slot) {
  int32_t n = 0;
  // The cast keeps a stored 300 as 44. A type above 3 is not refused here; AddCustomLayerCommand
  // then gets no layer for it and returns -1.
  if (config.GetNum(section, Key("CustomLayerType", slot), n)) type = uint8_t(n);
  if (config.GetNum(section, Key("CustomLayerMode", slot), n)) mode = uint8_t(n);
  if (config.GetNum(section, Key("CustomLayerAlpha", slot), n)) alpha = uint8_t(n);
  // The present colour supplies any channel whose key is missing, so a lone red key changes red
  // only.
  uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
  if (config.GetNum(section, Key("CustomLayerColorR", slot), n)) r = uint8_t(n);
  if (config.GetNum(section, Key("CustomLayerColorG", slot), n)) g = uint8_t(n);
  if (config.GetNum(section, Key("CustomLayerColorB", slot), n)) b = uint8_t(n);
  // The top byte is not stored in the settings; a loaded colour is made opaque.
  color = 0xFF000000u | r << 16 | g << 8 | b;
  bool flag = false;
  if (config.GetBool(section, Key("CustomLayerDraft", slot), flag)) draft = flag;
  if (config.GetBool(section, Key("CustomLayerHalftoneEnabled", slot), flag)) halftone = flag;
  if (config.GetNum(section, Key("CustomLayerHalftoneLine", slot), n)) halftoneLine = n;
  config.GetStr(section, Key("CustomLayerName", slot), name);
}

void CCustomLayer::Save(CConfigFile& config, const std::string& section, int slot) const {
  if (!IsDefined()) return;
  config.SetNum(section, Key("CustomLayerType", slot), type);
  config.SetNum(section, Key("CustomLayerMode", slot), mode);
  config.SetNum(section, Key("CustomLayerAlpha", slot), alpha);
  config.SetNum(section, Key("CustomLayerColorR", slot), int32_t((color >> 16) & 0xFF));
  config.SetNum(section, Key("CustomLayerColorG", slot), int32_t((color >> 8) & 0xFF));
  config.SetNum(section, Key("CustomLayerColorB", slot), int32_t(color & 0xFF));
  config.SetBool(section, Key("CustomLayerDraft", slot), draft);
  config.SetBool(section, Key("CustomLayerHalftoneEnabled", slot), halftone);
  config.SetNum(section, Key("CustomLayerHalftoneLine", slot), halftoneLine);
  config.SetStr(section, Key("CustomLayerName", slot), name);
}

void CCustomLayer::Capture(const CMangaLayer& layer, const std::string& presetName) {
  const int32_t kind = layer.GetType();
  const int32_t m = layer.GetMode();
  // Must come first: it empties the name, so presetName may not refer to this preset's own, and it
  // leaves the screen off at 60 lines for layers that are not 8bpp.
  Reset();
  name = presetName;
  type = uint8_t(kind >= 1 && kind <= 3 ? kind : 0);
  mode = uint8_t(m >= 1 && m <= 3 ? m : 0);
  alpha = layer.GetAlpha();
  draft = layer.IsDraft();
  color = layer.GetColor();
  if (kind == kLayer8) {
    // Only whether there is a screen is kept, not its type; AddCustomLayerCommand gives type 1
    // back.
    halftone = layer.GetHalftoneType() != 0;
    halftoneLine = layer.GetHalftoneLine();
  }
}

std::string CustomLayerCaption(int slot, const CCustomLayer& preset) {
  if (!preset.IsDefined()) return std::string("Undefined").append(IntToString(slot));
  // In Windows menu text the ampersand makes the digit the access key; slots 0 to 7 show as 1 to
  // 8.
  return std::string("&").append(IntToString(slot + 1)).append(" ").append(preset.name);
}

std::string CustomLayerStatus(const CMangaLayer& layer) {
  static const char* const kKinds[4] = {"1bpp ", "8bpp ", "32bpp ", "Vector "};
  // Indexed by mode. The numbers for modes 1 and 2 are not in rising order, so 83 + mode would
  // swap their words.
  static const int kModeMessages[4] = {83, 85, 84, 86};
  const int32_t kind = layer.GetType();
  const int32_t mode = layer.GetMode();
  std::string text = kind >= 0 && kind <= 3 ? kKinds[kind] : "";
  // Whole-number division rounds down: 128 gives 50%, 254 gives 99%, and only 255 gives 100%.
  text += IntToString(layer.GetAlpha() * 100 / 255) + "%";
  text += " ";
  if (mode >= 0 && mode <= 3) text += GetMessageText(kModeMessages[mode]);
  return text + " ...";
}

int32_t AddCustomLayerCommand(CMangaEngine& doc, CMangaUndo& undo, const CCustomLayer& preset) {
  int32_t index = -1;
  CMangaLayer* layer = InsertLayerOfKind(doc, preset.type, index);
  // Leaving before the push keeps a refused insert out of the history.
  if (layer == nullptr) return -1;
  undo.PushLayerAdd(doc.GetCurrentLayerIndex(), "Layer Add");
  TMangaLayerProp& p = layer->GetProperties();
  // Mode 0 or one above 3 leaves the new layer with the mode it was inserted with.
  if (preset.mode >= 1 && preset.mode <= 3) p.mode = preset.mode;
  layer->SetName(preset.name);
  p.alpha = preset.alpha;
  p.draft = preset.draft ? 1 : 0;
  if (preset.type == kLayer1 || preset.type == kLayer8) layer->SetColor(preset.color);
  if (preset.type == kLayer8 && preset.halftone) layer->SetHalftone(1, preset.halftoneLine, true);
  return index;
}

}  // namespace gesk
