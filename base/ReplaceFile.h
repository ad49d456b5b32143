#pragma once

#include <cstdio>
#include <string>

namespace gesk {

// Writes a file through a temporary beside it, so that a save that fails
// half-way never destroys the file the user already has. Open creates the
// temporary; Commit flushes it and renames it over the target; a file that is
// not committed (a failed write, or destruction without Commit) is removed.
// A target that is a symbolic link is replaced at the file the link names.
class CReplaceFile {
 public:
  CReplaceFile() = default;
  ~CReplaceFile();
  CReplaceFile(const CReplaceFile&) = delete;
  CReplaceFile& operator=(const CReplaceFile&) = delete;

  // Creates the temporary for path; false when it cannot be created.
  bool Open(const std::string& path);
  // The open stream, or null.
  FILE* Stream() const { return stream_; }
  // Closes the temporary and moves it into place; false (and the temporary
  // removed, the target untouched) when any step fails.
  bool Commit();
  // Closes and removes the temporary, leaving the target as it was.
  void Discard();

 private:
  FILE* stream_ = nullptr;
  std::string target_;
  std::string temporary_;
};

}  // namespace gesk
