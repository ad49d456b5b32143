#pragma once

// The layer clipboard of the Edit menu: Copy, Copy Merged, Cut and Paste of
// the current layer's pixels through the installed clipboard. A copy with
// a selection takes the selection's rectangle, with the pixels outside the
// selection cleared, and remembers where the rectangle lay, so that a paste
// into the same document puts the pixels back at their place on a new
// layer. Vector layers copy nothing; a paste onto one adds an image object.
// None of them looks at the busy flag or at whether the layer is hidden or
// locked (the menu decides).

#include <string>

#include "document/RefreshFlags.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"

namespace gesk {

class CEditHost;
class IWindow;

void CopyToClipboard(CEditHost* host, IWindow* window);
// The merged picture of every layer under the selection; without a
// selection only the copy's source document is set.
void CopyMergedToClipboard(CEditHost* host);
// The copy of the selection, then the selected pixels erased (one "Cut"
// step). 0x121, or 0 without a selection or on a vector layer.
TRefreshFlags CutToClipboard(CEditHost* host, IWindow* window);
// The clipboard's bitmap as a new layer above the current one (or as an
// image object on a vector layer). 0x9A0; 0 after message 2 when there is
// no bitmap of 1, 8 or 32 bits, or it would make the layer larger than a
// canvas may be. A bitmap from another program asks message 5 whether to
// keep its transparency.
TRefreshFlags PasteFromClipboard(CEditHost* host, IWindow* window);

// One image pasted under the undo label, at the copy's origin in this
// document (or (0, 0)). Nothing happens without a current layer or when the
// layer or object list is full.
void PasteImage32(CEditHost* host, const CImage32& image, const std::string& label);
void PasteImage8(CEditHost* host, const CImage8& image, const std::string& label);
void PasteImage1(CEditHost* host, const CImage1& image, const std::string& label);

}  // namespace gesk
