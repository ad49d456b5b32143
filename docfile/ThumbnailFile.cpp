#include "docfile/ThumbnailFile.h"

#include <algorithm>
#include <new>

#include "base/PathHelpers.h"
#include "document/MangaEngine.h"
#include "fileio/PngWrite.h"
#include "image/Image32.h"
#include "image/RectHelpers.h"
#include "view/MangaNaviView.h"

namespace gesk {

bool WriteThumbnailFile(CMangaEngine& document, const TSideFileSettings& settings,
                        const std::string& path) {
  if (!settings.thumbSave) return false;
  const int32_t width = document.GetWidth();
  const int32_t height = document.GetHeight();
  // A small page is not enlarged; a side of at least one pixel whatever the
  // setting says.
  const int32_t side = std::max(1, std::min(settings.thumbWidth, std::max(width, height)));
  NRECT size;
  FitAspectRect(side, side, width, height, size);
  std::string file;
  if (settings.thumbFolder)
    file = MakeSideFolder(path, settings.thumbFolderName) + "/" + DocumentTitle(path) + ".png";
  else
    file = GetFolderPath(path) + DocumentTitle(path) + "_t.png";
  try {
    CImage32 picture;
    if (!picture.Resize(std::max(1, size.width), std::max(1, size.height))) return true;
    picture.Fill(0xFFFFFFFFu);
    RenderDocumentImage(document, picture);
    WritePngRgbImage(picture, file, nullptr);
  } catch (const std::bad_alloc&) {
    // No picture for want of memory; the save itself stands.
  }
  return true;
}

}  // namespace gesk
