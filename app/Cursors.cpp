/*
 * Draws the tool cursors in memory and hands them out by screen slot number. A slot's name in
 * kNames is the only thing that describes its cursor: Draw reads the name's prefix and suffix to
 * choose the hot spot, the picture and the small plus or minus sign. GetScreenCursor is the usual
 * way in; its first call for a named slot draws the whole table, and later calls copy from it. The
 * table and its flag are shared without a lock, and pixmaps need a running QGuiApplication, so all
 * of this belongs to the GUI thread after the application object is made.
 */
#include "app/Cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cstring>
#include <string>

namespace gesk {

namespace {

// Slots run from 5 to 66 inclusive, which makes 62 table entries; both arrays below are sized and
// indexed from these two numbers.
constexpr int kFirstSlot = 5;
constexpr int kLastSlot = 66;
constexpr int kSize = 32;  // logical pixels
// Device pixels per logical pixel: a 32 by 32 cursor is painted on a 64 by 64 pixmap.
constexpr qreal kScale = 2.0;

// The position is the slot: entry 0 is slot 5, and the null entries at 2 and 54 are the free slots
// 7 and 59. Adding or removing an entry in the middle shifts every later slot, and too few entries
// would silently leave nulls at the end. The spelling matters too, because the drawing code below
// tests prefixes and suffixes of these names.
const char* const kNames[kLastSlot - kFirstSlot + 1] = {"BRUSH",
                                                        "ERASER",
                                                        nullptr,
                                                        "SELECT",
                                                        "SELECTPLUS",
                                                        "SELECTMINUS",
                                                        "BUCKET",
                                                        "SELECTWAND",
                                                        "SELECTWANDPLUS",
                                                        "SELECTWANDMINUS",
                                                        "ZOOMIN",
                                                        "ZOOMOUT",
                                                        "SPOIT",
                                                        "RULER",
                                                        "STAMP",
                                                        "STAMPGET",
                                                        "SELECTRANGE",
                                                        "SELECTRANGEPLUS",
                                                        "SELECTRANGEMINUS",
                                                        "BRUSHDIS",
                                                        "SELECTMOVE",
                                                        "BRUSHRULER",
                                                        "GRADATION",
                                                        "BRUSHV",
                                                        "MYCROSS",
                                                        "BRUSHSTR",
                                                        "MOVESELECT",
                                                        "MOVESELECTCOPY",
                                                        "LAYERACTIVE",
                                                        "SELECTROPE",
                                                        "SELECTROPEPLUS",
                                                        "SELECTROPEMINUS",
                                                        "SELECTPOLYGON",
                                                        "SELECTPOLYGONPLUS",
                                                        "SELECTPOLYGONMINUS",
                                                        "SELECTELLIPSE",
                                                        "SELECTELLIPSEPLUS",
                                                        "SELECTELLIPSEMINUS",
                                                        "PATH",
                                                        "PATHMOVE",
                                                        "PATHPLUS",
                                                        "PATHMINUS",
                                                        "PATHWIDTH",
                                                        "PATH2",
                                                        "PATHMOVE2",
                                                        "PATHPLUS2",
                                                        "PATHMINUS2",
                                                        "MOVE",
                                                        "ROT",
                                                        "PATHLR",
                                                        "PATHUD",
                                                        "STAMPTEX",
                                                        "HANDMOVE",
                                                        "HANDROT",
                                                        nullptr,
                                                        "CLIP_ENABLE",
                                                        "CLIP_DISABLE",
                                                        "MASK_ENABLE",
                                                        "MASK_DISABLE",
                                                        "LAYERLINK_ENABLE",
                                                        "LAYERLINK_DISABLE",
                                                        "MOVELINK"};

// Built at the first call and not during static initialisation, when no application object exists
// yet.
std::array<QCursor, kLastSlot - kFirstSlot + 1>& Table() {
  static std::array<QCursor, kLastSlot - kFirstSlot + 1> table;
  return table;
}
bool loaded = false;

// Searching backwards from position 0 can match only at the start, so this is a prefix test that
// does not scan the rest of the name.
bool Starts(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }
bool Ends(const std::string& name, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  // The length is checked first because size() - n is unsigned and would wrap round for a name
  // shorter than the suffix.
  return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
}

// Every line twice: white under black, so the cursor shows on any page.
void Stroke(QPainter& p, const QPainterPath& path) {
  // Without a brush, closed shapes stay outlines and the page shows through them.
  p.setBrush(Qt::NoBrush);
  // The white pen is 3 wide and the black one 1 wide, which leaves a white rim of one logical
  // pixel on each side of the black line. The white has to go first, or it would cover the black.
  p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
}

// Four separate arms around (x, y), each running from gap to r. Cross(8, 8, 7, 2) draws 1 to 6 and
// 10 to 15 across and the same down, leaving the centre open; a gap of 0 joins the arms into a
// plain plus.
QPainterPath Cross(qreal x, qreal y, qreal r, qreal gap) {
  QPainterPath path;
  path.moveTo(x - r, y);
  path.lineTo(x - gap, y);
  path.moveTo(x + gap, y);
  path.lineTo(x + r, y);
  path.moveTo(x, y - r);
  path.lineTo(x, y - gap);
  path.moveTo(x, y + gap);
  path.lineTo(x, y + r);
  return path;
}

// The small sign at the lower right: what a click adds to or takes away.
void Badge(QPainter& p, const std::string& name) {
  QPainterPath path;
  // The PLUS2 and MINUS2 endings need tests of their own because the digit hides the word from a
  // suffix test. COPY counts as adding; an _ENABLE name gets no sign, so only its _DISABLE partner
  // is marked.
  const bool plus = Ends(name, "PLUS") || Ends(name, "PLUS2") || Ends(name, "COPY");
  const bool minus = Ends(name, "MINUS") || Ends(name, "MINUS2") || Ends(name, "_DISABLE");
  if (plus) path.addPath(Cross(26, 26, 4, 0));
  if (minus) {
    // The same span as the level arm of the plus sign, 22 to 30 at height 26.
    path.moveTo(22, 26);
    path.lineTo(30, 26);
  }
  if (!path.isEmpty()) Stroke(p, path);
}

// A picture of the tool beside the hot spot at (8, 8).
QPainterPath ToolPicture(const std::string& n) {
  // All coordinates are logical pixels in the 32 by 32 square. The first matching test wins, so
  // longer prefixes must stand before shorter ones. A name that matches nothing, such as MYCROSS,
  // gives an empty path and its cursor is the bare cross-hair.
  QPainterPath path;
  // Testing the prefix gives the PLUS and MINUS variants the same picture; Badge tells them apart.
  if (Starts(n, "SELECTWAND")) {
    path.moveTo(12, 12);
    path.lineTo(24, 24);
    path.addPath(Cross(12, 12, 3, 0));
  } else if (Starts(n, "SELECTROPE")) {
    path.moveTo(13, 18);
    path.cubicTo(10, 10, 26, 8, 24, 16);
    path.cubicTo(23, 21, 16, 22, 14, 20);
  } else if (Starts(n, "SELECTPOLYGON")) {
    path.moveTo(13, 22);
    path.lineTo(17, 12);
    path.lineTo(25, 15);
    path.lineTo(22, 23);
    path.closeSubpath();
  } else if (Starts(n, "SELECTELLIPSE")) {
    path.addEllipse(QRectF(12, 13, 12, 9));
  } else if (Starts(n, "SELECTRANGE")) {
    path.addRect(QRectF(12, 12, 5, 5));
    path.addRect(QRectF(19, 18, 5, 5));
  } else if (n == "SELECTMOVE") {
    path.addRect(QRectF(12, 12, 11, 9));
    path.addPath(Cross(18, 17, 7, 0));
  } else if (Starts(n, "MOVESELECT")) {
    path.addRect(QRectF(12, 12, 9, 9));
    path.moveTo(21, 24);
    path.lineTo(28, 24);
    path.lineTo(25, 21);
  } else if (Starts(n, "SELECT")) {
    // Only SELECT, SELECTPLUS and SELECTMINUS get this far. Placed higher, this test would also
    // catch the wand, rope, polygon, ellipse, range and move names.
    path.addRect(QRectF(12, 12, 11, 9));
  } else if (Starts(n, "ZOOM")) {
    // The lens is centred on (9, 9), the hot spot Draw gives the zoom cursors. Both carry the
    // level bar; ZOOMIN adds the upright one to make a plus.
    path.addEllipse(QRectF(2, 2, 14, 14));
    path.moveTo(14, 14);
    path.lineTo(22, 22);
    path.moveTo(5, 9);
    path.lineTo(13, 9);
    if (n == "ZOOMIN") {
      path.moveTo(9, 5);
      path.lineTo(9, 13);
    }
  } else if (n == "ERASER") {
    // One corner lies exactly on the hot spot, as it does for SPOIT and the PATH family.
    path.moveTo(8, 8);
    path.lineTo(16, 2);
    path.lineTo(26, 12);
    path.lineTo(18, 18);
    path.closeSubpath();
  } else if (n == "BUCKET") {
    path.moveTo(12, 14);
    path.lineTo(20, 8);
    path.lineTo(27, 16);
    path.lineTo(19, 23);
    path.closeSubpath();
    path.moveTo(12, 14);
    path.lineTo(9, 20);
  } else if (n == "SPOIT") {
    path.moveTo(8, 8);
    path.lineTo(20, 20);
    path.addEllipse(QRectF(19, 19, 6, 6));
  } else if (Starts(n, "STAMP")) {
    path.addRect(QRectF(12, 20, 14, 4));
    path.addRect(QRectF(16, 11, 6, 9));
    if (n == "STAMPGET") path.addEllipse(QRectF(17, 4, 4, 4));
    if (n == "STAMPTEX") {
      path.addRect(QRectF(24, 4, 3, 3));
      path.addRect(QRectF(27, 7, 3, 3));
    }
  } else if (n == "RULER" || n == "BRUSHRULER") {
    path.moveTo(10, 24);
    path.lineTo(26, 8);
    for (int i = 0; i < 4; ++i) {
      // Each tick starts on the ruler's edge, where x + y is 34: the first runs from (13, 21) to
      // (15, 23), the last from (25, 9) to (27, 11).
      path.moveTo(13 + 4 * i, 21 - 4 * i);
      path.lineTo(15 + 4 * i, 23 - 4 * i);
    }
    if (n == "BRUSHRULER") path.addEllipse(QRectF(12, 12, 6, 6));
  } else if (n == "GRADATION") {
    path.addRect(QRectF(12, 12, 14, 10));
    path.moveTo(12, 22);
    path.lineTo(26, 12);
  } else if (Starts(n, "PATH")) {
    path.moveTo(8, 8);
    path.lineTo(18, 12);
    path.lineTo(22, 22);
    path.lineTo(12, 18);
    path.closeSubpath();
    // The extras add up: PATHMOVE2 gets both this circle and the small cross of the next line.
    if (Ends(n, "2")) path.addEllipse(QRectF(22, 4, 6, 6));
    if (Starts(n, "PATHMOVE")) path.addPath(Cross(26, 6, 4, 0));
    if (n == "PATHLR") {
      path.moveTo(20, 6);
      path.lineTo(30, 6);
    }
    if (n == "PATHUD") {
      path.moveTo(26, 2);
      path.lineTo(26, 12);
    }
    if (n == "PATHWIDTH") {
      path.moveTo(22, 4);
      path.lineTo(30, 10);
    }
  } else if (n == "MOVE" || n == "HANDMOVE" || n == "MOVELINK") {
    path.addPath(Cross(16, 16, 12, 0));
    for (const QPointF& tip : {QPointF(4, 16), QPointF(28, 16), QPointF(16, 4), QPointF(16, 28)}) {
      // An arrowhead from its tip: for (4, 16), inward is (3, 0) and side is (0, -3), so the head
      // runs (7, 13), (4, 16), (7, 19). Turning inward by a quarter gives side for all four
      // directions.
      const QPointF inward = (QPointF(16, 16) - tip) / 4.0;
      const QPointF side(inward.y(), -inward.x());
      path.moveTo(tip + inward + side);
      path.lineTo(tip);
      path.lineTo(tip + inward - side);
    }
    if (n == "MOVELINK") path.addEllipse(QRectF(22, 22, 6, 6));
    if (n == "HANDMOVE") path.addRoundedRect(QRectF(12, 12, 8, 8), 2, 2);
  } else if (n == "ROT" || n == "HANDROT") {
    // The arc is entered at its own start angle, so that arcTo adds no joining line from the
    // origin. It sweeps 300 degrees from 30 to 330, and the line after it makes a barb at the open
    // end.
    path.arcMoveTo(QRectF(6, 6, 20, 20), 30);
    path.arcTo(QRectF(6, 6, 20, 20), 30, 300);
    path.lineTo(20, 15);
    if (n == "HANDROT") path.addRoundedRect(QRectF(12, 12, 8, 8), 2, 2);
  } else if (Starts(n, "CLIP") || Starts(n, "MASK") || Starts(n, "LAYER")) {
    // LAYERACTIVE keeps the plain square; the other names add their own second shape.
    path.addRect(QRectF(12, 10, 12, 12));
    if (Starts(n, "CLIP")) path.addRect(QRectF(15, 13, 12, 12));
    if (Starts(n, "MASK")) path.addEllipse(QRectF(14, 12, 8, 8));
    if (Starts(n, "LAYERLINK")) path.addEllipse(QRectF(20, 6, 8, 5));
  } else if (n == "BRUSHDIS") {
    path.addEllipse(QRectF(14, 14, 10, 10));
    path.moveTo(16, 22);
    path.lineTo(22, 16);
  } else if (n == "BRUSHV") {
    path.moveTo(18, 12);
    path.lineTo(18, 28);
  } else if (n == "BRUSHSTR") {
    path.moveTo(12, 24);
    path.lineTo(26, 10);
  } else if (n == "BRUSH") {
    path.addEllipse(QRectF(12, 12, 6, 6));
  }
  return path;
}

QCursor Draw(const std::string& name) {
  QPixmap picture(int(kSize * kScale), int(kSize * kScale));
  // Set before the painter opens the pixmap, since an active painter does not take up a later
  // change. From here on the drawing is in 32 by 32 units.
  picture.setDevicePixelRatio(kScale);
  // A new pixmap's contents are undefined until it is filled.
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  // Tools that act where they point carry a cross-hair at the hot spot; the
  // hand, move and rotate cursors point from their centre.
  const bool centred = name == "MOVE" || name == "HANDMOVE" || name == "MOVELINK" ||
                       name == "ROT" || name == "HANDROT";
  const bool topLeft = Starts(name, "ZOOM");
  QPoint hotSpot(8, 8);
  if (centred) hotSpot = QPoint(16, 16);
  if (topLeft) hotSpot = QPoint(9, 9);
  // The zoom cursors go without a cross-hair because their lens already surrounds the hot spot.
  if (!centred && !topLeft) {
    p.save();
    Stroke(p, Cross(8, 8, 7, 2));
    p.restore();
  }
  // The sign is drawn after the picture so that it lies on top where the two overlap.
  Stroke(p, ToolPicture(name));
  Badge(p, name);
  // Painting has to be finished before the cursor takes its copy of the pixmap.
  p.end();
  return QCursor(picture, hotSpot.x(), hotSpot.y());
}

}  // namespace

const char* CursorResourceName(int slot) {
  // A slot out of range and a free slot both give null, so callers need only one test before they
  // index the table.
  if (slot < kFirstSlot || slot > kLastSlot) return nullptr;
  return kNames[slot - kFirstSlot];
}

void LoadScreenCursors() {
  if (loaded) return;
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    // Free slots are skipped and keep a default-built QCursor.
    if (const char* name = CursorResourceName(slot)) Table()[slot - kFirstSlot] = Draw(name);
  }
  // Set only after the loop, so a drawing that ends in an exception is started again by the next
  // call.
  loaded = true;
}

QCursor GetScreenCursor(int slot) {
  // This test also keeps the index below within the table, and an unknown slot does not set off
  // the drawing.
  if (CursorResourceName(slot) == nullptr) return QCursor(Qt::ArrowCursor);
  LoadScreenCursors();
  return Table()[slot - kFirstSlot];
}

}  // namespace gesk
