// The program itself over many large photos, started through its one start-up path:
// 60 photos of 4000 x 3000 pixels, 10 on each of 6 pages, every page shown twice. With
// the resource thread the decoded pictures stay few; the same run with the thread
// stopped keeps every picture decoded and peaks at least 200 MB higher (a second run of
// this program, since a peak is the whole process's; the thread's peak depends on when its
// timed passes come, and on a loaded machine it has come within 290 MB of the other).
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/main_window.h"
#include "app/shell/program.h"
#include "engine/page.h"
#include "engine/resources/resource.h"
#include "engine/resources/resource_thread.h"
#include "platform/gfx/bitmap32.h"
#include "platform/imaging/jpeg_codec.h"
#include "qtbridge/control_widget.h"

namespace orv::test {

namespace {

constexpr int Pages = 6, PhotosPerPage = 10, Photos = Pages * PhotosPerPage;
constexpr int PhotoWidth = 4000, PhotoHeight = 3000;
constexpr const char* FolderVariable = "ORVELLE_TEST_PHOTOS";
constexpr const char* WithoutVariable = "ORVELLE_TEST_WITHOUT_RESOURCE_THREAD";

std::string PhotoName(const std::string& folder, int i) { return folder + "/photo" + std::to_string(i) + ".jpg"; }

// Smooth waves, another phase for every photo: a camera picture's few hundred kilobytes
// rather than a flat fill's few. Each channel is 127.5 + 127.5 sin(fx x + fy y + s), drawn
// as sin(fx x) cos(fy y + s) + cos(fx x) sin(fy y + s) from a table per column and a pair
// per row: 12 million sin() calls per channel would cost more than the whole test.
void WritePhoto(const std::string& name, int i) {
  struct Wave {
    double fx, fy, shift;
    int bit;
  };
  constexpr Wave Waves[] = {{0.011, 0.003, 0, 16}, {0.004, 0.013, 1, 8}, {0.007, 0.007, 2, 0}};
  std::vector<double> columnSin[3], columnCos[3];
  for (int c = 0; c < 3; ++c) {
    columnSin[c].resize(PhotoWidth);
    columnCos[c].resize(PhotoWidth);
    for (int x = 0; x < PhotoWidth; ++x) {
      columnSin[c][x] = std::sin(x * Waves[c].fx);
      columnCos[c][x] = std::cos(x * Waves[c].fx);
    }
  }
  TBitmap32 bitmap(PhotoWidth, PhotoHeight);
  TColor32* bits = bitmap.Bits();
  const double phase = i * 0.7;
  for (int y = 0; y < PhotoHeight; ++y) {
    TColor32* row = bits + static_cast<size_t>(y) * PhotoWidth;
    for (int x = 0; x < PhotoWidth; ++x) row[x] = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
      const double rowAngle = y * Waves[c].fy + phase + Waves[c].shift;
      const double rowSin = 127.5 * std::sin(rowAngle), rowCos = 127.5 * std::cos(rowAngle);
      const double* sx = columnSin[c].data();
      const double* cx = columnCos[c].data();
      for (int x = 0; x < PhotoWidth; ++x) {
        // Truncated as an int: a rounding below 0 gives 0, not a wrapped channel.
        const int value = static_cast<int>(127.5 + sx[x] * rowCos + cx[x] * rowSin);
        row[x] |= static_cast<uint32_t>(std::min(value, 255)) << Waves[c].bit;
      }
    }
  }
  std::vector<uint8_t> bytes;
  imaging::EncodeJpeg(bitmap, 90, bytes);
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Written by children of their own, so that their memory is not this process's peak.
bool WritePhotos(const std::string& folder) {
  constexpr int Writers = 4;
  pid_t children[Writers];
  for (int w = 0; w < Writers; ++w) {
    children[w] = fork();
    if (children[w] < 0) return false;
    if (children[w] == 0) {
      for (int i = w; i < Photos; i += Writers) WritePhoto(PhotoName(folder, i), i);
      _exit(0);
    }
  }
  bool ok = true;
  for (pid_t child : children) {
    int status = 0;
    ok = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
  }
  return ok;
}

// VmHWM of /proc/self/status, in kibibytes.
int64_t PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  return -1;
}

int DecodedCount() {
  TDocumentIOLock lock;
  int count = 0;
  TdtpResourceThread& thread = ResourceThread();
  for (int i = 0; i < thread.GetResourceCount(); ++i)
    if (thread.GetResources(i)->GetLoadState() == lsDecoded) ++count;
  return count;
}

// Shows a page as the window paints it, then, while the thread runs, gives it the time a
// user looks at a page: its passes come at most every PassInterval ms. Without the
// thread nothing lets a picture go, so there is nothing to wait for.
void ShowPage(TfrmMain& main, int page) {
  main.Document.SetCurrentPageIndex(page);
  main.DocumentWidget->repaint();
  if (ResourceThread().Running()) QTest::qWait(2500);
  else QCoreApplication::processEvents();
}

// The photos inserted page by page, each page shown as it fills (the first pass), then
// every page shown again (the second); afterPass is told the pass.
void RunPasses(TfrmMain& main, const std::string& folder, const std::function<void(int pass)>& afterPass) {
  TdtpDocument& doc = main.Document;
  doc.SetPageCount(Pages);
  for (int page = 0; page < Pages; ++page) {
    doc.SetCurrentPageIndex(page);
    for (int i = 0; i < PhotosPerPage; ++i) {
      const TPoint at = doc.ClientToScreen({40 + 30 * i, 40 + 20 * i});
      const int n = page * PhotosPerPage + i;
      if (!doc.InsertImageOfKind(PhotoName(folder, n), at, "Photo", false, main.Settings().ResampleDivisor()))
        throw Exception("photo " + std::to_string(n) + " was not inserted");
    }
    ShowPage(main, page);
  }
  afterPass(1);
  for (int page = 0; page < Pages; ++page) ShowPage(main, page);
  afterPass(2);
}

}  // namespace

class ResourceThreadInTheProgram : public QObject {
  Q_OBJECT

public:
  ResourceThreadInTheProgram(TfrmMain& main, std::string folder) : FMain(main), FFolder(std::move(folder)) {}

private:
  TfrmMain& FMain;
  std::string FFolder;
  int64_t FPeak = 0;

private slots:
  // A timed pass of the thread keeps the ten pictures used last and waits for more than
  // 20 touches since the one before: a page of ten photos shown touches ten, so the
  // pictures of the page or two shown since the last pass may still be decoded beside
  // those ten, never more.
  void decodedPicturesStayFew() {
    RunPasses(FMain, FFolder, [&](int pass) {
      int photos = 0;
      for (int p = 0; p < FMain.Document.PageCount(); ++p) photos += FMain.Document.GetPages(p)->GetShapeCount();
      QCOMPARE(photos, Photos);
      const int decoded = DecodedCount();
      QVERIFY2(decoded <= TdtpResourceThread::MaxLoadedCount + TdtpResourceThread::TouchThreshold,
               qPrintable(QString("pass %1: %2 pictures decoded").arg(pass).arg(decoded)));
    });
    QVERIFY(!QTest::currentTestFailed());
    FPeak = PeakResidentKiB();
    qInfo("peak resident memory with the resource thread: %lld MiB", static_cast<long long>(FPeak / 1024));
  }

  void withoutTheThreadTheyAllStay() {
    QProcess again;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(WithoutVariable, "1");
    env.insert(FolderVariable, QString::fromStdString(FFolder));
    again.setProcessEnvironment(env);
    again.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(again.waitForFinished(180000));
    const QString out = QString::fromUtf8(again.readAllStandardOutput());
    QCOMPARE(again.exitCode(), 0);
    const qsizetype at = out.indexOf("peak ");
    QVERIFY2(at >= 0, qPrintable(out + again.readAllStandardError()));
    const int64_t peak = out.mid(at + 5).section(' ', 0, 0).trimmed().toLongLong();
    qInfo("peak resident memory without it: %lld MiB", static_cast<long long>(peak / 1024));
    QVERIFY2(peak >= FPeak + 200 * 1024,
             qPrintable(QString("with the thread %1 MiB, without %2 MiB").arg(FPeak / 1024).arg(peak / 1024)));
  }
};

}  // namespace orv::test

int main(int argc, char** argv) {
  using namespace orv;
  using namespace orv::test;
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
  const bool without = qEnvironmentVariableIsSet(WithoutVariable);
  std::unique_ptr<QTemporaryDir> photos;
  std::string folder = qEnvironmentVariable(FolderVariable).toStdString();
  if (folder.empty()) {
    photos = std::make_unique<QTemporaryDir>();
    folder = photos->path().toStdString();
    if (!WritePhotos(folder)) return 1;
  }
  int rc = 0;
  const int programRc = RunOrvelle(argc, argv, [&](TfrmMain& main) {
    if (without) {
      // The same run with nothing letting the pictures go: only its peak is reported.
      StopResourceThread();
      try {
        RunPasses(main, folder, [](int) {});
      } catch (const Exception& e) {
        fprintf(stderr, "%s\n", e.what());
        rc = 1;
      }
      printf("peak %lld kB\n", static_cast<long long>(PeakResidentKiB()));
    } else {
      ResourceThreadInTheProgram test(main, folder);
      rc = QTest::qExec(&test, argc, argv);
    }
    main.Document.SetModified(false);  // the pages were only looked at: no question on closing
    main.close();
    QApplication::quit();
  });
  return rc != 0 ? rc : programRc;
}

#include "resource_thread_qtest.moc"
