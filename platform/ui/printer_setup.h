// The file each printer's confirmed driver settings are kept in, one per printer in the
// settings folder, and the settings record it carries. The file is a fixed header of
// 6156 bytes (a length byte 6 and "PRNCFG", three names of 1024 UTF-16LE characters at
// 8, 2056 and 4104, the block's length N at 6152) followed by the N bytes of the
// printer's settings block; nothing follows the block. The file knows nothing of the
// block's content: that is the print system's (see TPrinterModeRecord for ours).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"

namespace orv {

ORV_DECLARE_EXCEPTION(EPrinterSetup, Exception)
ORV_DECLARE_EXCEPTION(EInvalidFile, EPrinterSetup)
ORV_DECLARE_EXCEPTION(EFileNoExists, EPrinterSetup)

// A printer as the print system names it, with its settings block.
struct TPrinterDeviceMode {
  std::string Device, Driver, Port;  // UTF-8
  std::vector<uint8_t> DevMode;
};

// The platform's current printer, as the file reads and sets it.
class IPrinterSetupTarget {
public:
  virtual ~IPrinterSetupTarget() = default;
  virtual TPrinterDeviceMode GetPrinter() const = 0;
  // Raises EPrinterSetup (or a kind of it) when the block does not suit the printer;
  // the printer then stays as it was.
  virtual void SetPrinter(const TPrinterDeviceMode& mode) = 0;
};

inline constexpr size_t PrinterSetupHeaderSize = 6156;
inline constexpr size_t PrinterSetupNameChars = 1024;
// A settings block is a few hundred bytes on any print system; a file that claims more
// is damaged, and its length is never allocated.
inline constexpr int32_t PrinterSetupMaxBlock = 1 << 20;

// "printer" + name + ".dat" in settingsFolder, every "\" and "/" of the name made "1",
// so that no printer name reaches outside the folder.
std::string PrinterSetupFileName(const std::string& settingsFolder, const std::string& printerName);

// The whole file for mode. Names longer than 1023 characters are cut to fit their field.
std::vector<uint8_t> EncodePrinterSetup(const TPrinterDeviceMode& mode);
// The file's bytes read back; fileName only goes into the message. Raises EInvalidFile
// ("El archivo %s no es valido") for a wrong header, for N below 0, above
// PrinterSetupMaxBlock or other than the bytes that follow the header.
TPrinterDeviceMode DecodePrinterSetup(const std::string& fileName, const uint8_t* data, size_t size);

// Writes the current printer's settings to fileName, replacing it (the old file stays
// when writing fails: EWriteError).
void SavePrinterSetup(const std::string& fileName, const IPrinterSetupTarget& printer);
// Reads fileName and makes its settings the current printer's. A missing file raises
// EFileNoExists ("El archivo %s no existe"), a damaged one EInvalidFile; so does a file
// written for another printer than expectedDevice (when that is not empty), since two
// names can share one file. The printer is left as it was on every failure.
void LoadPrinterSetup(const std::string& fileName, IPrinterSetupTarget& printer,
                      const std::string& expectedDevice = {});

// Our own settings block: what a print dialog lets the user choose of a printer,
// versioned so that a later program can read an older block. Version 1 is the 48 bytes
// of the fields below (little-endian: the version, the page size id, width and height as
// doubles at 8 and 16, then orientation, duplex, colour mode, resolution, paper source,
// and four bytes left zero); version 2 is the same 48 bytes followed by the driver's own
// choices: a count, then each choice as a 16-bit length and the name's bytes, a 16-bit
// length and the value's bytes. Version 3 is version 2 with the copies in the four spare
// bytes: their number (16-bit) at 44, collation (0 or 1) at 46, a zero at 47. An older
// block reads as one copy, collated.
struct TPrinterModeRecord {
  static constexpr uint32_t Version = 3;
  static constexpr size_t FixedSize = 48;  // the whole of a version 1 block
  // The driver's choices are a few dozen on any printer, their names PPD or IPP keywords,
  // their values keywords or short texts; a block that claims more is damaged.
  static constexpr size_t MaxOptions = 256, MaxOptionName = 255, MaxOptionValue = 1023;
  int32_t PageSizeId = 0;                        // the toolkit's page size id (its own one for custom)
  double PageWidthMm = 0, PageHeightMm = 0;      // upright, > 0
  int32_t Orientation = 0;                       // 0 portrait, 1 landscape
  int32_t Duplex = 0;                            // 0 none, 1 auto, 2 long side, 3 short side
  int32_t ColorMode = 1;                         // 0 grey, 1 colour
  int32_t Resolution = 300;                      // dots per inch, 1 ..= 9600
  int32_t PaperSource = 0;                       // the toolkit's paper source id, >= 0
  int32_t Copies = 1;                            // of each job, 1 ..= MaxCopies
  bool Collate = true;                           // each run of pages whole
  static constexpr int32_t MaxCopies = 9999;
  // The driver's own choices sent with each job, in order, each name once: names of
  // printable ASCII without "=", values UTF-8 without control characters.
  std::vector<std::pair<std::string, std::string>> Options;
  bool operator==(const TPrinterModeRecord&) const = default;
};
// Always a block of the newest version. Raises EPrinterSetup for copies or choices out
// of the bounds above.
std::vector<uint8_t> EncodePrinterMode(const TPrinterModeRecord& record);
// Reads blocks of versions 1 (no driver choices) to 3. Raises EInvalidFile (naming
// fileName) for a block that is not a record of ours, of an unknown version, with a value
// out of its range, or with choices past the block's end, over the bounds or repeated.
TPrinterModeRecord DecodePrinterMode(const std::string& fileName, const std::vector<uint8_t>& block);
// Whether name and value may stand as a driver choice in the record.
bool ValidPrinterOption(const std::string& name, const std::string& value);

}  // namespace orv
