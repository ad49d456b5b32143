#pragma once

// The two parts of a layered document as one pair: the mark in the binary
// part that names the XML part it was written with, putting both parts in
// place together, and making a pair whole again after a save that was cut
// off between its two renames.

#include <string>

class TiXmlDocument;

namespace gesk {

class CPackerDecode;
class CPackerEncode;
class CReplaceFile;

// The binary part beside an XML part: its extension replaced by ".kvxbin".
// Empty for a path whose file name has no extension.
std::string LayeredBinaryPath(const std::string& xmlPath);

// The chunks of the binary part that hold the pair's mark: its times and
// revision, and the save's own id.
inline constexpr const char* kPairChunk = "pair";
inline constexpr const char* kPairIdChunk = "pairid";
// The attribute of the XML part's "UpdateTime" that holds the save's id.
inline constexpr const char* kPairIdAttribute = "pairId";

// The mark of an XML part. The time hashes of its creation and update times
// and its revision, as they stand in the file, are the same for two new
// documents first saved to one path within a second; the id, drawn at
// random for every save, tells them apart. Parts written before saves had
// an id have none, and their binary parts no id chunk.
struct TPairMark {
  std::string times;  // empty when the XML part has no times at all
  std::string id;
};
TPairMark PairMarkOfXml(const TiXmlDocument& xml);

// A new id for a save: 64 bits of the system's random source, mixed with
// the moment and the process, as 16 lower-case hex digits.
std::string NewPairId();

// Whether a binary part belongs with an XML part of that mark: it carries
// the same times and the same id (both without one counting as the same),
// or no mark at all (written before parts were marked, or by another
// program).
bool PairMarkMatches(const CPackerDecode& chunks, const TPairMark& xmlMark);

// Puts two staged files in place, the binary part first. The old binary part
// is kept meanwhile in a hidden folder beside it (".kvkeep-" followed by a
// digest of its name, the process and a random part), so that it can be put
// back when the XML part cannot follow, and so that a pair whose save was
// cut off between the two renames can be made whole by the next open.
// Nothing of the old pair is lost on any failure.
bool InstallPair(CPackerEncode& binary, CReplaceFile& xml);

// Makes the pair of the XML part at xmlTarget (links already followed) whole
// again when a save that was cut off left an old binary part kept aside:
// the kept part that belongs with the XML part goes back in place; kept
// parts that are no longer needed go. Parts kept by a save still running in
// another process are left alone, and nothing is changed when no kept part
// belongs with the XML part.
void RepairLayeredPair(const std::string& xmlTarget);

}  // namespace gesk
