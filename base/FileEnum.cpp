#include "base/FileEnum.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

namespace gesk {

namespace {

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

struct TEntry {
  std::string name;
  bool isFolder;
};

// The entries of one folder, read whole so that the folder is closed again
// before any sub-folder is opened; false when it cannot be read. Links are
// followed to see what they name.
bool ReadFolder(const std::string& folder, std::vector<TEntry>& entries) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    entries.push_back({name, fstatat(dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)});
  }
  closedir(dir);
  return true;
}

using FolderId = std::pair<dev_t, ino_t>;

bool FirstVisit(const std::string& folder, std::set<FolderId>& seen) {
  struct stat st;
  if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
  return seen.insert({st.st_dev, st.st_ino}).second;
}

// A path no system call takes; the first one is kept for the message.
bool TooLong(const std::string& path, std::string& first) {
  if (path.size() < PATH_MAX) return false;
  if (first.empty()) first = path;
  return true;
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

// The walk keeps one path text, grown and cut back as it goes down and up,
// and for each open level the entries still to visit, so its memory grows
// with the depth only linearly.
bool CFileEnum::Enumerate(const std::string& folder, bool recursive) {
  struct TLevel {
    std::vector<TEntry> entries;
    size_t next = 0;
    size_t pathLength = 0;
  };
  std::vector<TLevel> levels;
  std::set<FolderId> seen;
  std::string path = WithSlash(folder);
  bool whole = true;
  // Opens the folder that path names as a new level.
  auto enter = [&] {
    if (TooLong(path, tooLong_)) {
      whole = false;
      return;
    }
    TLevel level;
    level.pathLength = path.size();
    if (FirstVisit(path, seen) && ReadFolder(path, level.entries))
      levels.push_back(std::move(level));
  };
  enter();
  while (!levels.empty()) {
    TLevel& level = levels.back();
    if (level.next == level.entries.size()) {
      levels.pop_back();
      continue;
    }
    const TEntry& entry = level.entries[level.next++];
    path.resize(level.pathLength);
    path += entry.name;
    if (entry.isFolder) {
      if (recursive) {
        path += '/';
        enter();
      }
    } else if (TooLong(path, tooLong_)) {
      whole = false;
    } else if (AcceptsExtension(LowerExtension(entry.name))) {
      paths_.push_back(path);
    }
  }
  return whole;
}

std::string CFileEnum::GetPath(int index) const { return PathAt(paths_, index); }

bool CFolderEnum::Enumerate(const std::string& folder) {
  const std::string base = WithSlash(folder);
  if (TooLong(base, tooLong_)) return false;
  std::vector<TEntry> entries;
  ReadFolder(base, entries);
  bool whole = true;
  for (const TEntry& entry : entries) {
    if (!entry.isFolder) continue;
    if (TooLong(base + entry.name, tooLong_)) {
      whole = false;
    } else {
      paths_.push_back(base + entry.name);
    }
  }
  return whole;
}

std::string CFolderEnum::GetPath(int index) const { return PathAt(paths_, index); }

}  // namespace gesk
