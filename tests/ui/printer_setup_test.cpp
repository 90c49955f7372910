/*
 * Checks that a printer's device mode survives being saved to a file and loaded into another
 * target, and that a mode record survives being packed into a versioned block. A recording target
 * supplies the mode to save and counts what a load hands back, so a refused load can be seen to
 * have changed nothing. The damage tests encode good data, patch bytes at fixed offsets and expect
 * the decoder to throw. Those offsets are written out here by hand, so a change of layout must be
 * followed in the helpers and in the tests.
 */
#include "platform/ui/printer_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace orv {

namespace {

// Stands in for the printer on both sides: a save takes Mode from it, a load replaces Mode and
// raises Sets. Sets tells a load that never reached the printer from one that set equal values.
class TRecordingPrinter : public IPrinterSetupTarget {
public:
  // The damage tests lean on these values: the three mode bytes make the stored length 3, and
  // "Office" must still be there after a refused load.
  TPrinterDeviceMode Mode{"Office", "driver", "port", {1, 2, 3}};
  int Sets = 0;
  TPrinterDeviceMode GetPrinter() const override { return Mode; }
  void SetPrinter(const TPrinterDeviceMode& mode) override {
    Mode = mode;
    ++Sets;
  }
};

void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The empty braces become the end-of-stream iterator, so the vector takes the whole file.
std::vector<uint8_t> ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Overwrites the stored length of the mode bytes, low byte first. It sits at 6152 because the
// three name fields start at 8 and take 1024 two-byte units each: 8 + 3 * 2048 = 6152.
void PutLength(std::vector<uint8_t>& bytes, uint32_t n) {
  for (int i = 0; i < 4; ++i) bytes[6152 + i] = uint8_t(n >> (8 * i));
}

}  // namespace

TEST(PrinterSetup, FileLayoutAndRoundTrip) {
  test::TempDir dir;
  TRecordingPrinter printer;
  // The literal is split before the d because a hex escape takes in every hex digit that follows,
  // and d is one.
  printer.Mode = {"Drukarka \xC5\x81\xC3\xB3""d\xC5\xBA", "drv", "lp0", {}};
  // 300 bytes need more than one byte of length, so the check at 6152 sees 0x2C and then 0x01.
  for (int i = 0; i < 300; ++i) printer.Mode.DevMode.push_back(uint8_t(i * 7));
  const std::string file = dir.File("p.dat");
  SavePrinterSetup(file, printer);

  const std::vector<uint8_t> bytes = ReadBytes(file);
  ASSERT_EQ(bytes.size(), 6156u + 300u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7),
            (std::vector<uint8_t>{0x06, 0x50, 0x52, 0x4E, 0x43, 0x46, 0x47}));
  EXPECT_EQ(bytes[8], 'D');
  EXPECT_EQ(bytes[9], 0);
  // Nine one-unit characters, "Drukarka" and the space, come before this letter, so its unit
  // starts at 8 + 2 * 9.
  EXPECT_EQ(bytes[8 + 2 * 9], 0x41);  // U+0141 little-endian
  EXPECT_EQ(bytes[8 + 2 * 9 + 1], 0x01);
  EXPECT_EQ(bytes[2056], 'd');
  EXPECT_EQ(bytes[4104], 'l');
  EXPECT_EQ(bytes[4104 + 6], 0);  // the port's terminating zero
  EXPECT_EQ(bytes[6152] | (bytes[6153] << 8), 300);

  TRecordingPrinter other;
  LoadPrinterSetup(file, other, printer.Mode.Device);
  EXPECT_EQ(other.Mode.Device, printer.Mode.Device);
  EXPECT_EQ(other.Mode.Driver, "drv");
  EXPECT_EQ(other.Mode.Port, "lp0");
  EXPECT_EQ(other.Mode.DevMode, printer.Mode.DevMode);
}

TEST(PrinterSetup, DamagedFilesAreRefusedAndChangeNothing) {
  test::TempDir dir;
  TRecordingPrinter source;
  const std::vector<uint8_t> good = EncodePrinterSetup(source.Mode);  // N = 3
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
  };
  std::vector<TCase> cases;
  // Has exactly the size of a file with no mode bytes, so the missing signature has to give it
  // away, not its length.
  cases.push_back({"zeros", std::vector<uint8_t>(6156, 0)});
  // Ends inside the port's field, before the stored length at 6152.
  cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.begin() + 6000)});
  auto huge = good;
  PutLength(huge, 0x7fffffff);
  cases.push_back({"huge", huge});
  auto negative = good;
  PutLength(negative, 0xffffffff);
  cases.push_back({"negative", negative});
  auto pastEnd = good;
  // Claims four mode bytes where three follow. The next case is the opposite, one byte more than
  // the length declares.
  PutLength(pastEnd, 4);
  cases.push_back({"past end", pastEnd});
  auto trailing = good;
  trailing.push_back(9);
  cases.push_back({"bytes after the block", trailing});
  auto header = good;
  header[0] = 7;
  cases.push_back({"length byte", header});

  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = dir.File("bad.dat");
    WriteBytes(file, c.Bytes);
    TRecordingPrinter printer;
    try {
      // No device name is passed, so the refusal has to come from the bytes themselves.
      LoadPrinterSetup(file, printer);
      ADD_FAILURE() << "accepted";
    } catch (const EInvalidFile& e) {
      EXPECT_EQ(e.Message(), "El archivo " + file + " no es valido");
    }
    EXPECT_EQ(printer.Sets, 0);
    EXPECT_EQ(printer.Mode.Device, "Office");
  }

  TRecordingPrinter printer;
  const std::string missing = dir.File("none.dat");
  try {
    LoadPrinterSetup(missing, printer);
    ADD_FAILURE() << "accepted";
  } catch (const EFileNoExists& e) {
    EXPECT_EQ(e.Message(), "El archivo " + missing + " no existe");
  }
  EXPECT_EQ(printer.Sets, 0);
}

TEST(PrinterSetup, FileNamesStayInTheSettingsFolder) {
  // Each backslash turns into a 1, so \\srv\p gives 11srv1p. The folder may come with or without
  // its closing slash, as the next line shows.
  EXPECT_EQ(PrinterSetupFileName("/s/", "\\\\srv\\p"), "/s/printer11srv1p.dat");
  EXPECT_EQ(PrinterSetupFileName("/s", "Laser 2"), "/s/printerLaser 2.dat");
  const std::filesystem::path escaped = PrinterSetupFileName("/s/", "a/../../x");
  EXPECT_EQ(escaped.parent_path(), "/s");
  // Normalising would resolve any ".." still acting as a path step, so the parent stays /s only if
  // the slashes in the name were replaced.
  EXPECT_EQ(escaped.lexically_normal().parent_path(), "/s");
}

TEST(PrinterSetup, NamesAreBoundToTheirFieldsAndToTheirPrinter) {
  test::TempDir dir;
  // A device name that fills its whole field with no zero: the driver's field follows
  // directly and must not run into it.
  std::vector<uint8_t> bytes = EncodePrinterSetup({"", "drv", "", {}});
  // Writes only the low byte of each unit; the high bytes are already zero because the device was
  // encoded empty.
  for (size_t i = 0; i < 1024; ++i) bytes[8 + 2 * i] = 'x';
  const TPrinterDeviceMode mode = DecodePrinterSetup("f", bytes.data(), bytes.size());
  EXPECT_EQ(mode.Device, std::string(1024, 'x'));
  EXPECT_EQ(mode.Driver, "drv");

  // "a/b" and "a1b" share one file; the one written for "a/b" is not "a1b"'s.
  TRecordingPrinter ab;
  ab.Mode.Device = "a/b";
  const std::string file = PrinterSetupFileName(dir.Path().string(), "a/b");
  ASSERT_EQ(file, PrinterSetupFileName(dir.Path().string(), "a1b"));
  SavePrinterSetup(file, ab);
  TRecordingPrinter a1b;
  a1b.Mode.Device = "a1b";
  EXPECT_THROW(LoadPrinterSetup(file, a1b, "a1b"), EInvalidFile);
  EXPECT_EQ(a1b.Sets, 0);
  // The same file loads once the expected name matches, which shows that the name alone caused the
  // refusal above.
  LoadPrinterSetup(file, a1b, "a/b");
  EXPECT_EQ(a1b.Mode.Device, "a/b");
}

TPrinterModeRecord SampleRecord() {
  TPrinterModeRecord record;
  record.PageSizeId = 3;
  record.PageWidthMm = 210;
  record.PageHeightMm = 297;
  record.Orientation = 1;
  record.Duplex = 2;
  record.ColorMode = 0;
  record.Resolution = 600;
  record.PaperSource = 4;
  record.Copies = 300;  // past one byte
  record.Collate = false;
  return record;
}

// Patches a four-byte field, low byte first: 0x7ff00000 at offset 12 writes 0, 0, 0xf0, 0x7f.
void Put32(std::vector<uint8_t>& block, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) block[offset + i] = uint8_t(value >> (8 * i));
}

TEST(PrinterModeRecord, RoundTripsWithTheDriversChoicesAndReadsOlderVersions) {
  TPrinterModeRecord record = SampleRecord();
  record.Options = {{"Resolution", "600dpi"}, {"InputSlot", "Tray2"}, {"job-billing", ""}, {"Note", "Büro 3"}};
  const std::vector<uint8_t> block = EncodePrinterMode(record);
  EXPECT_EQ(block[0], 3);
  // Each choice costs four bytes of lengths, two for the name and two for the value, plus the text
  // in UTF-8. "Büro 3" counts seven bytes since ü takes two. The whole comes to 48 + 4 + 20 + 18 +
  // 15 + 15 = 120.
  EXPECT_EQ(block.size(), TPrinterModeRecord::FixedSize + 4 + (4 + 10 + 6) + (4 + 9 + 5) + (4 + 11) + (4 + 4 + 7));
  // 300 copies are 44 + 1 * 256; the third byte is the collation and the fourth is spare.
  EXPECT_EQ((std::vector<uint8_t>(block.begin() + 44, block.begin() + 48)), (std::vector<uint8_t>{44, 1, 0, 0}));
  EXPECT_EQ(DecodePrinterMode("f", block), record);

  // Version 2 is the same with the copies' bytes zero; version 1 is its first 48 bytes
  // alone. Both read as one copy, collated.
  std::vector<uint8_t> v2 = block;
  Put32(v2, 0, 2);
  // Clears the copies, the collation and the spare byte together.
  Put32(v2, 44, 0);
  TPrinterModeRecord oneCopy = record;
  oneCopy.Copies = 1;
  oneCopy.Collate = true;
  EXPECT_EQ(DecodePrinterMode("f", v2), oneCopy);
  std::vector<uint8_t> old(v2.begin(), v2.begin() + TPrinterModeRecord::FixedSize);
  Put32(old, 0, 1);
  TPrinterModeRecord without = oneCopy;
  without.Options.clear();
  EXPECT_EQ(DecodePrinterMode("f", old), without);

  // Choices no block could hold are not written.
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"", "x"}, {"A=B", "x"}, {"Tab\t", "x"}, {"X", "line\nbreak"}, {std::string(256, 'n'), "x"},
           {"X", std::string(1024, 'v')}, {"Resolution", "300dpi"}}) {
    TPrinterModeRecord bad = record;
    // Appended to a valid list, so only the new pair can be at fault. The last pair is well formed
    // but repeats the name Resolution.
    bad.Options.emplace_back(name, value);
    EXPECT_THROW(EncodePrinterMode(bad), EPrinterSetup) << name;
  }
  for (const int copies : {0, TPrinterModeRecord::MaxCopies + 1}) {
    TPrinterModeRecord bad = record;
    bad.Copies = copies;
    EXPECT_THROW(EncodePrinterMode(bad), EPrinterSetup) << copies;
  }
}

TEST(PrinterModeRecord, RefusesDamagedBlocks) {
  TPrinterModeRecord record = SampleRecord();
  record.Options = {{"Resolution", "600dpi"}, {"InputSlot", "Tray2"}};
  const std::vector<uint8_t> good = EncodePrinterMode(record);
  const size_t count = TPrinterModeRecord::FixedSize, first = count + 4;  // first: the first name's length
  struct TFault {
    const char* What;
    std::function<void(std::vector<uint8_t>&)> Damage;
  };
  // Width and height are eight-byte doubles at 8 and 16. Putting 0x7ff00000 in the upper half of
  // the width gives exactly infinity, because the lower half of 210.0 is zero. In the first choice
  // the name starts at first + 2 and, after ten letters and another two-byte length, the value
  // starts at first + 14.
  const std::vector<TFault> faults = {
      {"version 4", [](auto& b) { Put32(b, 0, 4); }},
      {"no copies", [](auto& b) { b[44] = b[45] = 0; }},
      {"copies past the bound", [](auto& b) { b[44] = b[45] = 0xff; }},
      {"collation 2", [](auto& b) { b[46] = 2; }},
      {"the spare byte set", [](auto& b) { b[47] = 1; }},
      {"version 1 with choices after it", [](auto& b) { Put32(b, 0, 1); }},
      {"width infinite", [](auto& b) { Put32(b, 12, 0x7ff00000); }},
      {"height 0", [](auto& b) { std::fill(b.begin() + 16, b.begin() + 24, 0); }},
      {"orientation 5", [](auto& b) { Put32(b, 24, 5); }},
      {"duplex 4", [](auto& b) { Put32(b, 28, 4); }},
      {"resolution 0", [](auto& b) { Put32(b, 36, 0); }},
      {"paper source -1", [](auto& b) { Put32(b, 40, 0xffffffff); }},
      {"cut before the count", [](auto& b) { b.resize(TPrinterModeRecord::FixedSize + 2); }},
      {"more choices than there are", [=](auto& b) { Put32(b, count, 3); }},
      {"a count past the bound", [=](auto& b) { Put32(b, count, 0xffffffff); }},
      {"a name running past the end", [=](auto& b) { b[first] = 0xff; }},
      {"a byte after the last choice", [](auto& b) { b.push_back(0); }},
      {"the last value cut", [](auto& b) { b.pop_back(); }},
      {"a name with =", [=](auto& b) { b[first + 2 + 3] = '='; }},
      {"a value with a control character", [=](auto& b) { b[first + 2 + 10 + 2] = 0x1b; }},
      {"a name twice", [](auto& b) {
         TPrinterModeRecord twice = SampleRecord();
         twice.Options = {{"InputSlot", "Tray2"}, {"InputSlox", "Tray1"}};
         b = EncodePrinterMode(twice);
         // The encoder refuses a repeated name, so the block is made with InputSlox and patched
         // afterwards. Counting back over the five bytes of Tray1, its two-byte length and one
         // more lands on the x, which becomes t.
         b[b.size() - 5 - 2 - 1] = 't';
       }},
  };
  for (const TFault& fault : faults) {
    // A fresh copy for each fault, so that damage does not add up.
    std::vector<uint8_t> block = good;
    fault.Damage(block);
    EXPECT_THROW(DecodePrinterMode("f", block), EInvalidFile) << fault.What;
  }
  EXPECT_THROW(DecodePrinterMode("f", {}), EInvalidFile);
}

}  // namespace orv
