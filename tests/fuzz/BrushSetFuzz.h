#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "brush/BrushLibrary.h"
#include "brush/BrushSetXml.h"
#include "brush/ScriptSandbox.h"

// One fuzz input for the brush-set reader: the bytes become a brush-set
// file, which is loaded as a brush-library group and read, written back and
// read again; the second reading must find as many brushes as the first. Script brushes named in
// the input run their scripts, so the time limit is short.
inline void FuzzBrushSet(const uint8_t* data, size_t size) {
  static const std::string base = "/tmp/kv_fuzz_brushset_" + std::to_string(getpid());
  const std::string path = base + ".xml", again = base + "_again.xml";
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  if (size > 0) fwrite(data, 1, size, f);
  fclose(f);
  const uint32_t savedLimit = gesk::GetScriptTimeLimitMs();
  gesk::SetScriptTimeLimitMs(50);
  std::vector<gesk::CBrushInfo> list, reread, loaded;
  // The brush library's loader must agree with the reader: a file it keeps
  // holds the same brushes, a refused one leaves its group empty.
  const gesk::TBrushSetLoadResult load = gesk::LoadBrushSetFile(path, loaded);
  const bool ok = gesk::ReadBrushSetXml(path, list);
  if (loaded.size() != list.size()) abort();
  if (load.state == gesk::TBrushSetLoad::kRefused && !list.empty()) abort();
  if (ok || !list.empty()) {
    if (gesk::WriteBrushSetXml(again, list)) {
      gesk::ReadBrushSetXml(again, reread);
      if (reread.size() != list.size()) abort();
    }
  }
  unlink(path.c_str());
  unlink(again.c_str());
  gesk::SetScriptTimeLimitMs(savedLimit);
}
