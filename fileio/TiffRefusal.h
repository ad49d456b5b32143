#pragma once

// Why the TIFF readers refuse a TIFF file that is well formed: compressed
// pixels, tiles, a palette, samples of other than 1 or 8 bits, an alpha
// channel, separate colour planes or the big-endian byte order. The open
// command names the reason to the user.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace gesk {

enum class ETiffRefusal {
  kNone,
  kCompressed,
  kTiled,
  kPalette,
  kSampleBits,
  kAlpha,
  kPlanar,
  kBigEndian,
};

struct TTiffRefusal {
  ETiffRefusal why = ETiffRefusal::kNone;
  uint32_t compression = 1;  // the Compression tag's value
  uint32_t bits = 8;         // the first BitsPerSample value the reader does not take
};

// The first of these the file's first directory shows, in the order above;
// kNone for a file that shows none of them, is no TIFF or cannot be read.
// Both byte orders are read, so that a big-endian file's other reasons come
// first.
TTiffRefusal ProbeTiffRefusal(std::span<const uint8_t> file);
TTiffRefusal ProbeTiffRefusal(const std::string& path);

// The reason as a sentence for the open command's message (Shift_JIS, in
// the program's language); empty for kNone.
std::string TiffRefusalText(const TTiffRefusal& refusal);

}  // namespace gesk
