#include "qtbridge/url_opener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "platform/rtl/program_folder.h"

namespace orv {

namespace {

class TDesktopOpener : public IUrlOpener {
public:
  bool Open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

IUrlOpener* gInstalled = nullptr;

}  // namespace

IUrlOpener& UrlOpener() {
  static TDesktopOpener desktop;
  return gInstalled ? *gInstalled : desktop;
}

void SetUrlOpener(IUrlOpener* opener) { gInstalled = opener; }

QUrl WebAddress(const QString& text) {
  // Strict parsing: a stored address with blanks or stray characters inside is a
  // damaged one, not something to be repaired into another address.
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid()) return {};
  const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
  if (url.host().isEmpty()) return {};
  return url;
}

bool OpenWebAddress(const QString& text) {
  const QUrl url = WebAddress(text);
  return url.isValid() && UrlOpener().Open(url);
}

QString LocalDocument(const QString& path, const QString& programFolder) {
  if (path.trimmed().isEmpty() || programFolder.isEmpty()) return {};
  const QString folder = QFileInfo(programFolder).canonicalFilePath();  // empty when missing
  if (folder.isEmpty()) return {};
  const QFileInfo file(QDir(folder).filePath(path));
  // canonicalFilePath resolves every link and ".." and is empty for a missing file,
  // so a name that only looks as if it were inside cannot lead out of the folder.
  const QString canonical = file.canonicalFilePath();
  if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) return {};
  const QString inside = folder.endsWith('/') ? folder : folder + '/';
  if (!canonical.startsWith(inside)) return {};
  return canonical;
}

bool OpenLocalDocument(const QString& path, const QString& programFolder, const QString& section) {
  const QString file = LocalDocument(path, programFolder);
  if (file.isEmpty()) return false;
  QUrl url = QUrl::fromLocalFile(file);
  if (!section.isEmpty()) url.setFragment(section);
  return UrlOpener().Open(url);
}

bool OpenLocalDocument(const QString& path) {
  return OpenLocalDocument(path, QString::fromStdString(FindProgramFolder()));
}

}  // namespace orv
