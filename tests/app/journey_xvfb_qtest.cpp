// A new user's first session, walked through the program's own start-up on a real X
// server (Xvfb), with home, settings and font configuration of its own: the welcome
// dialog, the design wizard over the shipped card, a folder of photos on the photos
// tab, a photo dragged from the strip onto a placeholder, a phone photo stored on its
// side that comes in upright, a text file named .jpg refused in the status bar, a
// frame dragged onto a photo, a frame and a clipart, a text typed in and given a face
// two foundries install, a shadow from the Efekty menu tuned on its editor, the image
// index built, Save As, New and the project reopened from the welcome dialog, a
// damaged project refused without losing the open one, the export at 300 dpi and a
// PDF printed from the print preview, a linked photo gone and reported; then the
// close. Only the file dialogs answer from a script; the rest is done with the pointer
// and the keys on the window's own widgets. The server's picture of every step goes
// to ORVELLE_JOURNEY_SHOTS/NN-step.png when that names a folder (which is how
// docs/journey/ is made).
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/common/exception_log.h"
#include "app/index/database_dialog.h"
#include "app/index/index_controller.h"
#include "app/io/export_size.h"
#include "app/io/print_layout.h"
#include "app/layers/layers_controller.h"
#include "app/library/library_controller.h"
#include "app/library/path_dialog.h"
#include "app/library/template_browser.h"
#include "app/output/export_controller.h"
#include "app/output/image_export.h"
#include "app/print/print_controller.h"
#include "app/print/print_preview.h"
#include "app/shell/add_shapes.h"
#include "app/shell/edit_commands.h"
#include "app/shell/frame_hosting.h"
#include "app/shell/main_window.h"
#include "app/shell/program.h"
#include "app/shell/project_commands.h"
#include "app/shell/settings_tab.h"
#include "app/shell/status_bar.h"
#include "app/shell/style_view.h"
#include "app/welcome/welcome_controller.h"
#include "app/welcome/welcome_dialog.h"
#include "app/wizard/creator.h"
#include "app/wizard/wizard.h"
#include "effects/frame_effect.h"
#include "effects/shadow_effect.h"
#include "engine/page.h"
#include "panels/effects/shadow_inlay.h"
#include "panels/frame_base.h"
#include "panels/layers/layer_component.h"
#include "panels/layers/layers.h"
#include "panels/num_field.h"
#include "platform/imaging/image_codec.h"
#include "platform/text/font_match.h"
#include "platform/xml/xml.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/printer_list.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/crop_bitmap.h"
#include "shapes/text_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/pictures.h"
#include "tests/support/screen_shot.h"
#include "tests/support/test_fonts.h"

namespace orv::test {

namespace {

constexpr int PhotoCount = 6, PhotoWidth = 3000, PhotoHeight = 2000;

// What JPEG coding at quality 100 with full colour resolution leaves of the picture it
// was given: every channel within this.
constexpr int JpegTolerance = 8;

QString Run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  p.waitForFinished(60000);
  return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

std::string PageXml(TdtpPage& page) {
  TNativeXml xml("Page");
  page.WriteShapeXml(xml.Root());
  return xml.WriteToString();
}

// Where two XML texts part: empty when their words are the same and their numbers
// agree to the last of the six digits they are written with (a text measured again on
// loading may come out a unit there apart).
QString FirstXmlDifference(const std::string& a, const std::string& b) {
  static const QRegularExpression number("-?[0-9]+(\\.[0-9]+)?(e[-+]?[0-9]+)?");
  const QString x = QString::fromStdString(a), y = QString::fromStdString(b);
  QString skeletonX = x, skeletonY = y;
  skeletonX.replace(number, "#");
  skeletonY.replace(number, "#");
  if (skeletonX != skeletonY) {
    int i = 0;
    while (i < skeletonX.size() && i < skeletonY.size() && skeletonX[i] == skeletonY[i]) ++i;
    return "the words part at: " + skeletonX.mid(std::max(0, i - 80), 160);
  }
  QRegularExpressionMatchIterator p = number.globalMatch(x), q = number.globalMatch(y);
  while (p.hasNext() && q.hasNext()) {
    const QRegularExpressionMatch m = p.next(), n = q.next();
    const double u = m.captured().toDouble(), v = n.captured().toDouble();
    if (std::abs(u - v) > 2e-5 * std::max({1.0, std::abs(u), std::abs(v)}))
      return QString("%1 against %2 at: %3").arg(m.captured(), n.captured(), x.mid(std::max(0, int(m.capturedStart()) - 120), 160));
  }
  return {};
}
bool SameXml(const std::string& a, const std::string& b) { return FirstXmlDifference(a, b).isEmpty(); }

std::string EffectXml(TdtpEffect& effect) {
  TNativeXml xml("Effect");
  effect.WriteEffectXml(xml.Root());
  return xml.WriteToString();
}

// The pixels of a and b that differ in some channel by more than tolerance (inside
// looser by more than looserTolerance); every one when the sizes differ.
int Differing(const TBitmap32& a, const TBitmap32& b, int tolerance, const QRect& looser = {}, int looserTolerance = 0) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return std::max(1, a.Width() * a.Height());
  int count = 0;
  for (int y = 0; y < a.Height(); ++y) {
    const TColor32 *p = a.ScanLine(y), *q = b.ScanLine(y);
    for (int x = 0; x < a.Width(); ++x) {
      const int d = std::max({std::abs(int(RedComponent(p[x])) - int(RedComponent(q[x]))),
                              std::abs(int(GreenComponent(p[x])) - int(GreenComponent(q[x]))),
                              std::abs(int(BlueComponent(p[x])) - int(BlueComponent(q[x])))});
      count += d > (looser.contains(x, y) ? looserTolerance : tolerance);
    }
  }
  return count;
}

// What one Undo each takes back: a group's commands after its first go with it.
int UndoSteps(const TdtpDocument& doc) {
  int steps = 0;
  for (int i = 0; i < doc.UndoCount(); ++i) steps += !doc.GetUndos(i)->Grouped;
  return steps;
}

// How many colours the screen shows over the widget, or over a part of it (every
// third pixel).
int ColoursShown(const QWidget* widget, const QRect& part = {}) {
  const QImage shown = ShownOnScreen(*widget);
  const QRect area = part.isNull() ? shown.rect() : part.intersected(shown.rect());
  QSet<QRgb> colours;
  for (int y = area.top(); y <= area.bottom(); y += 3)
    for (int x = area.left(); x <= area.right(); x += 3) colours.insert(shown.pixel(x, y));
  return int(colours.size());
}

void Click(QWidget* widget, QPoint at = {}) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
}

// Runs open, which shows a modal dialog and returns once it has gone; inside runs on
// that dialog as soon as it is the active modal window (a new one, not the one that
// was already up). Whatever inside leaves open is closed, a failure then.
void WithModal(const std::function<void()>& open, const std::function<void(QWidget* dialog)>& inside) {
  QPointer<QWidget> before = QApplication::activeModalWidget();
  QTimer watch;
  QElapsedTimer clock;
  clock.start();
  bool ran = false;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog && dialog != before && dialog->isVisible()) {
      watch.stop();
      ran = true;
      QPointer<QWidget> guard = dialog;
      inside(dialog);
      if (guard && guard->isVisible()) {
        if (!QTest::currentTestFailed()) QTest::qFail("the dialog was left open", __FILE__, __LINE__);
        if (auto* d = qobject_cast<QDialog*>(guard.data())) d->reject();
        else guard->close();
      }
    } else if (clock.hasExpired(30000)) {
      watch.stop();
    }
  });
  watch.start(20);
  open();
  watch.stop();
  if (!ran) QTest::qFail("no dialog showed", __FILE__, __LINE__);
}

// A double-click as the server delivers one: press, release, the double-click, release.
void DoubleClick(QWidget* widget, QPoint at) {
  QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// Runs open, which brings up modal dialogs one after another, each perhaps from inside
// the one before; the handlers run in turn, each on the next new dialog once it is the
// active modal window. A dialog after the last handler's, or one a handler leaves open,
// is closed, and is a failure; so is a handler that met no dialog.
void WithModals(const std::function<void()>& open, const std::vector<std::function<void(QWidget* dialog)>>& handlers) {
  // A watch for each dialog: the next one must fire while the handler before it runs.
  std::vector<std::unique_ptr<QTimer>> watches;
  QList<QPointer<QWidget>> seen;
  if (QApplication::activeModalWidget()) seen << QApplication::activeModalWidget();
  size_t next = 0;
  QElapsedTimer clock;
  clock.start();
  std::function<void()> arm = [&] {
    watches.push_back(std::make_unique<QTimer>());
    QTimer* watch = watches.back().get();
    QObject::connect(watch, &QTimer::timeout, [&, watch] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog || !dialog->isVisible() || seen.contains(dialog)) {
        if (clock.hasExpired(30000)) watch->stop();
        return;
      }
      watch->stop();
      seen << dialog;
      QPointer<QWidget> guard = dialog;
      if (next < handlers.size()) {
        const size_t mine = next++;
        arm();
        handlers[mine](dialog);
        if (guard && guard->isVisible() && !QTest::currentTestFailed())
          QTest::qFail("a dialog was left open", __FILE__, __LINE__);
      } else {
        auto* label = dialog->findChild<QLabel*>("Message");
        QTest::qFail(qPrintable("one dialog too many: " + dialog->windowTitle() + (label ? ": " + label->text() : QString())),
                     __FILE__, __LINE__);
      }
      if (guard && guard->isVisible()) {
        if (auto* d = qobject_cast<QDialog*>(guard.data())) d->reject();
        else guard->close();
      }
    });
    watch->start(20);
  };
  arm();
  open();
  for (const auto& watch : watches) watch->stop();
  if (next < handlers.size() && !QTest::currentTestFailed())
    QTest::qFail(qPrintable(QString("%1 of %2 dialogs showed").arg(next).arg(handlers.size())), __FILE__, __LINE__);
}

// The message of a message dialog, and a click on its button of that name.
QString MessageOf(QWidget* dialog) {
  auto* label = dialog->findChild<QLabel*>("Message");
  return label ? label->text() : QString();
}
void Answer(QWidget* dialog, const char* button) {
  auto* b = dialog->findChild<QPushButton*>(button);
  QVERIFY2(b, button);
  QTest::mouseClick(b, Qt::LeftButton);
}

// A photo of the given size for the strip, coded as JPEG: the middle of one of the
// desktop's shipped backgrounds (real pictures, with the detail and noise a camera's
// have) when that is installed, else a made one of the same size.
void WriteStripPhoto(const QString& file, int index) {
  static const char* const backgrounds[] = {"wood-l", "adwaita-l", "licorice-l", "truchet-l", "pixels-l", "grid-l", "adwaita-d"};
  TBitmap32 picture;
  const QString background =
      QString("/usr/share/backgrounds/gnome/%1.webp").arg(backgrounds[index % int(std::size(backgrounds))]);
  TBitmap32 whole;
  if (QFile::exists(background)) DecodeImageFile(background.toStdString(), whole);
  if (whole.Width() >= PhotoWidth && whole.Height() >= PhotoHeight) {
    picture.SetSize(PhotoWidth, PhotoHeight);
    const int left = (whole.Width() - PhotoWidth) / 2, top = (whole.Height() - PhotoHeight) / 2;
    for (int y = 0; y < PhotoHeight; ++y)
      std::copy_n(whole.ScanLine(top + y) + left, PhotoWidth, picture.ScanLine(y));
  } else {
    MakePhotoLike(picture, PhotoWidth, PhotoHeight, uint32_t(40 + index));
  }
  EncodeImageFile(picture, ifJpeg, file.toStdString());
}

// What a phone held upright sees, 1200 x 1600: sky with a sun above, a meadow below,
// grain all over. The camera stores it on its side (1600 x 1200) with EXIF
// orientation 6, which asks for a quarter turn clockwise to show it.
constexpr int PhoneWidth = 1200, PhoneHeight = 1600;
bool IsSky(TColor32 c) { return BlueComponent(c) > RedComponent(c) + 40 && BlueComponent(c) > GreenComponent(c); }
bool IsMeadow(TColor32 c) { return GreenComponent(c) > BlueComponent(c) + 40 && GreenComponent(c) > RedComponent(c); }
void WritePhonePhoto(const QString& file) {
  TBitmap32 stored(PhoneHeight, PhoneWidth);
  for (int y = 0; y < PhoneHeight; ++y)
    for (int x = 0; x < PhoneWidth; ++x) {
      const int grain = int(((uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u)) % 17);
      const double horizon = PhoneHeight * (0.6 + 0.04 * std::sin(x * 0.006));
      const int dx = x - 860, dy = y - 330;
      TColor32 c;
      if (dx * dx + dy * dy < 130 * 130) c = Color32(250, 215, 60);
      else if (y < horizon) c = Color32(uint8_t(60 + y * 80 / PhoneHeight + grain), uint8_t(120 + y * 60 / PhoneHeight + grain), 230);
      else c = Color32(uint8_t(50 + grain), uint8_t(150 + grain * 2), uint8_t(40 + grain));
      // Shown pixel (x, y) is stored at (y, width - 1 - x): the turn undoes it.
      stored.SetPixel(y, PhoneWidth - 1 - x, c);
    }
  TEncodeOptions options;
  options.Quality = 92;
  EncodeImageFile(stored, ifJpeg, file.toStdString(), options);
  auto image = Exiv2::ImageFactory::open(file.toStdString());
  image->readMetadata();
  image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
  image->exifData()["Exif.Image.Make"] = "Phone";
  image->writeMetadata();
}

// The test's own font configuration: the system's, and beside it a second copy of a
// face under a foundry of its own, so that the font database lists that family twice,
// as "Family [foundry]".
void WriteTwoFoundryFonts(const QString& home) {
  const QString folder = home + "/fonts";
  QDir().mkpath(folder);
  QFile::copy(QString::fromStdString(LiberationMonoFile()), folder + "/LiberationMono-Regular.ttf");
  QFile config(home + "/fonts.conf");
  if (!config.open(QIODevice::WriteOnly)) return;
  config.write(QString("<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\"><fontconfig>"
                       "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include><dir>%1</dir>"
                       "<match target=\"scan\"><test name=\"file\" compare=\"contains\"><string>%1/</string></test>"
                       "<edit name=\"foundry\" mode=\"assign\"><string>test</string></edit></match></fontconfig>")
                   .arg(folder)
                   .toUtf8());
  config.close();
  qputenv("FONTCONFIG_FILE", config.fileName().toLocal8Bit());
}
constexpr const char* TwoFoundryFamily = "Liberation Mono";

}  // namespace

class JourneyOnAnXServer : public QObject {
  Q_OBJECT

public:
  JourneyOnAnXServer(TfrmMain& main, const QString& home) : FMain(main), FHome(home) {}

private:
  TfrmMain& FMain;
  QString FHome;
  TFakePictureDialogs FDialogs;

  QString Home(const QString& name) const { return FHome + "/" + name; }

  // The whole screen as the server shows it, once what was asked for is painted, as
  // NAME.png in the folder ORVELLE_JOURNEY_SHOTS names (nothing without it).
  void Shot(const char* name) {
    const QString folder = qEnvironmentVariable("ORVELLE_JOURNEY_SHOTS");
    if (folder.isEmpty()) return;
    QVERIFY(FadeEnded(FMain.DocumentWidget));
    // Painted once two grabs a turn of the event loop apart agree.
    QImage shown;
    const auto settled = [&] {
      QImage now = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      const bool same = now == shown;
      shown = std::move(now);
      return same;
    };
    QTRY_VERIFY(settled());
    QDir().mkpath(folder);
    QVERIFY(shown.save(folder + "/" + name + ".png", "PNG"));
  }

  void ShowLibraryTab(const char* sheet) {
    QTabBar* tabs = FMain.Library().sPageControl1->tabBar();
    for (int i = 0; i < FMain.Library().sPageControl1->count(); ++i)
      if (FMain.Library().sPageControl1->widget(i)->objectName() == sheet) Click(tabs, tabs->tabRect(i).center());
    QCOMPARE(FMain.Index().ActiveLibrarySheet(), QString(sheet));
  }
  // The strip's item of a file by its name (a thumbnail the index kept names its file
  // in its info text).
  int StripIndexOf(const QString& fileName) const {
    for (int i = 0; i < FMain.Library().ImageEnMView1->Count(); ++i)
      if (QFileInfo(FMain.Library().StripItemFile(i)).fileName() == fileName) return i;
    return -1;
  }
  // The command of a menu by its caption, without its "&".
  QAction* Action(QMenu* menu, const QString& caption) const {
    for (QAction* a : menu->actions())
      if (a->text().remove('&') == caption) return a;
    return nullptr;
  }
  // A menu of the menu bar opened with a click.
  void OpenFromMenuBar(QMenu* menu) {
    QMenuBar* bar = FMain.menuBar();
    Click(bar, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
  }
  // The pointer on a command of an open menu, then a click on it, which closes the menu
  // bar's menu top; the picture, when named, is taken with the pointer on the command.
  void ClickCommand(QMenu* menu, QAction* command, const char* shot, QMenu* top) {
    QVERIFY(command && command->isEnabled());
    QTest::mouseMove(menu, menu->actionGeometry(command).center());
    QTRY_COMPARE(menu->activeAction(), command);
    if (shot) Shot(shot);
    Click(menu, menu->actionGeometry(command).center());
    QTRY_VERIFY(!top->isVisible());
  }
  void ChooseFromMenuBar(QMenu* menu, QAction* command, const char* shot = nullptr) {
    OpenFromMenuBar(menu);
    ClickCommand(menu, command, shot, menu);
  }
  // Through a submenu, opened by the pointer resting on it.
  void ChooseFromMenuBar(QMenu* menu, QMenu* submenu, QAction* command, const char* shot = nullptr) {
    OpenFromMenuBar(menu);
    QTest::mouseMove(menu, menu->actionGeometry(submenu->menuAction()).center());
    QTRY_VERIFY(submenu->isVisible());
    ClickCommand(submenu, command, shot, menu);
  }
  void ShowEditTab(QWidget* sheet) {
    QTabBar* tabs = FMain.pcEdit->tabBar();
    Click(tabs, tabs->tabRect(FMain.pcEdit->indexOf(sheet)).center());
    QCOMPARE(FMain.pcEdit->currentWidget(), sheet);
  }
  TLayerComponent* LayerRowOf(const TdtpShape* shape) const {
    for (int i = 0; i < FMain.Layers().Layers->LayerCount(); ++i)
      if (FMain.Layers().LayerShape(i) == shape) return FMain.Layers().Layers->GetLayerComponent(i);
    return nullptr;
  }
  // The page at the working resolution, as the export draws it.
  void RenderPage(TBitmap32& bitmap) {
    TdtpPage& page = *FMain.Document.CurrentPage();
    const TExportSize size = ExportPixelSize(page.DocWidth(), page.DocHeight(), WorkingDpi);
    RenderPageOpaque(page, bitmap, size.Width, size.Height);
  }
  // A point of the page in millimetres, in the pixels of a picture of it at 300 dpi.
  static QPoint PagePixel(double x, double y) {
    return {int(std::lround(x / 25.4 * WorkingDpi)), int(std::lround(y / 25.4 * WorkingDpi))};
  }
  static QRect PageRect(const TdtpShape& s) {
    return QRect(PagePixel(s.DocLeft(), s.DocTop()), PagePixel(s.DocLeft() + s.DocWidth(), s.DocTop() + s.DocHeight()));
  }
  // The middle of the darkest 5 x 5 block of the export inside r: inside a letter's stroke.
  QPoint DarkestIn(const QRect& r) const {
    QPoint best = r.center();
    int darkest = INT_MAX;
    for (int y = r.top() + 2; y < r.bottom() - 2; y += 2)
      for (int x = r.left() + 2; x < r.right() - 2; x += 2) {
        int sum = 0;
        for (int j = -2; j <= 2; ++j)
          for (int i = -2; i <= 2; ++i) {
            const TColor32 c = FExported.Pixel(x + i, y + j);
            sum += RedComponent(c) + GreenComponent(c) + BlueComponent(c);
          }
        if (sum < darkest) darkest = sum, best = {x, y};
      }
    return best;
  }

  // The strip's item index dragged with the pointer to a point of the document's client
  // area: the strip starts a real drag, which the X server carries to the document. No
  // question may come up on the way.
  void DragFromStrip(int index, TPoint to) {
    QWidget* strip = FMain.Library().ImageEnMView1->viewport();
    const QPoint from = FMain.Library().ImageEnMView1->ItemRect(index).center();
    const QPoint drop = QPoint(to.X, to.Y) + FMain.DocumentWidget->ClientArea().topLeft();
    QWidget* target = FMain.DocumentWidget;
    const QPoint start = target->mapFromGlobal(strip->mapToGlobal(from + QPoint(0, -12)));
    const QPoint path[] = {start, (start + drop) / 2, drop - QPoint(6, 4), drop};
    size_t step = 0;
    bool questioned = false, dragging = false;
    // A question the drop asks is closed, or the drag would never end.
    QTimer guard;
    connect(&guard, &QTimer::timeout, this, [&] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        questioned = true;
        d->reject();
      }
    });
    guard.start(50);
    QTimer driver;
    driver.setInterval(60);
    connect(&driver, &QTimer::timeout, this, [&] {
      if (FMain.Library().ImageEnMView1->findChild<QDrag*>()) dragging = true;
      if (step < std::size(path)) {
        QTest::mouseMove(target, path[step++]);
      } else {
        driver.stop();
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, drop);
      }
    });
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, from);
    driver.start();
    QTest::mouseMove(strip, from + QPoint(0, -12));  // the strip starts the drag; returns when it ends
    driver.stop();
    guard.stop();
    QVERIFY(dragging);
    QVERIFY(!questioned);
  }
  // "Load from file..." in the template browser, the file dialog answering with file.
  void LoadFromFile(QWidget* dialog, const QString& file) {
    auto* browser = qobject_cast<TfrmTemplates*>(dialog);
    QVERIFY(browser);
    QVERIFY(QTest::qWaitForWindowExposed(browser));
    FDialogs.Files.push_back(file.toStdString());
    Click(browser->LoadButton);
  }
  // A message dialog's text kept, the screen taken with it, and its OK clicked.
  void ReadAndConfirm(QWidget* dialog, QString& text, const char* shot) {
    text = MessageOf(dialog);
    Shot(shot);
    Answer(dialog, "OK");
  }
  // A click on the desk above the page, which leaves nothing chosen.
  void ClickTheDesk() {
    Click(FMain.DocumentWidget, FMain.DocumentWidget->ClientArea().topLeft() + QPoint(FMain.DocumentWidget->width() / 2, 12));
    QTRY_COMPARE(FMain.Document.SelectedCount(), 0);
  }
  // A widget in a scrolled panel brought into view with the wheel over the panel.
  void ScrollIntoView(QScrollArea* area, QWidget* widget) {
    QWidget* port = area->viewport();
    for (int turns = 0; turns < 50; ++turns) {
      const QRect shown(widget->mapTo(port, QPoint(0, 0)), widget->size());
      if (port->rect().contains(shown)) return;
      const QPoint at = port->rect().center();
      QWheelEvent wheel(at, port->mapToGlobal(at), {}, {0, shown.top() < 0 ? 120 : -120}, Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(port, &wheel);
    }
    QFAIL("the wheel did not bring the widget into view");
  }
  // The whole screen as grabbed at some moment, saved as Shot saves it.
  static void SaveShot(const QImage& screen, const char* name) {
    const QString folder = qEnvironmentVariable("ORVELLE_JOURNEY_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QVERIFY(screen.save(folder + "/" + name + ".png", "PNG"));
  }
  // A shape's rectangle on the screen, in the document widget's pixels.
  QRect ShownRect(TdtpShape* shape) const {
    const TRect r = shape->GetScreenRect();
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)).translated(FMain.DocumentWidget->ClientArea().topLeft());
  }

  QString FProject;
  QByteArray FSaved;
  std::string FSavedXml;
  TBitmap32 FRendered, FExported;

  // The exceptions that reached the event loop, which the program only logs.
  static QStringList LoggedExceptions() {
    auto* app = dynamic_cast<TOrvelleApplication*>(QCoreApplication::instance());
    return app && app->ExceptionHandler ? app->ExceptionHandler->Log() : QStringList();
  }
  qsizetype FLogged = 0;

private slots:
  void initTestCase() { FLogged = LoggedExceptions().size(); }
  // No step may end with an exception the user never heard of.
  void cleanup() {
    const QStringList log = LoggedExceptions();
    QVERIFY2(log.size() == FLogged, qPrintable(log.mid(FLogged).join('\n')));
  }

  // 1. The first start: the welcome dialog over the disabled main window. The program
  // names its desktop entry and has its icon, the built-in one where no icon theme has it.
  void theWelcomeDialogGreets() {
    QCOMPARE(QGuiApplication::desktopFileName(), QString("orvelle"));
    const QIcon icon = QGuiApplication::windowIcon();
    QVERIFY(!icon.isNull());
    if (!QIcon::hasThemeIcon("orvelle"))
      QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    QTRY_VERIFY_WITH_TIMEOUT(FMain.Welcome().frmWelcome && FMain.Welcome().frmWelcome->isVisible(), 10000);
    QVERIFY(QTest::qWaitForWindowExposed(FMain.Welcome().frmWelcome.get()));
    QVERIFY(!FMain.isEnabled());
    QVERIFY(FMain.isMaximized() || FMain.width() >= 1000);
    Shot("01-welcome");
  }

  // 2. The design wizard over the shipped card, to its end.
  void theWizardMakesACard() {
    TfrmWelcome& welcome = *FMain.Welcome().frmWelcome;
    WithModal([&] { Click(welcome.sBitBtn1); }, [&](QWidget* dialog) {
      auto* creator = qobject_cast<TfrmCreator*>(dialog);
      QVERIFY(creator);
      QCOMPARE(creator->Wizard1->CurrIndex(), 0);
      FDialogs.Files.push_back(FMain.ProgramFolder.toStdString() + "new/card.ort");
      WithModal([&] { Click(creator->sBitBtn4); }, [&](QWidget* d) {
        auto* browser = qobject_cast<TfrmTemplates*>(d);
        QVERIFY(browser);
        QCOMPARE(browser->Mode(), QString("creator"));
        QVERIFY(QTest::qWaitForWindowExposed(browser));
        Click(browser->LoadButton);
      });
      QCOMPARE(creator->Wizard1->CurrIndex(), 1);
      // The preview shows the card with its two empty placeholders.
      QCOMPARE(ShapesNamed(*creator->Preview().CurrentPage(), "Photo").size(), size_t(2));
      QTRY_VERIFY2(ColoursShown(creator->PreviewWidget) > 100, qPrintable(QString::number(ColoursShown(creator->PreviewWidget))));
      Shot("02-wizard");
      Click(creator->sBitBtn2);
      QCOMPARE(creator->Wizard1->CurrIndex(), 2);
      Click(creator->sBitBtn2);
      QCOMPARE(creator->Wizard1->CurrIndex(), 3);
      QVERIFY(creator->sBitBtn8->isEnabled());
      Click(creator->sBitBtn8);
    });
    QTRY_VERIFY(FMain.isEnabled());
    QCOMPARE(FMain.Project().ProjectFileName(), QString());
    QVERIFY(FMain.Document.Modified());
    const std::vector<TdtpShape*> photos = ShapesNamed(*FMain.Document.CurrentPage(), "Photo");
    QCOMPARE(photos.size(), size_t(2));
    for (TdtpShape* p : photos) QVERIFY(AsImageShape(p) && AsImageShape(p)->HasNoImage());
  }

  // 3. A folder of six photos on the photos tab, through the change-folder dialog.
  void aFolderOfPhotosInTheStrip() {
    const QString folder = Home("photos");
    QDir().mkpath(folder);
    for (int i = 0; i < PhotoCount; ++i) WriteStripPhoto(folder + QString("/photo%1.jpg").arg(i + 1), i);
    ShowLibraryTab("sTabSheet1");
    WithModal([&] { Click(FMain.Library().sselfolder1); }, [&](QWidget* d) {
      auto* dialog = qobject_cast<TPathDialogFormEx*>(d);
      QVERIFY(dialog);
      QVERIFY(QTest::qWaitForWindowExposed(dialog));
      auto* model = static_cast<QFileSystemModel*>(dialog->sShellTreeView1->model());
      const QModelIndex index = model->index(folder);
      // Near the pictures folder the tab showed, which the tree opened at: the wheel
      // brings it into view.
      QTreeView* tree = dialog->sShellTreeView1;
      QTRY_VERIFY(tree->visualRect(index).isValid());
      // The model fills the tree from a thread of its own, so rows can still come in
      // above the folder between finding it and the click: the click is made again, on
      // where the folder is then, until it selects it.
      const auto clickTheFolder = [&] {
        for (int turns = 0; turns < 50 && !tree->viewport()->rect().contains(tree->visualRect(index)); ++turns) {
          const QPoint at = tree->viewport()->rect().center();
          QWheelEvent wheel(at, tree->viewport()->mapToGlobal(at), {}, {0, tree->visualRect(index).top() < 0 ? 120 : -120},
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
          QApplication::sendEvent(tree->viewport(), &wheel);
        }
        Click(tree->viewport(), tree->visualRect(index).center());
        return dialog->SelectedFolder() == folder;
      };
      QTRY_VERIFY_WITH_TIMEOUT(clickTheFolder(), 20000);
      QCOMPARE(dialog->SelectedFolder(), folder);
      Click(dialog->sBitBtn1);
    });
    QTRY_COMPARE(FMain.Library().ImageEnMView1->Count(), PhotoCount);
    QTRY_VERIFY_WITH_TIMEOUT(FMain.Library().ImageEnMView1->PendingLoads() == 0, 20000);
    for (int i = 0; i < PhotoCount; ++i) QTRY_VERIFY(FMain.Library().ImageEnMView1->Loaded(i));
    Shot("03-photos");
  }

  // 4. The first photo dragged with the pointer onto the first placeholder: the strip
  // starts a real drag, which the X server carries to the document.
  void aPhotoDraggedOntoAPlaceholder() {
    TdtpDocument& doc = FMain.Document;
    TdtpShape* placeholder = ShapesNamed(*doc.CurrentPage(), "Photo").at(0);
    DragFromStrip(0, CentreOf(placeholder));
    TdtpShape* photo = ShapesNamed(*doc.CurrentPage(), "Photo").at(0);
    IImageShape* image = AsImageShape(photo);
    QTRY_VERIFY(image && !image->HasNoImage());
    QCOMPARE(QString::fromStdString(image->ImageResource().Filename()), FMain.Library().ImageEnMView1->FileName(0));
    // On the screen: the photo's many colours where the white placeholder was.
    const TRect r = photo->GetScreenRect();
    const QRect shown = QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1))
                            .adjusted(4, 4, -4, -4)
                            .translated(FMain.DocumentWidget->ClientArea().topLeft());
    QTRY_VERIFY2(ColoursShown(FMain.DocumentWidget, shown) > 200,
                 qPrintable(QString::number(ColoursShown(FMain.DocumentWidget, shown))));
    Shot("04-drop");
  }

  // 5. The phone's pictures, copied into a folder under the photos folder, chosen in the
  // tree: its photo dragged onto the second placeholder comes in upright, though the
  // camera stored it on its side, and so does its thumbnail in the strip.
  void aPhonePhotoComesUpright() {
    TdtpDocument& doc = FMain.Document;
    const QString folder = Home("photos/phone");
    QDir().mkpath(folder);
    WritePhonePhoto(folder + "/phone.jpg");
    WriteStripPhoto(folder + "/holiday.jpg", PhotoCount);
    QFile notes(folder + "/notes.jpg");
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("Milk, bread, candles for the cake.\n");
    notes.close();

    QTreeView* tree = FMain.Library().sShellTreeView1;
    QModelIndex row;
    QTRY_VERIFY((row = FMain.Library().TreeRow(folder)).isValid() && tree->visualRect(row).isValid());
    Click(tree->viewport(), tree->visualRect(row).center());
    QTRY_COMPARE(FMain.Library().ImageEnMView1->Count(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(FMain.Library().ImageEnMView1->PendingLoads() == 0, 20000);
    const int index = StripIndexOf("phone.jpg");
    QVERIFY(index >= 0);
    QTRY_VERIFY(FMain.Library().ImageEnMView1->Loaded(index));

    TdtpShape* placeholder = ShapesNamed(*doc.CurrentPage(), "Photo").at(1);
    DragFromStrip(index, CentreOf(placeholder));
    auto* photo = dynamic_cast<TdtpCropBitmap*>(placeholder);
    QVERIFY(photo);
    QTRY_VERIFY(!photo->HasNoImage());
    // The picture itself is upright: taller than wide, the sky at its top.
    {
      const TdtpBitmapAccess picture = photo->Resource().Bitmap();
      QVERIFY(picture);
      QVERIFY2(picture->Height() * PhoneWidth == picture->Width() * PhoneHeight,
               qPrintable(QString("%1 x %2").arg(picture->Width()).arg(picture->Height())));
      QVERIFY(IsSky(picture->Pixel(picture->Width() / 4, picture->Height() / 10)));
      QVERIFY(IsMeadow(picture->Pixel(picture->Width() / 2, picture->Height() * 9 / 10)));
    }
    // And so on the screen, once the drop's fade has run.
    QVERIFY(FadeEnded(FMain.DocumentWidget));
    const QRect shown = ShownRect(placeholder);
    const auto upright = [&] {
      const QImage screen = ShownOnScreen(*FMain.DocumentWidget);
      return IsSky(screen.pixel(shown.left() + shown.width() / 4, shown.top() + 6)) &&
             IsMeadow(screen.pixel(shown.center().x(), shown.bottom() - 6));
    };
    QTRY_VERIFY(upright());
    Shot("05-phone-photo");
  }

  // 6. A file that is no picture, for all it is named .jpg, double-clicked in the strip:
  // the status bar names it with the reader's reason; nothing is placed or recorded.
  void aRefusedFileIsNamed() {
    TdtpDocument& doc = FMain.Document;
    const int index = StripIndexOf("notes.jpg");
    QVERIFY(index >= 0);
    const std::string xml = PageXml(*doc.CurrentPage());
    const int steps = UndoSteps(doc);
    DoubleClick(FMain.Library().ImageEnMView1->viewport(), FMain.Library().ImageEnMView1->ItemRect(index).center());
    QTRY_VERIFY2(FMain.sbMain->PanelText(1).startsWith("notes.jpg: "), qPrintable(FMain.sbMain->PanelText(1)));
    QVERIFY(FMain.sbMain->PanelText(1).size() > QString("notes.jpg: ").size());
    QCOMPARE(PageXml(*doc.CurrentPage()), xml);
    QCOMPARE(UndoSteps(doc), steps);
    Shot("06-refused");
  }

  // 7. On the Frames tab, "instant photo" dragged onto the phone photo: it becomes that
  // photo's frame effect, in one undo step, and the page gains no shape.
  void aFrameDraggedOntoAPhoto() {
    TdtpDocument& doc = FMain.Document;
    ShowLibraryTab("sTabSheet3");
    int index = -1;
    QTRY_VERIFY((index = StripIndexOf("instant photo.png")) >= 0);
    QTRY_VERIFY(FMain.Library().ImageEnMView1->Loaded(index));
    const std::vector<TdtpShape*> photos = ShapesNamed(*doc.CurrentPage(), "Photo");
    TdtpShape* phone = photos.at(1);
    const QRect shown = ShownRect(phone);
    const int shapes = doc.CurrentPage()->GetShapeCount(), steps = UndoSteps(doc);
    DragFromStrip(index, CentreOf(phone));
    auto* chain = dynamic_cast<TdtpEffectShape*>(phone);
    QVERIFY(chain);
    QTRY_VERIFY(chain->FindEffectOfClass<TdtpFrameEffect>());
    QCOMPARE(doc.CurrentPage()->GetShapeCount(), shapes);
    QCOMPARE(UndoSteps(doc), steps + 1);
    auto* other = dynamic_cast<TdtpEffectShape*>(photos.at(0));
    QVERIFY(other && !other->FindEffectOfClass<TdtpFrameEffect>());
    // The frame's white band where the meadow met the photo's bottom edge.
    QVERIFY(FadeEnded(FMain.DocumentWidget));
    QTRY_VERIFY(qGray(ShownOnScreen(*FMain.DocumentWidget).pixel(shown.center().x(), shown.bottom() - 4)) > 200);
    ClickTheDesk();
    Shot("07-frame-effect");
  }

  // 8. A frame and a clipart, each double-clicked on its tab, on top of the page.
  void aFrameAndAClipartDoubleClicked() {
    TdtpDocument& doc = FMain.Document;
    struct {
      const char* Sheet;
      const char* File;
      const char* Name;
    } items[] = {{"sTabSheet3", "gold bevel.png", "Frame"}, {"sTabSheet6", "balloon.png", "Clipart"}};
    for (const auto& item : items) {
      ShowLibraryTab(item.Sheet);
      int index = -1;
      QTRY_VERIFY((index = StripIndexOf(item.File)) >= 0);
      QTRY_VERIFY(FMain.Library().ImageEnMView1->Loaded(index));
      const int before = doc.CurrentPage()->GetShapeCount();
      DoubleClick(FMain.Library().ImageEnMView1->viewport(), FMain.Library().ImageEnMView1->ItemRect(index).center());
      QTRY_COMPARE(doc.CurrentPage()->GetShapeCount(), before + 1);
      QCOMPARE(QString::fromStdString(doc.GetShapes(doc.ShapeCount() - 1)->Name()), QString(item.Name));
    }
    Shot("08-frame-clipart");
  }

  // 9. Insert > "Add Text Shape", a click on the page, a double-click into the text and
  // the words typed.
  void aTextTypedIn() {
    TdtpDocument& doc = FMain.Document;
    ChooseFromMenuBar(FMain.Shapes().mniInsert, FMain.Shapes().acShapeAddText);
    const TFloatPoint at = doc.CurrentPage()->LocalToScreen({20, 80});
    const QPoint click = QPoint(int(at.X), int(at.Y)) + FMain.DocumentWidget->ClientArea().topLeft();
    const int before = doc.CurrentPage()->GetShapeCount();
    Click(FMain.DocumentWidget, click);
    QTRY_COMPARE(doc.CurrentPage()->GetShapeCount(), before + 1);
    auto* text = dynamic_cast<TdtpTextShape*>(doc.GetShapes(doc.ShapeCount() - 1));
    QVERIFY(text);
    const TPoint middle = CentreOf(text);
    DoubleClick(FMain.DocumentWidget, QPoint(middle.X, middle.Y) + FMain.DocumentWidget->ClientArea().topLeft());
    QTest::keyClicks(FMain.DocumentWidget, "Happy birthday");
    QCOMPARE(QString::fromStdU16String(text->Text()), QString("Happy birthday"));
    Shot("09-text");
  }

  // 10. The text's face chosen on the Shape tab: the box lists the family the test's
  // fonts install under two foundries once, by its plain name, and the text then draws
  // in that face, not in the one an unknown name falls back to.
  void aFontOfTwoFoundries() {
    if (!QFile::exists(QString::fromStdString(LiberationMonoFile()))) QSKIP("the face installed twice is missing");
    TdtpDocument& doc = FMain.Document;
    auto* text = dynamic_cast<TdtpTextShape*>(doc.GetShapes(doc.ShapeCount() - 1));
    QVERIFY(text && text->Selected());
    const QString family = TwoFoundryFamily;
    const QStringList installed = QFontDatabase::families();
    QVERIFY2(installed.contains(family + " [test]"), qPrintable(installed.filter(family).join(", ")));
    QComboBox* box = nullptr;
    for (QComboBox* b : FMain.pcEdit->currentWidget()->findChildren<QComboBox*>("cbbFontName"))
      if (b->isVisible()) box = b;
    QVERIFY(box);
    QStringList listed;
    for (int i = 0; i < box->count(); ++i) listed << box->itemText(i);
    QCOMPARE(listed.count(family), 1);
    QVERIFY2(listed.filter("[").isEmpty(), qPrintable(listed.filter("[").join(", ")));

    const QRect shown = ShownRect(text);
    const QImage before = ShownOnScreen(*FMain.DocumentWidget).copy(shown);
    Click(box);
    QTRY_VERIFY(box->view()->isVisible());
    QTest::keyClicks(box->view(), "Liberation");
    QTRY_COMPARE(box->view()->currentIndex().data().toString(), family);
    QTest::keyClick(box->view(), Qt::Key_Return);
    QTRY_VERIFY(!box->view()->isVisible());
    QCOMPARE(QString::fromStdString(text->GetFontName()), family);

    TFaceMatch face, fallback, tagged;
    QVERIFY(MatchConfiguredFace(family.toStdString(), false, false, false, face));
    QVERIFY(MatchConfiguredFace("No Such Family", false, false, false, fallback));
    QVERIFY2(face.File != fallback.File && QString::fromStdString(face.File).contains("LiberationMono"), face.File.c_str());
    // The name an older list gave it still finds that foundry's copy.
    QVERIFY(MatchConfiguredFace(family.toStdString() + " [test]", false, false, false, tagged));
    QCOMPARE(QString::fromStdString(tagged.File), Home("fonts/LiberationMono-Regular.ttf"));
    // On the screen the words changed their face: many of their pixels differ.
    const auto changed = [&] {
      const QImage after = ShownOnScreen(*FMain.DocumentWidget).copy(shown);
      int differing = 0;
      for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) differing += before.pixel(x, y) != after.pixel(x, y);
      return differing;
    };
    QTRY_VERIFY2(changed() > shown.width() * shown.height() / 20, qPrintable(QString::number(changed())));
    Shot("10-font");
  }

  // 11. The photo chosen on the Layers tab, Efekty > "Shadow": the Effect tab shows the
  // chain with the shadow's editor. The shadow has no depth slider (its depth is an
  // edit, typed into here); its blur slider is the one dragged, in one undo step.
  void aShadowTunedOnItsEditor() {
    TdtpDocument& doc = FMain.Document;
    ShowEditTab(FMain.tsLayer);
    TdtpShape* photo = ShapesNamed(*doc.CurrentPage(), "Photo").at(0);
    TLayerComponent* row = nullptr;
    QTRY_VERIFY((row = LayerRowOf(photo)) != nullptr);
    Click(row->CaptionLabel);
    QTRY_VERIFY(photo->Selected() && doc.FocusedShape() == photo && doc.SelectedCount() == 1);
    QAction* shadow = Action(FMain.Styles().mniEfekty, "Shadow");
    QVERIFY(shadow);
    ChooseFromMenuBar(FMain.Styles().mniEfekty, shadow);
    auto* chain = dynamic_cast<TdtpEffectShape*>(photo);
    QVERIFY(chain);
    auto* effect = chain->FindEffectOfClass<TdtpShadowEffect>();
    QVERIFY(effect);
    QTRY_COMPARE(FMain.pcEdit->currentWidget(), FMain.tsEffect);
    TfrShadowInlay* editor = nullptr;
    QTRY_VERIFY((editor = FMain.tsEffect->findChild<TfrShadowInlay*>()) && editor->isVisible() &&
                editor->Body->isVisible());
    QVERIFY(FMain.Frames().EffectFrame() && FMain.Frames().EffectFrame()->isVisible());

    // The depth typed in, 3 mm, so that the shadow shows beside the photo.
    Click(editor->shsize);
    QTest::keyClick(editor->shsize, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->shsize, "30");
    QTest::keyClick(editor->shsize, Qt::Key_Return);
    QTRY_COMPARE(effect->DeltaS(), 3.0f);

    const std::string before = EffectXml(*effect);
    const int steps = UndoSteps(doc);
    QSlider* slider = editor->trbBlur;
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const int value = slider->value();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, handle.center());
    for (int dx = 10; dx <= 60; dx += 10) QTest::mouseMove(slider, handle.center() + QPoint(dx, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, handle.center() + QPoint(60, 0));
    QVERIFY(slider->value() > value);
    const std::string after = EffectXml(*effect);
    QVERIFY(after != before);
    QTRY_COMPARE(UndoSteps(doc), steps + 1);
    Shot("11-shadow");
    // One Undo takes the whole drag back, and Redo brings it again.
    Click(FMain.Edit().btnUndo);
    QCOMPARE(EffectXml(*effect), before);
    Click(FMain.Edit().btnRedo);
    QCOMPARE(EffectXml(*effect), after);
  }

  // 12. Tools > Build Image Index over the libraries, the photos folder's phone folder
  // new to it: while the walk reads the phone's pictures, the server shows the dialog
  // over the disabled window, its bar part filled; at its end the status bar counts
  // what was indexed.
  void theIndexBuildShows() {
    QMenu* tools = FMain.menuBar()->findChild<QMenu*>("mniTools1");
    QVERIFY(tools);
    // The dialog the command would make, made first to be watched as it runs.
    TIndexController& index = FMain.Index();
    if (!index.frmDatabase) index.frmDatabase = std::make_unique<TfrmDatabase>(index);
    TfrmDatabase& dialog = *index.frmDatabase;
    QImage screen;
    QRect bar;
    bool disabled = false;
    dialog.OnProgress = [&] {
      // From the second picture on, the server shows what the walk's own turns of the
      // window's loop painted, the last one after the picture before.
      if (!screen.isNull() || !dialog.isVisible() || dialog.sProgressBar1->value() < 2) return;
      disabled = !FMain.isEnabled();
      screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
      bar = QRect(dialog.sProgressBar1->mapToGlobal(QPoint(0, 0)), dialog.sProgressBar1->size());
    };
    ChooseFromMenuBar(tools, index.mniBuildIndex);
    dialog.OnProgress = nullptr;
    QVERIFY(!screen.isNull());
    QVERIFY(disabled);
    QVERIFY(!dialog.isVisible());
    // Painted, not merely asked for: the bar's filled start unlike its empty end.
    const int y = bar.center().y();
    QVERIFY(screen.pixel(bar.left() + bar.width() / 20, y) != screen.pixel(bar.right() - bar.width() / 20, y));
    // The phone folder, the only folder under a library's folder, with its three files.
    QCOMPARE(FMain.sbMain->PanelText(1), QString("Build Image Index: 3 pictures in 1 folders indexed"));
    QVERIFY(FMain.isEnabled());
    SaveShot(screen, "12-index");
  }

  // 13. Save As, New, and the project opened again from the welcome dialog's picture.
  void savedAndOpenedAgain() {
    TdtpDocument& doc = FMain.Document;
    // A click on the desk above the page leaves nothing chosen.
    Click(FMain.DocumentWidget, FMain.DocumentWidget->ClientArea().topLeft() + QPoint(FMain.DocumentWidget->width() / 2, 12));
    QTRY_COMPARE(doc.SelectedCount(), 0);
    FDialogs.SaveAnswers.push_back(TSaveDialogResult{"journey.ort", -1});
    ChooseFromMenuBar(FMain.Project().mniFile1, FMain.Project().acFileSaveAs);
    QCOMPARE(FMain.windowTitle(), QString("Orvelle [ journey.ort ]"));
    FProject = FMain.Project().ProjectFileName();
    QCOMPARE(QFileInfo(FProject).fileName(), QString("journey.ort"));
    QVERIFY(!doc.Modified());
    FSaved = Slurp(FProject);
    QVERIFY(!FSaved.isEmpty());
    const std::string xml = PageXml(*doc.CurrentPage());
    FSavedXml = xml;
    RenderPage(FRendered);

    ChooseFromMenuBar(FMain.Project().mniFile1, FMain.Project().acFileNew);
    TfrmWelcome* welcome = FMain.Welcome().frmWelcome.get();
    QTRY_VERIFY(welcome->isVisible());
    QVERIFY(!FMain.isEnabled());
    QVERIFY(welcome->ImageEnMView1->Count() >= 1);
    QCOMPARE(welcome->RecentFiles.value(0), FProject);
    QCOMPARE(welcome->ImageEnMView1->BottomText(0), QString("journey"));
    QTRY_VERIFY(welcome->ImageEnMView1->Loaded(0));
    Shot("13-reopen");
    Click(welcome->ImageEnMView1->viewport(), welcome->ImageEnMView1->ItemRect(0).center());
    QTRY_VERIFY(!welcome->isVisible() && FMain.isEnabled());
    QTRY_COMPARE(FMain.windowTitle(), QString("Orvelle [ journey.ort ]"));
    // Once shown: the caches' resolution is part of the page's XML.
    QTRY_VERIFY2(SameXml(PageXml(*doc.CurrentPage()), xml), qPrintable(FirstXmlDifference(PageXml(*doc.CurrentPage()), xml)));
    TBitmap32 again;
    RenderPage(again);
    // The phone photo, turned when it came in, was stored coded anew: JPEG's tolerance
    // there, every other pixel as it was.
    const QRect turned = PageRect(*ShapesNamed(*doc.CurrentPage(), "Photo").at(1));
    QCOMPARE(Differing(again, FRendered, 0, turned, JpegTolerance), 0);
  }

  // 14. The balloon deleted, then File > Open, No to saving the change, and in the
  // browser "Load from file..." a project cut short on its way: the message names the
  // file, and the project stays as it was, its change and its undo with it; Undo then
  // brings the balloon back.
  void aFailedOpenKeepsTheProject() {
    TdtpDocument& doc = FMain.Document;
    const QString damaged = FMain.ProjectsFolder + "/birthday.ort";
    {
      QFile file(damaged);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(FSaved.left(FSaved.size() / 2));
    }
    ShowEditTab(FMain.tsLayer);
    TdtpShape* balloon = ShapesNamed(*doc.CurrentPage(), "Clipart").at(0);
    TLayerComponent* row = nullptr;
    QTRY_VERIFY((row = LayerRowOf(balloon)) != nullptr);
    Click(row->CaptionLabel);
    QTRY_VERIFY(balloon->Selected() && doc.SelectedCount() == 1);
    const int shapes = doc.ShapeCount();
    Click(FMain.Edit().btnDeleteShape);
    QTRY_COMPARE(doc.ShapeCount(), shapes - 1);
    QVERIFY(doc.Modified());
    const std::string changed = PageXml(*doc.CurrentPage());
    const int steps = UndoSteps(doc);
    const QString title = FMain.windowTitle();

    QString question, refusal;
    WithModals([&] { ChooseFromMenuBar(FMain.Project().mniFile1, FMain.Project().acFileOpen); },
               {[&](QWidget* d) {
                  question = MessageOf(d);
                  Answer(d, "No");
                },
                [&](QWidget* d) { LoadFromFile(d, damaged); },
                [&](QWidget* d) { ReadAndConfirm(d, refusal, "14-failed-open"); }});
    QVERIFY2(question.contains("journey.ort"), qPrintable(question));
    QVERIFY2(refusal.startsWith("birthday.ort is not an Orvelle project or is damaged ("), qPrintable(refusal));
    QCOMPARE(FMain.windowTitle(), title);
    QCOMPARE(FMain.Project().ProjectFileName(), FProject);
    QVERIFY(doc.Modified());
    QCOMPARE(UndoSteps(doc), steps);
    QCOMPARE(PageXml(*doc.CurrentPage()), changed);
    Click(FMain.Edit().btnUndo);
    QTRY_COMPARE(doc.ShapeCount(), shapes);
    // Once shown again: the caches' resolution is part of the page's XML.
    QTRY_VERIFY2(SameXml(PageXml(*doc.CurrentPage()), FSavedXml),
                 qPrintable(FirstXmlDifference(PageXml(*doc.CurrentPage()), FSavedXml)));
    ClickTheDesk();
  }

  // 15. File > Export as Image... > 300 DPI as journey.jpg.
  void exportedAt300Dpi() {
    FDialogs.SaveAnswers.push_back(TSaveDialogResult{"journey.jpg", -1});
    ChooseFromMenuBar(FMain.Project().mniFile1, FMain.Export().mniExportAsImage1, Action(FMain.Export().mniExportAsImage1, "300 DPI"), "15-export");
    const QString file = FMain.DocumentsFolder + "/journey.jpg";
    QVERIFY2(QFile::exists(file), qPrintable(file));
    const QByteArray bytes = Slurp(file);
    // The JFIF header: density units 1 (dots per inch), 300 across and down.
    QVERIFY(bytes.size() > 20 && bytes.mid(6, 5) == QByteArray("JFIF\0", 5));
    QCOMPARE(int(uint8_t(bytes[13])), 1);
    QCOMPARE((uint8_t(bytes[14]) << 8) | uint8_t(bytes[15]), 300);
    QCOMPARE((uint8_t(bytes[16]) << 8) | uint8_t(bytes[17]), 300);
    DecodeImageFile(file.toStdString(), FExported);
    QCOMPARE(FExported.Width(), 1800);
    QCOMPARE(FExported.Height(), 1200);
    const int off = Differing(FExported, FRendered, JpegTolerance);
    QVERIFY2(off == 0, qPrintable(QString("%1 pixels differ").arg(off)));
  }

  // 16. The print preview, "Print to File (PDF)", Print, all pages, to journey.pdf.
  void printedToAPdf() {
    TdtpDocument& doc = FMain.Document;
    const QString pdf = FMain.DocumentsFolder + "/journey.pdf";
    TPrintDevice device;
    TRect box;
    WithModal([&] { ChooseFromMenuBar(FMain.Project().mniFile1, FMain.Print().acPrintPreview); }, [&](QWidget* d) {
      auto* window = qobject_cast<TfrmPrint*>(d);
      QVERIFY(window);
      QVERIFY(QTest::qWaitForWindowExposed(window));
      Click(window->PrinterButton);
      QTRY_VERIFY(window->printers1->isVisible());
      QAction* entry = Action(window->printers1, PrintToFileName);
      QVERIFY(entry);
      Click(window->printers1, window->printers1->actionGeometry(entry).center());
      QTRY_COMPARE(window->labprinter1->text(), QString(PrintToFileName));
      if (window->sDopasuj1->isChecked()) Click(window->sDopasuj1);
      QVERIFY(!window->sDopasuj1->isChecked());
      Shot("16-print");
      TPrintDialogSettings all;
      all.AllPages = true;
      all.PrintToFile = true;
      all.OutputFile = pdf.toStdString();
      FDialogs.PrintAnswers.push_back(all);
      device = window->Device();
      box = PrintTarget(device, {doc.PageWidth(), doc.PageHeight(), window->sdx1->value(), window->sdy1->value(), false});
      Click(window->PrintButton);
      QVERIFY(QFile::exists(pdf));
      QTest::keyClick(window, Qt::Key_Escape);
    });
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(device.Dpi, 300);
    const QString info = Run("pdfinfo", {pdf});
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
    const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    QVERIFY(std::abs(size.captured(1).toDouble() - device.SheetWidth * 72.0 / device.Dpi) < 1);
    QVERIFY(std::abs(size.captured(2).toDouble() - device.SheetHeight * 72.0 / device.Dpi) < 1);
    Run("pdftoppm", {"-r", "300", "-singlefile", pdf, Home("journey-print")});  // a PPM: no PNG to pack
    QImage sheet(Home("journey-print.ppm"));
    QVERIFY(!sheet.isNull());
    const QPoint origin(int(device.OffsetX) + box.Left, int(device.OffsetY) + box.Top);
    // The photo's middle, the frame's band and a stroke of the text, there as in the export.
    TdtpShape* photo = ShapesNamed(*doc.CurrentPage(), "Photo").at(0);
    TdtpShape* frame = ShapesNamed(*doc.CurrentPage(), "Frame").at(0);
    TdtpShape* text = doc.GetShapes(doc.ShapeCount() - 1);
    const QPoint probes[] = {PagePixel(photo->DocLeft() + photo->DocWidth() / 2, photo->DocTop() + photo->DocHeight() / 2),
                             PagePixel(frame->DocLeft() + 4, frame->DocTop() + frame->DocHeight() / 2),
                             DarkestIn(PageRect(*text))};
    for (const QPoint& p : probes) {
      const QColor printed = sheet.pixelColor(origin + p);
      const TColor32 exported = FExported.Pixel(p.x(), p.y());
      const int d = std::max({std::abs(printed.red() - int(RedComponent(exported))),
                              std::abs(printed.green() - int(GreenComponent(exported))),
                              std::abs(printed.blue() - int(BlueComponent(exported)))});
      QVERIFY2(d <= JpegTolerance, qPrintable(QString("at %1,%2: %3 off").arg(p.x()).arg(p.y()).arg(d)));
    }
  }

  // 17. "Storage External" ticked on the Settings tab, the holiday photo of the phone
  // folder dragged onto the page, which keeps its file's name rather than its bytes,
  // saved as linked.ort; the photo's file then deleted, and the project opened again:
  // one warning names it, and it shows as an empty place.
  void aMissingLinkedPhotoIsReported() {
    TdtpDocument& doc = FMain.Document;
    ShowEditTab(FMain.tsUser);
    QCheckBox* storage = FMain.SettingsTab().chkStorageExternal;
    QScrollArea* panel = nullptr;
    for (QWidget* w = storage->parentWidget(); w && !panel; w = w->parentWidget()) panel = qobject_cast<QScrollArea*>(w);
    QVERIFY(panel);
    ScrollIntoView(panel, storage);
    QVERIFY(!storage->isChecked());
    QStyleOptionButton box;
    box.initFrom(storage);
    Click(storage, storage->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, storage).center());
    QVERIFY(storage->isChecked());

    ShowLibraryTab("sTabSheet1");
    const QString holiday = Home("photos/phone/holiday.jpg");
    int index = -1;
    QTRY_VERIFY((index = StripIndexOf("holiday.jpg")) >= 0);
    QTRY_VERIFY(FMain.Library().ImageEnMView1->Loaded(index));
    const size_t photos = ShapesNamed(*doc.CurrentPage(), "Photo").size();
    // Onto the frame's band above the photos, midway between them.
    const TRect left = ShapesNamed(*doc.CurrentPage(), "Photo").at(0)->GetScreenRect(),
                right = ShapesNamed(*doc.CurrentPage(), "Photo").at(1)->GetScreenRect();
    const int pageTop = int(doc.CurrentPage()->LocalToScreen({0, 0}).Y);
    DragFromStrip(index, {(left.Right + right.Left) / 2, (pageTop + std::min(left.Top, right.Top)) / 2});
    QTRY_COMPARE(ShapesNamed(*doc.CurrentPage(), "Photo").size(), photos + 1);
    IImageShape* linked = nullptr;
    for (TdtpShape* p : ShapesNamed(*doc.CurrentPage(), "Photo"))
      if (QString::fromStdString(AsImageShape(p)->ImageResource().Filename()) == holiday) linked = AsImageShape(p);
    QVERIFY(linked && linked->ImageResource().Storage() == TdtpResourceStorage::rsExternal);
    FDialogs.SaveAnswers.push_back(TSaveDialogResult{"linked.ort", -1});
    ChooseFromMenuBar(FMain.Project().mniFile1, FMain.Project().acFileSaveAs);
    QCOMPARE(FMain.windowTitle(), QString("Orvelle [ linked.ort ]"));
    const QString project = FMain.Project().ProjectFileName();
    QVERIFY(QFile::remove(holiday));

    QString warning;
    WithModals([&] { ChooseFromMenuBar(FMain.Project().mniFile1, FMain.Project().acFileOpen); },
               {[&](QWidget* d) { LoadFromFile(d, project); },
                [&](QWidget* d) { ReadAndConfirm(d, warning, "17-missing-link"); }});
    QVERIFY2(warning.contains(holiday) && warning.count(".jpg") == 1, qPrintable(warning));
    QCOMPARE(FMain.windowTitle(), QString("Orvelle [ linked.ort ]"));
    QVERIFY(!doc.Modified());
    int empty = 0;
    for (TdtpShape* p : ShapesNamed(*doc.CurrentPage(), "Photo"))
      if (QString::fromStdString(AsImageShape(p)->ImageResource().Filename()) == holiday)
        empty += AsImageShape(p)->ImageResource().IsEmpty();
    QCOMPARE(empty, 1);
  }

  // 18. The window closed: the settings written, the project as it was saved.
  void closedAtTheEnd() {
    const QString settings = FMain.SettingsFileName();
    QFile::remove(settings);
    ChooseFromMenuBar(FMain.Project().mniFile1, FMain.Project().acExit, "18-exit");
    QTRY_VERIFY(!FMain.isVisible());
    // Among them the photo folder chosen on the photos tab.
    const QByteArray written = Slurp(settings);
    QVERIFY2(written.contains(Home("photos").toUtf8()), written.constData());
    QCOMPARE(Slurp(FProject), FSaved);
  }
};

}  // namespace orv::test

int main(int argc, char** argv) {
  using namespace orv;
  using namespace orv::test;
  QTemporaryDir home(QDir::tempPath() + "/orvelle-home-XXXXXX");
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
  qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
  QDir().mkpath(home.path() + "/run");
  QFile::setPermissions(home.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toLocal8Bit());
  for (const char* folder : {"Documents", "Pictures"}) QDir().mkpath(home.path() + "/" + folder);
  WriteTwoFoundryFonts(home.path());
  // The program sees its own name only: the test's options are Qt Test's.
  int programArgc = 1;
  char* programArgv[] = {argv[0], nullptr};
  int rc = 0;
  const int programRc = RunOrvelle(programArgc, programArgv, [&](TfrmMain& main) {
    {
      JourneyOnAnXServer test(main, home.path());
      rc = QTest::qExec(&test, argc, argv);
    }
    main.Document.SetModified(false);
    main.close();
    QApplication::quit();
  });
  return rc != 0 ? rc : programRc;
}

#include "journey_xvfb_qtest.moc"
