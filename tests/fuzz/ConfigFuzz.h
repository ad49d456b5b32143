#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/ConfigFile.h"

// One fuzz input for the settings loader: the bytes become a settings file,
// which is loaded into a fresh store and read back through the getters.
inline void FuzzConfigLoad(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/kv_fuzz_config_" + std::to_string(getpid()) + ".xml";
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  if (size > 0) fwrite(data, 1, size, f);
  fclose(f);
  gesk::CConfigFile store;
  store.Load(path);
  unlink(path.c_str());
  for (size_t s = 0; s < store.SectionNames().size(); ++s) {
    const std::string& section = store.SectionNames()[s];
    for (const gesk::CConfigValue& v : store.Sections()[s]) {
      int32_t n;
      double d;
      bool b;
      std::string t;
      store.GetNum(section, v.key, n);
      store.GetReal(section, v.key, d);
      store.GetBool(section, v.key, b);
      store.GetStr(section, v.key, t);
    }
  }
}
