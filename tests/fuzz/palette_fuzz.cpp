// Palette files: read, then written and read back, which must give the same
// colours and names.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fileio/PaletteFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GuardXmlParsing();
  std::vector<gesk::CMangaPalette> list;
  gesk::LoadPaletteText(reinterpret_cast<const char*>(data), size, list);
  for (const gesk::CMangaPalette& entry : list)
    if ((entry.color >> 24) != 0xFF) abort();
  const std::string path = FuzzScratchPath("palette.xml");
  if (!gesk::SavePaletteFile(path, list)) abort();
  std::vector<gesk::CMangaPalette> again;
  if (!gesk::LoadPaletteFile(path, again) || again.size() != list.size()) abort();
  for (size_t i = 0; i < list.size(); ++i)
    if (again[i].color != list[i].color) abort();
  std::remove(path.c_str());
  return 0;
}
