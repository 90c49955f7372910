/*
 * Turns a printer's settings into bytes and back in two layers that do not call each other. The
 * outer one puts an opaque block behind a header of three names and a length, and moves the whole
 * to or from a file; the inner one packs a mode record into such a block. Both write at fixed
 * little-endian offsets into a zero-filled buffer. Both readers test sizes before they touch the
 * data and report damage by the same exception. Loading reaches the printer last, once the file
 * has passed its checks.
 */
#include "platform/ui/printer_setup.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/rtl/stream.h"
#include "platform/rtl/strings.h"

namespace orv {

namespace {

constexpr uint8_t Header[7] = {6, 'P', 'R', 'N', 'C', 'F', 'G'};
// Each name field takes 1024 characters of 2 bytes, so 8 + 2048 = 2056, then 4104, and the third
// ends at 6152, where the length stands. Byte 7, after the header's seven, stays zero and is not
// checked.
constexpr size_t NameOffsets[3] = {8, 2056, 4104};
constexpr size_t LengthOffset = 6152;

[[noreturn]] void Invalid(const std::string& fileName) {
  throw EInvalidFile("El archivo " + fileName + " no es valido");
}

// Writes only the name's own characters, low byte first; the closing zero and the rest of the
// field are what the zero-filled buffer already holds.
void PutName(std::vector<uint8_t>& out, size_t offset, const std::string& name) {
  std::u16string text = Utf8ToUtf16(name);
  if (text.size() > PrinterSetupNameChars - 1) text.resize(PrinterSetupNameChars - 1);  // room for the zero
  for (size_t i = 0; i < text.size(); ++i) {
    out[offset + 2 * i] = uint8_t(text[i] & 0xFF);
    out[offset + 2 * i + 1] = uint8_t(text[i] >> 8);
  }
}

// Up to the zero character, or the whole field when it has none: never past it.
std::string GetName(const uint8_t* data, size_t offset) {
  std::u16string text;
  for (size_t i = 0; i < PrinterSetupNameChars; ++i) {
    const char16_t c = char16_t(data[offset + 2 * i] | (data[offset + 2 * i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return Utf16ToUtf8(text);
}

void PutU32(std::vector<uint8_t>& out, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[offset + i] = uint8_t(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* data, size_t offset) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(data[offset + i]) << (8 * i);
  return v;
}

// Stores the double's bit pattern, low half first: 1.0 (0x3FF0000000000000) becomes six zero
// bytes, then F0 3F.
void PutF64(std::vector<uint8_t>& out, size_t offset, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  PutU32(out, offset, uint32_t(bits));
  PutU32(out, offset + 4, uint32_t(bits >> 32));
}

double GetF64(const uint8_t* data, size_t offset) {
  const uint64_t bits = uint64_t(GetU32(data, offset)) | (uint64_t(GetU32(data, offset + 4)) << 32);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

}  // namespace

// The mapping is not one to one: "a/b" and "a1b" both give "printera1b.dat", which is why
// LoadPrinterSetup can be told the device it should find.
std::string PrinterSetupFileName(const std::string& settingsFolder, const std::string& printerName) {
  std::string name = printerName;
  for (char& c : name)
    if (c == '\\' || c == '/') c = '1';
  std::string folder = settingsFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + "printer" + name + ".dat";
}

std::vector<uint8_t> EncodePrinterSetup(const TPrinterDeviceMode& mode) {
  std::vector<uint8_t> out(PrinterSetupHeaderSize + mode.DevMode.size(), 0);
  std::memcpy(out.data(), Header, sizeof Header);
  PutName(out, NameOffsets[0], mode.Device);
  PutName(out, NameOffsets[1], mode.Driver);
  PutName(out, NameOffsets[2], mode.Port);
  PutU32(out, LengthOffset, uint32_t(mode.DevMode.size()));
  if (!mode.DevMode.empty())
    std::memcpy(out.data() + PrinterSetupHeaderSize, mode.DevMode.data(), mode.DevMode.size());
  return out;
}

TPrinterDeviceMode DecodePrinterSetup(const std::string& fileName, const uint8_t* data, size_t size) {
  // The size test comes first: it keeps the comparison and the header offsets read below inside
  // the data.
  if (size < PrinterSetupHeaderSize || std::memcmp(data, Header, sizeof Header) != 0) Invalid(fileName);
  // Read as signed, so 0xFFFFFFFF is -1 and is refused before the cast to size_t could make it
  // huge.
  const int32_t n = int32_t(GetU32(data, LengthOffset));
  // N is checked against what the file holds before anything of that size exists.
  if (n < 0 || n > PrinterSetupMaxBlock || size_t(n) != size - PrinterSetupHeaderSize) Invalid(fileName);
  TPrinterDeviceMode mode;
  mode.Device = GetName(data, NameOffsets[0]);
  mode.Driver = GetName(data, NameOffsets[1]);
  mode.Port = GetName(data, NameOffsets[2]);
  mode.DevMode.assign(data + PrinterSetupHeaderSize, data + size);
  return mode;
}

void SavePrinterSetup(const std::string& fileName, const IPrinterSetupTarget& printer) {
  const std::vector<uint8_t> bytes = EncodePrinterSetup(printer.GetPrinter());
  SaveBytesToFileSafely(fileName, bytes.data(), bytes.size());
}

void LoadPrinterSetup(const std::string& fileName, IPrinterSetupTarget& printer, const std::string& expectedDevice) {
  std::error_code ec;
  // Given an error code, these calls raise no filesystem errors of their own; a folder of that
  // name or a path that cannot be examined also counts as missing.
  if (!std::filesystem::is_regular_file(fileName, ec)) throw EFileNoExists("El archivo " + fileName + " no existe");
  const auto size = std::filesystem::file_size(fileName, ec);
  if (ec || size < PrinterSetupHeaderSize || size > PrinterSetupHeaderSize + size_t(PrinterSetupMaxBlock))
    Invalid(fileName);
  std::vector<uint8_t> bytes(size);
  std::ifstream in(fileName, std::ios::binary);
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
    throw EReadError("Cannot read " + fileName);
  TPrinterDeviceMode mode = DecodePrinterSetup(fileName, bytes.data(), bytes.size());
  if (!expectedDevice.empty() && mode.Device != expectedDevice) Invalid(fileName);
  // The block's content is judged by the printer alone. EInvalidFile is itself an EPrinterSetup,
  // so one raised inside SetPrinter is caught too and raised again with this file's name.
  try {
    printer.SetPrinter(mode);
  } catch (const EPrinterSetup&) {
    Invalid(fileName);  // a block the printer cannot take: the file is not this printer's
  }
}

// Lengths count bytes, not characters. A name needs at least one byte and takes no spaces; a value
// may be empty.
bool ValidPrinterOption(const std::string& name, const std::string& value) {
  if (name.empty() || name.size() > TPrinterModeRecord::MaxOptionName || value.size() > TPrinterModeRecord::MaxOptionValue)
    return false;
  for (const char c : name)
    if (c <= ' ' || c > '~' || c == '=') return false;
  // The cast lets UTF-8 bytes of 0x80 and above pass where char is signed; uncast they would be
  // negative and fall below the space.
  for (const char c : value)
    if (uint8_t(c) < ' ' || c == 0x7F) return false;
  return true;
}

std::vector<uint8_t> EncodePrinterMode(const TPrinterModeRecord& r) {
  if (r.Options.size() > TPrinterModeRecord::MaxOptions) throw EPrinterSetup("Too many printer settings to keep");
  if (r.Copies < 1 || r.Copies > TPrinterModeRecord::MaxCopies) throw EPrinterSetup("That many copies cannot be kept");
  // Sums the exact size first, since the writes below do no bounds checks: 48 fixed bytes, 4 for
  // the count, then two 2-byte lengths and the texts for each option. One option "A" = "B" gives
  // 52 + 4 + 2 = 58.
  size_t size = TPrinterModeRecord::FixedSize + 4;
  std::set<std::string> names;
  for (const auto& [name, value] : r.Options) {
    if (!ValidPrinterOption(name, value) || !names.insert(name).second) throw EPrinterSetup("The printer setting " + name + " cannot be kept");
    size += 4 + name.size() + value.size();
  }
  std::vector<uint8_t> out(size, 0);
  PutU32(out, 0, TPrinterModeRecord::Version);
  PutU32(out, 4, uint32_t(r.PageSizeId));
  PutF64(out, 8, r.PageWidthMm);
  PutF64(out, 16, r.PageHeightMm);
  PutU32(out, 24, uint32_t(r.Orientation));
  PutU32(out, 28, uint32_t(r.Duplex));
  PutU32(out, 32, uint32_t(r.ColorMode));
  PutU32(out, 36, uint32_t(r.Resolution));
  PutU32(out, 40, uint32_t(r.PaperSource));
  // 300 copies, 0x012C, go out as 2C then 01. Byte 47 is left at zero, which the reader insists on
  // from version 3.
  out[44] = uint8_t(r.Copies);
  out[45] = uint8_t(r.Copies >> 8);
  out[46] = r.Collate ? 1 : 0;
  PutU32(out, TPrinterModeRecord::FixedSize, uint32_t(r.Options.size()));
  size_t at = TPrinterModeRecord::FixedSize + 4;
  const auto put = [&](const std::string& text) {
    out[at] = uint8_t(text.size());
    out[at + 1] = uint8_t(text.size() >> 8);
    std::memcpy(out.data() + at + 2, text.data(), text.size());
    at += 2 + text.size();
  };
  for (const auto& [name, value] : r.Options) {
    put(name);
    put(value);
  }
  return out;
}

TPrinterModeRecord DecodePrinterMode(const std::string& fileName, const std::vector<uint8_t>& block) {
  if (block.size() < TPrinterModeRecord::FixedSize) Invalid(fileName);
  const uint8_t* d = block.data();
  const uint32_t version = GetU32(d, 0);
  // Version 1 ends at byte 48 exactly; versions 2 and 3 need at least 52, so that the count can be
  // read.
  if ((version == 1 && block.size() != TPrinterModeRecord::FixedSize) ||
      (version >= 2 && block.size() < TPrinterModeRecord::FixedSize + 4) || version < 1 ||
      version > TPrinterModeRecord::Version)
    Invalid(fileName);
  TPrinterModeRecord r;
  r.PageSizeId = int32_t(GetU32(d, 4));
  r.PageWidthMm = GetF64(d, 8);
  r.PageHeightMm = GetF64(d, 16);
  r.Orientation = int32_t(GetU32(d, 24));
  r.Duplex = int32_t(GetU32(d, 28));
  r.ColorMode = int32_t(GetU32(d, 32));
  r.Resolution = int32_t(GetU32(d, 36));
  r.PaperSource = int32_t(GetU32(d, 40));
  if (version >= 3) {
    // Older programs left the bytes zero; from version 3 on they must hold a count.
    r.Copies = int32_t(d[44] | (d[45] << 8));
    if (r.Copies < 1 || r.Copies > TPrinterModeRecord::MaxCopies || d[46] > 1 || d[47] != 0) Invalid(fileName);
    r.Collate = d[46] == 1;
  }
  // A sheet of no size or of a kilometre is no printer's; refusing it keeps every later
  // division by the sheet finite.
  const auto sheetSize = [](double mm) { return std::isfinite(mm) && mm > 0 && mm <= 10000; };
  if (r.PageSizeId < 0 || r.PageSizeId > 1000 || !sheetSize(r.PageWidthMm) || !sheetSize(r.PageHeightMm) ||
      (r.Orientation != 0 && r.Orientation != 1) || r.Duplex < 0 || r.Duplex > 3 ||
      (r.ColorMode != 0 && r.ColorMode != 1) || r.Resolution < 1 || r.Resolution > 9600 || r.PaperSource < 0 ||
      r.PaperSource > 1000)
    Invalid(fileName);
  // A version 1 block has no count: reading one would run past its end.
  if (version == 1) return r;

  // Every length is checked against what is left before anything of that size exists.
  const uint32_t count = GetU32(d, TPrinterModeRecord::FixedSize);
  if (count > TPrinterModeRecord::MaxOptions) Invalid(fileName);
  size_t at = TPrinterModeRecord::FixedSize + 4;
  // Keeps at no greater than the block's size, so the subtractions cannot wrap. With 5 bytes left,
  // a length of 4 is refused, as its own 2 bytes leave just 3.
  const auto get = [&](size_t limit) {
    if (block.size() - at < 2) Invalid(fileName);
    const size_t n = size_t(d[at]) | (size_t(d[at + 1]) << 8);
    at += 2;
    if (n > limit || block.size() - at < n) Invalid(fileName);
    std::string text(reinterpret_cast<const char*>(d + at), n);
    at += n;
    return text;
  };
  std::set<std::string> names;
  r.Options.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    // Separate statements fix the order of the two reads; as arguments of one call they could run
    // either way.
    std::string name = get(TPrinterModeRecord::MaxOptionName);
    std::string value = get(TPrinterModeRecord::MaxOptionValue);
    if (!ValidPrinterOption(name, value) || !names.insert(name).second) Invalid(fileName);
    r.Options.emplace_back(std::move(name), std::move(value));
  }
  if (at != block.size()) Invalid(fileName);
  return r;
}

}  // namespace orv
