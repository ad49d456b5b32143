#pragma once

#include <cstdint>
#include <string>

namespace gesk {

// The properties of a layer as the layer panel and the document file show
// them. The name is Shift_JIS text.
struct TMangaLayerProp {
  int32_t mode = 0;  // 0 normal, 1 multiply, 2 add, 3 inverse, 4 overlay, 5 screen
  uint8_t visible = 1;
  uint8_t alpha = 255;
  uint32_t color = 0xFF000000;  // ink of 1bpp and 8bpp layers, 0xAARRGGBB
  uint8_t draft = 0;
  uint8_t locked = 0;
  uint8_t clipping = 0;
  uint8_t masking = 0;
  int32_t maskingType = 0;
  uint8_t protectAlpha = 0;
  int32_t ofsx = 0, ofsy = 0;       // document position of the pixel store's origin
  double moveX = 0.0, moveY = 0.0;  // pending move of a drag, never saved
  int32_t halftoneType = 0;         // 0 none, 1 circle, 2 xline, 3 yline
  int32_t halftoneLine = 60;
  int32_t antiAlias = 0;  // vector layers: 0 per object, 1 all on, 2 all off
  std::string name;
  bool operator==(const TMangaLayerProp&) const = default;
};

}  // namespace gesk
