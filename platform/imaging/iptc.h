// IPTC keywords of a picture file, read and written in place through exiv2; the photo
// browser files its pictures by them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/image_format.h"  // EImageError

namespace orv {

// The "Iptc.Application2.Keywords" entries in file order; empty when there are none.
// Raises EImageError when the file cannot be read or holds no picture exiv2 knows.
std::vector<std::string> ReadIptcKeywords(const std::string& path);

// Replaces every keyword of the file with the given ones (UTF-8; the record is marked
// as UTF-8). Empty keywords are skipped; an empty list removes them all. Other
// metadata stays as it was.
void WriteIptcKeywords(const std::string& path, const std::vector<std::string>& keywords);

// What the image index keeps of a file's metadata, read without decoding the picture.
struct TIndexMetadata {
  // The IPTC keywords in file order joined without a separator, then the EXIF Windows
  // keywords (XPKeywords, UTF-16LE in the file); always valid UTF-8.
  std::string Keywords;
  bool HasExifThumbnail = false;
};

// Only content that is JPEG or TIFF, or starts "8BPS" (PSD), is asked: whatever the
// file's name says. Anything else, or metadata exiv2 cannot read, gives nothing; this
// never raises for damaged bytes.
TIndexMetadata ReadIndexMetadata(const uint8_t* data, size_t size);
std::string ReadIndexKeywords(const uint8_t* data, size_t size);

// One entry of a picture's IPTC list: the photo browser's keyword grid puts each
// keyword at the row of its position in the whole list, so nothing is filtered here.
struct TIptcEntry {
  int Record = 0;
  int Dataset = 0;
  std::string Text;  // valid UTF-8 (a stray byte becomes U+FFFD)
  bool operator==(const TIptcEntry&) const = default;
};

// Every IPTC entry of the file in file order; empty when it has none. Raises
// EImageError when the bytes or the file hold no picture exiv2 can read.
std::vector<TIptcEntry> ReadIptcList(const uint8_t* data, size_t size);
std::vector<TIptcEntry> ReadIptcList(const std::string& path);

// The EXIF orientation, 1 to 8 (1: as stored; 6: turn a quarter clockwise to show it
// upright); 1 when the tag is absent or holds anything else. Raises EImageError when
// the bytes or the file hold no picture exiv2 can read.
int ReadExifOrientation(const uint8_t* data, size_t size);
int ReadExifOrientation(const std::string& path);
bool HasExifThumbnail(const uint8_t* data, size_t size);

}  // namespace orv
