// Which raster format a file holds: told by its first bytes, or guessed from its
// name. The program's own formats (the engine's ".hck") join through check hooks, so
// that content sniffing finds them too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"

namespace orv {

// Every failure of reading or writing a picture: unknown, damaged or truncated data,
// a picture past the size cap, a codec's own complaint.
ORV_DECLARE_EXCEPTION(EImageError, Exception)

enum TImageFormat {
  ifUnknown,
  ifJpeg,
  ifPng,
  ifTiff,
  ifGif,
  ifWebP,
  ifJp2,     // JPEG 2000 in its box file form
  ifJ2k,     // a bare JPEG 2000 codestream
  ifBmp,
  ifCustom,  // a format added through RegisterImageFormatCheck
};

// "JPEG", "PNG", "TIFF", "GIF", "WebP", "JPEG 2000", "JPEG 2000 codestream", "BMP";
// "" for ifUnknown and ifCustom.
const char* ImageFormatName(TImageFormat format);

// What sniffing found: a built-in format, or ifCustom with the name of the hook.
struct TFormatMatch {
  TImageFormat Format = ifUnknown;
  std::string Name;  // the built-in name or the hook's name; "" when unknown
};

// A content test for a format of the program's own: true when the bytes (the first
// bytes of a file, possibly all of them) are of that format.
using TFormatCheck = std::function<bool(const uint8_t* data, size_t size)>;

// Adds or replaces (same name, case-insensitive) a check. Extensions are dot-extensions
// each followed by ";" (".hck;"). Checks run after the built-in signatures, in order.
void RegisterImageFormatCheck(const std::string& name, const std::string& extensions, TFormatCheck check);
void UnregisterImageFormatCheck(const std::string& name);

// Bytes enough for every built-in signature.
constexpr size_t SniffBytes = 32;

TFormatMatch SniffImageFormat(const uint8_t* data, size_t size);

// The format a file name's extension stands for (case-insensitive). Names whose
// extension says nothing certain (".msk" masks, no extension) give ifUnknown: such
// files are told by their content.
TFormatMatch ImageFormatFromFileName(const std::string& fileName);

// Every extension (lower case, with its dot) that ImageFormatFromFileName knows: the
// built-in formats', then those of the registered checks. What a picture-open dialog
// offers.
std::vector<std::string> ImageFileExtensions();

}  // namespace orv
