#pragma once

// The pattern library on disk: a root folder whose sub-folders are the
// pattern groups, each holding plain image files and, beside them, the
// "thumb/" and "loop/" folders with a thumbnail and a repeated loop image
// per pattern, made the first time the pattern is listed.

#include <string>
#include <vector>

#include "brush/TextureInfo.h"
#include "image/Image32.h"

namespace gesk {

// The derived file name shared by a pattern's thumb and loop files: the
// name without its extension, "_", the extension without its dot (case
// kept), ".png". "tile.jpg" gives "tile_jpg.png", "tile" gives "tile_.png".
std::string GetPatternThumbName(const std::string& fileName);

// Whether the file name's extension, lower-cased, is one the library lists:
// ".bmp", ".tga", ".jpg", ".jpeg", ".png", ".psd", ".tif" or ".tiff".
bool IsPatternFileName(const std::string& fileName);

// The pattern fitted into 50 x 50 (small patterns enlarged), centred on a
// transparent square and framed; written to path as PNG. False when the
// file cannot be written (the target is made all the same).
bool MakePatternThumb(const CImage32& source, CImage32& target, const std::string& path);
// The pattern repeated from the top-left over 256 x 128; written to path.
bool MakePatternLoopImage(const CImage32& source, CImage32& target, const std::string& path);

// The groups under root (ending in '/'), sorted by name; each group's
// folder gets its "thumb/" and "loop/" folders. With defaults allowed and no
// group there, the groups "--", "A", "B" and "C" are made first.
std::vector<std::string> LoadPatternGroupNames(const std::string& root, bool defaultsAllowed);

// The pattern files of a group folder (ending in '/'), sorted by name.
std::vector<std::string> ListPatternFiles(const std::string& folder);

// One listed pattern: its thumb and loop files are made from the pattern
// when missing, then read back; a pattern that cannot be read is listed
// with empty pictures. The icons are left to the caller.
void LoadPatternEntry(const std::string& folder, const std::string& fileName, CTextureInfo& entry);

// Adding an already loaded image as a pattern of the group folder; on
// kAdded, entry holds its name, path, thumbnail and loop image.
enum class TPatternAdd {
  kAdded,
  kDuplicate,   // a file of that name is in the group: nothing copied
  kCopyFailed,  // the file could not be copied in: nothing added
};
TPatternAdd AddPatternToGroup(const CImage32& image, const std::string& sourcePath,
                              const std::string& folder, CTextureInfo& entry);

// Removes the pattern file and its thumb and loop files.
void DeletePatternFiles(const std::string& folder, const std::string& fileName);

}  // namespace gesk
