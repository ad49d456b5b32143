// Clipboard data from another program pasted onto a layer: the first four
// input bytes choose the layer's kind, whether the bitmap claims to be our
// own and where the last copy lay (up to beyond the largest canvas); the
// rest is the bitmap. The paste must keep the new layer within the largest
// canvas and never read past the bitmap.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Clipboard.h"
#include "base/ClipboardExchange.h"
#include "ops/LayerClipboard.h"
#include "platform/Platform.h"
#include "support/FakeEditHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static constexpr int32_t kKinds[4] = {gesk::kLayer1, gesk::kLayer8, gesk::kLayer32,
                                        gesk::kLayerVector};
  gesk::CMemoryClipboard clipboard;
  gesk::CClipboardScope scope(clipboard);
  gesk::CHeadlessPlatform headless;
  gesk::CPlatformScope platform(headless.Services());
  clipboard.SetData(gesk::TClipboardFormat::Dib, std::vector<uint8_t>(data + 4, data + size));
  if (data[0] & 4) {
    gesk::TClipboardBlockHeader header;
    gesk::InitClipboardBlockHeader(header);
    header.kind = gesk::kClipboardImageMarker;
    clipboard.SetData(gesk::TClipboardFormat::Private, gesk::EncodeClipboardBlock(header, nullptr));
  }
  headless.messageBox.QueueAnswer(data[0] & 8 ? gesk::kMessageAnswerYes : gesk::kMessageAnswerNo);

  gesk::testing_ops::FakeEditHost host(64, 48, kKinds[data[0] & 3]);
  host.system.SetCopyOrigin(int32_t(data[1]) * 130 + data[3], int32_t(data[2]) * 130);
  host.system.SetCopySource(&host.engine);
  const int32_t layers = host.engine.GetLayerCount();
  if (gesk::PasteFromClipboard(&host, nullptr) == 0 && host.engine.GetLayerCount() != layers)
    __builtin_trap();
  for (int32_t i = 0; i < host.engine.GetLayerCount(); ++i) {
    const gesk::CMangaLayer* layer = host.engine.GetLayer(i);
    if (layer->GetWidth() > 32760 || layer->GetHeight() > 32760) __builtin_trap();
  }
  return 0;
}
