#pragma once

// Why the PSD readers refuse a Photoshop file that is well formed: the
// large-document format, 16 or 32 bits per channel, CMYK colour,
// ZIP-compressed channels or the layers of a Bitmap-mode image. The open
// command names the reason to the user.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace gesk {

enum class EPsdRefusal { kNone, kLargeDocument, kDeepChannels, kCmyk, kZip, kBitmapLayers };

// The first of these the file shows, in the order above; kNone for a file
// that shows none of them, is no PSD or cannot be read.
EPsdRefusal ProbePsdRefusal(std::span<const uint8_t> file);
EPsdRefusal ProbePsdRefusal(const std::string& path);

// The reason as a sentence for the open command's message (Shift_JIS, in
// the program's language); empty for kNone.
std::string PsdRefusalText(EPsdRefusal why);

}  // namespace gesk
