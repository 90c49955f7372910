// Every seed of every fuzz body replayed in the ordinary builds (gcc, and the suites
// under the sanitizers), so that what the fuzzers start from is checked on each run,
// not only in the clang fuzz build. A body fails here where the libFuzzer run would:
// it crashes or aborts (the test program dies), lets an exception escape, takes longer
// than the fuzz run's time limit on one input, or needs more memory than its limit.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz.h"

namespace orv::fuzz {
namespace {

namespace fs = std::filesystem;

// The limits tests/fuzz/run_all.sh gives the fuzz programs (-timeout, -rss_limit_mb).
constexpr double kSecondsPerInput = 20;
constexpr long kMemoryLimitMiB = 2048;

// ThreadSanitizer runs several times slower and keeps shadow memory beside every byte:
// the time and memory limits of the fuzz run do not carry over to it.
#if defined(__SANITIZE_THREAD__)
constexpr bool kLimitsApply = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kLimitsApply = false;
#else
constexpr bool kLimitsApply = true;
#endif
#else
constexpr bool kLimitsApply = true;
#endif

long PeakMemoryMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

std::vector<uint8_t> FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The seeds of a body, in name order; none when it has no folder.
std::vector<fs::path> Seeds(const std::string& name) {
  std::vector<fs::path> files;
  const fs::path folder = fs::path(ORVELLE_FUZZ_CORPUS) / name;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// One input through a body; false with the failure reported when it broke a limit.
bool Replay(const TFuzzTarget& target, const std::string& label, const std::vector<uint8_t>& bytes) {
  // A buffer of exactly the input's size, as libFuzzer hands over: a read past the end
  // is a read past the allocation, which AddressSanitizer sees.
  const std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  const auto start = std::chrono::steady_clock::now();
  try {
    target.Body(exact.get(), bytes.size());
  } catch (const std::exception& e) {
    ADD_FAILURE() << label << ": an exception escaped the body: " << e.what();
    return false;
  } catch (...) {
    ADD_FAILURE() << label << ": an exception of an unknown type escaped the body";
    return false;
  }
  if (!kLimitsApply) return true;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (seconds > kSecondsPerInput) {
    ADD_FAILURE() << label << ": took " << seconds << " s, more than the fuzz run's " << kSecondsPerInput << " s";
    return false;
  }
  if (PeakMemoryMiB() > kMemoryLimitMiB) {
    ADD_FAILURE() << label << ": the peak memory reached " << PeakMemoryMiB() << " MiB, over the fuzz run's "
                  << kMemoryLimitMiB << " MiB";
    return false;
  }
  return true;
}

class FuzzCorpus : public ::testing::TestWithParam<TFuzzTarget> {};

}  // namespace

// A body shows as its name in the test's name.
void PrintTo(const TFuzzTarget& target, std::ostream* out) { *out << target.Name; }

namespace {

TEST_P(FuzzCorpus, Replay) {
  const TFuzzTarget& target = GetParam();
  // The empty input first, as libFuzzer tries it on every start.
  if (!Replay(target, std::string(target.Name) + " (empty input)", {})) return;
  const std::vector<fs::path> seeds = Seeds(target.Name);
  for (const fs::path& seed : seeds) {
    LastReach() = {};
    if (!Replay(target, seed.string(), FileBytes(seed))) return;
    // A seed named after the class its body picked must get past the refusal into
    // that class's reader.
    const std::string stem = seed.filename().string().substr(0, seed.filename().string().find('.'));
    if (!LastReach().ClassName.empty() && stem == LastReach().ClassName) {
      EXPECT_TRUE(LastReach().ReaderRan) << seed.string() << ": refused before the reader of " << stem << " ran";
    }
  }
  RecordProperty("seeds", int(seeds.size()));
  std::printf("%s: %zu seeds replayed\n", target.Name, seeds.size());
}

INSTANTIATE_TEST_SUITE_P(, FuzzCorpus, ::testing::ValuesIn(FuzzTargets()),
                         [](const ::testing::TestParamInfo<TFuzzTarget>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace orv::fuzz
