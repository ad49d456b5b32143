#pragma once

// Batch conversion of packed (".kvp") and layered (".kvx") documents to PSD
// files in one folder: the queue of the batch window and its export loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Progress.h"
#include "fileio/PsdWrite.h"

namespace gesk {

class CFontList;
class CImage32;
class CMangaEngine;

// Appends a dropped path when its lower-case extension is ".kvp" or ".kvx"
// and the same text is not queued yet; true when it was appended.
bool AddBatchPath(std::vector<std::string>& queue, const std::string& path);

struct TBatchPsdOptions {
  bool compress = true;
  // One merged layer instead of the layers; depth 0 32-bit colour, 1 8-bit grey.
  bool combine = true;
  int depth = 0;
  // Ink colours forced to black or white; halftone screens ignored.
  bool monochrome = false;
  bool ignoreHalftone = false;
};

struct TBatchPsdHooks {
  // A new empty document bound to the program's settings.
  std::function<std::unique_ptr<CMangaEngine>()> newDocument;
  // The whole document drawn into the thumbnail (sized by the loop).
  std::function<void(CMangaEngine&, CImage32&)> renderThumbnail;
  // A layered document's binary part is missing (its path given); the
  // export goes on.
  std::function<void(const std::string&)> warnMissingBinary;
  TPsdJpegEncoder encoder = nullptr;
  TProgressCallback progress = nullptr;
  const CFontList* fonts = nullptr;
};

struct TBatchPsdResult {
  std::vector<std::string> written;
  // Sources that could not be read or whose PSD could not be written (an
  // older file of that name is kept).
  std::vector<std::string> skipped;
};

// Works through the queue from its front, removing each entry as it is
// done, and writes folder + the source's name with ".psd" for each. A
// document whose reader reports failure is skipped, not written.
TBatchPsdResult ExportPsdBatch(std::vector<std::string>& queue, const std::string& folder,
                               const TBatchPsdOptions& options, const TBatchPsdHooks& hooks);

// The PSD's name for a source: folder + its file name with ".psd".
std::string BatchPsdTarget(const std::string& folder, const std::string& source);

}  // namespace gesk
