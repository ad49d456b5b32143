#pragma once

// The Edit menu's object clipboard on the main window's open document
// windows: the engine's copy, cut and paste (ops/ObjectClipboard.h) under
// the wait cursor, with the object panel redrawn and the windows refreshed.

#include "ops/ObjectClipboard.h"

namespace gesk {

void CopyObjects();
void CutObjects();
void PasteObjects();
// Refreshes the cut marks of the open documents from the clipboard, then
// redraws the object panel.
void MarkCutObjects();

}  // namespace gesk
