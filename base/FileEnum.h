#pragma once

#include <string>
#include <vector>

namespace gesk {

// Lists the files of a folder whose extension passes a filter, optionally
// descending into sub-folders (depth first: a sub-folder's files are listed
// where the sub-folder was met). Paths are the folder text followed by the
// name; a folder given without a trailing '/' gets one. Entries come in the
// order the file system gives them; hidden files are listed too. A folder
// reached twice (through a link) is visited once. Nothing is ever removed, so
// one object serves one listing.
class CFileEnum {
 public:
  // Adds an extension to the filter, in lower case with its dot (".png").
  void AddExtension(const std::string& extension);
  // True when the filter is empty or holds the extension exactly.
  bool AcceptsExtension(const std::string& extension) const;
  void Enumerate(const std::string& folder, bool recursive);
  int GetCount() const { return static_cast<int>(paths_.size()); }
  // The empty text for an index out of range.
  std::string GetPath(int index) const;

 private:
  std::vector<std::string> paths_;
  std::vector<std::string> extensions_;
};

// Lists the immediate sub-folders of a folder (hidden ones too), each as the
// folder text followed by the name, without a trailing '/'.
class CFolderEnum {
 public:
  void Enumerate(const std::string& folder);
  int GetCount() const { return static_cast<int>(paths_.size()); }
  std::string GetPath(int index) const;

 private:
  std::vector<std::string> paths_;
};

}  // namespace gesk
