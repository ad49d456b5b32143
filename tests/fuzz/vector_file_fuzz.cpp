// The vector-layer exchange file: its text read into a vector layer, each
// object drawn into its thumbnail as it is read.

#include <tinyxml.h>

#include <cstdlib>

#include "base/XmlHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "fuzz/FuzzSupport.h"
#include "vector/VectorFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GuardXmlParsing();
  TiXmlDocument xml;
  if (!gesk::XmlParseText(xml, reinterpret_cast<const char*>(data), size)) return 0;
  gesk::CMangaSystem system;
  gesk::CMangaEngine document(nullptr, &system);
  document.ResetDocument(300, 200);
  int32_t index = -1;
  gesk::CMangaLayer* layer = document.InsertVectorLayer(index);
  if (layer == nullptr) abort();
  gesk::ReadVectorFileXml(*layer, xml, nullptr, nullptr);
  if (layer->GetVectorList().GetCount() > 1024) abort();
  return 0;
}
