// A zlib stream far smaller than what it inflates to, for the readers that must stop
// at their cap without taking the memory the stream claims.
#pragma once

#include <cstdint>
#include <vector>

namespace orv::test {

// count zero bytes packed at level 9: a gigabyte packs into about a megabyte.
std::vector<uint8_t> ZlibZeroBomb(int64_t count);
// The bytes of head, then zeros zero bytes, as one zlib stream: a file that starts as a
// good one and claims gigabytes after it.
std::vector<uint8_t> ZlibBomb(const std::vector<uint8_t>& head, int64_t zeros);
// A PNG of width x height black pixels (8-bit RGB, rows unfiltered), its pixel data one
// such stream: 16384 x 16384 pixels take under a megabyte.
std::vector<uint8_t> BlackPng(int32_t width, int32_t height);

}  // namespace orv::test
