// The template browser on a real X server (Xvfb), as File > Open shows it over a folder
// of projects: the picture the server shows holds the projects' previews (written to
// ORVELLE_TEMPLATE_BROWSER_SHOT when that names a file, which is how
// docs/template-browser.png is made).
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

#include "app/io/project_file.h"
#include "app/library/template_browser.h"
#include "app/shell/main_window.h"
#include "engine/page.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/crop_bitmap.h"
#include "shapes/text_shape.h"
#include "tests/app/app_test_main.h"
#include "tests/app/card.h"

namespace orv::test {

namespace {

// A page with one photo of soft rings in two colours and a caption, drawn here.
void WriteProject(const QString& file, TColor32 a, TColor32 b, const std::u16string& caption) {
  TdtpDocument doc;
  TBitmap32 picture(300, 200);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const int t = int(std::hypot(x - 150, y - 100)) % 60;
      const int w = t < 30 ? t : 60 - t;
      auto mix = [&](int shift) { return ((((a >> shift) & 0xFF) * (30 - w) + ((b >> shift) & 0xFF) * w) / 30) << shift; };
      picture.SetPixel(x, y, 0xFF000000u | mix(16) | mix(8) | mix(0));
    }
  auto photo = std::make_unique<TdtpCropBitmap>();
  photo->SetDocBounds(15, 15, 180, 120);
  photo->Resource().LoadFromBitmap(&picture, ".png");
  doc.ShapeAdd(std::move(photo));
  auto text = std::make_unique<TdtpTextShape>();
  text->SetDocBounds(20, 150, 170, 30);
  text->SetText(caption);
  doc.ShapeAdd(std::move(text));
  QDir().mkpath(QFileInfo(file).path());
  SaveProjectFile(doc, file.toStdString());
}

}  // namespace

class LibraryOnAnXServer : public QObject {
  Q_OBJECT

private slots:
  void theTemplateBrowserShowsTheProjects() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.resize(1000, 700);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QString projects = main.ProjectsFolder;
    QDir().mkpath(projects);
    {
      TdtpDocument card;
      MakeCard(card);
      SaveProjectFile(card, (projects + "card.ort").toStdString());
    }
    WriteProject(projects + "garden.ort", Color32(60, 150, 70), Color32(230, 220, 120), u"Garden party");
    WriteProject(projects + "holiday.ort", Color32(30, 90, 170), Color32(240, 200, 150), u"Summer 2026");
    WriteProject(projects + "birthday.ort", Color32(200, 50, 90), Color32(250, 210, 80), u"Happy birthday");
    QDir().mkpath(projects + "Weddings");
    QDir().mkpath(projects + "Christmas");

    QImage shown;
    int items = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      auto* browser = qobject_cast<TfrmTemplates*>(QApplication::activeModalWidget());
      if (!browser || !browser->isVisible()) return;
      poll.stop();
      if (!QTest::qWaitForWindowExposed(browser)) return;
      QTest::qWait(400);
      items = browser->ImageEnMView1->Count();
      const QRect area(browser->mapToGlobal(QPoint(0, 0)), browser->size());
      shown = QGuiApplication::primaryScreen()
                  ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                  .toImage()
                  .convertToFormat(QImage::Format_RGB32);
      browser->reject();
    });
    poll.start(20);
    main.acFileOpen->trigger();
    QCOMPARE(items, 4);
    QVERIFY(!shown.isNull());
    const QByteArray shot = qgetenv("ORVELLE_TEMPLATE_BROWSER_SHOT");
    if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));
    QSet<QRgb> colours;
    for (int y = 0; y < shown.height(); y += 3)
      for (int x = 0; x < shown.width(); x += 3) colours.insert(shown.pixel(x, y));
    QVERIFY2(colours.size() > 200, qPrintable(QString("%1 colours").arg(colours.size())));
    QVERIFY(main.close());
  }
};

}  // namespace orv::test

int main(int argc, char** argv) { return orv::test::RunAppTest<orv::test::LibraryOnAnXServer>(argc, argv); }

#include "library_xvfb_qtest.moc"
