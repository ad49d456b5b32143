#pragma once

// libpng structures made the one way every PNG reader and writer of the
// program uses: the version string of the libpng we build against, and
// errors that jump back to the caller's setjmp point (png_jmpbuf) without
// printing anything; warnings are dropped. Every libpng call that can fail
// must run under such a point, in a frame that owns no C++ object.

#include <png.h>

namespace gesk {

// Null when libpng cannot make one.
png_structp CreatePngReadStruct();
png_structp CreatePngWriteStruct();

}  // namespace gesk
