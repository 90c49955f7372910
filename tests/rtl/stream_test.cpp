#include "platform/rtl/stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>

#include <random>

#include "platform/rtl/handle_stream.h"
#include "tests/support/temp_dir.h"

namespace orv {

TEST(Streams, MemoryReadPastEndRaises) {
  TMemoryStream s;
  s.WriteValue<uint32_t>(0x01020304);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadValue<uint32_t>(), 0x01020304u);
  uint8_t b;
  EXPECT_THROW(s.ReadBuffer(&b, 1), EReadError);
  EXPECT_THROW(s.Seek(-1, soBeginning), EStreamError);
}

TEST(Streams, FileRoundTripAndCopy) {
  test::TempDir dir;
  {
    TFileStream f(dir.File("a.bin"), fmCreate);
    f.WriteBuffer("hello world", 11);
    f.Flush();
  }
  TFileStream f(dir.File("a.bin"), fmOpenRead);
  EXPECT_EQ(f.Size(), 11);
  TMemoryStream m;
  f.Seek(6, soBeginning);
  m.CopyFrom(f, 5);
  EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), "world");
  EXPECT_THROW(TFileStream(dir.File("missing"), fmOpenRead), EFOpenError);
}

// /dev/full refuses every write as a full disk does: the failure names the file and
// keeps the system's reason, which a short count alone would lose.
TEST(Streams, AFullDiskRaisesWithTheFileAndTheReason) {
  TFileStream full("/dev/full", fmOpenReadWrite);
  try {
    full.WriteBuffer("x", 1);
    FAIL() << "a write to /dev/full succeeded";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Reason(), "No space left on device");
    EXPECT_EQ(e.Message(), "Cannot write file \"/dev/full\". No space left on device");
  }
}

// What the user is told about a file written through a temporary one: the target once,
// with the reason where there is one.
TEST(Streams, WriteFailureNamesTheTargetOnce) {
  const std::string target = "/home/u/card.jpg";
  const EWriteError full("Cannot write file \"/home/u/card.jpg.~x1\". No space left on device", "No space left on device");
  const EFCreateError named("Cannot create file \"/home/u/card.jpg\". Permission denied");
  const EWriteError bare("Stream write error");
  struct Case {
    const std::exception& failure;
    std::string said;
  } cases[] = {
      {full, "Cannot write file \"/home/u/card.jpg\". No space left on device"},
      {named, "Cannot create file \"/home/u/card.jpg\". Permission denied"},
      {bare, "Cannot write file \"/home/u/card.jpg\". Stream write error"},
  };
  for (const Case& c : cases) EXPECT_EQ(WriteFailure(target, c.failure).Message(), c.said);
}

// A write that fails half way leaves the old file byte for byte and nothing beside it;
// a replaced file keeps its mode.
TEST(Streams, SavingSafelyKeepsTheOldFile) {
  test::TempDir dir;
  const std::string name = dir.File("card.jpg");
  std::ofstream(name) << "old";
  std::filesystem::permissions(name, std::filesystem::perms(0600));
  EXPECT_THROW(SaveToFileSafely(name,
                                [](THandleStream& file) {
                                  file.WriteBuffer("new", 3);
                                  throw EWriteError("Cannot write file \"" + file.FileName() + "\". Disk quota exceeded",
                                                    "Disk quota exceeded");
                                }),
               EWriteError);
  std::ifstream in(name);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  SaveBytesToFileSafely(name, reinterpret_cast<const uint8_t*>("new"), 3);
  EXPECT_EQ(std::filesystem::status(name).permissions(), std::filesystem::perms(0600));
}

// A write over the end, across it, or after a seek past it: the bytes are where they
// were written and a gap reads as zeros.
TEST(Streams, MemoryWritesOverAcrossAndPastTheEnd) {
  struct Case { const char* what; std::string start; int64_t at; std::string written, result; } cases[] = {
    {"into an empty stream", "", 0, "abc", "abc"},
    {"inside", "abcdef", 1, "XY", "aXYdef"},
    {"across the end", "abcdef", 4, "XYZ", "abcdXYZ"},
    {"at the end", "abc", 3, "de", "abcde"},
    {"after a gap", "ab", 4, "c", std::string("ab\0\0c", 5)},
  };
  for (const auto& c : cases) {
    TMemoryStream m(std::vector<uint8_t>(c.start.begin(), c.start.end()));
    m.SetPosition(c.at);
    m.WriteBuffer(c.written.data(), int64_t(c.written.size()));
    EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), c.result) << c.what;
    EXPECT_EQ(m.Position(), c.at + int64_t(c.written.size())) << c.what;
    TStringStream t(c.start);
    t.SetPosition(c.at);
    t.WriteBuffer(c.written.data(), int64_t(c.written.size()));
    EXPECT_EQ(t.DataString(), c.result) << c.what;
  }
}

// A range of one file copied into another at the target's position: the bytes, the
// target moved past them, the source where it was, the progress up to the count; a
// source that ends early is refused.
TEST(Streams, CopyFileRangeCopiesAByteRange) {
  test::TempDir dir;
  std::vector<uint8_t> bytes(3 << 20);
  std::mt19937 random(5);
  for (auto& b : bytes) b = uint8_t(random());
  {
    TFileStream f(dir.File("from.bin"), fmCreate);
    f.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  }
  for (int64_t at : {int64_t(0), int64_t(12345), int64_t(4096)}) {
    const int64_t count = (5 << 19) - (at == 0 ? 0 : 7);
    TFileStream from(dir.File("from.bin"), fmOpenRead);
    from.SetPosition(17);
    TFileStream to(dir.File("to.bin"), fmCreate);
    to.WriteBuffer("head", 4);
    int64_t last = 0;
    CopyFileRange(from, at, to, count, [&](int64_t done) {
      EXPECT_GE(done, last);
      last = done;
    });
    EXPECT_EQ(last, count);
    EXPECT_EQ(to.Position(), 4 + count);
    EXPECT_EQ(from.Position(), 17);
    to.SetPosition(4);
    std::vector<uint8_t> copied(static_cast<size_t>(count));
    to.ReadBuffer(copied.data(), count);
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), bytes.begin() + at)) << "from " << at;
    EXPECT_THROW(CopyFileRange(from, int64_t(bytes.size()) - 10, to, 20), EReadError);
  }
}

}  // namespace orv
