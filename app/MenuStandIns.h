#pragma once

// Recording stand-ins for the menu commands not built yet: the document
// files, printing, scanner, About, environment and Tab-hide dialogs. Each
// records its call (base/CallLog.h); each goes when its command is built.

#include <array>
#include <initializer_list>
#include <string>

#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"

namespace gesk {

// A command that has no body here yet: only its call is recorded.
void RunStandIn(const char* name, std::initializer_list<double> args = {});
// The brush panel adds a brush script file to its library (recorded only).
void InstallScriptFile(const std::string& path);

}  // namespace gesk
