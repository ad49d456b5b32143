/*
 * Joins the two files of a layered document into one packed file and splits them again. Writing
 * and full reading go through a temporary folder made for each call: writing lets the layered
 * writer fill it and then copies header, XML part and binary part into the target, while reading
 * checks the header, copies both parts out and gives the XML path to the layered reader. Both
 * routes end in RemoveUnpackedDocument, on success and failure alike. The thumbnail reader makes
 * no temporary files and works on the packed file's own stream.
 */
#include "docfile/PackedDocument.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/FileRead.h"
#include "base/FileSeek.h"
#include "base/LittleEndian.h"
#include "base/PathHelpers.h"
#include "base/SysHelpers.h"
#include "base/XmlHelpers.h"

namespace gesk {

namespace {

constexpr uint8_t kMagic[8] = {'k', 'v', 'x', 'p', 'a', 'c', 'k', 0};
// The layered writer and reader are given only the XML path, so the two names must differ in
// nothing but the extension for the binary part to be found beside it.
constexpr const char* kXmlName = "_kelvor_kvx_tmp_.kvx";
constexpr const char* kBinaryName = "_kelvor_kvx_tmp_.kvxbin";
constexpr size_t kCopyStep = 1 << 20;

// A new private folder for one temporary pair; false when none can be made.
bool MakePairFolder(std::string& xmlPath, std::string& binaryPath) {
  const std::string temp = GetTempFolder();
  if (temp.empty()) return false;
  std::string pattern = temp + "kelvor-kvp-XXXXXX";
  // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards. The
  // output paths are set only once the folder exists; UnpackPackedDocument relies on this.
  if (mkdtemp(pattern.data()) == nullptr) return false;
  xmlPath = pattern + "/" + kXmlName;
  binaryPath = pattern + "/" + kBinaryName;
  return true;
}

// The size of a regular file; false for anything else.
bool RegularFileSize(const std::string& path, uint64_t& size) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = uint64_t(st.st_size);
  return true;
}

// Appends a whole file to the writer, in steps.
bool CopyInto(CFileSeek& out, const std::string& path, uint64_t size) {
  FILE* in = OpenRegularFile(path);
  if (in == nullptr) return false;
  std::vector<uint8_t> buffer(kCopyStep);
  bool ok = true;
  while (ok && size > 0) {
    const size_t step = size_t(std::min<uint64_t>(size, kCopyStep));
    // Reading one item of step bytes makes a short read a failure, so a file that shrank since it
    // was measured is not packed with a wrong size. A part of 2.5 MiB goes in steps of 1, 1 and
    // 0.5 MiB; an empty one succeeds without a read.
    ok = fread(buffer.data(), step, 1, in) == 1 && out.Write(buffer.data(), int32_t(step));
    size -= step;
  }
  fclose(in);
  return ok;
}

// Copies size bytes from the stream's position into a new file.
bool CopyOut(FILE* in, uint64_t size, const std::string& path) {
  FILE* out = fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  std::vector<uint8_t> buffer(kCopyStep);
  bool ok = true;
  while (ok && size > 0) {
    const size_t step = size_t(std::min<uint64_t>(size, kCopyStep));
    ok = fread(buffer.data(), step, 1, in) == 1 && fwrite(buffer.data(), step, 1, out) == 1;
    size -= step;
  }
  // fclose stands first so that it runs even after a failed copy, and so that an error in flushing
  // the last bytes counts too.
  return (fclose(out) == 0) && ok;
}

}  // namespace

bool ParsePackedHeader(const uint8_t* header, size_t length, uint64_t fileSize, uint32_t& xmlSize,
                       uint32_t& binarySize) {
  if (header == nullptr || length < kPackedHeaderSize || fileSize < kPackedHeaderSize) return false;
  if (memcmp(header, kMagic, sizeof(kMagic)) != 0 || LoadLE32(header + 8) != 0) return false;
  xmlSize = LoadLE32(header + 12);
  binarySize = LoadLE32(header + 16);
  // The sum is made in 64 bits, so two large sizes cannot wrap round to a small one. With parts of
  // 100 and 50 bytes the file needs at least 170; bytes after them are accepted.
  return uint64_t(kPackedHeaderSize) + xmlSize + binarySize <= fileSize;
}

void RemoveUnpackedDocument(const std::string& xmlPath, const std::string& binaryPath) {
  if (!xmlPath.empty()) unlink(xmlPath.c_str());
  if (!binaryPath.empty()) unlink(binaryPath.c_str());
  const std::string folder = GetFolderPath(xmlPath.empty() ? binaryPath : xmlPath);
  // rmdir takes only an empty folder, so the parts must go first. The cut drops the slash at the
  // end of the folder path.
  if (!folder.empty()) rmdir(folder.substr(0, folder.size() - 1).c_str());
}

bool WritePackedDocument(CMangaEngine& document, const std::string& path,
                         TProgressCallback progress) {
  std::string xmlPath, binaryPath;
  if (!MakePairFolder(xmlPath, binaryPath)) return false;
  uint64_t x = 0, b = 0;
  // The sizes can be measured only after the layered writer is done. A part over 4 GiB - 1 ends
  // the save here, before the target is opened.
  bool ok = WriteLayeredDocument(document, xmlPath, progress) && RegularFileSize(xmlPath, x) &&
            RegularFileSize(binaryPath, b) && x <= UINT32_MAX && b <= UINT32_MAX;
  if (ok) {
    uint8_t header[kPackedHeaderSize];
    memcpy(header, kMagic, sizeof(kMagic));
    StoreLE32(header + 8, 0);
    StoreLE32(header + 12, uint32_t(x));
    StoreLE32(header + 16, uint32_t(b));
    CFileSeek out;
    ok = out.OpenWrite(path) && out.Write(header, int32_t(kPackedHeaderSize)) &&
         CopyInto(out, xmlPath, x) && CopyInto(out, binaryPath, b);
    if (ok) {
      out.Close();
      // Asked after Close, so that a failure in finishing the file is also reported.
      ok = !out.WriteFailed();
    } else {
      out.Discard();
    }
  }
  RemoveUnpackedDocument(xmlPath, binaryPath);
  return ok;
}

bool UnpackPackedDocument(const std::string& path, std::string& xmlPath, std::string& binaryPath) {
  xmlPath.clear();
  binaryPath.clear();
  FILE* in = OpenRegularFile(path);
  if (in == nullptr) return false;
  uint64_t size = 0;
  uint8_t header[kPackedHeaderSize];
  uint32_t x = 0, b = 0;
  // The folder is made last, so a file with a bad header leaves nothing to remove.
  bool ok = RegularFileSize(path, size) && size >= kPackedHeaderSize &&
            fread(header, kPackedHeaderSize, 1, in) == 1 &&
            ParsePackedHeader(header, kPackedHeaderSize, size, x, b) &&
            MakePairFolder(xmlPath, binaryPath);
  // Both calls share one stream: the header read left it at byte 20, and the first copy leaves it
  // at the start of the binary part.
  if (ok) ok = CopyOut(in, x, xmlPath) && CopyOut(in, b, binaryPath);
  fclose(in);
  // A path that is set means the folder was made, even if a part is incomplete or absent.
  if (!ok && !xmlPath.empty()) {
    RemoveUnpackedDocument(xmlPath, binaryPath);
    xmlPath.clear();
    binaryPath.clear();
  }
  return ok;
}

bool ReadPackedDocument(CMangaEngine& document, const std::string& path, const CFontList* fonts,
                        TOpenResult& result, TProgressCallback progress) {
  std::string xmlPath, binaryPath;
  if (!UnpackPackedDocument(path, xmlPath, binaryPath)) return false;
  const bool ok = ReadLayeredDocument(document, xmlPath, fonts, result, progress);
  RemoveUnpackedDocument(xmlPath, binaryPath);
  return ok;
}

bool ReadPackedDocumentThumbnail(CImage32& image, const std::string& path, int32_t& width,
                                 int32_t& height) {
  // Read in place: the XML part, and of the binary part the chunk headers up
  // to the thumbnail's and its own payload, never the layers.
  FILE* in = OpenRegularFile(path);
  if (in == nullptr) return false;
  struct stat st;
  uint8_t header[kPackedHeaderSize];
  uint32_t x = 0, b = 0;
  bool ok = fstat(fileno(in), &st) == 0 && st.st_size >= off_t(kPackedHeaderSize) &&
            fread(header, kPackedHeaderSize, 1, in) == 1 &&
            ParsePackedHeader(header, kPackedHeaderSize, uint64_t(st.st_size), x, b);
  // Each part must be what the layered reader takes from a file of its own:
  // not empty, the XML part within the XML file limit and the binary part
  // below 2 GiB.
  ok = ok && x > 0 && x <= uint32_t(kXmlMaxFileSize) && b > 0 && b <= uint32_t(INT32_MAX);
  std::vector<char> xml;
  if (ok) {
    // The size comes from the file's header, so failing to get that much memory is answered with
    // false like other unreadable input.
    try {
      xml.resize(x);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  // The stream stands just after the header here. The binary part is given by its offset in the
  // packed file: with an XML part of 1000 bytes it starts at 1020.
  ok = ok && fread(xml.data(), x, 1, in) == 1 &&
       ReadLayeredThumbnailFromParts(image, xml.data(), x, in, uint64_t(kPackedHeaderSize) + x, b,
                                     width, height);
  fclose(in);
  return ok;
}

}  // namespace gesk
