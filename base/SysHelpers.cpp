/*
 * Forwards key, clock, event, cursor and message box requests to the services that GetPlatform()
 * returns, which must be in place before the first call, and answers file system questions through
 * stat and glob. PathExists and IsFolder share one pattern search, while GetFileSizeOf takes '*'
 * and '?' literally. The message box calls funnel into ShowMessageBoxCaptioned, which falls back
 * on a process-wide caption. The rest is plain arithmetic on numbers.
 */
#include "base/SysHelpers.h"

#include "base/TextConvert.h"

#include <glob.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/Platform.h"

namespace gesk {

namespace {

// The caption is built on first use and handed out by reference, so SetMessageBoxCaption assigns
// straight into it and later boxes see the change.
std::string& DefaultCaption() {
  static std::string caption;
  return caption;
}

bool HasWildcard(const std::string& path) { return path.find_first_of("*?") != std::string::npos; }

// The first match of a pattern in which only '*' and '?' are special, in name
// order; nothing when there is none.
std::optional<std::string> FirstMatch(const std::string& pattern) {
  std::string escaped;
  escaped.reserve(pattern.size());
  for (char c : pattern) {
    // glob would also treat '[' as a set and '\' as an escape, so both get a backslash:
    // "a[1]*.png" becomes "a\[1]*.png". A ']' without an open '[' is already literal.
    if (c == '\\' || c == '[') escaped += '\\';
    escaped += c;
  }
  glob_t found{};
  std::optional<std::string> first;
  // Without GLOB_NOSORT the matches come back sorted, so entry 0 is the first by name. The zeroed
  // glob_t lets globfree run after a failed search too.
  if (glob(escaped.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    first = found.gl_pathv[0];
  }
  globfree(&found);
  return first;
}

bool StatPath(const std::string& path, struct stat& info) {
  if (path.empty()) return false;
  if (!HasWildcard(path)) return stat(path.c_str(), &info) == 0;
  const std::optional<std::string> match = FirstMatch(path);
  return match && stat(match->c_str(), &info) == 0;
}

bool IsFolderPath(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool IsKeyDown(int16_t virtualKey) { return GetPlatform().keys->IsKeyDown(virtualKey); }

uint32_t GetTickMs() { return GetPlatform().tick->GetTickMs(); }

int PumpMessages() {
  GetPlatform().pump->PumpMessages();
  return 0;
}

void WaitMs(uint32_t ms) { GetPlatform().pump->WaitMs(ms); }

uint32_t GetFileSizeOf(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  // Going through the unsigned 64-bit type keeps the low 32 bits: a file of 5368709120 bytes
  // reports 1073741824.
  return static_cast<uint32_t>(static_cast<uint64_t>(info.st_size));
}

bool PathExists(const std::string& path) {
  if (path.empty()) return false;
  if (!HasWildcard(path)) {
    struct stat info {};
    // A dangling symbolic link is still a name in the folder.
    return lstat(path.c_str(), &info) == 0;
  }
  return FirstMatch(path).has_value();
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return StatPath(path, info) && S_ISDIR(info.st_mode);
}

std::string GetTempFolder() {
  std::string folder;
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir && *tmpdir && IsFolderPath(tmpdir)) {
    folder = tmpdir;
  } else if (IsFolderPath("/tmp")) {
    folder = "/tmp";
  } else {
    return {};
  }
  // back() needs a non-empty string, which holds here because an empty TMPDIR fell through to the
  // other branches.
  if (folder.back() != '/') folder += '/';
  return folder;
}

TCursorHandle BeginWaitCursor() { return GetPlatform().cursor->BeginWaitCursor(); }

void RestoreCursor(TCursorHandle cursor) { GetPlatform().cursor->RestoreCursor(cursor); }

void SetMessageBoxCaption(const std::string& caption) { DefaultCaption() = caption; }

int ShowMessageBoxCaptioned(void* owner, const std::string& caption, const std::string& text,
                            int icon, int buttons) {
  // Engine text is Shift_JIS; the window system shows UTF-8.
  const std::string& shown = caption.empty() ? DefaultCaption() : caption;
  return GetPlatform().messageBox->ShowMessageBox(owner, SjisToUtf8(shown), SjisToUtf8(text), icon,
                                                  buttons);
}

int ShowMessageBox(void* owner, const std::string& text, int icon, int buttons) {
  return ShowMessageBoxCaptioned(owner, std::string(), text, icon, buttons);
}

void ShowNotEnoughMemory(int64_t bytes) {
  // The division drops the remainder, so 1572864 bytes shows "1 MB" and anything under 1048576
  // shows "0 MB".
  ShowMessageBox(nullptr, "Not enough memory\n\n" + std::to_string(bytes / 1048576) + " MB",
                 kMessageIconWarning, kMessageButtonsOk);
}

double RoundToNearestInt(const double& x) {
  // NaN and out-of-range values must leave before the cast below, whose result would otherwise be
  // undefined.
  if (std::isnan(x)) return 0.0;
  if (x >= 2147483647.0) return 2147483647.0;
  if (x <= -2147483648.0) return -2147483648.0;
  const int32_t t = static_cast<int32_t>(x);
  // Comparing the cut-off fraction avoids adding 0.5 first, which would round 0.49999999999999994
  // up to 1. For 2.5, t is 2 and the rest 0.5, giving 3; below zero, -2.5 has t -2 and gives -3.
  if (x >= 0) return (x - t >= 0.5) ? t + 1.0 : double(t);
  return (t - x >= 0.5) ? t - 1.0 : double(t);
}

void ClampDoubleInPlace(double& v, double minimum, double maximum) {
  // NaN fails both comparisons and stays as it is.
  if (v < minimum) v = minimum;
  if (v > maximum) v = maximum;
}

void ClampIntInPlace(int& v, int minimum, int maximum) {
  if (v < minimum) v = minimum;
  if (v > maximum) v = maximum;
}

}  // namespace gesk
