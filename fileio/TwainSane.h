#pragma once

// Images from a scanner or camera through SANE: one session opens the
// library, lets the user pick a device and set its mode and resolution,
// reads one image under the progress window and closes everything again.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Progress.h"

namespace gesk {

class CImage1;
class CImage32;
class CImage8;

struct TScanDevice {
  std::string name;   // "test:0"
  std::string label;  // vendor and model, for the list
};

// The open device's settings, by option name ("mode", "resolution", ...).
class CScanOptions {
 public:
  virtual ~CScanOptions() = default;
  // The choices of a string option with a list ("mode"), and its value.
  virtual std::vector<std::string> Choices(const char* name) const = 0;
  virtual std::string Text(const char* name) const = 0;
  // The value of a numeric option (fixed-point ones as reals); 0 when absent.
  virtual double Number(const char* name) const = 0;
  // The allowed values of a numeric option: a list, or {min, max} with
  // `range` set. Empty when the option is absent.
  virtual std::vector<double> Allowed(const char* name, bool& range) const = 0;
  // Set an option; false when the device refuses it.
  virtual bool SetText(const char* name, const std::string& value) = 0;
  virtual bool SetNumber(const char* name, double value) = 0;
  virtual bool SetBool(const char* name, bool value) = 0;
};

// What the user is asked during a session.
class CScanChooser {
 public:
  virtual ~CScanChooser() = default;
  // Picks a device of the list; false for Cancel.
  virtual bool ChooseDevice(const std::vector<TScanDevice>& devices, size_t& index) = 0;
  // The device's own settings dialog: mode and resolution. False for Cancel.
  virtual bool EditOptions(CScanOptions& options) = 0;
};

// One image as read: packed rows of SANE's layout, top-down.
struct TTwainImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;  // 1, 8 or 24 are taken
  double xResolution = 0;
  double yResolution = 0;
  int32_t bytesPerLine = 0;
  std::vector<uint8_t> pixels;
};

// What the user is told when the library does not start or finds no
// device (UTF-8).
inline constexpr const char kNoScanDeviceText[] = "入力できる機器が見つかりません";

// One session with the scanner library.
class CTWAIN32 {
 public:
  CTWAIN32() = default;
  ~CTWAIN32();
  CTWAIN32(const CTWAIN32&) = delete;
  CTWAIN32& operator=(const CTWAIN32&) = delete;

  // Starts the library; false, after telling the user, when it will not
  // start.
  bool OpenSourceManager();
  // The user picks a device; false for Cancel, and after telling the user
  // when there is none.
  bool SelectSource(CScanChooser& chooser);
  // Opens the device, lets the user set it, reads one image. False without
  // an image (after the messages of a device that failed).
  bool Acquire(CScanChooser& chooser, TTwainImage& out, TProgressCallback progress);
  // Closes the library; false when already closed.
  bool Close();

 private:
  bool managerOpen_ = false;
  bool closed_ = false;
  std::string device_;
};

// A whole session made into a 1-, 8- or 32-bit image: 1-bit black is ink,
// 8-bit grey becomes density 255 - value, colour becomes opaque 32-bit.
// depth is 1, 8 or 32 and dpi the whole part of the resolution, at least
// 10. False without an image: with kNoScanDeviceText when the library or
// the device list gave nothing; silently when the user cancelled the
// choice; "TWAIN Failed..." when the device failed or its dialog was
// cancelled; silently for 16-bit samples.
bool AcquireFromScanner(CScanChooser& chooser, CImage32& image32, CImage8& image8, CImage1& image1,
                        int& depth, int& dpi, TProgressCallback progress);

// The conversion step alone: false for bit depths other than 1, 8 and 24 or
// a buffer too short for the rows.
bool ConvertScan(const TTwainImage& scan, CImage32& image32, CImage8& image8, CImage1& image1,
                 int& depth, int& dpi);

}  // namespace gesk
