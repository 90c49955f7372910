/*
 * Measures a callback by the difference in process-wide figures taken before and after it. The
 * peak is reset first, then resident memory and processor time are read, the work runs, and both
 * are read again. An exception ends up as a message in the result, so the figures are filled in
 * either way.
 */
#include "tests/support/work_usage.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>

namespace orv {

namespace {

double ProcessorSeconds() {
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(self.ru_utime) + seconds(self.ru_stime);
}

// A "Vm...:" line of /proc/self/status in megabytes; 0 when it cannot be read.
double StatusMegabytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  // The number is in kB and strtod stops at the unit: "VmRSS: 20480 kB" gives 20.0.
  while (std::getline(status, line))
    if (line.compare(0, n, key) == 0) return std::strtod(line.c_str() + n, nullptr) / 1024.0;
  return 0;
}

// Sets the peak resident memory back to what is resident now.
void ResetPeakMemory() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

}  // namespace

TWorkUsage MeasureWork(const std::function<void()>& work) {
  TWorkUsage usage;
  ResetPeakMemory();
  // Read after the reset, so the new peak starts from about this value and an earlier, higher one
  // does not count.
  const double startMegabytes = StatusMegabytes("VmRSS:");
  const double start = ProcessorSeconds();
  try {
    work();
    usage.Finished = true;
  } catch (const std::exception& e) {
    usage.Failure = e.what();
  } catch (...) {
    usage.Failure = "an exception of an unknown type";
  }
  usage.Seconds = ProcessorSeconds() - start;
  usage.PeakMegabytes = StatusMegabytes("VmHWM:") - startMegabytes;
  return usage;
}

bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

}  // namespace orv
