/*
 * Saves a file by writing a temporary in the target's folder and renaming it over the target. Open
 * resolves links, clears leftovers of ended processes and creates the temporary; Stage flushes and
 * closes it, and Install renames it. Writes, closes, fsync and the rename go through the
 * replaceable table of ReplaceFileCalls.
 */
#include "base/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/MD5Hash.h"
#include "base/PathHelpers.h"

namespace gesk {

namespace {

// Links followed before a chain is taken for a loop, as the kernel does.
constexpr int kMaxLinkHops = 40;

}  // namespace

bool ResolveSaveTarget(std::string path, std::string& target) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and hide the name to write to.
    if (lstat(path.c_str(), &st) != 0) {
      target = path;
      return errno == ENOENT;
    }
    if (S_ISREG(st.st_mode)) {
      target = path;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) return false;
    char link[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), link, sizeof(link));
    // readlink adds no terminator and cuts a long name silently, so a full buffer is refused as
    // possibly incomplete.
    if (n <= 0 || n >= ssize_t(sizeof(link))) return false;
    const std::string next(link, size_t(n));
    // A relative link counts from the folder of the link: "/a/l" pointing to "b" gives "/a/b".
    path = next[0] == '/' ? next : GetFolderPath(path) + next;
  }
  return false;
}

namespace {

// New files get the permissions fopen would give them; a replaced file keeps
// its own.
mode_t ModeFor(const std::string& target) {
  struct stat st;
  if (stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  // umask reports the old mask only by setting a new one, so it is put back at once. A mask of 022
  // gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The stream over the temporary writes, seeks and closes through
// ReplaceFileCalls; the cookie is the descriptor itself.
int CookieFd(void* cookie) { return int(reinterpret_cast<intptr_t>(cookie)); }

// Loops until the whole block is written, since write may take only part of it or be interrupted
// by a signal.
ssize_t CookieWrite(void* cookie, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ReplaceFileCalls().write(CookieFd(cookie), data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // The C library takes a short count for a failed write.
    if (n <= 0) return 0;
    done += size_t(n);
  }
  return ssize_t(done);
}

int CookieSeek(void* cookie, off64_t* offset, int whence) {
  const off64_t at = lseek64(CookieFd(cookie), *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int CookieClose(void* cookie) { return ReplaceFileCalls().close(CookieFd(cookie)) == 0 ? 0 : -1; }

}  // namespace

TReplaceFileCalls& ReplaceFileCalls() {
  static TReplaceFileCalls calls{&::write, &::fsync, &::close, &::rename};
  return calls;
}

std::string SaveEntryPrefix(const char* kind, const std::string& target) {
  return kind + Md5HexOfString(GetFileName(target)).substr(0, 16) + "-";
}

std::vector<std::string> EndedSaveEntries(const std::string& folder, const std::string& prefix,
                                          bool own) {
  std::vector<std::string> ended;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return ended;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
    const char* digits = name + prefix.size();
    char* end = nullptr;
    const long pid = strtol(digits, &end, 10);
    // A process id must be followed by '-', as in "1234-Ab3xYz". Zero and negative ids are dropped
    // because kill would take them for process groups.
    if (end == digits || *end != '-' || pid <= 0 || pid > INT_MAX) continue;
    // Signal 0 only tests for existence. Any error but ESRCH, such as EPERM, means the process may
    // be running, so its entry is left out.
    if (pid == getpid() ? !own : (kill(pid_t(pid), 0) == 0 || errno != ESRCH)) continue;
    ended.push_back(folder + name);
  }
  closedir(dir);
  std::sort(ended.begin(), ended.end());
  return ended;
}

CReplaceFile::~CReplaceFile() { Discard(); }

bool CReplaceFile::Open(const std::string& path) {
  Discard();
  target_.clear();
  if (path.empty() || !ResolveSaveTarget(path, target_)) return false;
  const std::string folder = GetFolderPath(target_);
  const std::string prefix = SaveEntryPrefix(".kvtmp-", target_);
  // The temporaries of earlier saves whose process has ended; a save still
  // running in another process keeps its own.
  for (const std::string& abandoned : EndedSaveEntries(folder, prefix, false))
    unlink(abandoned.c_str());
  // The temporary shares the target's folder, which keeps the rename within one directory.
  std::string name = folder + prefix + std::to_string(getpid()) + "-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  temporary_ = name;
  // mkostemp creates the file with mode 0600, so the permissions the target should end up with are
  // set here.
  fchmod(fd, ModeFor(target_));
  stream_ = fopencookie(reinterpret_cast<void*>(intptr_t(fd)), "wb",
                        {nullptr, &CookieWrite, &CookieSeek, &CookieClose});
  if (stream_ == nullptr) {
    // Without a stream there is no CookieClose to close the descriptor, so it is closed directly.
    close(fd);
    unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  fd_ = fd;
  return true;
}

bool CReplaceFile::Commit() { return Stage() && Install(); }

bool CReplaceFile::Stage() {
  if (stream_ == nullptr) return false;
  // The stream's buffer has to reach the descriptor before fsync, which only covers what was
  // already written.
  bool ok = fflush(stream_) == 0 && ferror(stream_) == 0;
  ok = ok && ReplaceFileCalls().fsync(fd_) == 0;
  // fclose stands first so that it runs even after an earlier failure; it also closes the
  // descriptor, and a failing close fails the stage.
  ok = fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  fd_ = -1;
  if (!ok) {
    unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  staged_ = true;
  return true;
}

bool CReplaceFile::Install() {
  if (!staged_) return false;
  staged_ = false;
  const bool ok = ReplaceFileCalls().rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) unlink(temporary_.c_str());
  // After the rename the name is no longer ours, and clearing it keeps a later Discard from
  // unlinking it.
  temporary_.clear();
  return ok;
}

// Works in any state, as Open and the destructor rely on: stream and name are each released only
// if still held.
void CReplaceFile::Discard() {
  staged_ = false;
  if (stream_ != nullptr) {
    fclose(stream_);
    stream_ = nullptr;
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
  }
}

}  // namespace gesk
