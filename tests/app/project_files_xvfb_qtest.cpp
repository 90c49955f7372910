// A project past what a project file holds, on a real X server (Xvfb): the save's
// refusal over the main window, as the server shows it (written to
// ORVELLE_PROJECT_REFUSAL_SHOT when that names a file, which is how
// docs/project-too-large.png is made). The project comes to just over 2 GB without the
// disk or the memory of one: the card saved first is given a stream of nearly 2 GB that
// is a hole in a sparse file, never read, and a photo added to it passes the limit.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include "app/io/project_file.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "engine/document.h"
#include "platform/imaging/image_codec.h"
#include "qtbridge/control_widget.h"
#include "shapes/crop_bitmap.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/app/card.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/screen_shot.h"

namespace orv::test {
namespace project_files_xvfb_qtest {

namespace {

// The project file rewritten so that its document container ends in a stream of filler
// bytes and the file is limit - room bytes long; the filler is a hole, the file takes a
// few kilobytes of the disk more than before.
bool FillUpProject(const QString& file, int64_t room) {
  auto streamsOf = [](TsdStorage& storage) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> streams;
    for (int i = 0; i < storage.StreamCount(); ++i) {
      TMemoryStream bytes;
      storage.ReadStream(storage.StreamNames(i), bytes);
      streams.emplace_back(storage.StreamNames(i), bytes.Bytes());
    }
    return streams;
  };
  TsdStorage outer;
  outer.OpenFile(file.toStdString());
  TMemoryStream thumb, inner;
  outer.ReadStream("thumb", thumb);
  outer.ReadStream("pageornew", inner);
  outer.Clear();
  TsdStorage document;
  document.LoadFromStream(inner);
  const auto streams = streamsOf(document);
  std::vector<std::pair<std::string, int64_t>> sizes;
  int64_t known = 0;
  for (const auto& [name, bytes] : streams) {
    sizes.emplace_back(name, int64_t(bytes.size()));
    known += int64_t(bytes.size());
  }
  const int64_t outerHead = int64_t(TsdStorage::SavedHead({{"thumb", 0}, {"pageornew", 0}}).size());
  sizes.emplace_back("Filler.dat", 0);
  const int64_t innerHead = int64_t(TsdStorage::SavedHead(sizes).size());
  const int64_t filler = TsdStorage::MaxStorageSize - room - outerHead - thumb.Size() - innerHead - known;
  sizes.back().second = filler;
  std::vector<uint8_t> head = TsdStorage::SavedHead({{"thumb", thumb.Size()}, {"pageornew", innerHead + known + filler}});
  head.insert(head.end(), thumb.Bytes().begin(), thumb.Bytes().end());
  const std::vector<uint8_t> innerIndex = TsdStorage::SavedHead(sizes);
  head.insert(head.end(), innerIndex.begin(), innerIndex.end());
  for (const auto& [name, bytes] : streams) head.insert(head.end(), bytes.begin(), bytes.end());
  const int fd = ::open(file.toLocal8Bit().constData(), O_RDWR | O_TRUNC);
  if (fd < 0) return false;
  const bool written = ::write(fd, head.data(), head.size()) == ssize_t(head.size()) &&
                       ::ftruncate(fd, off_t(head.size()) + filler) == 0;
  return ::close(fd) == 0 && written;
}

}  // namespace

class ProjectFilesOnAnXServer : public QObject {
  Q_OBJECT

private slots:
  void theRefusalOverTheMainWindow() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.resize(1000, 720);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QDir().mkpath(main.ProjectsFolder);
    const QString file = main.ProjectsFolder + "holiday.ort";
    MakeCard(main.Document);
    QVERIFY(main.Project().SaveProjectFile(file));
    QVERIFY(FillUpProject(file, 16 * 1024));
    main.Project().OpenProjectFile(file);
    QCOMPARE(main.Project().ProjectFileName(), file);
    QVERIFY(FadeEnded(main.DocumentWidget));
    // A photo of some 200 KB takes the project past the limit.
    {
      TBitmap32 picture;
      MakePhotoLike(picture, 900, 600, 7);
      TEncodeOptions options;
      options.Quality = 92;
      TMemoryStream bytes(EncodeImage(picture, ifJpeg, options));
      auto photo = std::make_unique<TdtpCropBitmap>();
      photo->SetDocBounds(20, 20, 60, 40);
      photo->Resource().LoadFromStream(&bytes, ".jpg", 0);
      TdtpCropBitmap* added = photo.get();
      main.Document.ShapeAdd(std::move(photo));
      added->SetCropRect(added->FitCropRect());
    }
    const QByteArray before = [&] {
      QFile f(file);
      return f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
    }();
    const int64_t sizeBefore = QFileInfo(file).size();

    QString message;
    QImage shown;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog || !dialog->isVisible() || !shown.isNull()) return;
      poll.stop();
      if (!QTest::qWaitForWindowExposed(dialog)) return;
      if (auto* label = dialog->findChild<QLabel*>("Message")) message = label->text();
      // Until the server shows the dialog's text over the window.
      QTRY_VERIFY([&] {
        shown = ShownOnScreen(main);
        QSet<QRgb> colours;
        const QRect area = QRect(main.mapFromGlobal(dialog->mapToGlobal(QPoint(0, 0))), dialog->size()) & shown.rect();
        for (int y = area.top(); y < area.bottom(); y += 2)
          for (int x = area.left(); x < area.right(); x += 2) colours.insert(shown.pixel(x, y));
        return colours.size() > 20;
      }());
      QTest::keyClick(dialog, Qt::Key_Return);
    });
    poll.start(20);
    QVERIFY(!main.Project().SaveProjectFile(file));
    QVERIFY(!shown.isNull());
    QVERIFY2(message.startsWith("This project needs 2.01 GB; a project file holds at most 2 GB. Tick \"Storage "
                                "External\" in the settings"),
             qPrintable(message));
    const QByteArray shot = qgetenv("ORVELLE_PROJECT_REFUSAL_SHOT");
    if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));
    // Nothing was written: the file is as it was, and only the open project's lock lies
    // beside it.
    QCOMPARE(QFileInfo(file).size(), sizeBefore);
    QFile again(file);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.read(1 << 20), before);
    QCOMPARE(QDir(main.ProjectsFolder).entryList(QDir::Files | QDir::Hidden),
             (QStringList{".~lock.holiday.ort#", "holiday.ort"}));
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }
};

}  // namespace project_files_xvfb_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.ProjectFilesOnAnXServer,
                    orv::test::RunAppTest<orv::test::project_files_xvfb_qtest::ProjectFilesOnAnXServer>);

#include "project_files_xvfb_qtest.moc"
