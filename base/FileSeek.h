#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/ReplaceFile.h"

namespace gesk {

// Sequential binary reader or writer. The position is a counter kept beside
// the stream: it advances by the requested amount of every Read, Write and
// Skip, whether the transfer succeeded or not. The two failure flags are set
// at construction and by every failed transfer, and cleared only by a
// successful open of their own direction, so they sum up a whole sequence.
//
// A file opened for writing is written to a temporary beside it and moved
// over the target only by an explicit Close, and only when no write failed.
// Anything else that ends the writing (Discard, opening another file,
// destruction) drops the temporary, and the user's existing file stays as it
// was.
class CFileSeek {
 public:
  CFileSeek() = default;
  ~CFileSeek();
  CFileSeek(const CFileSeek&) = delete;
  CFileSeek& operator=(const CFileSeek&) = delete;

  // Closes the file (installing a written file, see above); position 0.
  // A written file that cannot be installed sets writeFailed.
  void Close();
  // Closes the file without installing what was written; position 0.
  void Discard();
  // Close in two halves, for files put in place together: Stage ends a
  // writing in which no write failed and keeps the new file beside the
  // target (false, and nothing kept, otherwise); Install then moves it over
  // the target. Discard drops a staged file.
  bool Stage();
  bool Install();
  // The file a written file replaces (links followed).
  const std::string& Target() const { return writer_.Target(); }
  bool OpenRead(const std::string& path);
  bool OpenWrite(const std::string& path);

  bool Skip(int32_t n);
  bool Rewind();
  bool Read(void* buffer, int32_t n);
  bool Write(const void* buffer, int32_t n);
  // Writes the n (at most 4) low bytes of value, least significant first.
  bool WriteIntBytes(uint32_t value, int32_t n);
  // Overwrites n bytes already written at an absolute file offset (a
  // placeholder filled in later), then carries on at the end of the file;
  // the position counter does not move.
  bool WriteAt(uint64_t offset, const void* buffer, int32_t n);
  bool AlignRead(uint32_t n);
  // n from 1 to 5: pads with zero bytes up to the next multiple of n.
  bool AlignWrite(uint32_t n);

  uint32_t Position() const { return position_; }
  bool ReadFailed() const { return readFailed_; }
  bool WriteFailed() const { return writeFailed_; }
  bool IsOpen() const { return stream_ != nullptr; }

 private:
  FILE* stream_ = nullptr;  // the reader's stream or the writer's temporary
  CReplaceFile writer_;
  bool writing_ = false;
  uint32_t position_ = 0;
  bool readFailed_ = true;
  bool writeFailed_ = true;
};

}  // namespace gesk
