// The update check's conversation with the maker's server: a HEAD of the version page
// and, when that answers an HTML page, its GET. The calls wait in a local event loop,
// so that the windows keep working meanwhile; the answer is read through the Qt-free
// rules of app/io.
#pragma once

#include <QString>

#include <optional>

namespace orv {

// How long one check may take in all, both requests together.
constexpr int UpdateCheckTimeoutMs = 10000;

// The newest version the server's version page names, or nothing: for an address that
// is no http or https server, a connection that fails, an answer other than 200 with
// an HTML type, a redirect (never followed), a body past the cap (the reading stops
// there) or no answer within timeoutMs. No proxy; cookies live in memory for the call.
std::optional<int> FetchUpdateVersion(const QString& server, int timeoutMs = UpdateCheckTimeoutMs);

// The update page with what it needs to answer: the version, the skin and the language.
QString UpdatePageAddress(const QString& update, const QString& skinName, int languageId);

}  // namespace orv
