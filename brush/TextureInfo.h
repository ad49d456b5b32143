#pragma once

// One pattern of the pattern library: its file and the pictures the brush
// panel and its pattern list show.

#include <string>

#include "image/Image32.h"

namespace gesk {

struct CTextureInfo {
  std::string name;    // the file name with its extension, shown as the label
  std::string path;    // the full path of the pattern file
  CImage32 thumbnail;  // the pattern fitted into 50 x 50
  CImage32 loopImage;  // the pattern repeated, 256 x 128
  CImage32 listIcon;   // 25 x 25: the thumbnail reduced
  CImage32 loopIcon;   // 25 x 25: the top left of the loop image reduced
};

}  // namespace gesk
