// Linked into the sanitizer build's test programs: AddressSanitizer settings
// that change what its bookkeeping costs, never what it checks. ASAN_OPTIONS
// from the environment still overrides them.
//
// Every block too large for the runtime's size classes (past 128 KiB: most
// page images) is mapped on its own, and its shadow (a byte per eight) is
// written as it is mapped, handed out and unmapped. A shadow past
// clear_shadow_mmap_threshold (64 KiB by default, a block of 512 KiB) is
// zeroed by giving its pages back to the kernel rather than by writing them:
// they fault in again at the next block there, and with the worker threads
// about each give-back also makes the other cores flush their address
// caches. The image-heavy view and window tests spent 5 to 10% of their time
// on that. Shadows up to 4 MiB (blocks up to 32 MiB) are now written in
// place; larger ones, such as the huge requests of hostile files, are still
// given back and hold no memory once freed.
//
// A test file that needs settings of its own for its program (a cap on
// single allocations, failed allocations returned as null) defines
// kv_test_asan_options() returning them; they are added after these. The
// runtime asks for the settings before any constructor has run, so the two
// are joined in a fixed buffer without the library.

namespace {

constexpr const char kCommon[] = "clear_shadow_mmap_threshold=4194304";

}  // namespace

extern "C" __attribute__((weak)) const char* kv_test_asan_options() { return nullptr; }

extern "C" const char* __asan_default_options() {
  static char joined[512];
  const char* own = kv_test_asan_options();
  if (!own || !*own) return kCommon;
  unsigned n = 0;
  for (const char* p = kCommon; *p && n + 1 < sizeof joined; ++p) joined[n++] = *p;
  if (n + 1 < sizeof joined) joined[n++] = ':';
  for (const char* p = own; *p && n + 1 < sizeof joined; ++p) joined[n++] = *p;
  joined[n] = '\0';
  return joined;
}
