#include "docfile/LayeredPair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "base/PathHelpers.h"
#include "base/ReplaceFile.h"
#include "base/XmlHelpers.h"
#include "document/Packer.h"

namespace gesk {

namespace {

// The mark's chunks hold three short texts and sixteen digits; anything
// longer is no mark.
constexpr uint32_t kMaxMarkBytes = 256;
// The kept file inside a keep folder.
constexpr const char* kKeptName = "/old";
// The kind of name of the keep folders beside a binary part.
constexpr const char* kKeepKind = ".kvkeep-";

// The keep folders of the binary part whose save has ended: by this process,
// or by one that no longer runs.
std::vector<std::string> EndedKeeps(const std::string& binaryTarget) {
  return EndedSaveEntries(GetFolderPath(binaryTarget), SaveEntryPrefix(kKeepKind, binaryTarget),
                          true);
}

void RemoveKeep(const std::string& keep) {
  unlink((keep + kKeptName).c_str());
  rmdir(keep.c_str());
}

std::string Attribute(const TiXmlElement* e, const char* name) {
  return e != nullptr ? XmlGetAttribute(e, name) : std::string();
}

// Whether the binary part in that file belongs with an XML part of the mark.
bool FileBelongs(const std::string& path, const TPairMark& xmlMark) {
  CPackerDecode chunks;
  return chunks.Open(path) && PairMarkMatches(chunks, xmlMark);
}

}  // namespace

TPairMark PairMarkOfXml(const TiXmlDocument& xml) {
  const TiXmlElement* root = xml.FirstChildElement("Kelvor");
  if (root == nullptr) return {};
  const TiXmlElement* created = root->FirstChildElement("CreateTime");
  const TiXmlElement* updated = root->FirstChildElement("UpdateTime");
  if (created == nullptr && updated == nullptr) return {};
  return {Attribute(created, "timeHash") + " " + Attribute(updated, "timeHash") + " " +
              Attribute(updated, "rev"),
          Attribute(updated, kPairIdAttribute)};
}

std::string NewPairId() {
  uint64_t id = 0;
  try {
    std::random_device device;
    const uint64_t high = device();
    const uint64_t low = device();
    id = high << 32 | (low & 0xFFFFFFFFu);
  } catch (...) {
    // Without a random device the moment and the process below still set
    // the saves apart.
  }
  const auto now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  id ^= (now * 0x9E3779B97F4A7C15u) ^ (uint64_t(getpid()) << 40);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(id));
  return text;
}

bool PairMarkMatches(const CPackerDecode& chunks, const TPairMark& xmlMark) {
  TPackerHeader header;
  std::unique_ptr<uint8_t[]> data;
  if (!chunks.ReadChunk(kPairChunk, kMaxMarkBytes, header, data)) return true;
  auto text = [&] {
    const size_t size = data ? header.uncompressedSize : 0;
    return std::string(reinterpret_cast<const char*>(data.get()), size);
  };
  if (text() != xmlMark.times) return false;
  // A binary part without an id was written before saves had one.
  data.reset();
  const bool hasId = chunks.ReadChunk(kPairIdChunk, kMaxMarkBytes, header, data);
  return (hasId ? text() : std::string()) == xmlMark.id;
}

bool InstallPair(CPackerEncode& binary, CReplaceFile& xml) {
  const std::string target = binary.Target();
  struct stat st;
  const bool hadOld = lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  std::string keepFolder, keep;
  bool keptByLink = false;
  auto dropKeep = [&] {
    if (!keep.empty()) unlink(keep.c_str());
    if (!keepFolder.empty()) rmdir(keepFolder.c_str());
  };
  if (hadOld) {
    std::string pattern = GetFolderPath(target) + SaveEntryPrefix(kKeepKind, target) +
                          std::to_string(getpid()) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      binary.Discard();
      xml.Discard();
      return false;
    }
    keepFolder = pattern;
    keep = keepFolder + kKeptName;
    keptByLink = link(target.c_str(), keep.c_str()) == 0;
    // A file system without hard links: the old part moves aside instead.
    if (!keptByLink && ReplaceFileCalls().rename(target.c_str(), keep.c_str()) != 0) {
      keep.clear();
      dropKeep();
      binary.Discard();
      xml.Discard();
      return false;
    }
  }
  auto restore = [&] {
    if (!hadOld) {
      unlink(target.c_str());
      return;
    }
    // The kept file stays where it is when it cannot go back.
    if (ReplaceFileCalls().rename(keep.c_str(), target.c_str()) == 0) keep.clear();
  };
  if (!binary.Install()) {
    xml.Discard();
    // With a link the old part never left; moved aside, it goes back.
    if (hadOld && !keptByLink) restore();
    if (keptByLink || keep.empty()) dropKeep();
    return false;
  }
  if (!xml.Install()) {
    restore();
    // A kept part that could not go back is the only copy left: it stays.
    if (keep.empty()) dropKeep();
    return false;
  }
  dropKeep();
  // The pair is whole and new: what earlier saves of it kept is of no use.
  for (const std::string& ended : EndedKeeps(target))
    if (ended != keepFolder) RemoveKeep(ended);
  return true;
}

std::string LayeredBinaryPath(const std::string& xmlPath) {
  const std::string binary = ReplaceExtension(xmlPath, ".kvxbin");
  return binary == xmlPath ? std::string() : binary;
}

void RepairLayeredPair(const std::string& xmlTarget) {
  const std::string binaryTarget = LayeredBinaryPath(xmlTarget);
  if (binaryTarget.empty()) return;
  const std::vector<std::string> keeps = EndedKeeps(binaryTarget);
  if (keeps.empty()) return;
  TiXmlDocument xml;
  if (!XmlLoadFile(xml, xmlTarget)) return;
  const TPairMark mark = PairMarkOfXml(xml);
  bool whole = FileBelongs(binaryTarget, mark);
  for (size_t i = 0; i < keeps.size() && !whole; ++i) {
    const std::string kept = keeps[i] + kKeptName;
    whole = FileBelongs(kept, mark) && rename(kept.c_str(), binaryTarget.c_str()) == 0;
  }
  // Kept parts go only once the pair is whole: until then each may be the
  // one that belongs.
  if (!whole) return;
  for (const std::string& keep : keeps) RemoveKeep(keep);
}

}  // namespace gesk
