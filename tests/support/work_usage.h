// Runs a piece of work and reports what it cost: the processor time of the whole
// process meanwhile (all its threads, so the row workers count) and how far its peak
// resident memory rose above what it held before. Inputs built to be hostile are judged
// by these against a bound proportional to their size.
//
// The work runs in this process: a forked child would not have the row workers' threads,
// and a pass split over them would wait for them for ever.
#pragma once

#include <functional>
#include <string>

namespace orv {

struct TWorkUsage {
  bool Finished = false;    // returned without an exception
  std::string Failure;      // the exception's message, when it did not
  double Seconds = 0;       // processor time of the process during the work
  double PeakMegabytes = 0; // the rise of the peak resident memory above the start
};

TWorkUsage MeasureWork(const std::function<void()>& work);

// True in a build with AddressSanitizer or ThreadSanitizer, where times and memory are
// several times those of the release build that the bounds are set for.
bool UnderSanitizer();

}  // namespace orv
