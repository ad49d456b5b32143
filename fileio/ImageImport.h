#pragma once

// Bringing a raster file of any supported format into one plain 32-bit
// image, chosen by the file's extension, and the messages of the image
// imports.

#include <string>

#include "image/Image32.h"

namespace gesk {

// By the extension, which callers pass lower-cased with its dot (an
// extension in capitals finds no reader): ".bmp" LoadBmpFile, ".jpg" and
// ".jpeg" LoadJpegFile, ".png" the PNG decoder, ".psd" the PSD composite,
// ".tga" LoadTgaFile, ".tif" and ".tiff" the TIFF reader, whose grey and
// 1-bit images come in as opaque grey 255 - density and black ink on white.
// dpi is 600, or a TIFF's own resolution. False for any other extension and
// when the reader fails.
bool LoadImageFile(CImage32& target, const std::string& path, const std::string& extension,
                   int& dpi);

// What an open that failed tells the user: text 88 ("Open failed"),
// "\n\n", the path.
std::string OpenFailedMessage(const std::string& path);

}  // namespace gesk
