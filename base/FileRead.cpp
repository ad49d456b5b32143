#include "base/FileRead.h"

#include <sys/stat.h>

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

CFileRead::~CFileRead() { free(data_); }

bool CFileRead::Load(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  const int32_t size = UsableSize(f);
  uint8_t* data = size > 0 ? static_cast<uint8_t*>(malloc(static_cast<size_t>(size))) : nullptr;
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
