#pragma once

// The one numbering of blend kinds that every compositor shares. A
// compositor leaves the target unchanged for a kind it does not implement
// (13, negative kinds and kinds above 27 are never implemented).

namespace gesk {

namespace BltKind {
inline constexpr int kCopy = 0;
inline constexpr int kAnd = 1;
inline constexpr int kOr = 2;
inline constexpr int kInvertXor = 3;  // 1 -> 32: invert where set; 1 -> 1: xor
inline constexpr int kSubtract = 4;   // 8 -> 8 subtract; 1-bit targets: clear
inline constexpr int kSubtractInverse = 5;
// Alpha-keeping forms (clipping layers).
inline constexpr int kNormalKeep = 6;
inline constexpr int kAddKeep = 7;
inline constexpr int kMultiplyKeep = 8;
inline constexpr int kOverlayKeep = 9;
inline constexpr int kScreenKeep = 10;
inline constexpr int kInverseKeep = 11;
inline constexpr int kPaintValue = 12;
inline constexpr int kInvertedCoverage = 14;
inline constexpr int kDensity = 15;
inline constexpr int kAlphaExtract = 16;
inline constexpr int kErase = 17;
inline constexpr int kEraseOutside = 18;
inline constexpr int kToggle = 19;
inline constexpr int kColorKey = 20;
inline constexpr int kPalette = 21;
// Alpha-compositing forms (ordinary layers and clip groups).
inline constexpr int kNormal = 22;
inline constexpr int kMultiply = 23;
inline constexpr int kAdd = 24;
inline constexpr int kOverlay = 25;
inline constexpr int kScreen = 26;
inline constexpr int kInverse = 27;
}  // namespace BltKind

// Whether a blit under the kind skips the rows that have no source tile.
// Copy writes zeros, 5 subtracts 255, 14 paints where coverage is 0 and 18
// erases where the source is absent, so they never skip. The rest skip such
// rows, also the few under which zeros still change the target in some
// compositor (an AND, for one): those rows are left as they were.
constexpr bool BltKindSkipsEmptySource(int kind) {
  return kind != BltKind::kCopy && kind != BltKind::kSubtractInverse &&
         kind != BltKind::kInvertedCoverage && kind != BltKind::kEraseOutside;
}

// Whether every compositor of the kind leaves a pixel of the target whose
// alpha is 0 at alpha 0, whatever the source: the kinds that keep the
// target's alpha (6..11) and the erases (17, 18).
constexpr bool BltKindKeepsTransparentTarget(int kind) {
  return (kind >= BltKind::kNormalKeep && kind <= BltKind::kInverseKeep) ||
         kind == BltKind::kErase || kind == BltKind::kEraseOutside;
}

// Whether the 32-bit compositor of the kind leaves the target pixel as it
// is under a source pixel whose alpha is 0: the compositing modes 22..27.
constexpr bool BltKindKeepsTargetUnderTransparent(int kind) {
  return kind >= BltKind::kNormal && kind <= BltKind::kInverse;
}

}  // namespace gesk
