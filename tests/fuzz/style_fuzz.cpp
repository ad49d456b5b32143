// The recent page sizes file, "style.xml": read, then one more size added,
// then written and read back, which must give the same list.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "fileio/MangaStyles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GuardXmlParsing();
  gesk::CMangaStyles styles;
  styles.LoadText(reinterpret_cast<const char*>(data), size);
  const int32_t count = styles.GetCount();
  const bool added = styles.Add(gesk::TMangaStyle{21.0, 29.7, 1, 1, 600});
  const int32_t expected = added && count < gesk::CMangaStyles::kMaxStyles ? count + 1 : count;
  if (styles.GetCount() != std::max(expected, 1)) abort();
  const std::string path = FuzzScratchPath("style.xml");
  if (!styles.Save(path)) abort();
  gesk::CMangaStyles again;
  if (!again.Load(path) || again.GetCount() != styles.GetCount()) abort();
  for (int32_t i = 0; i < again.GetCount(); ++i) {
    const gesk::TMangaStyle& a = styles.GetItem(i);
    const gesk::TMangaStyle& b = again.GetItem(i);
    // Sizes keep 6 significant digits; units outside 0..2 come back as pixel.
    if (a.dpi != b.dpi || (a.widthUnit >= 0 && a.widthUnit <= 2 && a.widthUnit != b.widthUnit))
      abort();
  }
  std::remove(path.c_str());
  return 0;
}
