#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "input/Shortcuts.h"

// One fuzz input for the shortcut loader: the bytes become "shortcut.xml",
// which is loaded over the defaults; the table is then read back through the
// key texts and the conflict list.
inline void FuzzShortcutLoad(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/kv_fuzz_shortcut_" + std::to_string(getpid()) + ".xml";
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  if (size > 0) fwrite(data, 1, size, f);
  fclose(f);
  gesk::ResetShortcuts();
  gesk::LoadShortcuts(path);
  unlink(path.c_str());
  for (int id = 0; id < gesk::kShortcutCount; ++id) {
    bool shift = false;
    gesk::ShortcutKeyText(id);
    gesk::ShortcutToComboIndex(id, shift);
    gesk::IsShortcutPressed(id);
  }
  std::vector<std::string> conflicts;
  gesk::ListShortcutConflicts(conflicts);
}
