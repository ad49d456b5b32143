// A scanner's image as the device reports it: the sizes and the sample
// depth come from the device and are not trusted.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fileio/TwainSane.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t header[4];
  if (size < sizeof header) return 0;
  std::memcpy(header, data, sizeof header);
  gesk::TTwainImage scan;
  scan.width = header[0];
  scan.height = header[1];
  scan.bitsPerPixel = header[2];
  scan.bytesPerLine = header[3];
  scan.xResolution = double(header[0] ^ header[3]);
  scan.pixels.assign(data + sizeof header, data + size);
  gesk::CImage32 image32;
  gesk::CImage8 image8;
  gesk::CImage1 image1;
  int depth = 0, dpi = 0;
  gesk::ConvertScan(scan, image32, image8, image1, depth, dpi);
  return 0;
}
