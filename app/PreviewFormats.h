#pragma once

// The pictures the open dialog can preview beside the file list.

namespace gesk {

// Registers the preview readers of the program's own formats with the open
// dialog; for now there are none, so the dialog previews nothing.
void RegisterPreviewFormats();

}  // namespace gesk
