// The batch export to PSD (BatchPsd.h).

#include "docfile/BatchPsd.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "docfile/LayeredDocument.h"
#include "docfile/PackedDocument.h"
#include "document/ComposeOptions.h"
#include "document/MangaEngine.h"
#include "document/SaveOptions.h"
#include "image/RectHelpers.h"

namespace gesk {

namespace {

// Turns a queue of document paths into PSD files, one source at a time. Paths enter the queue
// through a filter on extension and duplicates, and the export loop takes them from the front and
// sorts each existing source into written or skipped. For each one a fresh document is read by the
// reader its extension selects, a small preview is drawn, and either the layers or a flattened
// copy goes to the PSD writer. Documents, preview drawing and warnings come from the caller's
// hooks.
std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return extension;
}

// The error_code overload makes a path that cannot be examined count as absent instead of
// throwing; a directory is not a regular file and counts as absent too.
bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Reads, converts and writes one source; false when it was skipped.
bool ExportOne(const std::string& source, const std::string& folder,
               const TBatchPsdOptions& options, const TBatchPsdHooks& hooks) {
  std::unique_ptr<CMangaEngine> document = hooks.newDocument();
  if (!document) return false;
  TOpenResult result;
  bool read = false;
  if (LowerExtension(source) == ".kvp") {
    read = ReadPackedDocument(*document, source, hooks.fonts, result, hooks.progress);
  } else {
    // Only the extension changes: "in/page.kvx" gives "in/page.kvxbin".
    const std::string binary = std::filesystem::path(source).replace_extension(".kvxbin").string();
    // The warning does not decide the outcome: the reader still runs, and its result settles
    // whether the source is skipped.
    if (!Exists(binary) && hooks.warnMissingBinary) hooks.warnMissingBinary(binary);
    read = ReadLayeredDocument(*document, source, hooks.fonts, result, hooks.progress);
  }
  if (!read || document->GetWidth() <= 0 || document->GetHeight() <= 0) return false;

  NRECT box;
  FitAspectRect(112, 112, document->GetWidth(), document->GetHeight(), box);
  CImage32 thumbnail;
  const bool thumbed = box.width > 0 && box.height > 0 && thumbnail.Resize(box.width, box.height);
  if (thumbed && hooks.renderThumbnail) hooks.renderThumbnail(*document, thumbnail);
  // Without a drawing hook the bitmap holds no picture, so the writer gets null; a missing
  // thumbnail does not stop the export.
  const CImage32* thumb = thumbed && hooks.renderThumbnail ? &thumbnail : nullptr;

  TSaveOptions save;
  save.Init();
  save.compress = options.compress ? 1 : 0;
  const std::string target = BatchPsdTarget(folder, source);
  // With layers kept, the ink and halftone choices go to the writer; when combining, they act
  // during flattening instead.
  if (!options.combine) {
    save.monochrome = options.monochrome ? 1 : 0;
    save.plainGray = options.ignoreHalftone ? 1 : 0;
    return WritePsdDocument(target, *document, save, thumb, hooks.encoder, hooks.progress);
  }
  TComposeOptions compose;
  InitComposeOptions(compose);
  compose.background = 0;
  compose.monochrome = options.monochrome ? 1 : 0;
  compose.plainGray = options.ignoreHalftone ? 1 : 0;
  std::unique_ptr<CMangaEngine> flat = hooks.newDocument();
  if (!flat) return false;
  const int32_t w = document->GetWidth(), h = document->GetHeight();
  if (options.depth == 0) {
    CImageTile32 image;
    image.Resize(w, h);
    // A flatten that returns 0 counts as failed, so no PSD is written from it.
    if (document->FlattenToTile32(image, compose, 0, h, hooks.progress) == 0 ||
        !flat->CreateFromImage32(image))
      return false;
  } else {
    CImageTile8 image;
    image.Resize(w, h);
    if (document->FlattenToTile8(image, compose, 0, h, hooks.progress) == 0 ||
        !flat->CreateFromImage8(image))
      return false;
  }
  // The flat document is built from pixels alone, so the resolution has to be carried over from
  // the source.
  flat->SetDpi(document->GetDpi());
  return WritePsdDocument(target, *flat, save, thumb, hooks.encoder, hooks.progress);
}

}  // namespace

bool AddBatchPath(std::vector<std::string>& queue, const std::string& path) {
  const std::string extension = LowerExtension(path);
  if (extension != ".kvp" && extension != ".kvx") return false;
  if (std::find(queue.begin(), queue.end(), path) != queue.end()) return false;
  queue.push_back(path);
  return true;
}

std::string BatchPsdTarget(const std::string& folder, const std::string& source) {
  std::string name = std::filesystem::path(source).filename().replace_extension(".psd").string();
  // Both "out" and "out/" with "in/page.kvx" give "out/page.psd"; an empty folder leaves the bare
  // file name.
  if (!folder.empty() && folder.back() != '/') return folder + "/" + name;
  return folder + name;
}

TBatchPsdResult ExportPsdBatch(std::vector<std::string>& queue, const std::string& folder,
                               const TBatchPsdOptions& options, const TBatchPsdHooks& hooks) {
  TBatchPsdResult done;
  // Taken once, so entries a hook appends during the run cannot prolong it; the empty test covers
  // a queue that shrinks meanwhile.
  const size_t count = queue.size();
  for (size_t i = 0; i < count && !queue.empty(); ++i) {
    // Copied, because the erase below destroys the front element.
    const std::string source = queue.front();
    queue.erase(queue.begin());
    // A source that vanished since it was queued is passed over quietly.
    if (!Exists(source)) continue;
    bool ok = false;
    // Running out of memory on one document skips that one, and the loop goes on to the next.
    try {
      ok = ExportOne(source, folder, options, hooks);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    (ok ? done.written : done.skipped).push_back(source);
  }
  return done;
}

}  // namespace gesk
