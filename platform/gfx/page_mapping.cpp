#include "platform/gfx/page_mapping.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace orv {

namespace {

size_t PageBytes() {
  static const size_t page = size_t(std::max(4096L, ::sysconf(_SC_PAGESIZE)));
  return page;
}

}  // namespace

void* MapBufferPages(size_t bytes) {
  constexpr size_t huge = size_t(2) << 20;
  // Large ones start on a 2 MiB boundary, so that huge pages cover them whole; the
  // room for that is given back at both ends.
  const size_t page = PageBytes();
  const size_t slack = bytes >= huge ? huge : 0;
  void* p = ::mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t begin = slack ? (start + huge - 1) & ~uintptr_t(huge - 1) : start;
  const uintptr_t end = (begin + bytes + page - 1) & ~uintptr_t(page - 1);
  if (begin > start) ::munmap(p, begin - start);
  if (start + bytes + slack > end) ::munmap(reinterpret_cast<void*>(end), start + bytes + slack - end);
#if defined(MADV_HUGEPAGE)
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(begin);
}

void UnmapBufferPages(void* data, size_t bytes) {
  if (!data) return;
  const size_t page = PageBytes();
  ::munmap(data, (bytes + page - 1) & ~(page - 1));
}

}  // namespace orv
