#pragma once

// The canvas cursor kinds the controller and its drags choose; the document
// window maps each to a screen cursor.

#include <cstdint>

namespace gesk {

// Cursor kinds, by the situation that chooses them.
enum ECursorKind : int32_t {
  kCursorCurvePanel = 0,
  kCursorPen = 1,
  kCursorMove = 2,
  kCursorHand = 3,
  kCursorRotate = 4,
  kCursorZoomIn = 6,
  kCursorZoomOut = 7,
  kCursorFill = 8,
  kCursorEraser = 10,
  kCursorSelectRect = 12,
  kCursorWand = 15,
  kCursorBucket = 18,
  kCursorEyedropper = 19,
  kCursorRuler = 20,
  kCursorRefused = 21,
  kCursorStamp = 22,
  kCursorStampSource = 23,
  kCursorRange = 24,
  kCursorOutside = 27,
  kCursorOverSelection = 28,
  kCursorGuideSnap = 29,
  kCursorGradation = 30,
  kCursorVectorDraw = 31,
  kCursorStraightLine = 32,
  kCursorMoveSelection = 33,
  kCursorCopySelection = 34,
  kCursorLayerPick = 35,
  kCursorBusy = 36,
  kCursorLasso = 37,
  kCursorPolygon = 40,
  kCursorSelectEllipse = 43,
  kCursorObject = 46,
  kCursorCornerHandle = 47,
  kCursorObjectShift = 48,
  kCursorObjectCtrl = 49,
  kCursorWidth = 50,
  kCursorAddVertex = 52,
  kCursorSegment = 53,
  kCursorVertex = 54,
  kCursorSideHandleX = 55,
  kCursorSideHandleY = 56,
  kCursorText = 57,
  kCursorPatternStamp = 58,
  kCursorHandRotate = 59,
  kCursorMoveInGroup = 64,
};

}  // namespace gesk
