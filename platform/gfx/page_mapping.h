// Large pixel buffers in mappings of their own, out of the heap: anonymous memory that
// starts on a 2 MiB boundary and asks for huge pages, so that its first touch takes one
// fault per 2 MiB where the heap's 4 KiB pages take 512, and that goes back to the
// system whole when it is unmapped.
#pragma once

#include <cstddef>

namespace orv {

// Under AddressSanitizer large buffers stay on the heap, so that its guard zones stay
// round every one of them.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kHeapOnlyBuffers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kHeapOnlyBuffers = true;
#else
inline constexpr bool kHeapOnlyBuffers = false;
#endif
#else
inline constexpr bool kHeapOnlyBuffers = false;
#endif

// A mapping of at least bytes, reading as zeros; nullptr when the system refuses it.
void* MapBufferPages(size_t bytes);
// Gives back a mapping of MapBufferPages(bytes).
void UnmapBufferPages(void* data, size_t bytes);

}  // namespace orv
