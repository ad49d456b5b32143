/*
 * Makes libpng structures with two handlers of its own: JumpBack, which must not return to libpng,
 * and NoWarning, which drops the message.
 */
#include "fileio/PngCore.h"

namespace gesk {

namespace {

[[noreturn]] void JumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void NoWarning(png_structp, png_const_charp) {}

}  // namespace

png_structp CreatePngReadStruct() {
  return png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, NoWarning);
}

png_structp CreatePngWriteStruct() {
  return png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, NoWarning);
}

}  // namespace gesk
