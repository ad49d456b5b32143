/*
 * Holds the one process-wide table of service pointers that GetPlatform hands out and SetPlatform
 * overwrites in place, so a reference taken earlier sees the new services. A null member is filled
 * from the headless set, and CPlatformScope saves the table and later puts it back.
 */
#include "platform/Platform.h"

namespace gesk {

namespace {

TPlatform& Installed() {
  // Built on the first call, so code that runs during static initialisation can already ask for a
  // service.
  static TPlatform installed = DefaultHeadlessPlatform().Services();
  return installed;
}

}  // namespace

TPlatform CHeadlessPlatform::Services() {
  return {&tick, &keys, &pump, &cursor, &messageBox, &colors, &displays, &tablet};
}

CHeadlessPlatform& DefaultHeadlessPlatform() {
  static CHeadlessPlatform headless;
  return headless;
}

const TPlatform& GetPlatform() { return Installed(); }

void SetPlatform(const TPlatform& platform) {
  const TPlatform fallback = DefaultHeadlessPlatform().Services();
  TPlatform& installed = Installed();
  installed.tick = platform.tick ? platform.tick : fallback.tick;
  installed.keys = platform.keys ? platform.keys : fallback.keys;
  installed.pump = platform.pump ? platform.pump : fallback.pump;
  installed.cursor = platform.cursor ? platform.cursor : fallback.cursor;
  installed.messageBox = platform.messageBox ? platform.messageBox : fallback.messageBox;
  installed.colors = platform.colors ? platform.colors : fallback.colors;
  installed.displays = platform.displays ? platform.displays : fallback.displays;
  installed.tablet = platform.tablet ? platform.tablet : fallback.tablet;
}

// The copy must be made before SetPlatform overwrites the table. Nested scopes have to end in
// reverse order of their start, or an older table comes back.
CPlatformScope::CPlatformScope(const TPlatform& platform) : previous_(GetPlatform()) {
  SetPlatform(platform);
}

CPlatformScope::~CPlatformScope() { SetPlatform(previous_); }

}  // namespace gesk
