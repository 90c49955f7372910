// Runs any bytes as a printer settings file: the reader either refuses them with
// EInvalidFile or hands a printer a block no longer than the cap, names bounded to
// their fields; what it gives is written again and read back the same. A block that
// reads as our settings record (of any version) holds values a printer can take and
// driver choices within their bounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/ui/printer_setup.h"
#include "tests/fuzz/fuzz.h"

namespace orv::fuzz {

namespace {

class TFuzzPrinter : public IPrinterSetupTarget {
public:
  TPrinterDeviceMode Mode;
  TPrinterDeviceMode GetPrinter() const override { return Mode; }
  void SetPrinter(const TPrinterDeviceMode& mode) override { Mode = mode; }
};

size_t Utf16Length(const std::string& utf8) {
  size_t n = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = uint8_t(utf8[i]);
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

}  // namespace

void FuzzPrinterSetup(const uint8_t* data, size_t size) {
  TPrinterDeviceMode mode;
  try {
    mode = DecodePrinterSetup("fuzz", data, size);
  } catch (const EInvalidFile&) {
    return;
  }
  if (mode.DevMode.size() > size_t(PrinterSetupMaxBlock) || mode.DevMode.size() + PrinterSetupHeaderSize != size)
    std::abort();
  for (const std::string* name : {&mode.Device, &mode.Driver, &mode.Port})
    if (Utf16Length(*name) > PrinterSetupNameChars) std::abort();

  TFuzzPrinter printer;
  printer.SetPrinter(mode);
  const std::vector<uint8_t> again = EncodePrinterSetup(printer.GetPrinter());
  const TPrinterDeviceMode back = DecodePrinterSetup("fuzz", again.data(), again.size());
  if (back.DevMode != mode.DevMode) std::abort();
  if (Utf16Length(mode.Device) < PrinterSetupNameChars && back.Device != mode.Device) std::abort();

  TPrinterModeRecord record;
  try {
    record = DecodePrinterMode("fuzz", mode.DevMode);
  } catch (const EInvalidFile&) {
    return;
  }
  if (!std::isfinite(record.PageWidthMm) || record.PageWidthMm <= 0 || record.Resolution <= 0) std::abort();
  if (record.Copies < 1 || record.Copies > TPrinterModeRecord::MaxCopies) std::abort();
  if (record.Options.size() > TPrinterModeRecord::MaxOptions) std::abort();
  for (const auto& [name, value] : record.Options)
    if (!ValidPrinterOption(name, value)) std::abort();
  // A record read is one that can be written again (always as the newest version) and
  // read back the same.
  if (!(DecodePrinterMode("fuzz", EncodePrinterMode(record)) == record)) std::abort();
}

}  // namespace orv::fuzz
