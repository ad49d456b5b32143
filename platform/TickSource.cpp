/*
 * Reads the steady clock as a 32-bit millisecond count.
 */
#include "platform/TickSource.h"

#include <chrono>

namespace gesk {

uint32_t CSteadyTickSource::GetTickMs() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // Just the low 32 bits stay: 4294967296 ms reads as 0.
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

}  // namespace gesk
