/*
 * Runs DeleteAllDocumentLocks on temporary folders holding a lock.xml and looks at which files are
 * left. The list itself must go in each case, while the lock files go only when the list parses
 * and names them.
 */
#include "app/DocumentLocks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
  for (const std::string& path : {lock, document, otherLock}) TempDir::Write(path, "user");
  // Four kinds of entry: a lock that exists, a document that is no lock, a lock already gone, and
  // a lock named by an element other than File.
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
                     documents / "gone.kvx.lock" +
                     "\" />\n"
                     "  <Other name=\"" +
                     otherLock +
                     "\" />\n"
                     "</Files>\n");
  DeleteAllDocumentLocks(settings.Path().string());
  EXPECT_FALSE(Exists(lock));
  // Listed as a File like the lock, yet the user's document must survive.
  EXPECT_TRUE(Exists(document));
  EXPECT_TRUE(Exists(otherLock));
  EXPECT_FALSE(Exists(settings / "lock.xml"));
}

TEST(DeleteAllDocumentLocks, AListThatDoesNotParseIsOnlyDeleted) {
  TempDir settings;
  const std::string lock = settings / "page.kvx.lock";
  TempDir::Write(lock, "");
  for (const std::string& text :
       {"<Files><File name=\"" + lock + "\"", std::string("\xFF\xFE<"), std::string()}) {
    // The texts are a list cut off inside a tag, stray bytes before a bracket, and an empty file.
    TempDir::Write(settings / "lock.xml", text);
    // The folder is given with a closing slash here and without one elsewhere; both forms must
    // find the list.
    DeleteAllDocumentLocks(settings.Path().string() + "/");
    EXPECT_TRUE(Exists(lock));
    EXPECT_FALSE(Exists(settings / "lock.xml"));
  }
  // No list at all: nothing happens.
  DeleteAllDocumentLocks(settings.Path().string());
  EXPECT_TRUE(Exists(lock));
}

}  // namespace
}  // namespace gesk
