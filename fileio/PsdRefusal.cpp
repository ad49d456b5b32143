#include "fileio/PsdRefusal.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "fileio/FileBytes.h"
#include "fileio/PsdBytes.h"
#include "fileio/PsdParse.h"

namespace gesk {

namespace {

constexpr size_t kHeaderBytes = 26;
constexpr int kPsdModeCmyk = 4;
constexpr uint16_t kMaxLayerChannels = 56;
// Channel compressions 2 and 3: ZIP without and with prediction.
bool IsZip(uint16_t compression) { return compression == 2 || compression == 3; }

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

// Whether any layer channel or the composite is ZIP-compressed. The walk
// follows the lengths the file gives and ends quietly where they lead past
// its end.
bool HasZipChannels(std::span<const uint8_t> file) {
  CPsdCursor in(file.data(), file.size());
  in.Seek(kHeaderBytes);
  in.Skip(in.U32());  // colour mode data
  in.Skip(in.U32());  // image resources
  const uint32_t section = in.U32();
  if (in.Failed()) return false;
  const size_t sectionAt = in.Position();
  const uint32_t layerInfo = in.U32();
  const size_t infoEnd = in.Position() + layerInfo;
  if (layerInfo > 0 && !in.Failed()) {
    const int count = std::abs(int(in.I16()));
    std::vector<uint32_t> lengths;
    for (int i = 0; i < count && !in.Failed(); ++i) {
      in.Skip(16);  // top, left, bottom, right
      const uint16_t channels = in.U16();
      if (channels > kMaxLayerChannels) return false;
      for (uint16_t c = 0; c < channels && !in.Failed(); ++c) {
        in.Skip(2);  // channel id
        lengths.push_back(in.U32());
      }
      in.Skip(12);  // blend signature and key, opacity, clipping, flags, filler
      in.Skip(in.U32());
    }
    for (uint32_t length : lengths) {
      if (in.Failed() || in.Position() >= infoEnd) break;
      if (IsZip(in.U16())) return true;
      if (length >= 2) in.Skip(length - 2);
    }
  }
  if (!in.Seek(sectionAt) || !in.Skip(section)) return false;
  return IsZip(in.U16()) && !in.Failed();
}

}  // namespace

EPsdRefusal ProbePsdRefusal(std::span<const uint8_t> file) {
  const EPsdRefusal header = FromHeader(file);
  if (header != EPsdRefusal::kNone || file.size() < kHeaderBytes ||
      !HasPsdSignature(file.data(), file.size()))
    return header;
  return HasZipChannels(file) ? EPsdRefusal::kZip : EPsdRefusal::kNone;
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
  const int language = GetLanguageIndex(GetLanguageOption());
  // The third language slot holds no texts, as in the message catalogue.
  if (language != 0 && language != 1) return {};
  const bool english = language == 1;
  const char* text = "";
  switch (why) {
    case EPsdRefusal::kNone:
      return {};
    case EPsdRefusal::kLargeDocument:
      text = english ? "Large document format (PSB) files cannot be read."
                     : "ラージドキュメント形式 (PSB) のファイルは読み込めません。";
      break;
    case EPsdRefusal::kDeepChannels:
      text = english ? "Only 8 bits per channel can be read; this file has 16 or 32."
                     : "16 / 32 ビット/チャンネルの画像は読み込めません。"
                       "8 ビット/チャンネルで保存してください。";
      break;
    case EPsdRefusal::kCmyk:
      text = english ? "CMYK images cannot be read; save the file in RGB."
                     : "CMYK カラーの画像は読み込めません。RGB カラーで保存してください。";
      break;
    case EPsdRefusal::kZip:
      text = english ? "ZIP-compressed channels cannot be read; save without compression or "
                       "with RLE."
                     : "ZIP 圧縮されたチャンネルは読み込めません。"
                       "圧縮なしか RLE 圧縮で保存してください。";
      break;
  }
  return Utf8ToSjis(text);
}

}  // namespace gesk
