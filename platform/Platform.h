#pragma once

#include "platform/CursorControl.h"
#include "platform/DisplayMonitors.h"
#include "platform/KeyState.h"
#include "platform/MessageBoxHost.h"
#include "platform/MessagePump.h"
#include "platform/PenTablet.h"
#include "platform/SystemColors.h"
#include "platform/TickSource.h"

namespace gesk {

// The services of the window system the engine asks for. The program installs
// its own at start-up; until then, and in tests, a headless set answers.
struct TPlatform {
  CTickSource* tick = nullptr;
  CKeyState* keys = nullptr;
  CMessagePump* pump = nullptr;
  CCursorControl* cursor = nullptr;
  CMessageBoxHost* messageBox = nullptr;
  CSystemColors* colors = nullptr;
  CDisplayMonitors* displays = nullptr;
  CPenTablet* tablet = nullptr;
};

// The headless services: a manual clock, a key table, a counting pump, a
// numbered cursor, a scripted message box, fixed system colours and a
// settable monitor list and no pen. Each is reachable for tests.
class CHeadlessPlatform {
 public:
  TPlatform Services();

  CManualTickSource tick;
  CKeyStateTable keys;
  CHeadlessMessagePump pump;
  CHeadlessCursorControl cursor;
  CHeadlessMessageBox messageBox;
  CHeadlessSystemColors colors;
  CHeadlessDisplayMonitors displays;
  CHeadlessPenTablet tablet;
};

// The installed services; every member is set. Installing a platform with a
// member left null keeps the headless service for it.
const TPlatform& GetPlatform();
void SetPlatform(const TPlatform& platform);

// The headless services that stand in while nothing else is installed.
CHeadlessPlatform& DefaultHeadlessPlatform();

// Installs a platform for the lifetime of the scope and puts the previous one
// back afterwards; tests use it with a fresh CHeadlessPlatform.
class CPlatformScope {
 public:
  explicit CPlatformScope(const TPlatform& platform);
  ~CPlatformScope();
  CPlatformScope(const CPlatformScope&) = delete;
  CPlatformScope& operator=(const CPlatformScope&) = delete;

 private:
  TPlatform previous_;
};

}  // namespace gesk
