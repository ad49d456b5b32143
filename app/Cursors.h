#pragma once

// The program's tool cursors, by screen slot (5 to 66; 7 and 59 are free):
// drawn here at twice the screen's pixel density so they stay sharp on high
// density screens. The canvas maps the input controller's cursor kinds to
// these slots.

#include <QCursor>

namespace gesk {

// The slot's resource name ("BRUSH" for 5), or null for a free slot.
const char* CursorResourceName(int slot);
// Draws every slot's cursor once.
void LoadScreenCursors();
// The cursor of a slot; the arrow for a free or unknown slot.
QCursor GetScreenCursor(int slot);

}  // namespace gesk
