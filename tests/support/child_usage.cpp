/*
 * Forks a child that does the work, measures itself and sends two doubles back through a pipe,
 * while the parent polls for its exit until a deadline. The parent reads the pipe after the child
 * has ended, which cannot stall the child because the 16 bytes fit in the pipe's buffer. A run
 * counts as finished when the whole report arrived and the exit status is 0.
 */
#include "tests/support/child_usage.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

namespace orv {

namespace {

// The second field of statm counts resident pages: 2560 pages of 4096 bytes give 10. A file that
// cannot be opened or parsed gives 0.
double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double ProcessorSeconds() {
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(self.ru_utime) + seconds(self.ru_stime);
}

}  // namespace

TChildUsage RunInChild(const std::function<void()>& work, double limitSeconds) {
  TChildUsage usage;
  int pipeFd[2];
  if (pipe(pipeFd) != 0) {
    usage.Failure = "pipe failed";
    return usage;
  }
  // Text still buffered at the fork would be copied into the child and could come out twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    usage.Failure = "fork failed";
    return usage;
  }
  if (child == 0) {
    close(pipeFd[0]);
    int status = 0;
    const double startMegabytes = ResidentMegabytes();
    const double start = ProcessorSeconds();
    try {
      work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
      status = 2;
    } catch (...) {
      status = 3;
    }
    const double seconds = ProcessorSeconds() - start;
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024.
    const double report[2] = {seconds, double(self.ru_maxrss) / 1024.0 - startMegabytes};
    if (write(pipeFd[1], report, sizeof report) != ssize_t(sizeof report)) status = 4;
    close(pipeFd[1]);
    // Skips the exit handlers and static destructors inherited from the parent.
    _exit(status);
  }
  // With the parent's write end closed, the read below meets end of file instead of blocking when
  // the child died without a report.
  close(pipeFd[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // Reaps the killed child so that no zombie stays behind.
      waitpid(child, &status, 0);
      close(pipeFd[0]);
      usage.Failure = "killed after the time limit";
      usage.Seconds = limitSeconds;
      return usage;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  double report[2] = {0, 0};
  const bool got = read(pipeFd[0], report, sizeof report) == ssize_t(sizeof report);
  close(pipeFd[0]);
  usage.Seconds = report[0];
  usage.PeakMegabytes = report[1];
  usage.Finished = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!usage.Finished)
    usage.Failure = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                        : "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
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
