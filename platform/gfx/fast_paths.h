// Switches for the fast paths that have a plain twin they must match byte for byte,
// so that a test or a benchmark can run the plain one. Each is on unless a
// TFastPathScope holds it off; the row workers read them while they run.
#pragma once

#include <atomic>

namespace orv {

enum TFastPath {
  fpFastRows,     // the map sampler's planned rows and line blends
  fpWideVectors,  // the wider loops, where the processor has them: GaussianBlur32's, the photo reduction's,
                  // the fills' span runs, the channel tables' byte or word permutes, the map sampler's
                  // bilinear run and its shifted rows, the brush's row, the sharpen's and the flood's row scans
  fpVectorLoops,  // the vector loops of the stretch transfer, the photo reduction, the blurs' lanes and box
                  // chains, the fills' span runs, the channel tables' loops, the map sampler's inner run and
                  // shifted rows, the brush's common-stroke row, the sharpen in bands, the quarter turns and the flood's
                  // row scans
  fpEffectLayer,  // the effect chain's layer: made at the first picture frame, blended by spans
  fpEffectRows,   // the effects' pixel passes split over the row workers (decorations, colours, feather)
  fpFillBins,     // the polygon filler's edges in bins of rows (over the row workers), outlines' twin edges left out
  fpCount
};

namespace fast_path_detail {
// Held as "off" so that every path, a new one too, starts on.
inline std::atomic<bool> Off[fpCount] = {};
}  // namespace fast_path_detail

inline bool FastPathOn(TFastPath path) { return !fast_path_detail::Off[path].load(std::memory_order_relaxed); }

// Whether the 256-bit loops run: the processor has AVX2 and fpWideVectors is on. Else
// the baseline loops run, which give the same bytes.
inline bool WideVectorsOn() {
#if defined(__x86_64__)
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return bool(__builtin_cpu_supports("avx2"));
  }();
  return avx2 && FastPathOn(fpWideVectors);
#else
  return false;
#endif
}

// Whether the 512-bit byte permutes run (the channel tables' loop): the processor has
// AVX-512 with its byte instructions and byte permutes (BW, VBMI), enabled by the system,
// and fpWideVectors is on. Else the baseline loop runs, which gives the same bytes.
inline bool BytePermutesOn() {
#if defined(__x86_64__)
  static const bool vbmi = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
  }();
  return vbmi && FastPathOn(fpWideVectors);
#else
  return false;
#endif
}

// Whether the channel tables' 512-bit word permutes run: the processor has AVX-512 with
// its byte and word instructions (BW) but not the byte permutes, and fpWideVectors is
// on. Else the baseline loop runs, which gives the same bytes.
inline bool WordPermutesOn() {
#if defined(__x86_64__)
  static const bool bw = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  }();
  return bw && FastPathOn(fpWideVectors);
#else
  return false;
#endif
}

// Sets a switch for a scope and restores the previous value on every way out of it,
// so no test leaves a fast path off for the tests after it.
class TFastPathScope {
public:
  TFastPathScope(TFastPath path, bool on) : FPath(path), FSavedOff(fast_path_detail::Off[path].exchange(!on)) {}
  ~TFastPathScope() { fast_path_detail::Off[FPath].store(FSavedOff); }
  TFastPathScope(const TFastPathScope&) = delete;
  TFastPathScope& operator=(const TFastPathScope&) = delete;

private:
  TFastPath FPath;
  bool FSavedOff;
};

}  // namespace orv
