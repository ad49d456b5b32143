#pragma once

// The ends of the move and rotate drags and the object panel's centring:
// each turns what the drag left pending into one undo step.

#include <cstdint>

#include "document/RefreshFlags.h"

namespace gesk {

class CEditHost;
class IWindow;

// MoveLayerOrVectors, then every layer's pending move offset cleared
// whatever it answered.
TRefreshFlags CommitLayerMove(CEditHost* host, IWindow* window, uint8_t snap);
// Moves the current layer (with its link group) or its selected objects by
// the rounded pending offset; snap puts moved objects on the grid. 0x123,
// or 0 when nothing moves.
TRefreshFlags MoveLayerOrVectors(CEditHost* host, IWindow* window, uint8_t snap);
void ClearLayerMoveOffsets(CEditHost* host);
// Writes the view's floating pixels at their rounded offset ("Move
// Selected" moves the selection along, "Copy Selected" leaves it).
TRefreshFlags MoveSelectedPixels(CEditHost* host, IWindow* window);
// Records the live rotation of the selected objects about (centreX,
// centreY).
TRefreshFlags RotateLayer(CEditHost* host, IWindow* window, double centreX, double centreY);
// Moves the selected objects so that the mean of their centres lies on the
// canvas centre.
TRefreshFlags CenterVectors(CEditHost* host, IWindow* window);

}  // namespace gesk
