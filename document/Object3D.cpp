#include "document/Object3D.h"

#include <algorithm>

namespace gesk {

void CObjects3DList::CopyFrom(const CObjects3DList& source) {
  if (&source == this) return;
  items_.Clear();
  std::copy(std::begin(source.counters), std::end(source.counters), counters);
  for (int32_t i = 0; i < source.GetObject3DCount(); ++i) {
    CObject3D* copy = items_.Add();
    if (!copy) break;
    *copy = *source.GetObject3DAt(i);
  }
  items_.SetCurrent(source.GetActiveIndex());
}

}  // namespace gesk
