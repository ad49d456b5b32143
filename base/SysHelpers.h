#pragma once

#include <cstdint>
#include <string>

#include "platform/CursorControl.h"

namespace gesk {

// Thin helpers over the installed platform services (platform/Platform.h) and
// the file system. Paths are UTF-8 with '/'.

// True while the key (a Windows virtual-key code, platform/VirtualKeys.h) is held.
bool IsKeyDown(int16_t virtualKey);

// Milliseconds of the system clock; wraps after about 49.7 days, so compare
// two ticks by unsigned subtraction.
uint32_t GetTickMs();

// Runs every pending event of the user-interface thread; returns 0.
int PumpMessages();
// Lets the milliseconds pass without freezing the windows; user input waits.
void WaitMs(uint32_t ms);

// The file's size in bytes, the low 32 bits for files of 4 GB and more. 0 for
// an empty file and for anything that is not a regular file.
uint32_t GetFileSizeOf(const std::string& path);

// Whether a file or folder of that name exists. A path holding '*' or '?' is
// a pattern (shell rules, any part of the path) and answers for any match;
// no other character is special.
bool PathExists(const std::string& path);

// Whether the path (or, for a pattern, its first match in name order) is a
// folder; false when nothing is found.
bool IsFolder(const std::string& path);

// The temporary folder with a trailing '/': $TMPDIR when it names a folder,
// else /tmp; the empty text when neither is a folder.
std::string GetTempFolder();

// Shows the wait cursor and returns the cursor it replaced; RestoreCursor
// puts that one back. Long operations call them in pairs.
TCursorHandle BeginWaitCursor();
void RestoreCursor(TCursorHandle cursor);

// The caption of message boxes that are given none. Empty until the main
// window sets it.
void SetMessageBoxCaption(const std::string& caption);

// Shows a modal message box and returns the answer (platform/MessageBoxHost.h:
// icon kinds 1 information, 2 warning, 3 question; button sets 1 OK/Cancel,
// 2 Yes/No, 3 Yes/No/Cancel, 4 Retry/Cancel, other OK; answers OK 1, Cancel 2,
// Yes 3, No 4, Retry 5, other 0). An empty caption takes the default one.
int ShowMessageBoxCaptioned(void* owner, const std::string& caption, const std::string& text,
                            int icon, int buttons);
int ShowMessageBox(void* owner, const std::string& text, int icon, int buttons);
// The warning for work whose memory could not be had: "Not enough memory",
// "\n\n", the bytes it wanted in whole MB, " MB".
void ShowNotEnoughMemory(int64_t bytes);

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3), returned as a
// double. Values beyond the 32-bit range saturate at its ends.
double RoundToNearestInt(const double& x);

// Raise to the minimum first, then lower to the maximum, so a minimum above
// the maximum leaves the maximum.
void ClampDoubleInPlace(double& v, double minimum, double maximum);
void ClampIntInPlace(int& v, int minimum, int maximum);

}  // namespace gesk
