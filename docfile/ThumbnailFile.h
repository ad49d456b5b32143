#pragma once

// The picture of the page written beside the document after a save, when
// the main window's settings ask for it.

#include <string>

#include "fileio/SideFiles.h"

namespace gesk {

class CMangaEngine;

// The whole page, at most thumbWidth on its larger side (never enlarged),
// as an RGB PNG: "<folder>/<thumbFolderName>/<title>.png", or
// "<folder>/<title>_t.png" with thumbFolder off. False only when thumbSave
// is off; a picture that cannot be written is not reported.
bool WriteThumbnailFile(CMangaEngine& document, const TSideFileSettings& settings,
                        const std::string& path);

}  // namespace gesk
