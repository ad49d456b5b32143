#include "base/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace gesk {

namespace {

// The size of an open regular file that fits the 32-bit size, else 0.
int32_t UsableSize(FILE* f) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  if (st.st_size <= 0 || st.st_size > INT32_MAX) return 0;
  return static_cast<int32_t>(st.st_size);
}

}  // namespace

FILE* OpenRegularFile(const std::string& path) {
  // Opening a pipe for reading would wait for a writer; not waiting, and then
  // looking at what was opened, keeps the program responsive.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  FILE* f = nullptr;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
    f = fdopen(fd, "rb");
  }
  if (f == nullptr) close(fd);
  return f;
}

CFileRead::~CFileRead() { free(data_); }

bool CFileRead::Load(const std::string& path, int32_t maxSize) {
  FILE* f = OpenRegularFile(path);
  if (f == nullptr) return false;
  const int32_t size = UsableSize(f);
  uint8_t* data = size > 0 && size <= maxSize
                      ? static_cast<uint8_t*>(malloc(static_cast<size_t>(size)))
                      : nullptr;
  bool ok = data != nullptr && fread(data, static_cast<size_t>(size), 1, f) == 1;
  // A file that grew while it was read is not the file that was measured.
  if (ok && fgetc(f) != EOF) ok = false;
  fclose(f);
  if (!ok) {
    free(data);
    return false;
  }
  free(data_);
  data_ = data;
  size_ = size;
  return true;
}

}  // namespace gesk
