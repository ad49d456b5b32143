/*
 * Exercises lock files, which sit beside a document under its name plus ".lock", and the lock.xml
 * list in the settings directory that records them. Taking a lock writes the file and adds an
 * entry; releasing removes both. DeleteAllDocumentLocks works from the list alone, so a lock it
 * does not name stays on disk. The tests use real temporary directories and check both places
 * after each change.
 */
#include "fileio/DocumentLocks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace gesk {
namespace {

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(DeleteAllDocumentLocks, DeletesTheListedLockFilesAndTheList) {
  TempDir settings;
  TempDir documents;
  const std::string lock = documents / "page.kvx.lock";
  const std::string document = documents / "page.kvx";
  const std::string otherLock = documents / "other.kvx.lock";  // another installation's
  const std::string notLock = documents / "page.lock.kvx";     // holds ".lock", not a lock
  for (const std::string& path : {lock, document, otherLock, notLock}) TempDir::Write(path, "user");
  TempDir::Write(settings / "lock.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                 "<Files>\n"
                 "  <File name=\"" +
                     lock +
                     "\" />\n"
                     "  <File name=\"" +
                     document +
                     "\" />\n"
                     "  <File name=\"" +
                     notLock +
                     "\" />\n"
                     "  <File name=\"" +
                     documents / "gone.kvx.lock" +
                     "\" />\n"
                     "  <Other name=\"" +
                     otherLock +
                     "\" />\n"
                     "</Files>\n");
  // An entry is acted on only if it is a File element whose name ends in ".lock". So the listed
  // document and page.lock.kvx survive, the Other element is passed over, and the entry whose file
  // is already gone does not stop the rest.
  DeleteAllDocumentLocks(settings.Path().string());
  EXPECT_FALSE(Exists(lock));
  EXPECT_TRUE(Exists(document));
  EXPECT_TRUE(Exists(notLock));
  EXPECT_TRUE(Exists(otherLock));
  EXPECT_FALSE(Exists(settings / "lock.xml"));
}

TEST(DeleteAllDocumentLocks, AListThatDoesNotParseIsOnlyDeleted) {
  TempDir settings;
  const std::string lock = settings / "page.kvx.lock";
  TempDir::Write(lock, "");
  // The first text names a real lock but breaks off inside the element, so it shows that nothing
  // is deleted from a partly read list. The others are bytes that are not XML and an empty file.
  for (const std::string& text :
       {"<Files><File name=\"" + lock + "\"", std::string("\xFF\xFE<"), std::string()}) {
    TempDir::Write(settings / "lock.xml", text);
    // The directory is given with a trailing slash here and without one elsewhere; both must lead
    // to the same lock.xml.
    DeleteAllDocumentLocks(settings.Path().string() + "/");
    EXPECT_TRUE(Exists(lock));
    EXPECT_FALSE(Exists(settings / "lock.xml"));
  }
  // No list at all: nothing happens.
  DeleteAllDocumentLocks(settings.Path().string());
  EXPECT_TRUE(Exists(lock));
}

std::vector<std::string> List(const TempDir& settings) {
  std::vector<std::string> list;
  // ReadLockList appends, so the vector has to start empty for the result to be the list alone.
  ReadLockList(settings.Path().string(), list);
  return list;
}

TEST(DocumentLock, LockingOffOrUntitledLeavesNoFile) {
  TempDir settings;
  TempDir documents;
  const std::string page = documents / "page.kvx";
  for (const TLockSettings& s : {TLockSettings{settings.Path().string(), false, "me"},
                                 TLockSettings{settings.Path().string(), true, "me"}}) {
    // Pairs each setting with one reason to do nothing: locking off with a real path, then locking
    // on with a document that has no path yet.
    const std::string document = s.fileLock ? std::string("Untitled") : page;
    CreateDocumentLock(s, document);
    ReleaseDocumentLock(s, document);
  }
  // Not even an empty lock.xml may appear, although a release was also called.
  EXPECT_TRUE(std::filesystem::is_empty(settings.Path()));
  EXPECT_TRUE(std::filesystem::is_empty(documents.Path()));
}

TEST(DocumentLock, TakenTwiceKeepsOneEntryAndOneReleaseRemovesBoth) {
  TempDir settings;
  TempDir documents;
  // The user name is not valid UTF-8 and must reach the lock file byte for byte, with no
  // conversion.
  const TLockSettings s{settings.Path().string(), true, "\x83\x86\x81[\x83U"};  // Shift_JIS
  const std::string page = documents / "page.kvx";
  const std::string other = documents / "other.kvp";
  CreateDocumentLock(s, page);
  EXPECT_EQ(TempDir::ReadText(page + ".lock"), s.user);
  // A second take keeps the entry and does not rewrite the file.
  TempDir::Write(page + ".lock", "changed");
  CreateDocumentLock(s, page);
  CreateDocumentLock(s, other);
  EXPECT_EQ(TempDir::ReadText(page + ".lock"), "changed");
  // Entries keep the order in which the locks were taken, and the second take of page added none.
  EXPECT_EQ(List(settings), (std::vector<std::string>{page + ".lock", other + ".lock"}));

  // Locks are not counted: one release undoes both takes, and the other document's lock is left
  // alone.
  ReleaseDocumentLock(s, page);
  EXPECT_FALSE(Exists(page + ".lock"));
  EXPECT_TRUE(Exists(other + ".lock"));
  EXPECT_EQ(List(settings), (std::vector<std::string>{other + ".lock"}));
  // Releasing what is not held only rewrites the list.
  ReleaseDocumentLock(s, page);
  EXPECT_EQ(List(settings), (std::vector<std::string>{other + ".lock"}));
}

TEST(DocumentLock, AnEmptyUserGivesAnEmptyFile) {
  TempDir settings;
  const std::string page = settings / "page.kvp";
  // An empty user still has to leave a file, since its existence is what marks the document as
  // locked.
  CreateDocumentLock({settings.Path().string(), true, ""}, page);
  ASSERT_TRUE(Exists(page + ".lock"));
  EXPECT_EQ(std::filesystem::file_size(page + ".lock"), 0u);
}

TEST(DocumentLock, ListRoundTripsPathsOfAnyBytes) {
  TempDir settings;
  // Covers UTF-8 bytes and the characters XML must escape. The repeated path comes back twice, so
  // the list functions do not drop duplicates; keeping one entry per document is up to
  // CreateDocumentLock.
  const std::vector<std::string> paths = {"/a/\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8.kvx.lock",
                                          "/b/a&b<\"c\">.kvx.lock", "/b/a&b<\"c\">.kvx.lock"};
  ASSERT_TRUE(WriteLockList(settings.Path().string(), paths));
  EXPECT_EQ(List(settings), paths);
  // The list is appended to, not cleared.
  std::vector<std::string> list = {"x"};
  ReadLockList(settings.Path().string(), list);
  // The one entry already there plus the three read.
  EXPECT_EQ(list.size(), 4u);
  // A list that cannot be written keeps nothing half-done.
  EXPECT_FALSE(WriteLockList(settings / "missing", paths));
  EXPECT_FALSE(Exists(settings / "missing"));
}

}  // namespace
}  // namespace gesk
