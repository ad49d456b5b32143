// Document lock files and their list (DocumentLocks.h).

#include "fileio/DocumentLocks.h"

#include <tinyxml.h>
#include <unistd.h>

#include "base/ReplaceFile.h"
#include "base/XmlHelpers.h"

namespace gesk {
namespace {

// Keeps lock files beside open documents and an XML list of them in the settings folder. Taking or
// releasing a lock reads the list, changes it and the lock file, and writes the whole list back;
// nothing is held in memory between calls. The list therefore decides which lock files are removed
// later, and this suffix test stands before each unlink of a listed path.
bool IsLockFileName(const std::string& path) {
  static const std::string kSuffix = ".lock";
  // The strict size test keeps the subtraction from wrapping and refuses a path that is just
  // ".lock".
  return path.size() > kSuffix.size() &&
         path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

// Create and release share this test. "Untitled" is compared with the whole path, so "/a/Untitled"
// does get a lock.
bool Locks(const TLockSettings& settings, const std::string& documentPath) {
  return settings.fileLock && documentPath != "Untitled" && !documentPath.empty();
}

}  // namespace

std::string DocumentLockPath(const std::string& documentPath) { return documentPath + ".lock"; }

std::string LockListPath(const std::string& settingsFolder) {
  std::string path = settingsFolder;
  // "/cfg" and "/cfg/" both give "/cfg/lock.xml"; an empty folder gives the relative "lock.xml".
  if (!path.empty() && path.back() != '/') path += '/';
  return path + "lock.xml";
}

// The list is not cleared first, so callers pass an empty one to get just the file's entries.
void ReadLockList(const std::string& settingsFolder, std::vector<std::string>& list) {
  TiXmlDocument doc;
  if (!XmlLoadFile(doc, LockListPath(settingsFolder))) return;
  const TiXmlElement* root = doc.RootElement();
  if (root == nullptr || root->ValueStr() != "Files") return;
  for (const TiXmlElement* file = root->FirstChildElement("File"); file;
       file = file->NextSiblingElement("File"))
    list.push_back(XmlGetAttribute(file, "name"));
}

bool WriteLockList(const std::string& settingsFolder, const std::vector<std::string>& list) {
  TiXmlDocument doc;
  // LinkEndChild hands each node to the document, which frees them, so nothing is deleted here.
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement* root = new TiXmlElement("Files");
  doc.LinkEndChild(root);
  for (const std::string& path : list) {
    TiXmlElement* file = new TiXmlElement("File");
    file->SetAttribute("name", path.c_str());
    root->LinkEndChild(file);
  }
  CReplaceFile out;
  if (!out.Open(LockListPath(settingsFolder))) return false;
  // Commit runs only after a successful save; otherwise the old list stays.
  return doc.SaveFile(out.Stream()) && out.Commit();
}

void CreateDocumentLock(const TLockSettings& settings, const std::string& documentPath) {
  if (!Locks(settings, documentPath)) return;
  const std::string lock = DocumentLockPath(documentPath);
  std::vector<std::string> list;
  ReadLockList(settings.settingsFolder, list);
  bool listed = false;
  for (const std::string& entry : list) listed = listed || entry == lock;
  if (!listed) {
    // Listed before the file is written, so the entry stays even if creating the lock file fails.
    list.push_back(lock);
    CReplaceFile file;
    if (file.Open(lock)) {
      const std::string& user = settings.user;
      // An empty user name still commits an empty lock file, while a short write skips Commit.
      if (user.empty() || fwrite(user.data(), 1, user.size(), file.Stream()) == user.size())
        file.Commit();
    }
  }
  WriteLockList(settings.settingsFolder, list);
}

void ReleaseDocumentLock(const TLockSettings& settings, const std::string& documentPath) {
  if (!Locks(settings, documentPath)) return;
  const std::string lock = DocumentLockPath(documentPath);
  std::vector<std::string> list;
  ReadLockList(settings.settingsFolder, list);
  // Searches from the end and stops at the first match. Testing i before the decrement keeps the
  // unsigned index from wrapping, also for an empty list.
  for (size_t i = list.size(); i-- > 0;) {
    if (list[i] != lock) continue;
    if (IsLockFileName(list[i])) unlink(list[i].c_str());
    list.erase(list.begin() + ptrdiff_t(i));
    break;
  }
  WriteLockList(settings.settingsFolder, list);
}

void DeleteAllDocumentLocks(const std::string& settingsFolder) {
  std::vector<std::string> list;
  ReadLockList(settingsFolder, list);
  for (const std::string& path : list)
    if (IsLockFileName(path)) unlink(path.c_str());
  // The list goes last, so an interrupted run still finds the remaining lock files named in it.
  unlink(LockListPath(settingsFolder).c_str());
}

}  // namespace gesk
