// Linked into the sanitizer build's test programs. At exit the leak checker
// reads every writable segment of every loaded module, looking for pointers
// into the heap. Most of those pages are zero-filled memory nobody touched
// (the sanitizer runtime's own tables alone are about 10 MB), and reading
// each costs a page fault of its own: about 2,500 per process, a large part
// of the start and exit of a program that runs one test. Asking the kernel
// to map them all at once, before main, takes a single call. Nothing else
// changes: the same pages are scanned, and a page written later gets its
// own memory at that first write, as before. Kernels without
// MADV_POPULATE_READ (before 5.14) refuse the call, and the pages fault in
// one by one as they always did.
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

namespace {

int MapWritableSegments(dl_phdr_info* info, size_t, void*) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_W) || segment.p_memsz == 0) continue;
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    const uintptr_t begin = start & ~(page - 1);
    const uintptr_t end = (start + segment.p_memsz + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_READ);
  }
  return 0;
}

__attribute__((constructor)) void MapPagesTheLeakCheckReads() {
  dl_iterate_phdr(MapWritableSegments, nullptr);
}

}  // namespace
