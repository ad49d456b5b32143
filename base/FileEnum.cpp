#include "base/FileEnum.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <system_error>
#include <utility>

namespace gesk {

namespace {

namespace fs = std::filesystem;

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The extension of a file name from its last dot, dot included, with ASCII
// letters in lower case (other bytes of UTF-8 names stay as they are).
std::string LowerExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = name.substr(dot);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

// Calls visit(name, isFolder) for each entry of folder; errors end the listing
// quietly. Links are followed to see what they name.
template <typename Visit>
void ForEachEntry(const std::string& folder, Visit visit) {
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? "." : folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == "." || name == "..") continue;
    std::error_code typeError;
    const bool isFolder = it->is_directory(typeError);
    visit(name, isFolder && !typeError);
  }
}

using FolderId = std::pair<dev_t, ino_t>;

bool FirstVisit(const std::string& folder, std::set<FolderId>& seen) {
  struct stat st;
  if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
  return seen.insert({st.st_dev, st.st_ino}).second;
}

void EnumerateFiles(const std::string& folder, bool recursive,
                    const std::function<bool(const std::string&)>& accepts,
                    std::vector<std::string>& paths, std::set<FolderId>& seen) {
  if (!FirstVisit(folder, seen)) return;
  ForEachEntry(folder, [&](const std::string& name, bool isFolder) {
    if (!isFolder) {
      if (accepts(LowerExtension(name))) paths.push_back(folder + name);
    } else if (recursive) {
      EnumerateFiles(folder + name + "/", recursive, accepts, paths, seen);
    }
  });
}

std::string PathAt(const std::vector<std::string>& paths, int index) {
  if (index < 0 || index >= static_cast<int>(paths.size())) return "";
  return paths[static_cast<size_t>(index)];
}

}  // namespace

void CFileEnum::AddExtension(const std::string& extension) { extensions_.push_back(extension); }

bool CFileEnum::AcceptsExtension(const std::string& extension) const {
  return extensions_.empty() ||
         std::find(extensions_.begin(), extensions_.end(), extension) != extensions_.end();
}

void CFileEnum::Enumerate(const std::string& folder, bool recursive) {
  std::set<FolderId> seen;
  EnumerateFiles(
      WithSlash(folder), recursive,
      [this](const std::string& ext) { return AcceptsExtension(ext); }, paths_, seen);
}

std::string CFileEnum::GetPath(int index) const { return PathAt(paths_, index); }

void CFolderEnum::Enumerate(const std::string& folder) {
  const std::string base = WithSlash(folder);
  ForEachEntry(base, [&](const std::string& name, bool isFolder) {
    if (isFolder) paths_.push_back(base + name);
  });
}

std::string CFolderEnum::GetPath(int index) const { return PathAt(paths_, index); }

}  // namespace gesk
