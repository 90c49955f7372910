#include "platform/rtl/stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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

}  // namespace orv
