/*
 * Reads or writes one file through a single stdio stream. When reading, the class owns and closes
 * that stream; when writing, the stream belongs to writer_, which holds the new contents until
 * Close commits them, or Stage and Install do so in two steps. The transfer methods collect
 * failures in flags that outlast the call, and the write flag decides whether a written file is
 * put in place.
 */
#include "base/FileSeek.h"

#include "base/FileRead.h"

namespace gesk {

CFileSeek::~CFileSeek() { Discard(); }

void CFileSeek::Close() {
  // After a successful Stage writing_ is false, so a Close at that point skips the commit and
  // drops the staged file.
  if (stream_ != nullptr && writing_ && !writeFailed_) {
    if (!writer_.Commit()) writeFailed_ = true;
    stream_ = nullptr;
  }
  Discard();
}

void CFileSeek::Discard() {
  // Only a reader's stream is closed here; a writer's stream is left to writer_, which owns it.
  if (stream_ != nullptr && !writing_) fclose(stream_);
  // Also drops a staged file that was never installed.
  writer_.Discard();
  stream_ = nullptr;
  writing_ = false;
  position_ = 0;
}

bool CFileSeek::Stage() {
  const bool ok = stream_ != nullptr && writing_ && !writeFailed_ && writer_.Stage();
  if (!ok) {
    writeFailed_ = true;
    Discard();
    return false;
  }
  stream_ = nullptr;
  writing_ = false;
  position_ = 0;
  return true;
}

bool CFileSeek::Install() {
  if (!writer_.Install()) {
    writeFailed_ = true;
    return false;
  }
  return true;
}

bool CFileSeek::OpenRead(const std::string& path) {
  Discard();
  FILE* f = OpenRegularFile(path);
  if (f == nullptr) return false;
  stream_ = f;
  readFailed_ = false;
  fseek(stream_, 0, SEEK_SET);
  return true;
}

bool CFileSeek::OpenWrite(const std::string& path) {
  Discard();
  if (!writer_.Open(path)) return false;
  stream_ = writer_.Stream();
  writing_ = true;
  writeFailed_ = false;
  return true;
}

bool CFileSeek::Skip(int32_t n) {
  if (stream_ == nullptr) return false;
  position_ += static_cast<uint32_t>(n);
  return fseek(stream_, n, SEEK_CUR) == 0;
}

bool CFileSeek::WriteAt(uint64_t offset, const void* buffer, int32_t n) {
  if (n <= 0) return false;
  // The last seek returns to the end, so the next Write appends instead of overwriting what
  // follows the patch.
  if (stream_ == nullptr || !writing_ || fseeko(stream_, off_t(offset), SEEK_SET) != 0 ||
      fwrite(buffer, static_cast<size_t>(n), 1, stream_) != 1 ||
      fseeko(stream_, 0, SEEK_END) != 0) {
    writeFailed_ = true;
    return false;
  }
  return true;
}

bool CFileSeek::Rewind() {
  if (stream_ == nullptr) return false;
  position_ = 0;
  return fseek(stream_, 0, SEEK_SET) == 0;
}

bool CFileSeek::Read(void* buffer, int32_t n) {
  if (n <= 0) return false;
  position_ += static_cast<uint32_t>(n);
  if (stream_ == nullptr || fread(buffer, static_cast<size_t>(n), 1, stream_) != 1) {
    readFailed_ = true;
    return false;
  }
  return true;
}

bool CFileSeek::Write(const void* buffer, int32_t n) {
  if (n <= 0) return false;
  position_ += static_cast<uint32_t>(n);
  if (stream_ == nullptr || !writing_ || fwrite(buffer, static_cast<size_t>(n), 1, stream_) != 1) {
    writeFailed_ = true;
    return false;
  }
  return true;
}

bool CFileSeek::WriteIntBytes(uint32_t value, int32_t n) {
  if (n > 4) return false;
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                            uint8_t(value >> 24)};
  return Write(bytes, n);
}

bool CFileSeek::AlignRead(uint32_t n) {
  if (n == 0 || position_ % n == 0) return true;
  // At position 10 with n 4 the remainder is 2, so 4 - 2 = 2 bytes are skipped.
  return Skip(static_cast<int32_t>(n - position_ % n));
}

bool CFileSeek::AlignWrite(uint32_t n) {
  // A valid n that is already aligned writes nothing and succeeds. The padding is at most n - 1
  // bytes, so the limit of 5 keeps it within the four zeros.
  if (n == 0 || n > 5 || position_ % n == 0) return n != 0 && n <= 5;
  static const uint8_t zeros[4] = {};
  return Write(zeros, static_cast<int32_t>(n - position_ % n));
}

}  // namespace gesk
