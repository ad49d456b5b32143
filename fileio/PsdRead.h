#pragma once

// Photoshop documents read: as a whole document (one 32-bit layer per PSD
// layer, or one layer from the composite of a file without layers), as one
// plain image, as a 1- or 8-bit mask, and their thumbnails. 8 bits per
// channel (1 bit for Bitmap), Bitmap, Grayscale, Indexed and RGB, raw or
// PackBits; every other file is refused with false.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Progress.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/ImageTile.h"

namespace gesk {

class CMangaEngine;

// Decodes an embedded JPEG into the image; DecodeJpegCallback is one.
using TPsdJpegDecoder = bool (*)(CImage32& target, const uint8_t* bytes, size_t size);

// More layers than a document holds would be lost at the next save.
inline constexpr int32_t kPsdMaxLayers = 256;

// The file into a new document. reduceDepth turns a layer of one colour into
// a 1- or 8-bit layer; grey turns grey artwork into black ink whose alpha is
// its darkness (white becomes transparent).
bool ReadPsdDocument(const std::string& path, CMangaEngine& document, bool reduceDepth, bool grey,
                     TProgressCallback progress);
bool ReadPsdDocumentBytes(const uint8_t* data, size_t size, CMangaEngine& document,
                          bool reduceDepth, bool grey, TProgressCallback progress);

// The composite of a one-channel Bitmap (into mono) or Grayscale (into gray,
// as density 255 - value) file; false for any other file or a null target.
bool ReadPsdMono(const std::string& path, CImage8* gray, CImage1* mono);
bool ReadPsdMonoBytes(const uint8_t* data, size_t size, CImage8* gray, CImage1* mono);

// 1 for a one-channel Bitmap, 8 for a one-channel Grayscale, 32 for any
// other PSD; false without the signature.
bool ProbePsdDepth(const std::string& path, int32_t& kind);
// A PSD in Grayscale mode.
bool IsPsdGray(const std::string& path);

// The thumbnail resource: true when a raw one was read, the decoder's answer
// for a JPEG one, false when there is none. width and height are the
// document's.
bool ReadPsdThumbnail(const std::string& path, CImage32& target, int32_t& width, int32_t& height,
                      TPsdJpegDecoder decoder);
bool ReadPsdThumbnailBytes(const uint8_t* data, size_t size, CImage32& target, int32_t& width,
                           int32_t& height, TPsdJpegDecoder decoder);

// The decoded bytes of a channel (width x height, rows from the top) into a
// layer's work image at (0, 0): red, green, blue or alpha by the channel id
// (0, 1, 2, -1; others ignored); the grey of a two-channel layer into red,
// green and blue; the grey of a one-channel layer with alpha 255.
void PsdChannelToTile32(CImageTile32& target, const uint8_t* bytes, int32_t width, int32_t height,
                        int32_t id);
void PsdGreyChannelToTile32(CImageTile32& target, const uint8_t* bytes, int32_t width,
                            int32_t height, int32_t id);
void PsdGreyToTile32(CImageTile32& target, const uint8_t* bytes, int32_t width, int32_t height);

}  // namespace gesk
