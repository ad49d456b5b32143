// The dated backup and the text side file (SideFiles.h).

#include "fileio/SideFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "base/MessageText.h"
#include "base/PathHelpers.h"
#include "base/ReplaceFile.h"
#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaVector.h"
#include "document/TextBalloon.h"
#include "platform/MessageBoxHost.h"

namespace gesk {

namespace {

constexpr int kBackupFailedText = 11;
constexpr int32_t kTextObjectKind = 12;
constexpr size_t kCopyBlock = size_t(1) << 20;

}  // namespace

// GetFolderPath's result is joined to the name with no separator between, so it has to end in one.
// Only the last folder level is made.
std::string MakeSideFolder(const std::string& path, const std::string& name) {
  const std::string folder = GetFolderPath(path) + name;
  std::error_code error;
  std::filesystem::create_directory(folder, error);
  return folder;
}

std::string FormatBackupTimeStamp(const std::tm& time) {
  char text[64];
  // std::tm counts years from 1900 and months from 0, so tm_year 100 with tm_mon 0 prints as
  // 200001.
  std::snprintf(text, sizeof text, "%d%02d%02d-%02d%02d-%02d", time.tm_year + 1900, time.tm_mon + 1,
                time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  return text;
}

std::string GetBackupTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return FormatBackupTimeStamp(local);
}

std::string DocumentTitle(const std::string& path) {
  return ReplaceExtension(GetFileName(path), "");
}

// Copies block by block and swaps the target in only at Commit, so each earlier return leaves it
// alone. The block is allocated here and may throw std::bad_alloc, which BackupDocument catches.
bool CopyFileReplacing(const std::string& from, const std::string& to) {
  std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(from.c_str(), "rb"), &std::fclose);
  if (!in) return false;
  CReplaceFile out;
  if (!out.Open(to)) return false;
  std::vector<char> block(kCopyBlock);
  for (;;) {
    const size_t got = std::fread(block.data(), 1, block.size(), in.get());
    if (got > 0 && std::fwrite(block.data(), 1, got, out.Stream()) != got) return false;
    // A short read means the end or an error, told apart after the loop. A source of exactly one
    // block takes a second read that gets 0 bytes and ends it.
    if (got < block.size()) break;
  }
  // Has to come before Commit, or a source that broke off midway would replace a whole target.
  if (std::ferror(in.get())) return false;
  return out.Commit();
}

bool BackupDocument(void* owner, const TSideFileSettings& settings, const std::string& path,
                    const std::string& extension, const std::string& stamp) {
  if (!settings.autoBackup || !PathExists(path)) return false;
  const std::string folder = MakeSideFolder(path, settings.autoBackupFolderName);
  const std::string name = folder + "/" + DocumentTitle(path) + "_" + stamp;
  bool copied = true;
  try {
    // The comparison is exact and case-sensitive; any other extension leaves copied true, so
    // nothing is copied and no message appears.
    if (extension == ".kvp") {
      copied = CopyFileReplacing(path, name + ".kvp");
    } else if (extension == ".kvx") {
      // Both copies carry the same stamped name, which keeps the pair together; when the first
      // fails, && leaves the second out.
      copied = CopyFileReplacing(path, name + ".kvx") &&
               CopyFileReplacing(ReplaceExtension(path, ".kvxbin"), name + ".kvxbin");
    }
  } catch (const std::bad_alloc&) {
    copied = false;
  }
  if (!copied) {
    ShowMessageBox(owner, GetMessageText(kBackupFailedText), kMessageIconWarning,
                   kMessageButtonsOk);
    return false;
  }
  return true;
}

// The flag, not the length of the text, tells whether there was any: an object with only empty
// lines still adds a line feed. Lines "A", "" and "B" in one object give A, B and an empty line.
bool CollectDocumentText(const CMangaEngine& document, std::string& text) {
  text.clear();
  bool content = false;
  for (int32_t i = 0; i < document.GetLayerCount(); ++i) {
    const CMangaLayer* layer = document.GetLayer(i);
    if (layer == nullptr || layer->GetType() != kLayerVector) continue;
    const CVectorList& objects = layer->GetVectorList();
    for (int32_t j = 0; j < objects.GetCount(); ++j) {
      const CMangaVector* object = objects.GetItem(j);
      if (object == nullptr || object->GetType() != kTextObjectKind) continue;
      const CTextBalloon& balloon = object->GetTextBalloon();
      for (int32_t k = 0; k < balloon.GetLineCount(); ++k) {
        const std::string line = balloon.GetLine(k);
        if (line.empty()) continue;
        text += line;
        text += '\n';
        content = true;
      }
      text += '\n';
    }
  }
  return content;
}

bool WriteTextFile(const CMangaEngine& document, const TSideFileSettings& settings,
                   const std::string& path) {
  if (!settings.textSave) return false;
  try {
    std::string text;
    // Collected before the file is opened, so a page without text leaves an earlier text file as
    // it was.
    if (!CollectDocumentText(document, text)) return false;
    CReplaceFile out;
    if (!out.Open(GetFolderPath(path) + DocumentTitle(path) + "_t.txt")) return false;
    if (std::fwrite(text.data(), 1, text.size(), out.Stream()) != text.size()) return false;
    return out.Commit();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace gesk
