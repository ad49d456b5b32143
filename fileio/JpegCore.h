#pragma once

// libjpeg's error manager set up the one way every JPEG reader and writer of
// the program uses: the library's own error_exit would end the process, so
// errors jump back to the caller's setjmp point instead, and nothing is
// printed. The warning that a scan's data was cut short jumps back too,
// rather than letting the decoder invent the missing pixels; reaching the
// end of the input is only noted (a file may lack just its closing marker,
// which the reader judges once the pixels are in); other warnings are only
// counted. Every libjpeg call that can fail must run under the point, in a
// frame that owns no C++ object.

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>

namespace gesk {

struct TJpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
  bool endOfInput = false;  // the input ran out before its closing marker
};

// Sets up the manager and returns it, for cinfo.err before jpeg_create_*.
jpeg_error_mgr* InitJpegError(TJpegError& error);

}  // namespace gesk
