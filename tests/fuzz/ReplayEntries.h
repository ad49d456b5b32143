// The fuzz entry points linked into the replay program, by target name.
#pragma once

#include <cstddef>
#include <cstdint>

struct TFuzzEntry {
  const char* name;
  int (*run)(const uint8_t* data, size_t size);
};

// Ends with a row whose name is null.
extern const TFuzzEntry kFuzzEntries[];
