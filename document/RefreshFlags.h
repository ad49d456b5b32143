#pragma once

// What an input entry point, a command, a timer or a panel handler asks the
// main window to refresh: a set of bits, one per panel or view refresh. 0
// asks for nothing (and from a command, that it was refused).

#include <cstdint>

namespace gesk {

using TRefreshFlags = uint32_t;

}  // namespace gesk
