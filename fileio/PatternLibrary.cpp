/*
 * Keeps groups of pattern images as folders on disk, with PNG pictures derived from each pattern
 * in the subfolders "thumb" and "loop". Listing the groups creates missing subfolders, and loading
 * an entry reads its derived pictures, building those that are absent. Adding a pattern copies its
 * file in and builds both pictures at once; deleting removes all three files. These paths share
 * one function for the derived file name, which is what ties a pattern to its pictures. Folders
 * and names are joined by plain concatenation, so a folder or root passed in must end with a
 * separator.
 */
#include "fileio/PatternLibrary.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/PathHelpers.h"
#include "base/TextHelpers.h"
#include "fileio/ImageImport.h"
#include "fileio/PngWrite.h"
#include "fileio/SideFiles.h"
#include "image/BltParam.h"
#include "image/RectHelpers.h"

namespace gesk {

namespace {

namespace fs = std::filesystem;

constexpr int kThumbSide = 50, kLoopWidth = 256, kLoopHeight = 128;

std::string LowerExtension(const std::string& name) {
  std::string extension = GetFileExtension(name);
  ToLowerInPlace(extension);
  return extension;
}

// The group folder itself is created too, as the parent of both, which the default groups rely on.
// Errors are dropped here, so a failure shows only later, when a picture cannot be written.
void MakeGroupFolders(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder + "thumb", error);
  fs::create_directories(folder + "loop", error);
}

bool LoadPicture(CImage32& image, const std::string& path) {
  int dpi = 0;
  // LoadImageFile matches lower-case extensions, so "A.PNG" would find no reader without the
  // lowering.
  return LoadImageFile(image, path, LowerExtension(path), dpi);
}

// Reads the derived file when it is there; otherwise makes it from the
// pattern (loaded once, on demand) first.
void LoadDerived(const std::string& path, CImage32& target, CImage32& pattern, bool& loaded,
                 bool& readable, const std::string& patternPath,
                 bool (*make)(const CImage32&, CImage32&, const std::string&)) {
  std::error_code error;
  if (!fs::exists(path, error)) {
    // loaded marks the attempt and readable its outcome. The caller keeps both across its two
    // calls, so even a broken pattern is read at most once.
    if (!loaded) {
      readable = LoadPicture(pattern, patternPath);
      loaded = true;
    }
    if (readable) make(pattern, target, path);
  }
  // Reading into a separate image keeps what make left in the target when the file cannot be read
  // back, for example after a failed write.
  CImage32 read;
  if (LoadPicture(read, path)) target.CopyFrom(read);
}

}  // namespace

std::string GetPatternThumbName(const std::string& fileName) {
  const std::string extension = GetFileExtension(fileName);
  // The extension goes into the name so that patterns sharing a stem do not share pictures:
  // "brush.tga" gives "brush_tga.png" and "brush.png" gives "brush_png.png". Without an extension,
  // "brush" gives "brush_.png".
  const std::string stem = fileName.substr(0, fileName.size() - extension.size());
  return stem + "_" + (extension.empty() ? extension : extension.substr(1)) + ".png";
}

bool IsPatternFileName(const std::string& fileName) {
  const std::string e = LowerExtension(fileName);
  // These are the extensions LoadImageFile dispatches on; a format added there must be added here
  // to be listed.
  return e == ".bmp" || e == ".tga" || e == ".jpg" || e == ".jpeg" || e == ".png" || e == ".psd" ||
         e == ".tif" || e == ".tiff";
}

bool MakePatternThumb(const CImage32& source, CImage32& target, const std::string& path) {
  const TSize size = source.Extent();
  if (size.width <= 0 || size.height <= 0) return false;
  NRECT fit;
  FitAspectRect(kThumbSide, kThumbSide, size.width, size.height, fit);
  // A long, thin source can shrink below one pixel: 1000 x 5 scaled to a width of 50 would be 0.25
  // high.
  fit.width = std::max(fit.width, 1);
  fit.height = std::max(fit.height, 1);
  CImage32 scaled;
  if (!scaled.Resize(fit.width, fit.height) || !scaled.StretchFromImage(source, 1, nullptr))
    return false;
  if (!target.Resize(kThumbSide, kThumbSide)) return false;
  target.Fill(0);
  TBltParam32 over;
  over.kind = 22;
  // Centres the picture in the square: a 50 x 25 fit lands at x = 25 - 25 = 0 and y = 25 - 12 =
  // 13.
  const int x = kThumbSide / 2 - fit.width / 2, y = kThumbSide / 2 - fit.height / 2;
  target.BlitImage(over, x, y, scaled);
  target.DrawRectFrame(x, y, fit.width, fit.height, 0xFF000000u, 128);
  // The target is complete by now, so a failed write returns false but still leaves a usable
  // thumbnail in memory.
  return WritePng32(path, target, nullptr);
}

bool MakePatternLoopImage(const CImage32& source, CImage32& target, const std::string& path) {
  const TSize size = source.Extent();
  if (size.width <= 0 || size.height <= 0) return false;
  if (!target.Resize(kLoopWidth, kLoopHeight)) return false;
  target.Fill(0);
  // Repeats the source at its own size from the top left: with a width of 100, x = 230 reads
  // column 30. A source larger than 256 x 128 shows just its top-left part.
  for (int y = 0; y < kLoopHeight; ++y)
    for (int x = 0; x < kLoopWidth; ++x)
      target.BlendPixel(x, y, source.GetPixel(x % size.width, y % size.height), 255);
  return WritePng32(path, target, nullptr);
}

std::vector<std::string> LoadPatternGroupNames(const std::string& root, bool defaultsAllowed) {
  std::vector<std::string> names;
  std::error_code error;
  // With error codes instead of exceptions, a missing root gives an empty list, and an error
  // midway ends the walk with the names found so far.
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    std::error_code e;
    if (it->is_directory(e)) names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified, so sorting gives the groups a stable order.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) MakeGroupFolders(root + name + "/");
  if (names.empty() && defaultsAllowed) {
    for (const char* name : {"--", "A", "B", "C"}) MakeGroupFolders(root + name + "/");
    // Reading the disk again returns just the groups that could really be created. Passing false
    // limits this to one retry, even when none could.
    return LoadPatternGroupNames(root, false);
  }
  return names;
}

std::vector<std::string> ListPatternFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code e;
    const std::string name = it->path().filename().string();
    // The directory test keeps out a folder named like an image. The derived PNGs do not appear
    // either, as the walk does not enter subfolders.
    if (!it->is_directory(e) && IsPatternFileName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void LoadPatternEntry(const std::string& folder, const std::string& fileName, CTextureInfo& entry) {
  entry.name = fileName;
  entry.path = folder + fileName;
  const std::string derived = GetPatternThumbName(fileName);
  CImage32 pattern;
  bool loaded = false, readable = false;
  LoadDerived(folder + "thumb/" + derived, entry.thumbnail, pattern, loaded, readable, entry.path,
              MakePatternThumb);
  LoadDerived(folder + "loop/" + derived, entry.loopImage, pattern, loaded, readable, entry.path,
              MakePatternLoopImage);
}

TPatternAdd AddPatternToGroup(const CImage32& image, const std::string& sourcePath,
                              const std::string& folder, CTextureInfo& entry) {
  const std::string name = GetFileName(sourcePath);
  const std::string target = folder + name;
  std::error_code error;
  // Only the file name is compared, so a different picture with the same name is refused as well.
  if (fs::exists(target, error)) return TPatternAdd::kDuplicate;
  // The copy comes before the entry is filled, so a failed copy leaves the entry as it was.
  if (!CopyFileReplacing(sourcePath, target)) return TPatternAdd::kCopyFailed;
  MakeGroupFolders(folder);
  entry.name = name;
  entry.path = target;
  const std::string derived = GetPatternThumbName(name);
  // Built from the caller's image, without reading the copied file back. The results are ignored
  // because LoadPatternEntry makes a missing picture again.
  MakePatternThumb(image, entry.thumbnail, folder + "thumb/" + derived);
  MakePatternLoopImage(image, entry.loopImage, folder + "loop/" + derived);
  return TPatternAdd::kAdded;
}

void DeletePatternFiles(const std::string& folder, const std::string& fileName) {
  std::error_code error;
  const std::string derived = GetPatternThumbName(fileName);
  // Each removal is tried whatever happened to the one before, so a pattern whose pictures were
  // never made is still deleted.
  fs::remove(folder + fileName, error);
  fs::remove(folder + "thumb/" + derived, error);
  fs::remove(folder + "loop/" + derived, error);
}

}  // namespace gesk
