#include "platform/rtl/stream.h"

#include <gtest/gtest.h>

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

}  // namespace orv
