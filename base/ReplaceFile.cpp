#include "base/ReplaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace gesk {

namespace {

// The file a save lands on: the target of a symbolic link, else the path.
std::string ResolveTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  }
  return path;
}

// New files get the permissions fopen would give them; a replaced file keeps
// its own.
mode_t ModeFor(const std::string& target) {
  struct stat st;
  if (stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

CReplaceFile::~CReplaceFile() { Discard(); }

bool CReplaceFile::Open(const std::string& path) {
  Discard();
  if (path.empty()) return false;
  target_ = ResolveTarget(path);
  std::vector<char> name(target_.begin(), target_.end());
  const char suffix[] = ".tmp-XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof(suffix));
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  temporary_ = name.data();
  fchmod(fd, ModeFor(target_));
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    close(fd);
    unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  return true;
}

bool CReplaceFile::Commit() {
  if (stream_ == nullptr) return false;
  bool ok = fflush(stream_) == 0 && ferror(stream_) == 0;
  ok = fsync(fileno(stream_)) == 0 && ok;
  ok = fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  if (ok) ok = rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) unlink(temporary_.c_str());
  temporary_.clear();
  return ok;
}

void CReplaceFile::Discard() {
  if (stream_ != nullptr) {
    fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
  }
}

}  // namespace gesk
