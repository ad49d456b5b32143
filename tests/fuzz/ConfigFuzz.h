#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/ConfigFile.h"
#include "base/TextHelpers.h"
#include "fuzz/FuzzSupport.h"

// One fuzz input for the settings loader: the bytes become a settings file,
// which is loaded into a fresh store and read back through the getters.
inline void FuzzConfigLoad(const uint8_t* data, size_t size) {
  GuardXmlParsing();
  static const std::string path = FuzzScratchPath("config.xml");
  if (!FuzzWriteFile(path, data, size)) return;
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

// Whether a value came back as it was saved. A real is saved with six
// significant digits, so it must come back with the same text.
inline bool FuzzSameValue(const gesk::CConfigValue& a, const gesk::CConfigValue& b) {
  if (a.key != b.key || a.type != b.type) return false;
  switch (a.type) {
    case gesk::CConfigValue::kBool:
      return a.boolValue == b.boolValue;
    case gesk::CConfigValue::kStr:
      return a.strValue == b.strValue;
    case gesk::CConfigValue::kReal:
      return gesk::RealToString(a.realValue) == gesk::RealToString(b.realValue);
    case gesk::CConfigValue::kNum:
      return a.numValue == b.numValue;
    default:
      return true;
  }
}

inline void FuzzConfigFail(const char* what, const std::string& section, const std::string& key) {
  fprintf(stderr, "settings round trip: %s [%s] %s\n", what, section.c_str(), key.c_str());
  abort();
}

// One fuzz input for load, save and load again: whatever the first load
// took, the saved file must give back, section by section and value by
// value, and the second load must take it whole (it reports false only for
// values of an unknown type, which are saved as such).
inline void FuzzConfigRoundTrip(const uint8_t* data, size_t size) {
  GuardXmlParsing();
  static const std::string in = FuzzScratchPath("roundtrip_in.xml");
  static const std::string out = FuzzScratchPath("roundtrip_out.xml");
  if (!FuzzWriteFile(in, data, size)) return;
  gesk::CConfigFile first;
  first.Load(in);
  unlink(in.c_str());
  if (!first.Save(out)) FuzzConfigFail("save failed", "", "");
  gesk::CConfigFile second;
  const bool whole = second.Load(out);
  unlink(out.c_str());
  bool allTyped = true;
  for (const gesk::CConfigValues& values : first.Sections()) {
    for (const gesk::CConfigValue& v : values) allTyped = allTyped && v.type != 0;
  }
  if (whole != allTyped) FuzzConfigFail("second load", "", "");
  if (first.SectionNames() != second.SectionNames()) FuzzConfigFail("sections differ", "", "");
  for (size_t s = 0; s < first.Sections().size(); ++s) {
    const gesk::CConfigValues& a = first.Sections()[s];
    const gesk::CConfigValues& b = second.Sections()[s];
    const std::string& section = first.SectionNames()[s];
    if (a.size() != b.size()) FuzzConfigFail("value count differs", section, "");
    for (size_t k = 0; k < a.size(); ++k) {
      if (!FuzzSameValue(a[k], b[k])) FuzzConfigFail("value differs", section, a[k].key);
    }
  }
}
