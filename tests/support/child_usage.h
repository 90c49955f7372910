// Runs a piece of work in a forked child and reports what it cost: the processor time
// and the peak resident memory the child reached. Inputs built to be hostile are judged by these
// against a bound proportional to their size; a child that hangs past its time limit is
// killed, so that a regression fails the test instead of stalling the suite.
#pragma once

#include <functional>
#include <string>

namespace orv {

struct TChildUsage {
  bool Finished = false;    // exited by itself with status 0
  std::string Failure;      // why not, when it did not
  double Seconds = 0;       // processor time of the work (user and system, all its
                            // threads): what it costs, however busy the machine is
  double PeakMegabytes = 0; // how far the child's peak resident memory rose above what it
                            // started with (the parent's pages it shares count from the start)
};

// work runs in the child; a throw or a non-zero exit is a failure. limitSeconds bounds the
// wait: past it the child is killed and the usage says so.
TChildUsage RunInChild(const std::function<void()>& work, double limitSeconds = 30);

// True in a build with AddressSanitizer or ThreadSanitizer, where times and memory are
// several times those of the release build that the bounds are set for.
bool UnderSanitizer();

}  // namespace orv
