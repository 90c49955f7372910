/*
 * Tells a picture's format from its first bytes or from its file name's extension, first by
 * built-in tables and then by check hooks added at run time. The hooks live in one process-wide
 * list behind a mutex; registering, removing and both kinds of lookup take that lock. Content
 * sniffing copies the list and calls the hooks with the lock released, while the extension lookups
 * only compare strings and keep it held. Built-in answers come first on both paths, so a hook
 * cannot take over a known signature or extension.
 */
#include "platform/imaging/image_format.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/rtl/strings.h"

namespace orv {

namespace {

struct TCheckEntry {
  std::string Name;
  std::string Extensions;  // lower case
  TFormatCheck Check;
};

// A function-local static is built on its first use, so a hook may be registered from another
// file's static initialiser without depending on initialisation order.
std::mutex& ChecksLock() {
  static std::mutex lock;
  return lock;
}

std::vector<TCheckEntry>& Checks() {
  static std::vector<TCheckEntry> checks;
  return checks;
}

// The length is tested first, so short data is not read past its end and null data with size 0 is
// not touched.
bool StartsWith(const uint8_t* data, size_t size, const void* magic, size_t n) {
  return size >= n && std::memcmp(data, magic, n) == 0;
}

// The top byte is widened before its shift: as an int, 0x80 << 24 would run into the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

TImageFormat BuiltInFormat(const uint8_t* d, size_t n) {
  if (StartsWith(d, n, "\xFF\xD8\xFF", 3)) return ifJpeg;
  if (StartsWith(d, n, "\x89PNG\r\n\x1A\n", 8)) return ifPng;
  if (StartsWith(d, n, "II*\0", 4) || StartsWith(d, n, "MM\0*", 4) ||  // classic TIFF
      StartsWith(d, n, "II+\0", 4) || StartsWith(d, n, "MM\0+", 4))    // BigTIFF
    return ifTiff;
  if (StartsWith(d, n, "GIF87a", 6) || StartsWith(d, n, "GIF89a", 6)) return ifGif;
  if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0) return ifWebP;
  if (StartsWith(d, n, "\0\0\0\x0CjP  \r\n\x87\n", 12)) return ifJp2;
  if (StartsWith(d, n, "\xFF\x4F\xFF\x51", 4)) return ifJ2k;
  // "BM" alone is too weak a sign; the info header that follows has one of a few sizes.
  if (n >= 18 && d[0] == 'B' && d[1] == 'M') {
    const uint32_t headerSize = Le32(d + 14);
    for (uint32_t s : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u})
      if (headerSize == s) return ifBmp;
  }
  return ifUnknown;
}

}  // namespace

const char* ImageFormatName(TImageFormat format) {
  switch (format) {
    case ifJpeg: return "JPEG";
    case ifPng: return "PNG";
    case ifTiff: return "TIFF";
    case ifGif: return "GIF";
    case ifWebP: return "WebP";
    case ifJp2: return "JPEG 2000";
    case ifJ2k: return "JPEG 2000 codestream";
    case ifBmp: return "BMP";
    case ifUnknown:
    case ifCustom: break;
  }
  return "";
}

void RegisterImageFormatCheck(const std::string& name, const std::string& extensions, TFormatCheck check) {
  std::lock_guard guard(ChecksLock());
  auto& checks = Checks();
  TCheckEntry entry{name, LowerCase(extensions), std::move(check)};
  for (auto& c : checks)
    if (SameText(c.Name, name)) {
      // Replacing in place keeps the hook's turn in the order, which matters when two hooks accept
      // the same bytes.
      c = std::move(entry);
      return;
    }
  checks.push_back(std::move(entry));
}

void UnregisterImageFormatCheck(const std::string& name) {
  std::lock_guard guard(ChecksLock());
  auto& checks = Checks();
  checks.erase(std::remove_if(checks.begin(), checks.end(), [&](const TCheckEntry& c) { return SameText(c.Name, name); }),
               checks.end());
}

TFormatMatch SniffImageFormat(const uint8_t* data, size_t size) {
  // Null counts as empty data; the hooks are then still asked, with a null pointer and size 0, and
  // have to cope with that.
  if (!data) size = 0;
  const TImageFormat builtIn = BuiltInFormat(data, size);
  if (builtIn != ifUnknown) return {builtIn, ImageFormatName(builtIn)};
  // A copy, so that a check may itself register or sniff without dead-locking.
  std::vector<TCheckEntry> checks;
  {
    std::lock_guard guard(ChecksLock());
    checks = Checks();
  }
  for (const auto& c : checks)
    if (c.Check && c.Check(data, size)) return {ifCustom, c.Name};
  return {};
}

namespace {

struct TExtensionEntry {
  const char* Ext;
  TImageFormat Format;
};
constexpr TExtensionEntry kExtensions[] = {
    {".jpg", ifJpeg}, {".jpeg", ifJpeg}, {".jpe", ifJpeg}, {".jif", ifJpeg}, {".jfif", ifJpeg},
    {".png", ifPng},
    {".tif", ifTiff}, {".tiff", ifTiff},
    {".gif", ifGif},
    {".webp", ifWebP},
    {".jp2", ifJp2}, {".jpx", ifJp2},
    {".j2k", ifJ2k}, {".jpc", ifJ2k}, {".j2c", ifJ2k},
    {".bmp", ifBmp}, {".dib", ifBmp}, {".rle", ifBmp},
};

}  // namespace

std::vector<std::string> ImageFileExtensions() {
  std::vector<std::string> out;
  for (const auto& e : kExtensions) out.push_back(e.Ext);
  std::lock_guard guard(ChecksLock());
  for (const auto& c : Checks())
    for (std::string piece : SplitString(c.Extensions, ';')) {
      // An all-blank piece gives npos here, which erases it whole; the size test below then drops
      // it, as it does a lone dot.
      piece.erase(0, piece.find_first_not_of(' '));
      if (piece.size() > 1 && std::find(out.begin(), out.end(), piece) == out.end()) out.push_back(piece);
    }
  return out;
}

TFormatMatch ImageFormatFromFileName(const std::string& fileName) {
  const std::string ext = LowerCase(std::filesystem::path(fileName).extension().string());
  // Covers names with no extension or a bare trailing dot, and keeps an empty piece of a hook's
  // list from matching an empty extension.
  if (ext.size() < 2) return {};
  for (const auto& e : kExtensions)
    if (ext == e.Ext) return {e.Format, ImageFormatName(e.Format)};
  std::lock_guard guard(ChecksLock());
  for (const auto& c : Checks())
    for (std::string piece : SplitString(c.Extensions, ';')) {
      piece.erase(0, piece.find_first_not_of(' '));
      if (piece == ext) return {ifCustom, c.Name};
    }
  return {};
}

}  // namespace orv
