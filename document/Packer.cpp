#include "document/Packer.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "base/LittleEndian.h"
#include "base/MemoryBudget.h"
#include "base/ZlibBuffer.h"

namespace gesk {

namespace {

constexpr uint8_t kMagic[4] = {'P', 'A', 'C', ' '};

TPackerHeader DecodeHeader(const uint8_t* p) {
  TPackerHeader h;
  memcpy(h.magic, p, 4);
  h.totalSize = LoadLE32(p + 4);
  h.method = LoadLE32(p + 8);
  h.storedSize = LoadLE32(p + 12);
  h.uncompressedSize = LoadLE32(p + 16);
  memcpy(h.reserved, p + 20, sizeof(h.reserved));
  memcpy(h.name, p + 68, sizeof(h.name));
  return h;
}

void EncodeHeader(const TPackerHeader& h, uint8_t* p) {
  memcpy(p, h.magic, 4);
  StoreLE32(p + 4, h.totalSize);
  StoreLE32(p + 8, h.method);
  StoreLE32(p + 12, h.storedSize);
  StoreLE32(p + 16, h.uncompressedSize);
  memcpy(p + 20, h.reserved, sizeof(h.reserved));
  memcpy(p + 68, h.name, sizeof(h.name));
}

// The stored name, read no further than its 64-byte field.
bool NameEquals(const TPackerHeader& h, const std::string& name) {
  const size_t length = strnlen(h.name, sizeof(h.name));
  return length == name.size() && memcmp(h.name, name.data(), length) == 0;
}

// Copies or inflates the payload; false for a chunk that does not hold what
// its header promises.
bool UnpackPayload(const TPackerHeader& h, const uint8_t* payload,
                   std::unique_ptr<uint8_t[]>& data) {
  const uint32_t size = h.uncompressedSize;
  if (h.method == kPackerStored) {
    if (h.storedSize != size) return false;
  } else if (uint64_t(size) > uint64_t(h.storedSize) * kMaxInflateRatio) {
    return false;
  }
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
  if (!buffer) return false;
  if (h.method == kPackerStored) {
    memcpy(buffer.get(), payload, size);
  } else {
    size_t produced = 0;
    if (!ZlibInflateBuffer(payload, h.storedSize, buffer.get(), produced, size) ||
        produced != size) {
      return false;
    }
  }
  data = std::move(buffer);
  return true;
}

}  // namespace

bool CPackerEncode::Open(const std::string& path) {
  refused_ = false;
  return file_.OpenWrite(path);
}

bool CPackerEncode::WriteChunk(const void* data, uint32_t size, const std::string& name,
                               uint32_t method) {
  // A file without the refused chunk is not the file that was asked for.
  if (name.size() >= kPackerNameSize || strlen(name.c_str()) != name.size() ||
      (method != kPackerStored && method != kPackerZlib) || size > UINT32_MAX - kPackerHeaderSize ||
      (size > 0 && data == nullptr)) {
    refused_ = true;
    return false;
  }

  TPackerHeader h{};
  memcpy(h.magic, kMagic, 4);
  memcpy(h.name, name.data(), name.size());
  h.uncompressedSize = size;

  const uint8_t* payload = static_cast<const uint8_t*>(data);
  uint32_t stored = size;
  std::vector<uint8_t> packed;
  h.method = kPackerStored;
  if (method == kPackerZlib) {
    // When deflation fails (or cannot even get its buffer) the chunk is stored
    // as it is, which every reader understands.
    size_t n = 0;
    const size_t capacity = size_t(size) + 65536;
    try {
      packed.resize(capacity);
    } catch (const std::bad_alloc&) {
      packed.clear();
    }
    if (!packed.empty() && ZlibDeflateBuffer(payload, size, packed.data(), n, capacity) &&
        n <= UINT32_MAX - kPackerHeaderSize) {
      h.method = kPackerZlib;
      payload = packed.data();
      stored = static_cast<uint32_t>(n);
    }
  }
  h.storedSize = stored;
  h.totalSize = stored + kPackerHeaderSize;

  uint8_t raw[kPackerHeaderSize];
  EncodeHeader(h, raw);
  file_.Write(raw, kPackerHeaderSize);
  // Payloads beyond the signed 32-bit range of a single write go in pieces.
  uint32_t left = stored;
  while (left > 0) {
    const uint32_t step = left > 0x40000000u ? 0x40000000u : left;
    file_.Write(payload, static_cast<int32_t>(step));
    payload += step;
    left -= step;
  }
  return true;
}

bool CPackerEncode::Close() {
  const bool wasOpen = file_.IsOpen();
  if (refused_) {
    file_.Discard();
    return false;
  }
  file_.Close();
  return wasOpen && !file_.WriteFailed();
}

bool CPackerEncode::Stage() {
  if (refused_) {
    file_.Discard();
    return false;
  }
  return file_.Stage();
}

namespace {

// The walk of FindPackerChunk over a container of `size` bytes that
// bytes(offset, length) hands out piece by piece (null when it cannot).
template <class Bytes>
bool FindChunk(uint64_t size, Bytes bytes, const std::string& name, uint32_t maxSize,
               TPackerHeader& header, std::unique_ptr<uint8_t[]>& data, uint32_t* unaffordable) {
  data.reset();
  if (unaffordable != nullptr) *unaffordable = 0;
  uint64_t offset = 0;
  while (size - offset >= kPackerHeaderSize) {
    const uint8_t* p = bytes(offset, kPackerHeaderSize);
    if (p == nullptr || memcmp(p, kMagic, 4) != 0) return false;
    const TPackerHeader h = DecodeHeader(p);
    // The total is the one way on to the next chunk: it must span at least a
    // header (a total of 0 would walk on the spot) and lie in the container.
    if (h.totalSize < kPackerHeaderSize || h.totalSize > size - offset) return false;
    const bool known = h.method == kPackerStored || h.method == kPackerZlib;
    if (known && NameEquals(h, name)) {
      // The chunk asked for must be whole: its total exactly header plus
      // payload, and its payload no larger than the caller can use.
      if (uint64_t(h.totalSize) != uint64_t(h.storedSize) + kPackerHeaderSize ||
          h.uncompressedSize > maxSize) {
        return false;
      }
      // A stored payload is in the file already; one that inflates is
      // only a claim until it is inflated, and must fit the memory there is.
      if (h.method == kPackerZlib &&
          uint64_t(h.uncompressedSize) <= uint64_t(h.storedSize) * kMaxInflateRatio &&
          !ClaimFitsMemory(h.uncompressedSize)) {
        if (unaffordable != nullptr) *unaffordable = h.uncompressedSize;
        return false;
      }
      if (h.uncompressedSize == 0) {
        if (h.method == kPackerStored && h.storedSize != 0) return false;
        header = h;
        return true;
      }
      const uint8_t* payload = bytes(offset + kPackerHeaderSize, h.storedSize);
      if (payload == nullptr || !UnpackPayload(h, payload, data)) return false;
      header = h;
      return true;
    }
    offset += h.totalSize;
  }
  return false;
}

}  // namespace

bool FindPackerChunk(std::span<const uint8_t> image, const std::string& name, uint32_t maxSize,
                     TPackerHeader& header, std::unique_ptr<uint8_t[]>& data,
                     uint32_t* unaffordable) {
  // The walk asks only for bytes inside the image.
  const auto bytes = [&image](uint64_t offset, size_t) { return image.data() + offset; };
  return FindChunk(image.size(), bytes, name, maxSize, header, data, unaffordable);
}

bool FindPackerChunkInFile(FILE* file, uint64_t offset, uint64_t size, const std::string& name,
                           uint32_t maxSize, TPackerHeader& header,
                           std::unique_ptr<uint8_t[]>& data) {
  // One buffer for the header read last and the payload; the payload of a
  // chunk lies inside the container, so the file holds what it asks for.
  std::vector<uint8_t> buffer;
  const auto bytes = [&](uint64_t at, size_t length) -> const uint8_t* {
    try {
      buffer.resize(length);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    const uint64_t where = offset + at;
    if (where > uint64_t(INT64_MAX) || fseeko(file, off_t(where), SEEK_SET) != 0 ||
        (length > 0 && fread(buffer.data(), length, 1, file) != 1)) {
      return nullptr;
    }
    return buffer.data();
  };
  if (file == nullptr) {
    data.reset();
    return false;
  }
  return FindChunk(size, bytes, name, maxSize, header, data, nullptr);
}

bool CPackerDecode::Open(const std::string& path) {
  if (!file_.Load(path)) return false;
  open_ = true;
  return true;
}

bool CPackerDecode::ReadChunk(const std::string& name, uint32_t maxSize, TPackerHeader& header,
                              std::unique_ptr<uint8_t[]>& data, uint32_t* unaffordable) const {
  if (!open_) {
    data.reset();
    if (unaffordable != nullptr) *unaffordable = 0;
    return false;
  }
  return FindPackerChunk({file_.GetData(), size_t(file_.GetSize())}, name, maxSize, header, data,
                         unaffordable);
}

}  // namespace gesk
