// The welcome dialog and the update check under the offscreen platform. The update
// server is the test's own, on 127.0.0.1: it counts what it is asked, answers as each
// case says, takes a bounded number of connections and stops with the case. Every test
// starts with settings, runtime and home folders of its own.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/common/history_files.h"
#include "app/index/index_controller.h"
#include "app/io/history_files.h"
#include "app/io/project_file.h"
#include "app/library/library_controller.h"
#include "app/shell/edit_commands.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "app/shell/settings_tab.h"
#include "app/welcome/update_dialog.h"
#include "app/welcome/welcome_controller.h"
#include "app/welcome/welcome_dialog.h"
#include "engine/page.h"
#include "platform/gfx/bitmap32.h"
#include "platform/imaging/image_codec.h"
#include "qtbridge/thumbnail_view.h"
#include "qtbridge/url_opener.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/qtest_classes.h"

namespace orv {
namespace welcome_qtest {
namespace {

using test::MakeProgramHome;
using test::Spit;

// Records what would have been opened, and opens nothing.
class TRecordingOpener : public IUrlOpener {
public:
  TRecordingOpener() { SetUrlOpener(this); }
  ~TRecordingOpener() override { SetUrlOpener(nullptr); }
  bool Open(const QUrl& url) override {
    Opened << url.toString();
    return true;
  }
  QStringList Opened;
};

// The maker's server as the test plays it. Each request is answered by the case's
// status line, content type and body (a HEAD without the body); Silent answers nothing.
// Past MaxConnections, or once it is destroyed, it takes no more.
class TVersionServer : public QObject {
public:
  struct TRequest {
    QByteArray Method, Path, Accept, UserAgent;
  };
  QByteArray Status = "200 OK", ContentType = "text/html; charset=utf-8", Body = "3001", Location;
  qint64 BodyRepeat = 1;  // the body sent this many times (a page far past the cap)
  bool Silent = false;
  int Connections = 0;
  qint64 Sent = 0;  // body bytes handed to the connection
  QList<TRequest> Requests;
  static constexpr int MaxConnections = 8;

  TVersionServer() {
    QVERIFY(FServer.listen(QHostAddress::LocalHost));
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        socket->setParent(this);
        if (++Connections >= MaxConnections) FServer.close();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
      }
    });
  }
  QString Address() const { return QString("http://127.0.0.1:%1").arg(FServer.serverPort()); }
  int Count(const QByteArray& method) const {
    int n = 0;
    for (const TRequest& r : Requests) n += r.Method == method;
    return n;
  }

private:
  void Serve(QTcpSocket* socket) {
    QByteArray& got = FPending[socket];
    got += socket->readAll();
    const qsizetype end = got.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = got.left(end).split('\n');
    got.clear();
    TRequest request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.Method = first.value(0);
    request.Path = first.value(1);
    for (const QByteArray& line : lines.mid(1)) {
      const qsizetype colon = line.indexOf(':');
      const QByteArray name = line.left(colon).trimmed().toLower(), value = line.mid(colon + 1).trimmed();
      if (name == "accept") request.Accept = value;
      if (name == "user-agent") request.UserAgent = value;
    }
    Requests << request;
    if (Silent) return;
    QByteArray head = "HTTP/1.1 " + Status + "\r\nContent-Type: " + ContentType +
                      "\r\nContent-Length: " + QByteArray::number(Body.size() * BodyRepeat) + "\r\nConnection: close\r\n";
    if (!Location.isEmpty()) head += "Location: " + Location + "\r\n";
    socket->write(head + "\r\n");
    if (request.Method == "HEAD") {
      socket->disconnectFromHost();
      return;
    }
    // In pieces as the connection takes them, so that a reader who hangs up stops it.
    auto left = std::make_shared<qint64>(BodyRepeat);
    auto more = [this, socket, left] {
      while (*left > 0 && socket->bytesToWrite() < 64 * 1024) {
        socket->write(Body);
        Sent += Body.size();
        --*left;
      }
      if (*left == 0) socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, this, more);
    more();
  }

  QTcpServer FServer;
  QHash<QTcpSocket*, QByteArray> FPending;
};

}  // namespace

class WelcomeTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;

  QString SettingsFolder() const { return FHome->path() + "/data/Tarnwick/Orvelle/"; }
  // The settings a first start would read, with the check's two keys.
  void WriteSettings(bool autoUpdate, const QString& server) {
    Spit(SettingsFolder() + "Orvelle.ini",
         QString("[View]\nAutoUpdate=%1\nUpdateServer=%2\n").arg(autoUpdate ? 1 : 0).arg(server).toUtf8());
  }
  // The shipped English with another "update" address.
  void SetUpdateAddress(const QString& address) {
    QFile file(FProgram + "lang/english.lng");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    QString lines = QString::fromUtf8(text);
    QVERIFY(lines.contains(QRegularExpression("\nupdate=[^\n]*\n")));
    lines.replace(QRegularExpression("\nupdate=[^\n]*\n"), "\nupdate=" + address + "\n");
    Spit(FProgram + "lang/english.lng", lines.toUtf8());
  }
  std::unique_ptr<TfrmMain> Start(bool welcome = true, const QStringList& arguments = {}) {
    auto main = std::make_unique<TfrmMain>(FProgram);
    main->Welcome().WelcomeEnabled = welcome;
    main->Arguments = arguments;
    main->resize(1000, 700);
    main->show();
    return main;
  }
  static TfrmWelcome* Welcome(TfrmMain& main) { return main.Welcome().frmWelcome.get(); }
  // An empty page saved with its preview, as the program saves one.
  QString WriteProject(const QString& name) {
    TdtpDocument doc;
    const QString file = FHome->path() + "/projects/" + name;
    QDir().mkpath(QFileInfo(file).path());
    SaveProjectFile(doc, file.toStdString());
    return file;
  }
  void WriteJpeg(const QString& file, TColor32 colour) {
    TBitmap32 picture;
    picture.SetSize(60, 40);
    picture.Clear(colour);
    EncodeImageFile(picture, ifJpeg, file.toStdString());
  }
  // The recent list as the program keeps it, the last of files the most recent.
  void ListRecent(const QStringList& files) {
    QDir().mkpath(SettingsFolder());
    THistoryList list;
    list.SetUpForProjects(SettingsFolder().toStdString());
    for (const QString& f : files) list.AddFile(f.toStdString());
  }
  static QStringList RecentMenuFiles(TfrmMain& main) { return main.Project().HistoryFiles->FItems; }
  // Closes the welcome as its editor button does and the window without questions.
  static void Finish(TfrmMain& main) {
    if (TfrmWelcome* w = Welcome(main); w && w->isVisible()) w->sBitBtn3->click();
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    QDir().mkpath(FHome->path() + "/Documents");
  }
  void cleanup() { FHome.reset(); }

  // ---- the welcome dialog -------------------------------------------------------------

  // Without an argument it shows over the disabled window, which the editor button
  // gives back; a project named on the command line goes straight to the editor.
  void showsOverTheDisabledWindow() {
    auto main = Start();
    TfrmWelcome* welcome = Welcome(*main);
    QVERIFY(welcome && welcome->isVisible());
    QVERIFY(!main->isEnabled());
    QVERIFY(welcome->isEnabled());
    QCOMPARE(welcome->height(), 458);
    QCOMPARE(welcome->minimumSize(), welcome->maximumSize());
    QVERIFY(welcome->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(welcome->windowTitle(), main->Project().acFileNew->toolTip());
    QCOMPARE(welcome->sBitBtn2->text(), main->Project().acFileOpen->toolTip());
    QCOMPARE(welcome->sBitBtn1->text(), QString("Design wizard"));
    QCOMPARE(welcome->sCheckauto1->text(), welcome->frmUpdate->sCheckauto1->text());
    QCOMPARE(welcome->cbLanguage->count(), main->SettingsTab().cbLanguage->count());
    QCOMPARE(welcome->swgl->count(), main->SettingsTab().swgl->count());
    QCOMPARE(welcome->swgl->currentText(), main->SettingsTab().swgl->currentText());
    welcome->sBitBtn3->click();
    QVERIFY(!welcome->isVisible());
    QVERIFY(main->isEnabled());
    // New brings it back, over the disabled window again.
    main->Project().acFileNew->trigger();
    QVERIFY(welcome->isVisible());
    QVERIFY(!main->isEnabled());
    Finish(*main);

    const QString project = WriteProject("card.ort");
    auto opened = Start(true, {project});
    QVERIFY(!Welcome(*opened));
    QVERIFY(opened->isEnabled());
    QCOMPARE(opened->Project().ProjectFileName(), project);
    Finish(*opened);
  }

  // Eight of nine recent projects, the newest first, captioned without folder and
  // extension; their own previews.
  void eightRecentProjectsInOrder() {
    QStringList files;
    for (int i = 1; i <= 9; ++i) files << WriteProject(QString("p%1.ort").arg(i));
    ListRecent(files);
    auto main = Start();
    TThumbnailView* view = Welcome(*main)->ImageEnMView1;
    QCOMPARE(view->Count(), 8);
    // 175 x 120 boxes, the previews fitted inside them less their 5 pixels all round.
    QCOMPARE(view->ThumbnailWidth(), 175);
    QCOMPARE(view->ThumbnailHeight(), 120);
    QCOMPARE(view->ItemRect(0).width(), 175);
    QCOMPARE(view->ItemRect(1).left() - view->ItemRect(0).right() - 1, 8);
    QCOMPARE(view->ItemRect(0).top(), 8);
    // Two rows of four: the eight show without scrolling.
    QCOMPARE(view->ItemRect(4).left(), view->ItemRect(0).left());
    QVERIFY(view->viewport()->rect().contains(view->ItemRect(7)));
    QCOMPARE(view->verticalScrollBar()->maximum(), 0);
    for (int i = 0; i < 8; ++i) {
      const QSize preview = view->Thumbnail(i).size();
      QVERIFY2(preview.width() <= 165 && preview.height() <= 110 && (preview.width() == 165 || preview.height() == 110),
               qPrintable(QString("%1 x %2").arg(preview.width()).arg(preview.height())));
    }
    for (int i = 0; i < 8; ++i) {
      QCOMPARE(view->BottomText(i), QString("p%1").arg(9 - i));
      QCOMPARE(Welcome(*main)->RecentFiles.value(i), files[8 - i]);
      QVERIFY(view->FileName(i).isEmpty());  // the preview read from the project
    }
    Finish(*main);
  }

  // A project that is gone leaves history.ini and the menu; a damaged one shows
  // noimage.jpg; the preview stands before a picture beside the project, which stands
  // only for a project without one.
  void goneDamagedAndStalePictures() {
    const QString kept = WriteProject("kept.ort"), gone = WriteProject("gone.ort"),
                  bare = FHome->path() + "/projects/bare.ort", damaged = FHome->path() + "/projects/damaged.ort";
    WriteJpeg(FHome->path() + "/projects/kept.jpg", 0xFF0000FF);  // stale, blue
    {
      TdtpDocument doc;
      doc.SaveToFile(bare.toStdString());  // a document container: no preview of its own
    }
    WriteJpeg(FHome->path() + "/projects/bare.jpg", 0xFF00FF00);
    Spit(damaged, "STOR but nothing else that a container needs");
    ListRecent({damaged, bare, gone, kept});
    QFile::remove(gone);
    auto main = Start();
    TfrmWelcome* welcome = Welcome(*main);
    QCOMPARE(welcome->RecentFiles, (QStringList{kept, bare, damaged}));
    QCOMPARE(RecentMenuFiles(*main), (QStringList{kept, bare, damaged}));
    QFile history(SettingsFolder() + "history.ini");
    QVERIFY(history.open(QIODevice::ReadOnly));
    QVERIFY(!history.readAll().contains("gone.ort"));
    TThumbnailView* view = welcome->ImageEnMView1;
    QVERIFY(view->FileName(0).isEmpty());
    const QImage shown = view->Thumbnail(0);
    QVERIFY(!shown.isNull());
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    QVERIFY2(middle.blue() < 200 || middle.red() > 200, "the stale picture stands for the project");
    QCOMPARE(view->FileName(1), FHome->path() + "/projects/bare.jpg");
    QCOMPARE(view->FileName(2), main->Index().NoImageFileName());
    QVERIFY(QFile::exists(main->Index().NoImageFileName()));
    Finish(*main);
  }

  // A click on thumbnail 2 runs the File menu's recent entry 2 once the dialog is gone.
  void thumbnailOpensItsRecentEntry() {
    QStringList files;
    for (int i = 1; i <= 4; ++i) files << WriteProject(QString("r%1.ort").arg(i));
    ListRecent(files);
    auto main = Start();
    TfrmWelcome* welcome = Welcome(*main);
    TThumbnailView* view = welcome->ImageEnMView1;
    QVERIFY(QTest::qWaitForWindowExposed(welcome));
    QCOMPARE(welcome->RecentFiles.value(2), files[1]);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->ItemRect(2).center());
    QTRY_COMPARE(main->Project().ProjectFileName(), files[1]);
    QVERIFY(!welcome->isVisible());
    QVERIFY(main->isEnabled());
    QCOMPARE(main->Project().HistoryFiles->FItems.value(0), files[1]);  // opened as the menu opens it
    Finish(*main);
  }

  // A language chosen in the dialog recaptions it and the main window; a theme chosen
  // there reskins the main window, its views and its rulers.
  void languageAndThemeReachTheMainWindow() {
    Spit(FProgram + "lang/polski.lng",
         "[Language]\nIdentifier=1045\n\n[Properties]\nmniFile1.Caption=&Plik\nacFileNew.Hint=Utwórz nowy dokument\n\n"
         "[Constants]\nstrDesignWizard=Kreator projektu\nstrRecent=Ostatnie projekty\n\n"
         "[frmWelcome]\nsLabel18.Caption=Język:\n");
    auto main = Start();
    TfrmWelcome* welcome = Welcome(*main);
    QCOMPARE(welcome->cbLanguage->count(), 2);
    welcome->cbLanguage->setCurrentIndex(welcome->cbLanguage->findText(LanguageName(1045)));
    QCOMPARE(main->LanguageManager.ActiveIdentifier(), 1045);
    QCOMPARE(main->Project().mniFile1->title(), QString("&Plik"));
    QCOMPARE(welcome->sBitBtn1->text(), QString("Kreator projektu"));
    QCOMPARE(welcome->sRecent1->text(), QString("Ostatnie projekty"));
    QCOMPARE(welcome->LanguageLabel->text(), QString("Język:"));
    QCOMPARE(welcome->windowTitle(), QString("Utwórz nowy dokument"));

    const QString sheet = qApp->styleSheet();
    const TColor ruler = main->RulerTop.ScaleColor();
    const int graphite = welcome->swgl->findText("Graphite");
    QVERIFY(graphite >= 0 && graphite != main->SettingsTab().swgl->currentIndex());
    welcome->swgl->setCurrentIndex(graphite);
    QCOMPARE(main->SettingsTab().swgl->currentText(), QString("Graphite"));
    QCOMPARE(main->SkinManager.SkinName(), QString("Graphite"));
    QVERIFY(qApp->styleSheet() != sheet);
    QVERIFY(main->RulerTop.ScaleColor() != ruler);
    QCOMPARE(main->Library().ImageEnMView1->Colors().TileBorder, main->Welcome().FSkinFontColor);
    Finish(*main);
  }

  // ---- the update check ---------------------------------------------------------------

  // A newer version: HEAD, then GET, with the headers the server expects, and the
  // question once; neither New nor a second showing asks the server again.
  void aNewerVersionAsksOnce() {
    TVersionServer server;
    WriteSettings(true, server.Address());
    QStringList shown;
    test::TDialogWatch watch([&](QWidget* dialog) {
      shown << dialog->objectName();
      if (auto* update = qobject_cast<TfrmUpdate*>(dialog)) update->sButton2->click();
    });
    auto main = Start();
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown[0], QString("frmUpdate"));
    QCOMPARE(server.Requests.size(), 2);
    for (int i = 0; i < 2; ++i) {
      QCOMPARE(server.Requests[i].Method, QByteArray(i == 0 ? "HEAD" : "GET"));
      QCOMPARE(server.Requests[i].Path, QByteArray("/update/versionoro.htm"));
      QCOMPARE(server.Requests[i].Accept, QByteArray("text/html, */*"));
      QCOMPARE(server.Requests[i].UserAgent, QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    }
    QVERIFY(main->Welcome().FUpdateChecked);
    // The dialog's timer runs the check when it shows again; once it has fired, a
    // second check would have asked the server already.
    QSignalSpy timerFired(Welcome(*main)->Timer1, &QTimer::timeout);
    Welcome(*main)->sBitBtn3->click();
    main->Project().acFileNew->trigger();
    QVERIFY(timerFired.wait());
    Welcome(*main)->sBitBtn3->click();
    main->Welcome().ShowWelcome();
    QVERIFY(timerFired.wait());
    QCOMPARE(server.Requests.size(), 2);
    QCOMPARE(shown.size(), 1);
    Finish(*main);
  }

  // Answers that are no newer version, each ending the check without a question.
  void answersThatShowNoQuestion() {
    struct Case {
      const char* label;
      QByteArray status, type, body, location;
      int heads, gets;
    } cases[] = {
      {"the same version", "200 OK", "text/html", "3000", "", 1, 1},
      {"a line break after the number", "200 OK", "text/html", "3001\n", "", 1, 1},
      {"plain text", "200 OK", "text/plain", "3001", "", 1, 0},
      {"a redirect", "302 Found", "text/html", "3001", "/moved/versionoro.htm", 1, 0},
      {"not found", "404 Not Found", "text/html", "3001", "", 1, 0},
    };
    for (const Case& c : cases) {
      TVersionServer server;
      server.Status = c.status;
      server.ContentType = c.type;
      server.Body = c.body;
      server.Location = c.location;
      WriteSettings(true, server.Address());
      auto main = Start(false);
      int questions = 0;
      {
        test::TDialogWatch watch([&](QWidget* dialog) {
          ++questions;
          dialog->close();
        });
        // The check returns once it has ended: a question it asked has been shown and
        // closed within it.
        main->Welcome().CheckForUpdate();
      }
      QVERIFY2(questions == 0, c.label);
      QVERIFY2(server.Count("HEAD") == c.heads, c.label);
      QVERIFY2(server.Count("GET") == c.gets, c.label);
      for (const auto& r : server.Requests) QVERIFY2(r.Path == "/update/versionoro.htm", c.label);  // never the target
      Finish(*main);
    }
  }

  // AutoUpdate off: no connection at all, even after the box is ticked later in the run.
  void offMeansNoConnection() {
    TVersionServer server;
    WriteSettings(false, server.Address());
    auto main = Start();
    TfrmWelcome* welcome = Welcome(*main);
    QTRY_VERIFY(main->Welcome().FUpdateChecked);  // the dialog's timer ran the check
    QVERIFY(!welcome->sCheckauto1->isChecked());
    welcome->sCheckauto1->click();
    QVERIFY(main->Settings().AutoUpdate);
    QSignalSpy timerFired(welcome->Timer1, &QTimer::timeout);
    welcome->sBitBtn3->click();
    main->Project().acFileNew->trigger();
    QVERIFY(timerFired.wait());  // the timer of the second showing ran its check
    QCOMPARE(server.Connections, 0);
    Finish(*main);
    // No server named asks nothing either.
    WriteSettings(true, "");
    auto unnamed = Start(false);
    unnamed->Welcome().CheckForUpdate();
    QVERIFY(unnamed->Welcome().FUpdateChecked);
    Finish(*unnamed);
  }

  // A page far past the cap is read no further than the cap; a server that never
  // answers ends the check after the time limit, and the window works meanwhile.
  void boundedReadAndTimeLimit() {
    {
      TVersionServer server;
      server.Body = QByteArray(1024, '3');
      server.BodyRepeat = 10 * 1024;  // 10 MB
      WriteSettings(true, server.Address());
      auto main = Start(false);
      QElapsedTimer clock;
      clock.start();
      main->Welcome().CheckForUpdate();
      QVERIFY(clock.elapsed() < 8000);
      QCOMPARE(server.Count("GET"), 1);
      QTest::qWait(200);
      QVERIFY2(server.Sent < 4 * 1024 * 1024, qPrintable(QString::number(server.Sent)));
      Finish(*main);
    }
    TVersionServer server;
    server.Silent = true;
    WriteSettings(true, server.Address());
    auto main = Start();
    main->Welcome().UpdateTimeoutMs = 1500;
    TfrmWelcome* welcome = Welcome(*main);
    const int graphite = welcome->swgl->findText("Graphite");
    QTimer::singleShot(300, welcome, [welcome, graphite] { welcome->swgl->setCurrentIndex(graphite); });
    QElapsedTimer clock;
    clock.start();
    main->Welcome().CheckForUpdate();
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited >= 1400 && waited < 6000, qPrintable(QString::number(waited)));
    QCOMPARE(main->SkinManager.SkinName(), QString("Graphite"));  // the theme changed during the wait
    QCOMPARE(server.Count("HEAD"), 1);
    QCOMPARE(server.Count("GET"), 0);
    Finish(*main);
  }

  // Yes opens the download page of the language with the version, the skin and the
  // language; an address that is no web page is never opened; Check for updates opens
  // the page without asking the server.
  void theDownloadPage() {
    TVersionServer server;
    const QString page = server.Address() + "/dl";
    SetUpdateAddress(page);
    WriteSettings(true, server.Address());
    TRecordingOpener opener;
    {
      test::TDialogWatch watch([](QWidget* dialog) {
        if (auto* update = qobject_cast<TfrmUpdate*>(dialog)) update->sButton1->click();
      });
      auto main = Start(false);
      main->Welcome().CheckForUpdate();
      QCOMPARE(opener.Opened, QStringList{page + "?v=3.00&th=Topaz&l=1033"});
      const int requests = server.Requests.size();
      main->Welcome().mniCheckUpdate->trigger();
      QCOMPARE(opener.Opened.size(), 2);
      QCOMPARE(opener.Opened[1], opener.Opened[0]);
      QCOMPARE(server.Requests.size(), requests);
      Finish(*main);
    }
    for (const char* address : {"file:///bin/sh", "javascript:alert(1)"}) {
      SetUpdateAddress(address);
      auto main = Start(false);
      main->Welcome().mniCheckUpdate->trigger();
      Finish(*main);
      // Back to an empty one for the next address.
      SetUpdateAddress("");
    }
    QCOMPARE(opener.Opened.size(), 2);
  }

  // The About box names the command beside the update page's link.
  void theAboutBoxNamesTheCheck() {
    auto main = Start(false);
    QString caption;
    test::TDialogWatch watch([&](QWidget* dialog) {
      if (auto* label = dialog->findChild<QLabel*>("sLabel7")) caption = label->text();
      dialog->close();
    });
    main->Edit().Action("acAbout")->trigger();
    QCOMPARE(caption, QString("Check for updates"));
    Finish(*main);
  }
};

}  // namespace welcome_qtest
}  // namespace orv

ORVELLE_QTEST_CLASS(App.Welcome, orv::test::RunAppTest<orv::welcome_qtest::WelcomeTest>);

#include "welcome_qtest.moc"
