#pragma once

// The amount edits of the selection dialogs: a pixel count with its length
// in millimetres at the active document's resolution.

#include <QLabel>
#include <QSpinBox>

#include <cstdint>

namespace gesk {

// "( 0.42 mm )" for 10 pixels at 600 dpi.
QString MillimetreText(int32_t pixels, int32_t dpi);
// With an active document the label shows the up-down's amount in mm;
// without one it stays.
void UpdateMmLabel(const QSpinBox* upDown, QLabel* label);

}  // namespace gesk
