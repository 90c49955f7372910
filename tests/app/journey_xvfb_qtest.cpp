// A new user's first session, walked through the program's own start-up on a real X
// server (Xvfb), with home and settings folders of its own: the welcome dialog, the
// design wizard over the shipped card, a folder of photos on the photos tab, a photo
// dragged from the strip onto a placeholder, a frame and a clipart, a text typed in,
// a shadow from the Efekty menu tuned on its editor, Save As, New and the project
// reopened from the welcome dialog, the export at 300 dpi and a PDF printed from the
// print preview; then the close. Only the file dialogs answer from a script; the rest
// is done with the pointer and the keys on the window's own widgets. The server's
// picture of every step goes to ORVELLE_JOURNEY_SHOTS/NN-step.png when that names a
// folder (which is how docs/journey/ is made).
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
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

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

#include "app/common/exception_log.h"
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
#include "app/shell/style_view.h"
#include "app/welcome/welcome_controller.h"
#include "app/welcome/welcome_dialog.h"
#include "app/wizard/creator.h"
#include "app/wizard/wizard.h"
#include "effects/shadow_effect.h"
#include "engine/page.h"
#include "panels/effects/shadow_inlay.h"
#include "panels/frame_base.h"
#include "panels/layers/layer_component.h"
#include "panels/layers/layers.h"
#include "panels/num_field.h"
#include "platform/imaging/image_codec.h"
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

// The pixels of a and b that differ in some channel by more than tolerance; every one
// when the sizes differ.
int Differing(const TBitmap32& a, const TBitmap32& b, int tolerance) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return std::max(1, a.Width() * a.Height());
  int count = 0;
  for (int y = 0; y < a.Height(); ++y) {
    const TColor32 *p = a.ScanLine(y), *q = b.ScanLine(y);
    for (int x = 0; x < a.Width(); ++x) {
      const int d = std::max({std::abs(int(RedComponent(p[x])) - int(RedComponent(q[x]))),
                              std::abs(int(GreenComponent(p[x])) - int(GreenComponent(q[x]))),
                              std::abs(int(BlueComponent(p[x])) - int(BlueComponent(q[x])))});
      count += d > tolerance;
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
    QTest::qWait(200);
    QDir().mkpath(folder);
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/" + name + ".png", "PNG"));
  }

  void ShowLibraryTab(const char* sheet) {
    QTabBar* tabs = FMain.Library().sPageControl1->tabBar();
    for (int i = 0; i < FMain.Library().sPageControl1->count(); ++i)
      if (FMain.Library().sPageControl1->widget(i)->objectName() == sheet) Click(tabs, tabs->tabRect(i).center());
    QCOMPARE(FMain.Index().ActiveLibrarySheet(), QString(sheet));
  }
  int StripIndexOf(const QString& fileName) const {
    for (int i = 0; i < FMain.Library().ImageEnMView1->Count(); ++i)
      if (QFileInfo(FMain.Library().ImageEnMView1->FileName(i)).fileName() == fileName) return i;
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

  QString FProject;
  QByteArray FSaved;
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
        Click(browser->lsb1);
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
    for (int i = 0; i < PhotoCount; ++i) {
      TBitmap32 picture;
      MakePhotoLike(picture, PhotoWidth, PhotoHeight, uint32_t(40 + i));
      EncodeImageFile(picture, ifJpeg, (folder + QString("/photo%1.jpg").arg(i + 1)).toStdString());
    }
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
      for (int turns = 0; turns < 50 && !tree->viewport()->rect().contains(tree->visualRect(index)); ++turns) {
        const QPoint at = tree->viewport()->rect().center();
        QWheelEvent wheel(at, tree->viewport()->mapToGlobal(at), {}, {0, tree->visualRect(index).top() < 0 ? 120 : -120},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree->viewport(), &wheel);
        QTest::qWait(20);
      }
      Click(tree->viewport(), tree->visualRect(index).center());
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
    QWidget* strip = FMain.Library().ImageEnMView1->viewport();
    const QPoint from = FMain.Library().ImageEnMView1->ItemRect(0).center();
    const TPoint centre = CentreOf(placeholder);
    const QPoint drop = QPoint(centre.X, centre.Y) + FMain.DocumentWidget->ClientArea().topLeft();
    QWidget* target = FMain.DocumentWidget;
    const QPoint start = target->mapFromGlobal(strip->mapToGlobal(from + QPoint(0, -12)));
    const QPoint path[] = {start, (start + drop) / 2, drop - QPoint(6, 4), drop};
    size_t step = 0;
    bool questioned = false, dragging = false;
    QTimer driver;
    driver.setInterval(60);
    connect(&driver, &QTimer::timeout, this, [&] {
      if (QApplication::activeModalWidget()) questioned = true;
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
    QVERIFY(dragging);
    QVERIFY(!questioned);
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

  // 5. A frame and a clipart, each double-clicked on its tab, on top of the page.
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
    Shot("05-frame-clipart");
  }

  // 6. Insert > "Add Text Shape", a click on the page, a double-click into the text and
  // the words typed.
  void aTextTypedIn() {
    TdtpDocument& doc = FMain.Document;
    ChooseFromMenuBar(FMain.Shapes().mniInsert1, FMain.Shapes().acShapeAddText);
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
    Shot("06-text");
  }

  // 7. The photo chosen on the Layers tab, Efekty > "Shadow": the Effect tab shows the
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
    Shot("07-shadow");
    // One Undo takes the whole drag back, and Redo brings it again.
    Click(FMain.Edit().ToolButton5);
    QCOMPARE(EffectXml(*effect), before);
    Click(FMain.Edit().ToolButton6);
    QCOMPARE(EffectXml(*effect), after);
  }

  // 8. Save As, New, and the project opened again from the welcome dialog's picture.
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
    RenderPage(FRendered);

    ChooseFromMenuBar(FMain.Project().mniFile1, FMain.Project().acFileNew);
    TfrmWelcome* welcome = FMain.Welcome().frmWelcome.get();
    QTRY_VERIFY(welcome->isVisible());
    QVERIFY(!FMain.isEnabled());
    QVERIFY(welcome->ImageEnMView1->Count() >= 1);
    QCOMPARE(welcome->RecentFiles.value(0), FProject);
    QCOMPARE(welcome->ImageEnMView1->BottomText(0), QString("journey"));
    QTRY_VERIFY(welcome->ImageEnMView1->Loaded(0));
    Shot("08-reopen");
    Click(welcome->ImageEnMView1->viewport(), welcome->ImageEnMView1->ItemRect(0).center());
    QTRY_VERIFY(!welcome->isVisible() && FMain.isEnabled());
    QTRY_COMPARE(FMain.windowTitle(), QString("Orvelle [ journey.ort ]"));
    // Once shown: the caches' resolution is part of the page's XML.
    QTRY_VERIFY2(SameXml(PageXml(*doc.CurrentPage()), xml), qPrintable(FirstXmlDifference(PageXml(*doc.CurrentPage()), xml)));
    TBitmap32 again;
    RenderPage(again);
    QCOMPARE(Differing(again, FRendered, 0), 0);
  }

  // 9. File > Export as Image... > 300 DPI as journey.jpg.
  void exportedAt300Dpi() {
    FDialogs.SaveAnswers.push_back(TSaveDialogResult{"journey.jpg", -1});
    ChooseFromMenuBar(FMain.Project().mniFile1, FMain.Export().mniExportAsImage1, Action(FMain.Export().mniExportAsImage1, "300 DPI"), "09-export");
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

  // 10. The print preview, "Print to File (PDF)", Print, all pages, to journey.pdf.
  void printedToAPdf() {
    TdtpDocument& doc = FMain.Document;
    const QString pdf = FMain.DocumentsFolder + "/journey.pdf";
    TPrintDevice device;
    TRect box;
    WithModal([&] { ChooseFromMenuBar(FMain.Project().mniFile1, FMain.Print().acPrintPreview); }, [&](QWidget* d) {
      auto* window = qobject_cast<TfrmPrint*>(d);
      QVERIFY(window);
      QVERIFY(QTest::qWaitForWindowExposed(window));
      Click(window->sSpeedButton1);
      QTRY_VERIFY(window->printers1->isVisible());
      QAction* entry = Action(window->printers1, PrintToFileName);
      QVERIFY(entry);
      Click(window->printers1, window->printers1->actionGeometry(entry).center());
      QTRY_COMPARE(window->labprinter1->text(), QString(PrintToFileName));
      if (window->sDopasuj1->isChecked()) Click(window->sDopasuj1);
      QVERIFY(!window->sDopasuj1->isChecked());
      QTest::qWait(300);
      Shot("10-print");
      TPrintDialogSettings all;
      all.AllPages = true;
      all.PrintToFile = true;
      all.OutputFile = pdf.toStdString();
      FDialogs.PrintAnswers.push_back(all);
      device = window->Device();
      box = PrintTarget(device, {doc.PageWidth(), doc.PageHeight(), window->sdx1->value(), window->sdy1->value(), false});
      Click(window->sBitBtn6);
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
    Run("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, Home("journey-print")});
    QImage sheet(Home("journey-print.png"));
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

  // 11. The window closed: the settings written, the project as it was saved.
  void closedAtTheEnd() {
    const QString settings = FMain.SettingsFileName();
    QFile::remove(settings);
    ChooseFromMenuBar(FMain.Project().mniFile1, FMain.Project().acExit, "11-exit");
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
