// The group pictures of a view's composing threads: their refusals, their
// reserve and the memory they hold.

#include "view/BandComposer.h"

#include <new>

namespace gesk {

bool CBandComposer::TakeRefusal() {
  bool refused = false;
  for (const auto& group : groups_) refused = group->TakeRefused() || refused;
  return refused;
}

void CBandComposer::Reserve(int threads, int width) {
  try {
    while (int(groups_.size()) < threads) groups_.push_back(std::make_unique<CBandGroup>());
  } catch (const std::bad_alloc&) {
  }
  // A band of a composite up to `width` wide, which takes about 64 K pixels
  // and at least 16 rows.
  const int groupW = std::max(1, width);
  const int groupRows = std::max(16, ((1 << 16) + groupW - 1) / groupW);
  for (const auto& group : groups_) group->Reserve(groupW, groupRows);
}

int64_t CBandComposer::CapacityBytes() const {
  int64_t bytes = 0;
  for (const auto& group : groups_) bytes += int64_t(group->CapacityBytes());
  return bytes;
}

}  // namespace gesk
