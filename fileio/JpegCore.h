#pragma once

// libjpeg's error manager set up the one way every JPEG reader and writer of
// the program uses: the library's own error_exit would end the process, so
// errors jump back to the caller's setjmp point instead, and nothing is
// printed. Warnings that the data ran out (a truncated file, a scan cut
// short) jump back too, rather than letting the decoder invent the missing
// pixels; other warnings are only counted. Every libjpeg call that can fail
// must run under the point, in a frame that owns no C++ object.

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>

namespace gesk {

struct TJpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

// Sets up the manager and returns it, for cinfo.err before jpeg_create_*.
jpeg_error_mgr* InitJpegError(TJpegError& error);

}  // namespace gesk
