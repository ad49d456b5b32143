#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace gesk {

// Writes a file through a temporary beside it, so that a save that fails
// half-way never destroys the file the user already has. Open creates the
// temporary; Commit flushes it to the disk and renames it over the target.
// Anything else (a failed step, Discard, destruction without Commit) removes
// the temporary and leaves the target as it was.
//
// A target that is a symbolic link (or a chain of them, a dangling one
// included) is written at the file the link names, and the link stays. A
// target that exists but is not a regular file (a folder, a named pipe, a
// device) is refused by Open and never replaced.
//
// The temporary has a short hidden name in the target's folder,
// ".kvtmp-<digest of the target's name>-<process>-<random>", so a target of
// any name can be saved; a temporary left behind by a save that was killed is
// recognised by that name and removed by the next save of the same target.
class CReplaceFile {
 public:
  CReplaceFile() = default;
  ~CReplaceFile();
  CReplaceFile(const CReplaceFile&) = delete;
  CReplaceFile& operator=(const CReplaceFile&) = delete;

  // Creates the temporary for path; false when the target is refused or the
  // temporary cannot be created.
  bool Open(const std::string& path);
  // The open stream, or null.
  FILE* Stream() const { return stream_; }
  // Closes the temporary and moves it into place; false (and the temporary
  // removed, the target untouched) when any step fails.
  bool Commit();
  // The two halves of Commit, for a caller that puts several files in place
  // together: Stage flushes the temporary to the disk and closes it (false,
  // and the temporary removed, when that fails); Install then renames the
  // staged temporary over the target (false, and the temporary removed, when
  // it cannot). Discard and destruction remove a staged temporary too.
  bool Stage();
  bool Install();
  // The file the temporary replaces (links followed); empty before Open.
  const std::string& Target() const { return target_; }
  // Closes and removes the temporary, leaving the target as it was.
  void Discard();

 private:
  FILE* stream_ = nullptr;
  int fd_ = -1;
  bool staged_ = false;
  std::string target_;
  std::string temporary_;
};

// The file a save of path lands on: the path itself, or the file a chain of
// links names (which need not exist yet). False for a target that exists and
// is not a regular file, for a chain of links that does not end, and for a
// path that cannot be looked at.
bool ResolveSaveTarget(std::string path, std::string& target);

// What a save leaves beside its target for a while (its temporary, a kept
// old file) is hidden under a name of kind (".kvtmp-", ".kvkeep-"), a short
// digest of the target's name that is the same for every save of it, and the
// saving process's id: <prefix><pid>-…. SaveEntryPrefix gives the prefix.
std::string SaveEntryPrefix(const char* kind, const std::string& target);
// The entries of folder (empty, or ending in '/') under that prefix whose
// process no longer runs, and with own those of this process too, as paths,
// sorted so that what a caller does with them does not depend on the order
// of the folder's entries.
std::vector<std::string> EndedSaveEntries(const std::string& folder, const std::string& prefix,
                                          bool own);

// The system calls through which a replacement reaches the disk. They are the
// C library's own; tests swap them to make one of them fail.
struct TReplaceFileCalls {
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};
TReplaceFileCalls& ReplaceFileCalls();

}  // namespace gesk
