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
//
// A folder that is missing or cannot be read is passed over quietly. A path
// that reaches the system's limit (PATH_MAX bytes) cannot be opened by
// anyone: Enumerate lists everything else, returns false and keeps the first
// such path for the message.
class CFileEnum {
 public:
  // Adds an extension to the filter, in lower case with its dot (".png").
  void AddExtension(const std::string& extension);
  // True when the filter is empty or holds the extension exactly.
  bool AcceptsExtension(const std::string& extension) const;
  bool Enumerate(const std::string& folder, bool recursive);
  int GetCount() const { return static_cast<int>(paths_.size()); }
  // The empty text for an index out of range.
  std::string GetPath(int index) const;
  // The first path that was too long, or the empty text.
  const std::string& TooLongPath() const { return tooLong_; }

 private:
  std::vector<std::string> paths_;
  std::vector<std::string> extensions_;
  std::string tooLong_;
};

// Lists the immediate sub-folders of a folder (hidden ones too), each as the
// folder text followed by the name, without a trailing '/'. Paths that are
// too long are handled as by CFileEnum.
class CFolderEnum {
 public:
  bool Enumerate(const std::string& folder);
  int GetCount() const { return static_cast<int>(paths_.size()); }
  std::string GetPath(int index) const;
  const std::string& TooLongPath() const { return tooLong_; }

 private:
  std::vector<std::string> paths_;
  std::string tooLong_;
};

}  // namespace gesk
