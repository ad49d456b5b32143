#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "base/FileRead.h"
#include "base/FileSeek.h"

namespace gesk {

// The binary part of a layered document: named chunks one after another, each
// a 132-byte header followed by its payload, stored as it is (method 0) or as
// a zlib stream (method 1). Every integer is 32-bit little-endian.
inline constexpr uint32_t kPackerHeaderSize = 132;
inline constexpr uint32_t kPackerNameSize = 64;
inline constexpr uint32_t kPackerStored = 0;
inline constexpr uint32_t kPackerZlib = 1;

// A chunk header as it lies in the file ("PAC " first).
struct TPackerHeader {
  uint8_t magic[4];
  uint32_t totalSize;  // storedSize + 132: distance to the next chunk
  uint32_t method;
  uint32_t storedSize;
  uint32_t uncompressedSize;
  uint8_t reserved[48];
  char name[kPackerNameSize];  // at most 63 characters, NUL-filled
};
static_assert(sizeof(TPackerHeader) == kPackerHeaderSize);

// Appends chunks to a new file. The file replaces an existing one only when
// Close finds that every chunk was written whole; an encoder destroyed or
// reopened without Close leaves the existing file as it was.
class CPackerEncode {
 public:
  bool Open(const std::string& path);
  // Refuses (false, nothing written) a name of 64 or more characters and a
  // method other than 0 or 1. A chunk that does not deflate is stored as it is.
  bool WriteChunk(const void* data, uint32_t size, const std::string& name, uint32_t method);
  // True, and the file installed, when no chunk was refused and no write
  // failed since Open; otherwise the file is dropped.
  bool Close();
  // Close in two halves, for a file put in place together with another:
  // Stage ends the file as Close judges it but keeps it beside the target;
  // Install moves it over the target. Discard drops it, staged or not.
  bool Stage();
  bool Install() { return file_.Install(); }
  void Discard() { file_.Discard(); }
  // The file the chunks replace (links followed).
  const std::string& Target() const { return file_.Target(); }

 private:
  CFileSeek file_;
  bool refused_ = false;
};

// Finds a chunk by name in a file image. On success the header is copied and
// data holds the uncompressed payload (null when it is empty). The first chunk
// of that name with a known method is taken. maxSize is the largest payload
// the caller can use; a chunk claiming more is refused before anything is
// allocated for it. The walk passes over a damaged chunk of another name by
// its total size, as long as that total spans at least a header and stays
// within the image, so one damaged chunk does not hide the chunks after it.
// A damaged or oversized chunk of the name itself, a chunk container that
// cannot be walked any further, a payload that does not inflate to its
// stated size and running out of data all give false with data null. So
// does a deflated payload whose size, which only the inflating would back,
// does not fit the memory there is (ClaimFitsMemory): unaffordable, when
// given, then receives that size (it is 0 after every other outcome).
bool FindPackerChunk(std::span<const uint8_t> image, const std::string& name, uint32_t maxSize,
                     TPackerHeader& header, std::unique_ptr<uint8_t[]>& data,
                     uint32_t* unaffordable = nullptr);
// The same for the `size` bytes of a file from `offset` on, reading only
// the chunk headers on the way and the payload of the chunk found.
bool FindPackerChunkInFile(FILE* file, uint64_t offset, uint64_t size, const std::string& name,
                           uint32_t maxSize, TPackerHeader& header,
                           std::unique_ptr<uint8_t[]>& data);

// Loads a whole chunk file and reads chunks from it.
class CPackerDecode {
 public:
  bool Open(const std::string& path);
  // FindPackerChunk on the loaded file.
  bool ReadChunk(const std::string& name, uint32_t maxSize, TPackerHeader& header,
                 std::unique_ptr<uint8_t[]>& data, uint32_t* unaffordable = nullptr) const;

 private:
  CFileRead file_;
  bool open_ = false;
};

}  // namespace gesk
