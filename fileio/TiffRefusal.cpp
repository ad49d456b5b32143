/*
 * Finds out why a TIFF is refused and words that reason as a message in two languages. The probe
 * checks the header, walks the first directory once to collect plain facts, and then picks a
 * single reason from them in a fixed order of precedence. No pixels are decoded, and the bounds of
 * each read are tested before it is made. The text function needs only the resulting reason and
 * its one number, so it can run after the file's bytes are gone.
 */
#include "fileio/TiffRefusal.h"

#include <string>

#include "base/LittleEndian.h"
#include "fileio/FileBytes.h"
#include "fileio/RefusalText.h"

namespace gesk {

namespace {

enum : uint16_t {
  kTagBitsPerSample = 258,
  kTagCompression = 259,
  kTagPhotometric = 262,
  kTagSamplesPerPixel = 277,
  kTagPlanarConfiguration = 284,
  kTagTileWidth = 322,
  kTagTileOffsets = 324,
  kTagExtraSamples = 338,
};
constexpr uint16_t kTypeShort = 3;
constexpr uint32_t kPalettePhotometric = 3;
constexpr uint32_t kRgbPhotometric = 2;
// More BitsPerSample values than any colour model with its extras has.
constexpr uint32_t kMaxSamples = 16;

// Reads of one byte order, each checked against the file's end.
class CTiffBytes {
 public:
  CTiffBytes(std::span<const uint8_t> file, bool bigEndian) : file_(file), big_(bigEndian) {}

  // Comparing at first keeps the subtraction from wrapping, and at + bytes is never formed, so
  // huge values cannot overflow. In a 100-byte file, at 96 allows 4 bytes but not 5.
  bool Has(uint64_t at, uint64_t bytes) const {
    return at <= file_.size() && bytes <= file_.size() - at;
  }
  // Makes no bounds test of its own: the caller must already have covered both bytes with Has or a
  // size test. Big-endian bytes 00 2A load as 0x2A00 and swap to 0x002A, which is 42.
  uint16_t U16(size_t at) const {
    const uint8_t* p = file_.data() + at;
    const auto v = uint16_t(p[0] | p[1] << 8);
    return big_ ? Swap16(v) : v;
  }
  uint32_t U32(size_t at) const {
    const uint32_t v = LoadLE32(file_.data() + at);
    return big_ ? Swap32(v) : v;
  }

 private:
  std::span<const uint8_t> file_;
  bool big_;
};

// What the first directory says, as far as the file holds it.
struct TDirectoryFacts {
  // The defaults stand for absent entries and are chosen so that a missing tag gives no reason for
  // refusal.
  uint32_t compression = 1;
  uint32_t photometric = 0;
  uint32_t samples = 1;
  uint32_t planar = 1;
  uint32_t oddBits = 0;  // the first BitsPerSample value other than 1 and 8
  bool tiled = false;
  bool extraSamples = false;
};

// Needs a file of at least 8 bytes, as the offset at 4 is read unchecked. On false, facts is
// untouched.
bool ReadDirectory(const CTiffBytes& in, TDirectoryFacts& facts) {
  const uint32_t directory = in.U32(4);
  if (directory < 8 || !in.Has(directory, 2)) return false;
  const size_t count = in.U16(directory);
  // The sum is taken in 64 bits because an offset near 4 GiB would wrap in 32. Once this passes,
  // all the 12-byte entries can be read without further tests.
  if (!in.Has(uint64_t(directory) + 2, uint64_t(count) * 12)) return false;
  for (size_t i = 0; i < count; ++i) {
    const size_t e = directory + 2 + 12 * i;
    const uint16_t tag = in.U16(e), type = in.U16(e + 2);
    // The width of the value read matters in big-endian files: a SHORT 5 is stored as 00 05 00 00,
    // which read as 32 bits would be 0x50000.
    const uint32_t n = in.U32(e + 4);
    // A SHORT lies in the first two bytes of the value field.
    const uint32_t scalar = type == kTypeShort ? in.U16(e + 8) : in.U32(e + 8);
    switch (tag) {
      case kTagBitsPerSample: {
        // The break leaves the switch only, so an unusable entry is skipped and the remaining ones
        // still count.
        if (type != kTypeShort || n == 0 || n > kMaxSamples) break;
        // Two SHORTs fill the four-byte value field; from three on, as with RGB, the field holds
        // an offset to them instead.
        const uint64_t at = n <= 2 ? e + 8 : in.U32(e + 8);
        if (!in.Has(at, uint64_t(n) * 2)) break;
        // Stops at the first odd value: 16, 16, 16 gives 16, while 8, 8, 8 leaves 0.
        for (uint32_t k = 0; k < n && facts.oddBits == 0; ++k) {
          const uint16_t bits = in.U16(size_t(at) + 2 * k);
          if (bits != 1 && bits != 8) facts.oddBits = bits;
        }
        break;
      }
      case kTagCompression:
        facts.compression = scalar;
        break;
      case kTagPhotometric:
        facts.photometric = scalar;
        break;
      case kTagSamplesPerPixel:
        facts.samples = scalar;
        break;
      case kTagPlanarConfiguration:
        facts.planar = scalar;
        break;
      case kTagTileWidth:
      case kTagTileOffsets:
        facts.tiled = true;
        break;
      case kTagExtraSamples:
        facts.extraSamples = n > 0;
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace

// The size test also covers the fixed header reads at 2 and 4. Each early return hands back the
// refusal as constructed.
TTiffRefusal ProbeTiffRefusal(std::span<const uint8_t> file) {
  TTiffRefusal refusal;
  if (file.size() < 8) return refusal;
  const bool little = file[0] == 'I' && file[1] == 'I';
  const bool big = file[0] == 'M' && file[1] == 'M';
  if (!little && !big) return refusal;
  const CTiffBytes in(file, big);
  if (in.U16(2) != 42) return refusal;
  TDirectoryFacts facts;
  if (!ReadDirectory(in, facts)) return refusal;
  // Beyond its colours: one grey or three RGB samples per pixel.
  const uint32_t colours = facts.photometric == kRgbPhotometric ? 3 : 1;
  // The first match wins, so an LZW file in tiles is reported as compressed.
  if (facts.compression != 1) {
    refusal.why = ETiffRefusal::kCompressed;
    refusal.compression = facts.compression;
  } else if (facts.tiled) {
    refusal.why = ETiffRefusal::kTiled;
  } else if (facts.photometric == kPalettePhotometric) {
    // Tested before the sample width, so a 4-bit palette file is reported as a palette, not as
    // 4-bit samples.
    refusal.why = ETiffRefusal::kPalette;
  } else if (facts.oddBits != 0) {
    refusal.why = ETiffRefusal::kSampleBits;
    refusal.bits = facts.oddBits;
  } else if (facts.photometric > kRgbPhotometric) {
    // CMYK, YCbCr, CIELab and the other colour models: their samples are
    // no alpha, and no other reason below would let the file open.
  } else if (facts.extraSamples || facts.samples > colours) {
    // Four samples exceed the 3 of RGB and two exceed the 1 of grey; a non-empty ExtraSamples
    // entry is enough by itself.
    refusal.why = ETiffRefusal::kAlpha;
  } else if (facts.planar == 2) {
    refusal.why = ETiffRefusal::kPlanar;
  } else if (big) {
    // Comes last, so byte order is blamed only when no other reason was found.
    refusal.why = ETiffRefusal::kBigEndian;
  }
  return refusal;
}

TTiffRefusal ProbeTiffRefusal(const std::string& path) {
  TTiffRefusal found;
  // The result is ignored: if the callback is not run, found simply keeps its initial state.
  WithFileBytes(path, [&](std::span<const uint8_t> file) {
    found = ProbeTiffRefusal(file);
    return true;
  });
  return found;
}

std::string TiffRefusalText(const TTiffRefusal& refusal) {
  switch (refusal.why) {
    case ETiffRefusal::kNone:
      break;
    case ETiffRefusal::kCompressed: {
      // The schemes the common writers offer, by their names there.
      const char* scheme = nullptr;
      switch (refusal.compression) {
        case 2:
          scheme = "CCITT RLE";
          break;
        case 3:
          scheme = "CCITT G3";
          break;
        case 4:
          scheme = "CCITT G4";
          break;
        case 5:
          scheme = "LZW";
          break;
        // Old-style and new-style JPEG have separate codes, as do the two Deflate codes below;
        // each pair shares one name.
        case 6:
        case 7:
          scheme = "JPEG";
          break;
        case 8:
        case 32946:
          scheme = "ZIP (Deflate)";
          break;
        case 32773:
          scheme = "PackBits";
          break;
        default:
          return RefusalText("圧縮された TIFF は読み込めません。圧縮なしで保存してください。",
                             "Compressed TIFF files cannot be read; save without compression.");
      }
      // scheme cannot be null here, since the default case has already returned.
      const std::string name = scheme;
      return RefusalText(
          (name + " 圧縮された TIFF は読み込めません。圧縮なしで保存してください。").c_str(),
          (name + "-compressed TIFF files cannot be read; save without compression.").c_str());
    }
    case ETiffRefusal::kTiled:
      return RefusalText("タイル形式の TIFF は読み込めません。ストリップ形式で保存してください。",
                         "Tiled TIFF files cannot be read; save the image in strips.");
    case ETiffRefusal::kSampleBits: {
      const std::string bits = std::to_string(refusal.bits);
      return RefusalText(
          (bits + " ビット/サンプルの TIFF は読み込めません。"
                  "8 ビット/サンプルか白黒 2 値で保存してください。")
              .c_str(),
          ("Only 8-bit and 1-bit samples can be read; this file has " + bits + ".").c_str());
    }
    case ETiffRefusal::kPalette:
      return RefusalText(
          "インデックスカラー (パレット) の TIFF は読み込めません。"
          "RGB カラーかグレースケールで保存してください。",
          "Palette (indexed colour) TIFF files cannot be read; save in RGB or greyscale.");
    case ETiffRefusal::kAlpha:
      return RefusalText(
          "アルファチャンネルのある TIFF は読み込めません。"
          "アルファチャンネルなしで保存してください。",
          "TIFF files with an alpha channel cannot be read; save without alpha.");
    case ETiffRefusal::kPlanar:
      return RefusalText(
          "チャンネルごとに分かれた (プラナー形式の) TIFF は読み込めません。"
          "インターリーブ形式で保存してください。",
          "TIFF files with separate colour planes cannot be read; save them interleaved.");
    case ETiffRefusal::kBigEndian:
      return RefusalText(
          "ビッグエンディアン (Macintosh) の TIFF は読み込めません。"
          "リトルエンディアン (IBM PC) のバイト順で保存してください。",
          "Big-endian (Macintosh) TIFF files cannot be read; save with the little-endian (IBM "
          "PC) byte order.");
  }
  // Reached for kNone: an empty string means there is no particular reason to show.
  return {};
}

}  // namespace gesk
