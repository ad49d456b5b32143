#pragma once

// The colour picker of the layer colour, the palette and the object dialogs.

#include <cstdint>

class QWidget;

namespace gesk {

// Shows the colour dialog owned by `owner`, starting at the low 24 bits of
// `colour` (a Windows colour reference: red in the low byte). The 16 custom
// colours are shared by every call while the program runs. OK stores the
// chosen colour (top byte 0) and returns 1; Cancel returns 0 and leaves it.
// The dialog always offers every colour and the custom colours, which is
// what the callers' flags ask for; the flags are not read.
int PickColorDialog(QWidget* owner, uint32_t flags, uint32_t& colour);

}  // namespace gesk
