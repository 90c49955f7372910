// Web addresses and documents handed to the desktop, through a recording opener: only
// http and https addresses with a host leave the program, and only files that really
// lie inside the program's folder once links and ".." are resolved.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "qtbridge/url_opener.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/temp_dir.h"

namespace orv::test {
namespace url_opener_test {

namespace {

// Installs itself for its own lifetime, so the functions under test reach it without being handed
// it. The destructor passes nullptr and does not bring back an earlier opener, so two of these
// must not overlap.
class TRecordingOpener : public IUrlOpener {
public:
  TRecordingOpener() { SetUrlOpener(this); }
  ~TRecordingOpener() override { SetUrlOpener(nullptr); }
  bool Open(const QUrl& url) override {
    // Reports success, so a false from the code under test comes from its own checks and not from
    // the desktop.
    Opened << url;
    return true;
  }
  QList<QUrl> Opened;
};

// The folder is made first because QFile::open creates no missing folders. A failed QVERIFY
// returns from this helper only; the calling test is marked failed but runs on.
void Touch(const QString& name) {
  QDir().mkpath(QFileInfo(name).path());
  QFile f(name);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("x");
}

}  // namespace

class UrlOpenerTest : public QObject {
  Q_OBJECT

private slots:
  // Qt Test pairs this with webAddresses() by the _data suffix and runs that once per row.
  void webAddresses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("opened");  // what the desktop gets; empty: nothing
    QTest::newRow("https") << "https://a.example/x" << "https://a.example/x";
    // QUrl lowercases scheme and host, so the expected text is the normalised form.
    QTest::newRow("upper case") << "HTTP://A.EXAMPLE" << "http://a.example";
    QTest::newRow("blanks around") << "  https://a.example/x?q=1  " << "https://a.example/x?q=1";
    QTest::newRow("file") << "file:///x" << "";
    QTest::newRow("script") << "javascript:alert(1)" << "";
    QTest::newRow("ftp") << "ftp://a.example" << "";
    QTest::newRow("mail") << "mailto:a@b.example" << "";
    QTest::newRow("no host") << "https://" << "";
    // With a single slash QUrl reads "/a.example" as a path, which leaves the host empty.
    QTest::newRow("one slash") << "https:/a.example" << "";
    QTest::newRow("no scheme") << "//a.example/x" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank") << " " << "";
  }
  void webAddresses() {
    QFETCH(QString, text);
    QFETCH(QString, opened);
    TRecordingOpener opener;
    // The expected text doubles as the expected result: a non-empty one means true.
    QCOMPARE(OpenWebAddress(text), !opened.isEmpty());
    if (opened.isEmpty()) {
      QVERIFY(opener.Opened.isEmpty());
    } else {
      // The count is compared before front(), which needs a non-empty list.
      QCOMPARE(opener.Opened.size(), 1);
      QCOMPARE(opener.Opened.front().toString(), opened);
    }
  }

  void localDocuments() {
    TempDir dir;
    const QString root = QString::fromStdString(dir.Path().string());
    const QString program = root + "/prog", outside = root + "/outside", lookalike = root + "/prog-other";
    Touch(program + "/help/Orvelle.pdf");
    Touch(outside + "/secret.txt");
    Touch(lookalike + "/secret.txt");
    QVERIFY(QFile::link(outside + "/secret.txt", program + "/link.txt"));
    QVERIFY(QFile::link(outside, program + "/folder-link"));
    QVERIFY(QFile::link(program, root + "/prog-link"));
    // Taken after Touch, since canonicalFilePath() is empty for a missing file. Every accepted
    // case must open this one resolved path, even when the folder is given as prog-link.
    const QString help = QFileInfo(program + "/help/Orvelle.pdf").canonicalFilePath();

    struct Case {
      QString path, folder;
      bool opens;
    } cases[] = {
        {"help/Orvelle.pdf", program, true},                     // taken from the program folder
        {program + "/help/Orvelle.pdf", program, true},
        {program + "/help/../help/Orvelle.pdf", program, true},
        {"help/Orvelle.pdf", root + "/prog-link", true},          // the folder reached through a link
        {"help/missing.pdf", program, false},
        {program + "/help", program, false},                     // a folder, not a document
        {outside + "/secret.txt", program, false},
        {"../outside/secret.txt", program, false},
        {program + "/help/../../outside/secret.txt", program, false},
        {lookalike + "/secret.txt", program, false},             // a name that merely starts the same
        {"link.txt", program, false},                            // a link leading out
        {"folder-link/secret.txt", program, false},
        {"", program, false},
        {"help/Orvelle.pdf", root + "/no-such-folder", false},
    };
    for (const Case& c : cases) {
      // A fresh opener per case starts the count at zero, so a refused path must leave it at 0.
      TRecordingOpener opener;
      QVERIFY2(OpenLocalDocument(c.path, c.folder) == c.opens, qPrintable(c.path + " in " + c.folder));
      QCOMPARE(opener.Opened.size(), c.opens ? 1 : 0);
      if (c.opens) QCOMPARE(opener.Opened.front(), QUrl::fromLocalFile(help));
    }
  }
};

}  // namespace url_opener_test
}  // namespace orv::test

// The moc output follows because the Q_OBJECT class is defined in this .cpp and must be complete
// before it.
ORVELLE_QTEST_CLASS(QtBridge.UrlOpener, orv::test::RunQtTestMain<orv::test::url_opener_test::UrlOpenerTest>);
#include "url_opener_test.moc"
