// The file and folder listers against a plain recursive walk with readdir, on
// random folder trees.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/FileEnum.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// The extension of a path: from the last dot of its file part, dot included,
// in lower case; empty when the file part has no dot.
std::string RefExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  // Only the file part is searched, or a dot in a folder name would count: "3a.png/4d" has no
  // extension.
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = file.substr(dot);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The folder's entries in the order readdir gives them, "." and ".." left out.
std::vector<std::string> RefEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

bool RefIsFolder(const std::string& path) {
  // stat follows links, so a link to a folder counts as a folder; a path that cannot be examined
  // counts as a file.
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Files passing the filter, a sub-folder's files listed where the sub-folder
// was met.
void RefFiles(const std::string& folder, const std::vector<std::string>& filter, bool recursive,
              std::vector<std::string>& out) {
  // The folder must end in a slash, since names are appended to it directly. Nothing here guards
  // against link loops, so the walk relies on trees without links, which is what the test builds.
  for (const std::string& name : RefEntries(folder)) {
    const std::string path = folder + name;
    if (RefIsFolder(path)) {
      if (recursive) RefFiles(path + "/", filter, recursive, out);
      // A folder is never listed itself, even when its name, such as "3a.png", would pass the
      // filter.
      continue;
    }
    const std::string ext = RefExtension(path);
    bool pass = filter.empty();
    for (const std::string& f : filter) pass = pass || f == ext;
    if (pass) out.push_back(path);
  }
}

std::vector<std::string> RefFolders(const std::string& folder) {
  std::vector<std::string> out;
  for (const std::string& name : RefEntries(folder))
    if (RefIsFolder(folder + name)) out.push_back(folder + name);
  return out;
}

class FileEnumReference : public ::testing::Test {
 protected:
  TempDir dir_;
};

// Builds 40 random trees and compares both listers with the plain walks: files under three
// filters, each with and without recursion, then the immediate sub-folders of the root.
TEST_F(FileEnumReference, RandomTreesListAsAPlainWalk) {
  static const char* kNames[] = {"a.png", "B.PNG",  "c.png.bak", "d",      ".hidden", ".png",
                                 "e.Jpg", "f.jpeg", "g.tga",     "h.b.mp", "i.bmp",   "j."};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    // A plain remainder of the mt19937 output keeps the tree for a seed the same with every
    // standard library, so the seed printed on failure is enough to build it again.
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    const std::filesystem::path root = dir_.Path() / std::to_string(seed);
    std::vector<std::filesystem::path> folders = {root};
    std::filesystem::create_directories(root);
    const int entries = 5 + pick(60);
    for (int i = 0; i < entries; ++i) {
      const auto& parent = folders[size_t(pick(int(folders.size())))];
      // The index in front keeps names unique, as no entry of kNames starts with a digit: 7 and
      // ".png" give "7.png".
      const std::string name = std::to_string(i) + kNames[pick(std::size(kNames))];
      if (pick(4) == 0) {
        std::filesystem::create_directory(parent / name);
        // Growing the vector can leave parent dangling. The new path is complete before that
        // happens, and parent must not be used after this line.
        folders.push_back(parent / name);
      } else {
        TempDir::Write(parent / name, "x");
      }
    }
    const std::string folder = root.string() + "/";
    // The empty filter accepts every file. The others are in lower case because RefExtension
    // lowers only the path's side: "B.PNG" passes ".png", while "c.png.bak" does not.
    std::vector<std::vector<std::string>> filters = {{}, {".png"}, {".jpg", ".jpeg", ".bmp"}};
    for (const auto& filter : filters) {
      for (const bool recursive : {false, true}) {
        CFileEnum files;
        for (const auto& f : filter) files.AddExtension(f);
        files.Enumerate(folder, recursive);
        std::vector<std::string> got;
        for (int i = 0; i < files.GetCount(); ++i) got.push_back(files.GetPath(i));
        std::vector<std::string> want;
        RefFiles(folder, filter, recursive, want);
        // The order is compared too: both walks read the same unchanged folders and must follow
        // readdir.
        EXPECT_EQ(got, want) << "seed " << seed << " recursive " << recursive;
      }
    }
    CFolderEnum subs;
    subs.Enumerate(folder);
    std::vector<std::string> got;
    for (int i = 0; i < subs.GetCount(); ++i) got.push_back(subs.GetPath(i));
    EXPECT_EQ(got, RefFolders(folder)) << "seed " << seed;
  }
}

}  // namespace
}  // namespace gesk
