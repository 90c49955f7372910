// IPTC keywords of a picture file, read and written in place through exiv2; the photo
// browser files its pictures by them.
#pragma once

#include <string>
#include <vector>

namespace orv {

// The "Iptc.Application2.Keywords" entries in file order; empty when there are none.
// Raises EImageError when the file cannot be read or holds no picture exiv2 knows.
std::vector<std::string> ReadIptcKeywords(const std::string& path);

// Replaces every keyword of the file with the given ones (UTF-8; the record is marked
// as UTF-8). Empty keywords are skipped; an empty list removes them all. Other
// metadata stays as it was.
void WriteIptcKeywords(const std::string& path, const std::vector<std::string>& keywords);

}  // namespace orv
