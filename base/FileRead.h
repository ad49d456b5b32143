#pragma once

#include <cstdint>
#include <string>

namespace gesk {

// A whole file read into memory. Load refuses missing, empty and non-regular
// files, files of 2 GiB or more, files that read short and memory that cannot
// be had; a refused Load keeps the previously loaded image.
class CFileRead {
 public:
  CFileRead() = default;
  ~CFileRead();
  CFileRead(const CFileRead&) = delete;
  CFileRead& operator=(const CFileRead&) = delete;

  bool Load(const std::string& path);
  const uint8_t* GetData() const { return data_; }
  int32_t GetSize() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  int32_t size_ = 0;
};

}  // namespace gesk
