// The libraries on a real X server (Xvfb): the template browser as File > Open shows it
// over a folder of projects, the library panel under the page on its backgrounds tab, and
// the photo browser with its preview and keywords. Each picture the server shows is
// written to the file its variable names (ORVELLE_TEMPLATE_BROWSER_SHOT,
// ORVELLE_LIBRARY_PANEL_SHOT, ORVELLE_PHOTO_BROWSER_SHOT), which is how
// docs/template-browser.png, docs/library-panel.png and docs/photo-browser.png are made.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/io/project_file.h"
#include "app/library/library_controller.h"
#include "app/library/photo_browser.h"
#include "app/library/template_browser.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/iptc.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/crop_bitmap.h"
#include "shapes/text_shape.h"
#include "tests/app/app_test_main.h"
#include "tests/app/card.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/screen_shot.h"

namespace orv::test {
namespace library_xvfb_qtest {

namespace {

// A page with one photo of soft rings in two colours and a caption, drawn here.
void WriteProject(const QString& file, TColor32 a, TColor32 b, const std::u16string& caption) {
  TdtpDocument doc;
  TBitmap32 picture(300, 200);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      // The distance from the centre, taken modulo 60, folds into a weight that climbs from 0 to
      // 30 and falls back, so the rings have no hard edge: t = 10 gives 10, t = 45 gives 15.
      const int t = int(std::hypot(x - 150, y - 100)) % 60;
      const int w = t < 30 ? t : 60 - t;
      // The two weights add up to 30, so a channel stays between its values in a and b: 60 and 230
      // at w = 15 give (900 + 3450) / 30 = 145.
      auto mix = [&](int shift) { return ((((a >> shift) & 0xFF) * (30 - w) + ((b >> shift) & 0xFF) * w) / 30) << shift; };
      picture.SetPixel(x, y, 0xFF000000u | mix(16) | mix(8) | mix(0));
    }
  auto photo = std::make_unique<TdtpCropBitmap>();
  // 180 by 120 has the 3:2 shape of the 300 by 200 picture.
  photo->SetDocBounds(15, 15, 180, 120);
  photo->Resource().LoadFromBitmap(&picture, ".png");
  doc.ShapeAdd(std::move(photo));
  auto text = std::make_unique<TdtpTextShape>();
  text->SetDocBounds(20, 150, 170, 30);
  text->SetText(caption);
  doc.ShapeAdd(std::move(text));
  // The projects' folder may not exist yet; mkpath does nothing if it does.
  QDir().mkpath(QFileInfo(file).path());
  SaveProjectFile(doc, file.toStdString());
}

// A photo of our own: a sky over hills in the given colours, with a sun.
void WritePhoto(const QString& file, int w, int h, TColor32 sky, TColor32 hill, double sun) {
  TBitmap32 picture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The two sines move the ridge between 0.50 and 0.74 of the height, rows 400 to 592 of 800.
      // The sun value shifts the phase of the first, so each photo gets other hills.
      const double ridge = h * (0.62 + 0.08 * std::sin(x * 0.012 + sun) + 0.04 * std::sin(x * 0.041));
      const double t = double(y) / h;
      // The sky's factors pass 1 near the ridge; the clamp keeps a bright channel from spilling
      // into the bits of the next one.
      auto channel = [&](int shift, TColor32 c, double k) {
        return std::clamp(int(((c >> shift) & 0xFF) * k), 0, 255) << shift;
      };
      TColor32 colour;
      if (y > ridge) colour = 0xFF000000u | channel(16, hill, 1.1 - 0.5 * t) | channel(8, hill, 1.1 - 0.5 * t) |
                             channel(0, hill, 1.1 - 0.5 * t);
      else colour = 0xFF000000u | channel(16, sky, 0.7 + 0.5 * t) | channel(8, sky, 0.7 + 0.5 * t) |
                    channel(0, sky, 0.8 + 0.3 * t);
      // Drawn last, over the sky. At 1200 by 800 the disc is centred on row 200 with a radius of
      // 64, so the hills, which begin at row 400 or lower, cannot cut it; its centre goes from x =
      // 240 for sun 0 to 600 for sun 3.
      if (std::hypot(x - w * (0.2 + 0.1 * sun), y - h * 0.25) < h * 0.08) colour = Color32(255, 236, 170);
      picture.SetPixel(x, y, colour);
    }
  QDir().mkpath(QFileInfo(file).path());
  EncodeImageFile(picture, ifJpeg, file.toStdString());
}

// Counts the distinct colours in every third pixel of every third row. A window that came up blank
// has very few, and a null image gives 0.
int Colours(const QImage& shown) {
  QSet<QRgb> colours;
  for (int y = 0; y < shown.height(); y += 3)
    for (int x = 0; x < shown.width(); x += 3) colours.insert(shown.pixel(x, y));
  return int(colours.size());
}

// Writes nothing when the variable is unset or empty. A failed save marks the test as failed but
// returns only from this function, so the calling test goes on.
void SaveShot(const QImage& shown, const char* variable) {
  const QByteArray shot = qgetenv(variable);
  if (!shot.isEmpty()) QVERIFY(shown.save(QString::fromLocal8Bit(shot), "PNG"));
}

}  // namespace

// Each test builds its own main window, waits until the server has exposed it, and takes a picture
// that must hold more than 200 sampled colours. The fixed waits before a picture give the event
// loop time to finish drawing.
class LibraryOnAnXServer : public QObject {
  Q_OBJECT

private slots:
  void theTemplateBrowserShowsTheProjects() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.resize(1000, 700);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // File names are appended to this directly, so it has to end in a separator.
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
    // The item count expected below is 4, the project files alone; these folders add nothing to
    // it.
    QDir().mkpath(projects + "Weddings");
    QDir().mkpath(projects + "Christmas");

    QImage shown;
    int items = 0;
    // The browser runs modally inside trigger(), so nothing after that call executes while it is
    // open. The timer has to be running beforehand to find the browser from within its event loop.
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      auto* browser = qobject_cast<TfrmTemplates*>(QApplication::activeModalWidget());
      if (!browser || !browser->isVisible()) return;
      // Stopped before the waits below, which run the event loop and would otherwise let the timer
      // enter this function again.
      poll.stop();
      if (!QTest::qWaitForWindowExposed(browser)) return;
      QTest::qWait(400);
      items = browser->ImageEnMView1->Count();
      shown = ShownOnScreen(*browser);
      // Ends the modal loop so that trigger() returns, without choosing a project.
      browser->reject();
    });
    poll.start(20);
    main.Project().acFileOpen->trigger();
    // If the browser never came up, this is still 0 and the picture is null.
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

  void theLibraryPanelUnderThePage() {
    TfrmMain main(ORVELLE_PROGRAM);
    main.resize(1000, 700);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.Library().sPageControl1->setCurrentIndex(2);  // the backgrounds
    // The view fills while the event loop runs, so both checks are retried. Only the first item is
    // waited for by name; the others get the fixed wait that follows.
    QTRY_VERIFY(main.Library().ImageEnMView1->Count() >= 4);
    QTRY_VERIFY(main.Library().ImageEnMView1->Loaded(0));
    QTest::qWait(400);
    const QImage shown = ShownOnScreen(main);
    SaveShot(shown, "ORVELLE_LIBRARY_PANEL_SHOT");
    QVERIFY2(Colours(shown) > 200, qPrintable(QString("%1 colours").arg(Colours(shown))));
    QVERIFY(main.close());
  }

  void thePhotoBrowserWithItsKeywords() {
    QTemporaryDir photos;
    const QString folder = photos.path() + "/Summer/";
    WritePhoto(folder + "lake.jpg", 1200, 800, Color32(90, 150, 220), Color32(40, 110, 60), 0.0);
    WritePhoto(folder + "dunes.jpg", 1200, 800, Color32(120, 170, 230), Color32(210, 170, 100), 1.0);
    WritePhoto(folder + "evening.jpg", 1200, 800, Color32(230, 130, 90), Color32(70, 60, 90), 2.0);
    WritePhoto(folder + "meadow.jpg", 1200, 800, Color32(150, 190, 240), Color32(110, 160, 50), 3.0);
    // The keywords go into the finished JPEG, and before the window starts, so that the browser
    // finds them when it reads the file.
    WriteIptcKeywords((folder + "lake.jpg").toStdString(), {"lake", "summer", "hills"});
    TfrmMain main(ORVELLE_PROGRAM);
    // Set before show(), so that the start has the file to open; the strip then holds the four
    // photos of its folder.
    main.Arguments = {folder + "lake.jpg"};
    main.resize(1000, 700);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTRY_COMPARE(main.Library().ImageEnMView1->Count(), 4);
    main.Library().showbrowser1Click();
    // Picks the photo by its file name, so the test does not depend on the order of the strip.
    for (int i = 0; i < main.Library().ImageEnMView1->Count(); ++i)
      if (main.Library().StripItemFile(i).endsWith("lake.jpg")) main.Library().ImageEnMView1->SetSelectedIndex(i);
    QTRY_VERIFY(!main.Library().Browser1->Picture().isNull());
    QCOMPARE(main.Library().skeywordsBox1->rowCount(), 4);  // the character set's record first
    QTest::qWait(500);
    const QImage shown = ShownOnScreen(main);
    SaveShot(shown, "ORVELLE_PHOTO_BROWSER_SHOT");
    QVERIFY2(Colours(shown) > 200, qPrintable(QString("%1 colours").arg(Colours(shown))));
    QVERIFY(!main.close());  // leaves browser mode
    QVERIFY(main.close());
  }
};

}  // namespace library_xvfb_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.LibraryOnAnXServer, orv::test::RunAppTest<orv::test::library_xvfb_qtest::LibraryOnAnXServer>);

#include "library_xvfb_qtest.moc"
