/*
 * Fills in a libjpeg error manager whose callbacks jump to the caller's setjmp point or quietly
 * count and note warnings.
 */
#include "fileio/JpegCore.h"

#include <jerror.h>

namespace gesk {

namespace {

[[noreturn]] void JumpBack(j_common_ptr cinfo) {
  // The cast holds because manager is the first member of TJpegError, so it must stay first.
  longjmp(reinterpret_cast<TJpegError*>(cinfo->err)->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  ++cinfo->err->num_warnings;
  const int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF) reinterpret_cast<TJpegError*>(cinfo->err)->endOfInput = true;
  if (code == JWRN_HIT_MARKER) JumpBack(cinfo);
}

void NoMessage(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* InitJpegError(TJpegError& error) {
  error.endOfInput = false;
  // jpeg_std_error sets every default handler, so the overrides must follow it.
  jpeg_error_mgr* manager = jpeg_std_error(&error.manager);
  manager->error_exit = JumpBack;
  manager->emit_message = OnMessage;
  manager->output_message = NoMessage;
  return manager;
}

}  // namespace gesk
