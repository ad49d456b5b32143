// The lock list: any "lock.xml" is read without harm, and what was read
// comes back the same after a write. Nothing here deletes the files a list
// names.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fileio/DocumentLocks.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GuardXmlParsing();
  static const std::string folder = [] {
    const std::string f = FuzzScratchPath("locks");
    mkdir(f.c_str(), 0700);
    return f;
  }();
  const std::string list = gesk::LockListPath(folder);
  if (!FuzzWriteFile(list, data, size)) return 0;
  std::vector<std::string> first;
  gesk::ReadLockList(folder, first);
  // Names are attribute text: bytes the XML writer cannot carry (control
  // characters) do not come back, so the round trip is checked only for
  // names of printable bytes.
  bool printable = true;
  for (const std::string& name : first)
    for (unsigned char c : name) printable = printable && c >= 0x20;
  if (gesk::WriteLockList(folder, first) && printable) {
    std::vector<std::string> second;
    gesk::ReadLockList(folder, second);
    if (second != first) abort();
  }
  unlink(list.c_str());
  return 0;
}
