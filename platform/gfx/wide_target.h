// Brackets the functions that a unit compiles for 256-bit vector processors. Only the
// functions defined between ORV_WIDE_TARGET_BEGIN and ORV_WIDE_TARGET_END get the wider
// target, so no inline function of a header included earlier is compiled for it (a copy
// of it could then be picked by the linker and run on a processor without the lanes).
#pragma once

#if defined(__clang__)
#define ORV_WIDE_TARGET_BEGIN \
  _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define ORV_WIDE_TARGET_END _Pragma("clang attribute pop")
#else
#define ORV_WIDE_TARGET_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define ORV_WIDE_TARGET_END _Pragma("GCC pop_options")
#endif
