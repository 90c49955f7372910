#include "platform/ui/printer_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace orv {

namespace {

class TRecordingPrinter : public IPrinterSetupTarget {
public:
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

std::vector<uint8_t> ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void PutLength(std::vector<uint8_t>& bytes, uint32_t n) {
  for (int i = 0; i < 4; ++i) bytes[6152 + i] = uint8_t(n >> (8 * i));
}

}  // namespace

TEST(PrinterSetup, FileLayoutAndRoundTrip) {
  test::TempDir dir;
  TRecordingPrinter printer;
  printer.Mode = {"Drukarka \xC5\x81\xC3\xB3""d\xC5\xBA", "drv", "lp0", {}};
  for (int i = 0; i < 300; ++i) printer.Mode.DevMode.push_back(uint8_t(i * 7));
  const std::string file = dir.File("p.dat");
  SavePrinterSetup(file, printer);

  const std::vector<uint8_t> bytes = ReadBytes(file);
  ASSERT_EQ(bytes.size(), 6156u + 300u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7),
            (std::vector<uint8_t>{0x06, 0x50, 0x52, 0x4E, 0x43, 0x46, 0x47}));
  EXPECT_EQ(bytes[8], 'D');
  EXPECT_EQ(bytes[9], 0);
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
  cases.push_back({"zeros", std::vector<uint8_t>(6156, 0)});
  cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.begin() + 6000)});
  auto huge = good;
  PutLength(huge, 0x7fffffff);
  cases.push_back({"huge", huge});
  auto negative = good;
  PutLength(negative, 0xffffffff);
  cases.push_back({"negative", negative});
  auto pastEnd = good;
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
  EXPECT_EQ(PrinterSetupFileName("/s/", "\\\\srv\\p"), "/s/printer11srv1p.dat");
  EXPECT_EQ(PrinterSetupFileName("/s", "Laser 2"), "/s/printerLaser 2.dat");
  const std::filesystem::path escaped = PrinterSetupFileName("/s/", "a/../../x");
  EXPECT_EQ(escaped.parent_path(), "/s");
  EXPECT_EQ(escaped.lexically_normal().parent_path(), "/s");
}

TEST(PrinterSetup, NamesAreBoundToTheirFieldsAndToTheirPrinter) {
  test::TempDir dir;
  // A device name that fills its whole field with no zero: the driver's field follows
  // directly and must not run into it.
  std::vector<uint8_t> bytes = EncodePrinterSetup({"", "drv", "", {}});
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
  LoadPrinterSetup(file, a1b, "a/b");
  EXPECT_EQ(a1b.Mode.Device, "a/b");
}

TEST(PrinterModeRecord, RoundTripsAndRefusesValuesOutOfRange) {
  TPrinterModeRecord record;
  record.PageSizeId = 3;
  record.PageWidthMm = 210;
  record.PageHeightMm = 297;
  record.Orientation = 1;
  record.Duplex = 2;
  record.ColorMode = 0;
  record.Resolution = 600;
  record.PaperSource = 4;
  EXPECT_EQ(DecodePrinterMode("f", EncodePrinterMode(record)), record);

  const std::vector<std::pair<size_t, uint32_t>> faults = {
      {0, 2},            // another version
      {12, 0x7ff00000},  // width infinite
      {20, 0},           // height 0 (its upper word)
      {24, 5},           // orientation
      {28, 4},           // duplex
      {36, 0},           // resolution 0
      {40, 0xffffffff},  // paper source -1
  };
  for (const auto& [offset, value] : faults) {
    SCOPED_TRACE(offset);
    std::vector<uint8_t> block = EncodePrinterMode(record);
    if (offset == 20) std::fill(block.begin() + 16, block.begin() + 24, 0);
    else for (int i = 0; i < 4; ++i) block[offset + i] = uint8_t(value >> (8 * i));
    EXPECT_THROW(DecodePrinterMode("f", block), EInvalidFile);
  }
  EXPECT_THROW(DecodePrinterMode("f", {}), EInvalidFile);
}

}  // namespace orv
