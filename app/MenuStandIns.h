#pragma once

// Recording stand-ins for the menu commands not built yet. Each records its
// call (base/CallLog.h); each goes when its command is built.

#include <initializer_list>

namespace gesk {

// A command that has no body here yet: only its call is recorded.
void RunStandIn(const char* name, std::initializer_list<double> args = {});

}  // namespace gesk
