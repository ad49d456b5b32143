#pragma once

// The object clipboard: vector objects copied or cut from one vector layer
// and pasted into another. For now nothing is put on the clipboard, so there
// is never anything to paste and no object stays marked as cut.

#include <vector>

namespace gesk {

class CMangaEngine;

// Whether the clipboard holds copied or cut objects.
bool CanPasteObjects();
void CopyObjects();
void CutObjects();
void PasteObjects();
// Clears the cut marks of the open documents (and would mark the objects of
// a pending cut), then redraws the object panel.
void MarkCutObjects(const std::vector<CMangaEngine*>& openDocuments);

}  // namespace gesk
