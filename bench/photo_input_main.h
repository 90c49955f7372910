// The main of the benchmark programs that work on one generated photo, which their
// comparison script hands to the peer as raw RGBA bytes:
//   --input=<file>        read the photo from such a file (kept in input)
//   --write-input=<file>  write the generated photo as such a file and exit
// Every other argument goes to Google Benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/pictures.h"

namespace orv::bench {

// The photo a benchmark works on: the one read from input, or else the generated one.
inline bool LoadPhotoInput(benchmark::State& state, TBitmap32& b, int32_t width, int32_t height,
                           const std::string& input) {
  b.SetSize(width, height);
  if (input.empty()) {
    test::MakePhotoLike(b, width, height);
  } else if (!test::ReadRawRgba(input, b, width, height)) {
    state.SkipWithError("cannot read the input file");
    return false;
  }
  return true;
}

inline int RunWithPhotoInput(int argc, char** argv, int32_t width, int32_t height, std::string& input) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--input=", 8) == 0) {
      input = argv[i] + 8;
    } else if (std::strncmp(argv[i], "--write-input=", 14) == 0) {
      TBitmap32 b(width, height);
      test::MakePhotoLike(b, width, height);
      if (!test::WriteRawRgba(argv[i] + 14, b)) {
        std::fprintf(stderr, "cannot write %s\n", argv[i] + 14);
        return 1;
      }
      return 0;
    } else {
      rest.push_back(argv[i]);
    }
  }
  int n = int(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace orv::bench
