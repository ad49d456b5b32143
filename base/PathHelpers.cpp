/*
 * Scans Shift_JIS text for a character and takes '/'-separated paths apart by plain byte searches.
 * The extension functions first cut the path down to its file name through GetFileName, so a dot
 * in a folder name is not mistaken for the start of an extension.
 */
#include "base/PathHelpers.h"

namespace gesk {

bool IsSingleByteChar(unsigned char byte) {
  return !((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

// Scans forward because a byte's role depends on the one before it: in 0x95 0x5C 0x5C the first
// 0x5C is skipped as a trail byte and the result is 2. A NUL ends the scan.
int FindLastChar(const std::string& text, char c) {
  int found = -1;
  const size_t n = text.size();
  for (size_t i = 0; i < n && text[i] != '\0'; ++i) {
    if (!IsSingleByteChar(static_cast<unsigned char>(text[i]))) {
      ++i;  // skip the trail byte; a lead byte at the end ends the scan
      continue;
    }
    if (text[i] == c) found = static_cast<int>(i);
  }
  return found;
}

std::string GetFileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The last dot decides, so "a.tar.gz" gives ".gz", and ".profile" is all extension.
std::string GetFileExtension(const std::string& path) {
  const std::string name = GetFileName(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string GetFolderPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
  const std::string name = GetFileName(path);
  const size_t dot = name.rfind('.');
  // Only a dot of the file name counts, so "/a.d/b" keeps its folder.
  if (name.empty() || dot == std::string::npos) return path;
  // Turns the dot's place in the name into one in the path: "/a/b.txt" has 8 bytes, its name 5 and
  // the dot is at 1, so 4 bytes, "/a/b", are kept.
  return path.substr(0, path.size() - name.size() + dot) + extension;
}

std::string AddTrailingBackslash(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + '/';
}

bool IsValidFileName(const std::string& name) {
  if (name.empty()) return false;
  return name.find_first_of("\\/:*?<>|") == std::string::npos;
}

}  // namespace gesk
