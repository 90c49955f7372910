// The answers of the maker's version page, which comes from outside: the HEAD's status
// and content type decide whether the page is fetched, and its body is the newest
// version's number as plain decimal digits ("3000" for 3.00). Nothing here trusts the
// server: a capped body, a stray byte or a number past an int gives no version.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace orv {

// The program's own version in the version page's form.
constexpr int ProgramVersionNumber = 3000;
// More than this is no version page: the reader stops there.
constexpr std::size_t UpdateBodyLimit = 1024;

// The request path on the update server and the headers every request sends.
constexpr const char* UpdateVersionPath = "/update/versionoro.htm";
constexpr const char* UpdateAccept = "text/html, */*";
constexpr const char* UpdateUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// Whether the page may be fetched: status 200 and a content type whose first nine
// characters are exactly "text/html" (a charset may follow).
bool UpdatePageAccepted(int status, std::string_view contentType);

// The body as a version: exactly a decimal integer, an optional sign and digits that
// fit an int, nothing before or after (a trailing line break included); nothing for a
// body longer than UpdateBodyLimit.
std::optional<int> UpdateVersionOfBody(std::string_view body);

// The whole answer of the GET: nothing unless the page is accepted and its body is a
// version.
std::optional<int> UpdateVersion(int status, std::string_view contentType, std::string_view body);

// Whether a version from the page is newer than the program.
inline bool IsNewerVersion(int version) { return version > ProgramVersionNumber; }

}  // namespace orv
