// Handing addresses and documents to the desktop: web pages of the update check and the
// help menu, and documents that ship beside the program. Only what can do no harm
// leaves the program: web addresses with an http or https scheme and a host, and
// existing files inside the program's folder. Everything goes through one opener,
// which tests replace to see what would have been opened.
#pragma once

#include <QString>
#include <QUrl>

namespace orv {

class IUrlOpener {
public:
  virtual ~IUrlOpener() = default;
  // True when the desktop took the address.
  virtual bool Open(const QUrl& url) = 0;
};

// The installed opener; without one the desktop's (QDesktopServices).
IUrlOpener& UrlOpener();
// nullptr restores the desktop's opener. The caller keeps ownership.
void SetUrlOpener(IUrlOpener* opener);

// An address as typed or stored, trimmed; http or https in any case, with a host.
// The parsed address, or an invalid QUrl when the text is anything else.
QUrl WebAddress(const QString& text);
// Opens the address when WebAddress accepts it; false otherwise or when the desktop
// refused it.
bool OpenWebAddress(const QString& text);

// The file's canonical path when it exists, is a regular file and lies inside
// programFolder once links and ".." are resolved; empty otherwise. A relative path is
// taken from the program folder.
QString LocalDocument(const QString& path, const QString& programFolder);
// Opens such a file, at its section (the address's fragment) when one is named; false
// when it is refused or the desktop did not take it.
bool OpenLocalDocument(const QString& path, const QString& programFolder, const QString& section = {});
// The same inside the program folder (FindProgramFolder).
bool OpenLocalDocument(const QString& path);

}  // namespace orv
