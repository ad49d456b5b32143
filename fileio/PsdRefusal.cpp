#include "fileio/PsdRefusal.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include "fileio/FileBytes.h"
#include "fileio/PsdBytes.h"
#include "fileio/PsdParse.h"
#include "fileio/RefusalText.h"

namespace gesk {

namespace {

constexpr size_t kHeaderBytes = 26;
constexpr int kPsdModeCmyk = 4;
constexpr uint16_t kMaxLayerChannels = 56;
// Channel compressions 2 and 3: ZIP without and with prediction.
bool IsZip(uint16_t compression) { return compression == 2 || compression == 3; }

// The colour mode field of a file whose header is all there.
uint16_t PsdModeOf(std::span<const uint8_t> file) { return uint16_t(file[24] << 8 | file[25]); }

// What the header alone tells; kNone also for no PSD at all.
EPsdRefusal FromHeader(std::span<const uint8_t> file) {
  if (file.size() < kHeaderBytes || !HasPsdSignature(file.data(), file.size()))
    return EPsdRefusal::kNone;
  CPsdCursor in(file.data(), file.size());
  TPsdInfo info;
  if (!ReadPsdHeaderFields(in, info)) return EPsdRefusal::kNone;
  if (info.version == 2) return EPsdRefusal::kLargeDocument;
  if (info.version != 1) return EPsdRefusal::kNone;
  if (info.depth == 16 || info.depth == 32) return EPsdRefusal::kDeepChannels;
  if (info.mode == kPsdModeCmyk) return EPsdRefusal::kCmyk;
  return EPsdRefusal::kNone;
}

// What the layer and mask section and the composite show: whether the
// file has layer records, and whether any layer channel or the composite
// is ZIP-compressed. The walk follows the lengths the file gives and ends
// quietly where they lead past its end; the composite is looked at where
// the section's length says, however the section itself reads.
struct TSectionFacts {
  bool hasLayers = false;
  bool zip = false;
};

TSectionFacts ReadSectionFacts(std::span<const uint8_t> file) {
  TSectionFacts facts;
  CPsdCursor in(file.data(), file.size());
  in.Seek(kHeaderBytes);
  in.Skip(in.U32());  // colour mode data
  in.Skip(in.U32());  // image resources
  const uint32_t section = in.U32();
  if (in.Failed()) return facts;
  const size_t sectionAt = in.Position();
  if (section >= 4) {
    const uint32_t layerInfo = in.U32();
    const size_t infoEnd = in.Position() + layerInfo;
    if (layerInfo > 0 && !in.Failed()) {
      const int count = std::abs(int(in.I16()));
      facts.hasLayers = count > 0 && !in.Failed();
      std::vector<uint32_t> lengths;
      for (int i = 0; i < count && !in.Failed(); ++i) {
        in.Skip(16);  // top, left, bottom, right
        const uint16_t channels = in.U16();
        if (channels > kMaxLayerChannels) return facts;
        for (uint16_t c = 0; c < channels && !in.Failed(); ++c) {
          in.Skip(2);  // channel id
          lengths.push_back(in.U32());
        }
        in.Skip(12);  // blend signature and key, opacity, clipping, flags, filler
        in.Skip(in.U32());
      }
      for (uint32_t length : lengths) {
        if (in.Failed() || in.Position() >= infoEnd) break;
        if (IsZip(in.U16())) facts.zip = true;
        if (length >= 2) in.Skip(length - 2);
      }
    }
  }
  CPsdCursor composite(file.data(), file.size());
  if (!composite.Seek(sectionAt) || !composite.Skip(section)) return facts;
  if (IsZip(composite.U16()) && !composite.Failed()) facts.zip = true;
  return facts;
}

}  // namespace

EPsdRefusal ProbePsdRefusal(std::span<const uint8_t> file) {
  const EPsdRefusal header = FromHeader(file);
  if (header != EPsdRefusal::kNone || file.size() < kHeaderBytes ||
      !HasPsdSignature(file.data(), file.size()))
    return header;
  const TSectionFacts facts = ReadSectionFacts(file);
  if (facts.zip) return EPsdRefusal::kZip;
  // The layers' channels of a Bitmap file hold packed bits, which the
  // layered reader does not take; its composite reads.
  if (facts.hasLayers && PsdModeOf(file) == kPsdModeBitmap) return EPsdRefusal::kBitmapLayers;
  return EPsdRefusal::kNone;
}

EPsdRefusal ProbePsdRefusal(const std::string& path) {
  // The header first: a large document may be more than the whole-file
  // reader takes.
  uint8_t header[kHeaderBytes] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return EPsdRefusal::kNone;
  const EPsdRefusal why = FromHeader(header);
  if (why != EPsdRefusal::kNone || !HasPsdSignature(header, sizeof header)) return why;
  EPsdRefusal found = EPsdRefusal::kNone;
  WithFileBytes(path, [&](std::span<const uint8_t> file) {
    found = ProbePsdRefusal(file);
    return true;
  });
  return found;
}

std::string PsdRefusalText(EPsdRefusal why) {
  switch (why) {
    case EPsdRefusal::kNone:
      break;
    case EPsdRefusal::kLargeDocument:
      return RefusalText("ラージドキュメント形式 (PSB) のファイルは読み込めません。",
                         "Large document format (PSB) files cannot be read.");
    case EPsdRefusal::kDeepChannels:
      return RefusalText(
          "16 / 32 ビット/チャンネルの画像は読み込めません。"
          "8 ビット/チャンネルで保存してください。",
          "Only 8 bits per channel can be read; this file has 16 or 32.");
    case EPsdRefusal::kCmyk:
      return RefusalText("CMYK カラーの画像は読み込めません。RGB カラーで保存してください。",
                         "CMYK images cannot be read; save the file in RGB.");
    case EPsdRefusal::kZip:
      return RefusalText(
          "ZIP 圧縮されたチャンネルは読み込めません。"
          "圧縮なしか RLE 圧縮で保存してください。",
          "ZIP-compressed channels cannot be read; save without compression or with RLE.");
    case EPsdRefusal::kBitmapLayers:
      return RefusalText(
          "モノクロ 2 階調 (ビットマップ) モードの画像のレイヤーは読み込めません。"
          "画像を統合して保存してください。",
          "Layers of Bitmap-mode images cannot be read; flatten the image before saving.");
  }
  return {};
}

}  // namespace gesk
