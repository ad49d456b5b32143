// The clipboard probe for copied objects on text of any kind.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Clipboard.h"
#include "document/MangaVector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gesk::CMemoryClipboard clipboard;
  gesk::CClipboardScope scope(clipboard);
  clipboard.SetData(gesk::TClipboardFormat::Text, std::vector<uint8_t>(data, data + size));
  gesk::HasObjectsOnClipboard();
  return 0;
}
