// The object clipboard's block as another program (or a broken copy of this
// one) might leave it: the input is the private block. Two open windows
// (ids 1 and 2, vector layer 1 of four objects in each) read, paste and
// mark from it; nothing may be read past the block, and a paste never
// overfills a layer or names an object that is not there.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Clipboard.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "ops/ObjectClipboard.h"

namespace {

struct Window {
  gesk::CMangaSystem system;
  gesk::CMangaEngine engine{nullptr, &system};
  gesk::CMangaUndo undo;

  Window() {
    engine.NewCanvas(16, 16, gesk::kLayer32);
    int32_t index = 0;
    gesk::CMangaLayer* layer = engine.InsertVectorLayer(index);
    for (int k = 0; k < 4; ++k) engine.InsertVectorObject(layer, k)->SetRect(k, k, 2, 2);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gesk::CMemoryClipboard clipboard;
  gesk::CClipboardScope scope(clipboard);
  clipboard.SetData(gesk::TClipboardFormat::Private, std::vector<uint8_t>(data, data + size));
  Window one, two;
  const std::vector<gesk::TObjectClipWindow> windows = {{1, &one.engine, &one.undo},
                                                        {2, &two.engine, &two.undo}};
  const gesk::TObjectClipRead read = gesk::ReadObjectClipboard(windows);
  if (read.valid && read.indexes.size() != read.objects.size()) __builtin_trap();
  gesk::MarkCutObjects(windows);
  (void)gesk::CanPasteObjects();
  const gesk::TObjectPasteResult result = gesk::PasteObjects(windows[1], windows);
  if (result.pasted > 0 && !read.valid) __builtin_trap();
  if (two.engine.GetCurrentLayer()->GetVectorList().GetCount() > 1024) __builtin_trap();
  return 0;
}
