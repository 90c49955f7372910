#include "tests/support/zlib_bomb.h"

#include <zlib.h>

#include <algorithm>

#include "platform/rtl/exception.h"

namespace orv::test {

namespace {

constexpr int64_t kPiece = int64_t(1) << 20;

// What deflate writes for data with flush; a full flush leaves nothing that later
// blocks refer to, so the bytes of one piece of zeros stand for every such piece.
std::vector<uint8_t> Deflate(z_stream& z, const uint8_t* data, size_t size, int flush) {
  std::vector<uint8_t> out;
  uint8_t buffer[65536];
  z.next_in = const_cast<uint8_t*>(data);
  z.avail_in = static_cast<uInt>(size);
  do {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    if (deflate(&z, flush) == Z_STREAM_ERROR) throw Exception("deflate failed");
    out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
  } while (z.avail_out == 0 || z.avail_in > 0);
  return out;
}

}  // namespace

// Packing gigabytes of zeros one by one takes minutes; a piece packed once and repeated
// takes no time, and the check sum of the whole is worked out, not summed.
std::vector<uint8_t> ZlibBomb(const std::vector<uint8_t>& head, int64_t zeros) {
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) throw Exception("deflateInit failed");
  std::vector<uint8_t> out = Deflate(z, head.data(), head.size(), Z_FULL_FLUSH);
  const std::vector<uint8_t> zeroPiece(size_t(std::min(zeros, kPiece)), 0);
  if (zeros >= kPiece) {
    const std::vector<uint8_t> piece = Deflate(z, zeroPiece.data(), zeroPiece.size(), Z_FULL_FLUSH);
    for (int64_t i = 0; i < zeros / kPiece; ++i) out.insert(out.end(), piece.begin(), piece.end());
  }
  const std::vector<uint8_t> rest = Deflate(z, zeroPiece.data(), size_t(zeros % kPiece), Z_FULL_FLUSH);
  out.insert(out.end(), rest.begin(), rest.end());
  std::vector<uint8_t> end = Deflate(z, nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  // The last block, then the Adler-32 sum of everything: for n zeros it is 1 and n.
  if (end.size() < 4) throw Exception("deflate ended without its check sum");
  end.erase(end.end() - 4, end.end());
  out.insert(out.end(), end.begin(), end.end());
  const uLong zerosSum = uLong((zeros % 65521) << 16 | 1);
  const uLong sum = adler32_combine64(adler32(adler32(0, nullptr, 0), head.data(), uInt(head.size())), zerosSum, zeros);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(sum >> shift));
  return out;
}

std::vector<uint8_t> ZlibZeroBomb(int64_t count) { return ZlibBomb({}, count); }

std::vector<uint8_t> BlackPng(int32_t width, int32_t height) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&out](const char* type, const std::vector<uint8_t>& data) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(data.size() >> shift));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong sum = crc32(crc32(0, nullptr, 0), out.data() + start, uInt(out.size() - start));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(sum >> shift));
  };
  std::vector<uint8_t> header;
  for (const int32_t side : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(uint8_t(uint32_t(side) >> shift));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, not interlaced
  chunk("IHDR", header);
  // Each row: filter byte 0, then three zero bytes a pixel.
  chunk("IDAT", ZlibZeroBomb(int64_t(height) * (1 + int64_t(width) * 3)));
  chunk("IEND", {});
  return out;
}

}  // namespace orv::test
