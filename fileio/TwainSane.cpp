/*
 * Scans one image through the SANE library and converts it to a 1-, 8- or 32-bit image.
 * AcquireFromScanner runs the steps in the order they need: OpenSourceManager starts the library,
 * SelectSource stores the chosen device's name, Acquire opens that device and reads it into a
 * TTwainImage, and ConvertScan unpacks the result. The chooser supplied by the caller picks the
 * device and edits its options through CSaneOptions. Library state lives in the CTWAIN32 object,
 * whose destructor shuts the library down on every way out.
 */
#include "fileio/TwainSane.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "platform/MessageBoxHost.h"

namespace gesk {

namespace {

// The largest image a scan may make: 2^31 bytes of rows.
constexpr int64_t kMaxScanBytes = int64_t(1) << 31;

// Nothing to scan from: the library did not start or lists no device.
void ShowNoDevice() {
  ShowMessageBox(nullptr, Utf8ToSjis(kNoScanDeviceText), kMessageIconWarning, kMessageButtonsOk);
}

void ShowError(const char* text) {
  ShowMessageBoxCaptioned(nullptr, Utf8ToSjis("エラー発生"), Utf8ToSjis(text), kMessageIconNone,
                          kMessageButtonsOk);
}

// Reaches a device's options by name. Descriptors are looked up anew in each call, because setting
// one SANE option can change others. The handle is borrowed: Acquire opens and closes it, and the
// object must not be used after that.
class CSaneOptions : public CScanOptions {
 public:
  explicit CSaneOptions(SANE_Handle handle) : handle_(handle) {}

  std::vector<std::string> Choices(const char* name) const override {
    std::vector<std::string> out;
    const SANE_Option_Descriptor* d = Find(name);
    // The list ends with a null pointer. An option that is missing or has no string list gives no
    // choices.
    if (d && d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
      for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s) out.push_back(*s);
    return out;
  }
  std::string Text(const char* name) const override {
    const int i = Index(name);
    const SANE_Option_Descriptor* d = Find(name);
    if (!d || d->type != SANE_TYPE_STRING || d->size <= 0) return {};
    // One byte more than the option's size keeps the text terminated even when the device fills
    // all of it.
    std::vector<char> value(size_t(d->size) + 1, 0);
    if (sane_control_option(handle_, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
        SANE_STATUS_GOOD)
      return {};
    return value.data();
  }
  double Number(const char* name) const override {
    const int i = Index(name);
    const SANE_Option_Descriptor* d = Find(name);
    if (!d || d->size < int(sizeof(SANE_Word))) return 0;
    // An option may be an array and is delivered whole, so the buffer covers its full size; only
    // the first word is used.
    std::vector<SANE_Word> value(size_t(d->size) / sizeof(SANE_Word) + 1, 0);
    if (sane_control_option(handle_, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
        SANE_STATUS_GOOD)
      return 0;
    // SANE's fixed type has 16 fraction bits: 0x00018000 is 1.5.
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(value[0]) : double(value[0]);
  }
  std::vector<double> Allowed(const char* name, bool& range) const override {
    range = false;
    std::vector<double> out;
    const SANE_Option_Descriptor* d = Find(name);
    if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) return out;
    const auto value = [&](SANE_Word w) {
      return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
    };
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
      const SANE_Word* list = d->constraint.word_list;
      // The first word is the number of values: {3, 75, 150, 300} gives 75, 150 and 300.
      for (SANE_Word k = 1; k <= list[0]; ++k) out.push_back(value(list[k]));
    } else if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
      // The flag tells the caller that the two values are limits, not the only choices; the
      // range's step is not passed on.
      range = true;
      out = {value(d->constraint.range->min), value(d->constraint.range->max)};
    }
    return out;
  }
  bool SetText(const char* name, const std::string& text) override {
    const SANE_Option_Descriptor* d = Find(name);
    // The terminating zero must fit too: size 8 takes at most 7 bytes of text.
    if (!d || d->type != SANE_TYPE_STRING || int(text.size()) >= d->size) return false;
    std::vector<char> value(size_t(d->size), 0);
    std::memcpy(value.data(), text.data(), text.size());
    return sane_control_option(handle_, Index(name), SANE_ACTION_SET_VALUE, value.data(),
                               nullptr) == SANE_STATUS_GOOD;
  }
  bool SetNumber(const char* name, double number) override {
    const SANE_Option_Descriptor* d = Find(name);
    if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) return false;
    // Whole-number options get the nearest integer, so 299.6 is set as 300.
    SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(number) : SANE_Word(std::lround(number));
    return sane_control_option(handle_, Index(name), SANE_ACTION_SET_VALUE, &w, nullptr) ==
           SANE_STATUS_GOOD;
  }
  bool SetBool(const char* name, bool on) override {
    const SANE_Option_Descriptor* d = Find(name);
    if (!d || d->type != SANE_TYPE_BOOL) return false;
    SANE_Bool b = on ? SANE_TRUE : SANE_FALSE;
    return sane_control_option(handle_, Index(name), SANE_ACTION_SET_VALUE, &b, nullptr) ==
           SANE_STATUS_GOOD;
  }

 private:
  int Index(const char* name) const {
    // Option 0 holds the number of options, so the search starts at 1 and ends at the first index
    // without a descriptor.
    for (int i = 1;; ++i) {
      const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i);
      if (d == nullptr) return -1;
      if (d->name && std::strcmp(d->name, name) == 0) return i;
    }
  }
  const SANE_Option_Descriptor* Find(const char* name) const {
    const int i = Index(name);
    return i < 0 ? nullptr : sane_get_option_descriptor(handle_, i);
  }

  SANE_Handle handle_;
};

// kRefused stands for samples the reader does not take, kCancelled for a progress callback that
// answered 0; Acquire shows an error for neither.
enum class TRead { kOk, kFailed, kRefused, kCancelled };

// Reads every frame of one image into out; three-pass frames are joined
// into interleaved RGB.
TRead ReadImage(SANE_Handle handle, TTwainImage& out, TProgressCallback progress) {
  std::vector<uint8_t> planes[3];
  bool first = true;
  for (;;) {
    // The caller has started the first frame; each further colour pass needs its own start.
    if (!first && sane_start(handle) != SANE_STATUS_GOOD) return TRead::kFailed;
    SANE_Parameters p;
    // SANE guarantees these values only after sane_start, so they are asked for again in every
    // frame.
    if (sane_get_parameters(handle, &p) != SANE_STATUS_GOOD) return TRead::kFailed;
    if (p.depth == 16) return TRead::kRefused;
    if (p.bytes_per_line <= 0 || p.pixels_per_line <= 0 || (p.depth != 1 && p.depth != 8))
      return TRead::kFailed;
    const bool single = p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB;
    // A colour plane holds one byte per pixel; the join reads each plane
    // with the first one's line length.
    if (!single && p.depth == 8 &&
        (p.bytes_per_line < p.pixels_per_line || (!first && p.bytes_per_line != out.bytesPerLine)))
      return TRead::kFailed;
    if (first) {
      out.width = p.pixels_per_line;
      out.bytesPerLine = p.bytes_per_line;
      // Colour at 8 bits gives 24. Colour at 1 bit in a single frame gives 3, which ConvertScan
      // turns down.
      out.bitsPerPixel = p.format == SANE_FRAME_GRAY ? p.depth : p.depth * 3;
    } else if (p.pixels_per_line != out.width || single) {
      return TRead::kFailed;
    }
    std::vector<uint8_t> data;
    // The line count is -1 when the device does not know the height. It only sizes the
    // reservation; the real height comes from the bytes received.
    if (p.lines > 0) {
      if (int64_t(p.lines) * p.bytes_per_line > kMaxScanBytes) return TRead::kFailed;
      data.reserve(size_t(p.lines) * size_t(p.bytes_per_line));
    }
    std::vector<uint8_t> chunk(65536);
    for (;;) {
      SANE_Int got = 0;
      const SANE_Status status = sane_read(handle, chunk.data(), SANE_Int(chunk.size()), &got);
      if (status == SANE_STATUS_EOF) break;
      if (status != SANE_STATUS_GOOD) return TRead::kFailed;
      // Checked again on what arrives, since the announced line count may be unknown or too low.
      if (int64_t(data.size()) + got > kMaxScanBytes) return TRead::kFailed;
      data.insert(data.end(), chunk.begin(), chunk.begin() + got);
      TProgressInfo info;
      info.kind = 2;
      // Complete rows of the current frame; the number starts over with each colour pass.
      info.current = int32_t(data.size() / size_t(p.bytes_per_line));
      if (progress != nullptr && progress(info) == 0) {
        sane_cancel(handle);
        return TRead::kCancelled;
      }
    }
    const int64_t lines = int64_t(data.size()) / p.bytes_per_line;
    // Drops an incomplete last line: 1050 bytes at 100 per line leave 10 lines and 1000 bytes.
    data.resize(size_t(lines) * size_t(p.bytes_per_line));
    if (single) {
      out.height = int32_t(lines);
      out.pixels = std::move(data);
      return TRead::kOk;
    }
    // One colour of a three-pass scan.
    const int plane = p.format == SANE_FRAME_RED ? 0 : p.format == SANE_FRAME_GREEN ? 1 : 2;
    // 16-bit samples were refused above, so this stops colour passes of 1 bit.
    if (p.depth != 8) return TRead::kRefused;
    planes[plane] = std::move(data);
    first = false;
    if (p.last_frame) break;
  }
  // Join the planes at the shortest one's height.
  int64_t lines = INT64_MAX;
  // A colour that never came has an empty plane, so the height becomes 0 and Acquire reports a
  // failure.
  for (const auto& plane : planes)
    lines = std::min<int64_t>(lines, plane.size() / out.bytesPerLine);
  const int w = out.width;
  out.bitsPerPixel = 24;
  out.height = int32_t(lines);
  // Kept before bytesPerLine changes to the joined length: planes of 104 bytes per line at width
  // 100 are read in steps of 104 and written in steps of 300.
  const int planeLine = out.bytesPerLine;
  out.bytesPerLine = w * 3;
  out.pixels.assign(size_t(lines) * size_t(w) * 3, 0);
  for (int64_t y = 0; y < lines; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        out.pixels[size_t(y * w + x) * 3 + c] = planes[c][size_t(y * planeLine + x)];
  return TRead::kOk;
}

}  // namespace

CTWAIN32::~CTWAIN32() { Close(); }

bool CTWAIN32::OpenSourceManager() {
  // Cleared before the library starts, so a Close after a failed start still returns true but does
  // not call sane_exit.
  closed_ = false;
  SANE_Int version = 0;
  if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) {
    ShowNoDevice();
    return false;
  }
  managerOpen_ = true;
  return true;
}

bool CTWAIN32::SelectSource(CScanChooser& chooser) {
  if (!managerOpen_) return false;
  const SANE_Device** list = nullptr;
  if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || list == nullptr) {
    ShowNoDevice();
    return false;
  }
  std::vector<TScanDevice> devices;
  // The list ends with a null pointer and belongs to the library, so names are copied into
  // strings; any field may be null.
  for (const SANE_Device** d = list; *d != nullptr; ++d) {
    TScanDevice device;
    device.name = (*d)->name ? (*d)->name : "";
    device.label =
        std::string((*d)->vendor ? (*d)->vendor : "") + " " + ((*d)->model ? (*d)->model : "");
    devices.push_back(device);
  }
  if (devices.empty()) {
    ShowNoDevice();
    return false;
  }
  size_t index = 0;
  // Declining the choice ends here without a message, and an index outside the list counts as
  // declining.
  if (!chooser.ChooseDevice(devices, index) || index >= devices.size()) return false;
  device_ = devices[index].name;
  return true;
}

bool CTWAIN32::Acquire(CScanChooser& chooser, TTwainImage& out, TProgressCallback progress) {
  out = TTwainImage();
  if (!managerOpen_ || device_.empty()) return false;
  SANE_Handle handle = nullptr;
  if (sane_open(device_.c_str(), &handle) != SANE_STATUS_GOOD) {
    ShowError("画像情報の取得に失敗しました");
    return false;
  }
  CSaneOptions options(handle);
  bool result = false;
  if (chooser.EditOptions(options)) {
    // Read after the chooser has edited the options, so it is the resolution of this scan; 0 when
    // the device has no such option.
    out.xResolution = out.yResolution = options.Number(SANE_NAME_SCAN_RESOLUTION);
    TRead read = TRead::kFailed;
    if (sane_start(handle) == SANE_STATUS_GOOD) read = ReadImage(handle, out, progress);
    if (read == TRead::kOk && out.height > 0) {
      result = true;
    } else if (read == TRead::kRefused) {
      // Marks the refusal for the return below; ConvertScan has no case for 16 and gives false.
      out.bitsPerPixel = 16;
    } else if (read != TRead::kCancelled) {
      ShowError("画像情報の取得に失敗しました");
    }
    // SANE wants a cancel to end a scan even after all data was read, and before the handle is
    // closed.
    sane_cancel(handle);
  }
  sane_close(handle);
  // A 16-bit image was delivered but is not taken: the caller refuses it
  // without a message.
  return result || out.bitsPerPixel == 16;
}

bool CTWAIN32::Close() {
  if (closed_) return false;
  // Only a library that started is shut down. A second Close returns false and does nothing.
  if (managerOpen_) sane_exit();
  managerOpen_ = false;
  closed_ = true;
  return true;
}

bool ConvertScan(const TTwainImage& scan, CImage32& image32, CImage8& image8, CImage1& image1,
                 int& depth, int& dpi) {
  depth = 0;
  // The fraction is cut off and 10 is the least: 299.9 gives 299, an unknown resolution of 0 gives
  // 10. It is set even when the conversion fails.
  dpi = std::max(10, int(scan.xResolution));
  const int w = scan.width, h = scan.height;
  if (w <= 0 || h <= 0) return false;
  // Width 100 at 24 bits needs 2400 bits, so at least 300 bytes per line. Together with the check
  // of the total size this keeps the row reads below inside the pixels.
  const int64_t need = int64_t(scan.bitsPerPixel) * w;
  if (int64_t(scan.bytesPerLine) * 8 < need ||
      int64_t(scan.pixels.size()) < int64_t(scan.bytesPerLine) * h)
    return false;
  switch (scan.bitsPerPixel) {
    case 1:
      if (!image1.Resize(w, h)) return false;
      // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. SANE already uses 1 for
      // black, so nothing is inverted.
      for (int y = 0; y < h; ++y) {
        const uint8_t* row = scan.pixels.data() + size_t(y) * size_t(scan.bytesPerLine);
        for (int x = 0; x < w; ++x)
          image1.SetBitUnchecked(x, y, (row[x >> 3] >> (7 - (x & 7))) & 1);
      }
      depth = 1;
      return true;
    case 8:
      if (!image8.Resize(w, h)) return false;
      for (int y = 0; y < h; ++y) {
        const uint8_t* row = scan.pixels.data() + size_t(y) * size_t(scan.bytesPerLine);
        uint8_t* dst = image8.RowAddress(y);
        // SANE's grey has 0 for black, while the image stores density, so black becomes 255.
        for (int x = 0; x < w; ++x) dst[x] = uint8_t(255 - row[x]);
      }
      depth = 8;
      return true;
    case 24:
      if (!image32.Resize(w, h)) return false;
      for (int y = 0; y < h; ++y) {
        const uint8_t* row = scan.pixels.data() + size_t(y) * size_t(scan.bytesPerLine);
        // Red, green and blue bytes become one word with red above blue and an alpha of 255.
        uint32_t* dst = image32.RowAddress(y);
        for (int x = 0; x < w; ++x)
          dst[x] = 0xFF000000u | uint32_t(row[3 * x]) << 16 | uint32_t(row[3 * x + 1]) << 8 |
                   row[3 * x + 2];
      }
      depth = 32;
      return true;
    default:
      return false;
  }
}

bool AcquireFromScanner(CScanChooser& chooser, CImage32& image32, CImage8& image8, CImage1& image1,
                        int& depth, int& dpi, TProgressCallback progress) {
  // Stays 0 unless the conversion succeeds, while dpi is left untouched when an earlier step
  // fails.
  depth = 0;
  CTWAIN32 twain;
  if (!twain.OpenSourceManager() || !twain.SelectSource(chooser)) return false;
  TTwainImage scan;
  // False also when the user declined the options or stopped the scan, so this message appears
  // then too.
  if (!twain.Acquire(chooser, scan, progress)) {
    ShowMessageBox(nullptr, "TWAIN Failed...", kMessageIconWarning, kMessageButtonsOk);
    return false;
  }
  // 16-bit samples and other depths are not taken.
  return ConvertScan(scan, image32, image8, image1, depth, dpi);
}

}  // namespace gesk
