#include "platform/rtl/zlib_stream.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zlib_bomb.h"

namespace orv {
namespace {

using test::ErrorOf;

// Under AddressSanitizer every allocation carries shadow memory and a quarantine, and
// under ThreadSanitizer every byte its shadow, so the resident memory of the process says
// nothing about ours.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kMemoryMeasurable = false;
#else
constexpr bool kMemoryMeasurable = true;
#endif
#else
constexpr bool kMemoryMeasurable = true;
#endif

// Smooth bands with a little noise: packs like the rows of a picture, not like zeros.
std::vector<uint8_t> PictureLike(size_t size) {
  uint8_t wave[3000];
  for (int i = 0; i < 3000; ++i) wave[i] = uint8_t(128 + 90 * std::sin(i * 0.004));
  std::vector<uint8_t> v(size);
  uint32_t noise = 11;
  for (size_t i = 0; i < size; ++i) {
    noise = noise * 1664525u + 1013904223u;
    v[i] = uint8_t(wave[i % 3000] + (noise >> 29));
  }
  return v;
}

std::vector<uint8_t> ReadBack(TStream& s) {
  s.SetPosition(0);
  return s.ReadAll();
}

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(Zlib, RoundTripsAtEveryLevel) {
  const std::vector<uint8_t> picture = PictureLike(300000);
  for (const std::vector<uint8_t>& data : {picture, std::vector<uint8_t>{}})
    for (int level : {0, 1, 6, 9}) {
      const std::vector<uint8_t> packed = ZlibCompress(data.data(), data.size(), level);
      if (level == 0) {
        EXPECT_GT(packed.size(), data.size());  // stored, not packed
      } else if (!data.empty()) {
        EXPECT_LT(packed.size(), data.size() * 9 / 10) << "level " << level;
      }
      auto out = ZlibInflate(packed.data(), packed.size(), int64_t(data.size()));  // the cap may be met exactly
      EXPECT_EQ(ReadBack(*out), data) << "level " << level << ", " << data.size() << " bytes";
      EXPECT_FALSE(out->Spilled());
    }
  // The stream form writes the same format.
  TMemoryStream source(picture), packed;
  ZlibCompress(source, packed, 1);
  packed.SetPosition(0);
  EXPECT_EQ(ReadBack(*ZlibInflate(packed, 1 << 20)), picture);
  EXPECT_THROW(ZlibCompress(picture.data(), picture.size(), 10), EInvalidArgument);
}

TEST(Zlib, DamagedTruncatedAndTrailingBytes) {
  const std::vector<uint8_t> data = PictureLike(100000);
  const std::vector<uint8_t> packed = ZlibCompress(data.data(), data.size(), 6);
  auto cut = [&](size_t n) { return std::vector<uint8_t>(packed.begin(), packed.begin() + long(n)); };
  auto flipped = [&](size_t at) { auto v = packed; v[at] ^= 0x55; return v; };
  struct Case { const char* label; std::vector<uint8_t> bytes; } damaged[] = {
    {"nothing", {}},
    {"header only", cut(2)},
    {"half", cut(packed.size() / 2)},
    {"all but the check sum's last byte", cut(packed.size() - 1)},
    {"a wrong header", flipped(0)},
    {"a byte changed inside", flipped(packed.size() / 3)},
    {"a wrong check sum", flipped(packed.size() - 2)},
    {"not zlib at all", {'P', 'K', 3, 4, 20, 0, 0, 0}},
  };
  for (const Case& c : damaged)
    EXPECT_EQ(ErrorOf([&] { ZlibInflate(c.bytes.data(), c.bytes.size(), 1 << 30); }), "Damaged compressed data") << c.label;

  // What follows the stream is not part of it, and is left for the next reader.
  std::vector<uint8_t> withTail = packed;
  withTail.insert(withTail.end(), {'T', 'A', 'I', 'L'});
  TMemoryStream source(withTail);
  EXPECT_EQ(ReadBack(*ZlibInflate(source, 1 << 20)), data);
  EXPECT_EQ(source.Position(), int64_t(packed.size()));
  EXPECT_EQ(ErrorOf([&] { ZlibInflate(packed.data(), packed.size(), int64_t(data.size()) - 1); }),
            "Decompressed data exceeds 99999 bytes");
}

TEST(Zlib, LargeResultSpillsToAFileThatGoesWithTheStream) {
  const std::vector<uint8_t> data = PictureLike(20'000'000);
  const std::vector<uint8_t> packed = ZlibCompress(data.data(), data.size(), 1);
  const int before = OpenDescriptors();
  auto out = ZlibInflate(packed.data(), packed.size(), 64 << 20);
  ASSERT_TRUE(out->Spilled());
  struct stat st {};
  ASSERT_EQ(fstat(out->SpillHandle(), &st), 0);
  EXPECT_EQ(st.st_nlink, 0u);  // no name on disk from the start
  EXPECT_EQ(st.st_size, int64_t(data.size()));
  EXPECT_EQ(out->Position(), 0);
  EXPECT_EQ(ReadBack(*out), data);
  out.reset();
  EXPECT_EQ(OpenDescriptors(), before);  // the file went with the stream
}

TEST(Zlib, SpillStreamAlone) {
  test::TempDir dir;
  const int before = OpenDescriptors();
  {
    TSpillStream s(1000, dir.Path().string());
    const std::vector<uint8_t> head = PictureLike(900), tail(300, 7);
    s.WriteBuffer(head.data(), int64_t(head.size()));
    EXPECT_FALSE(s.Spilled());
    s.Seek(800, soBeginning);
    s.WriteBuffer(tail.data(), int64_t(tail.size()));  // crosses the limit halfway through
    ASSERT_TRUE(s.Spilled());
    EXPECT_EQ(s.Size(), 1100);
    EXPECT_EQ(s.Position(), 1100);
    std::vector<uint8_t> expected = head;
    expected.resize(800);
    for (uint8_t b : tail) expected.push_back(b);
    EXPECT_EQ(ReadBack(s), expected);
    s.SetSize(10);
    EXPECT_EQ(ReadBack(s), std::vector<uint8_t>(head.begin(), head.begin() + 10));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));  // the file never had a name there
  }
  EXPECT_EQ(OpenDescriptors(), before);
  TSpillStream small;
  small.SetSize(5);
  EXPECT_FALSE(small.Spilled());
  EXPECT_EQ(ReadBack(small), std::vector<uint8_t>(5, 0));
}

// A megabyte that claims a gigabyte: the cap ends it after 64 MiB at most, with nothing
// left behind, and the bytes on the way never live in memory.
TEST(Zlib, BombStopsAtTheCap) {
  const std::vector<uint8_t> bomb = test::ZlibZeroBomb(int64_t(1) << 30);
  ASSERT_LT(bomb.size(), 1'200'000u);
  const int64_t cap = 64 << 20;
  const int before = OpenDescriptors();
  TMemoryStream source(bomb);
  EXPECT_EQ(ErrorOf([&] { ZlibInflate(source, cap); }), "Decompressed data exceeds 67108864 bytes");
  // 64 MiB of zeros come from about 64 KB of the block: reading stopped there.
  EXPECT_LT(source.Position(), 256 * 1024);
  EXPECT_EQ(OpenDescriptors(), before);
  if (!kMemoryMeasurable) GTEST_SKIP() << "resident memory is not ours to measure under a sanitizer";

  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The peak is started afresh at the current size ("5" to clear_refs), then grown by
    // the inflation alone.
    auto kib = [](const char* key) {
      std::ifstream status("/proc/self/status");
      std::string word;
      long value = -1;
      while (status >> word)
        if (word == key) status >> value;
      return value;
    };
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long start = kib("VmRSS:");
    bool raised = false;
    try {
      ZlibInflate(bomb.data(), bomb.size(), cap);
    } catch (const EZlibError&) {
      raised = true;
    }
    const long grown = raised ? kib("VmHWM:") - start : -1;
    [[maybe_unused]] const ssize_t n = write(pipe_fds[1], &grown, sizeof grown);
    _exit(0);
  }
  close(pipe_fds[1]);
  long grownKiB = -2;
  ASSERT_EQ(read(pipe_fds[0], &grownKiB, sizeof grownKiB), ssize_t(sizeof grownKiB));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_GE(grownKiB, 0) << "the child's inflation did not raise";
  EXPECT_LT(grownKiB, 16 * 1024) << "peak resident memory grew by " << grownKiB << " KiB";
}

}  // namespace
}  // namespace orv
