// The file dialogs and the keyboard focus under the program's skins, offscreen: saving
// and choosing a folder ask for the platform's dialog (Qt's own where there is none, as
// here), opening a picture keeps Qt's for its preview with the photo folders in its
// sidebar; the file dialog's navigation buttons show their icons whole under each skin;
// Tab walks the print preview and the welcome dialog in the order they are seen, and
// every control shows that it has the focus; a disabled control looks disabled.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/print/print_controller.h"
#include "app/print/print_preview.h"
#include "app/shell/main_window.h"
#include "app/welcome/welcome_controller.h"
#include "app/welcome/welcome_dialog.h"
#include "engine/page.h"
#include "panels/picture_open_dialog.h"
#include "qtbridge/qt_file_dialogs.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace dialogs_focus_qtest {

namespace {

const QStringList kSkins = {"Topaz", "Graphite", "Meadow"};

// The control a focus widget belongs to: a spin box for its line edit.
QWidget* ControlOf(QWidget* w) {
  if (w && qobject_cast<QAbstractSpinBox*>(w->parentWidget())) return w->parentWidget();
  return w;
}

// The names of the controls Tab visits from first, until it comes back to first.
QStringList TabWalk(QWidget* first) {
  first->setFocus(Qt::TabFocusReason);
  QStringList names{first->objectName()};
  for (int i = 0; i < 40; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = ControlOf(QApplication::focusWidget());
    if (!now || now == first) break;
    names << now->objectName();
  }
  return names;
}

// Each control of the walk looks different with the focus than without.
void EachShowsTheFocus(QWidget& dialog, const QStringList& names, const QString& skin) {
  for (int i = 0; i < names.size(); ++i) {
    auto* w = dialog.findChild<QWidget*>(names[i]);
    QVERIFY2(w, qPrintable(names[i]));
    auto* elsewhere = dialog.findChild<QWidget*>(names[(i + 1) % names.size()]);
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage focused = w->grab().toImage();
    elsewhere->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage unfocused = w->grab().toImage();
    QVERIFY2(focused != unfocused, qPrintable(skin + ": " + names[i] + " shows no focus"));
  }
}

}  // namespace

class DialogsFocusTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;

  void UseSkin(TfrmMain& main, const QString& skin) {
    main.SkinManager.SetSkinName(skin);
    main.SkinManager.Apply(*qApp);
    QApplication::processEvents();
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
  }
  void cleanup() {
    qApp->setStyleSheet({});
    FHome.reset();
  }

  void saveAndFolderAskForThePlatformsDialogOpeningAPictureForQts() {
    QList<bool> widgetOnly;
    const auto watch = [&] {
      return std::make_unique<TDialogWatch>([&](QWidget* dialog) {
        auto* d = qobject_cast<QFileDialog*>(dialog);
        widgetOnly << (d && d->testOption(QFileDialog::DontUseNativeDialog));
        dialog->close();
      });
    };
    {
      auto w = watch();
      TSaveDialogOptions options;
      options.Folder = FHome->path().toStdString();
      QVERIFY(!TQtSaveDialog().Execute(options));
    }
    {
      auto w = watch();
      QVERIFY(!TQtFolderDialog().Execute({}));
    }
    QCOMPARE(widgetOnly, (QList<bool>{false, false}));

    for (const auto where : {QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation})
      QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(where)));
    TOpenImageEnDialog picture;
    QVERIFY(picture.testOption(QFileDialog::DontUseNativeDialog));
    const QList<QUrl> side = picture.sidebarUrls();
    for (const auto where : {QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation})
      QVERIFY(side.contains(QUrl::fromLocalFile(QStandardPaths::writableLocation(where))));
  }

  // A 16-pixel icon on each of Qt's six navigation buttons is drawn at its full width:
  // the skins' padding of the other tool buttons leaves them room.
  void theFileDialogsButtonsShowTheirIconsWholeUnderEachSkin() {
    TfrmMain main(FProgram);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    for (const QString& skin : kSkins) {
      UseSkin(main, skin);
      QFileDialog dialog;
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      for (const char* name : {"backButton", "forwardButton", "toParentButton", "newFolderButton", "listModeButton",
                               "detailModeButton"}) {
        auto* button = dialog.findChild<QToolButton*>(name);
        QVERIFY2(button, name);
        button->setIcon(QIcon(red));
        button->setEnabled(true);
        const QImage shot = button->grab().toImage();
        int widest = 0;
        for (int y = 0; y < shot.height(); ++y) {
          int n = 0;
          for (int x = 0; x < shot.width(); ++x) n += shot.pixelColor(x, y) == QColor(Qt::red);
          widest = std::max(widest, n);
        }
        QVERIFY2(widest >= 16, qPrintable(skin + ": " + name + " draws its icon " + QString::number(widest) + " wide"));
      }
    }
  }

  void tabWalksThePrintPreviewInTheOrderSeen() {
    TfrmMain main(FProgram);
    TdtpDocument& doc = main.Document;
    doc.SetPageCount(3);  // on the middle page both page arrows lead somewhere
    doc.SetCurrentPageIndex(1);
    TfrmPrint window(main.Print());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.sdx1->setValue(2.5);  // Update takes a margin edit over
    window.sEnabledCmyk1->setChecked(true);
    const QStringList seen = {"sSpeedButton1", "sSpeedButton2", "sDopasuj1",       "sdx1",          "sdy1",
                              "supdate1",      "sEnabledCmyk1", "scmykprofil",     "sRadioIntent1_0", "sSpeedButton4",
                              "sSpeedButton5", "sSpeedButton3", "sBitBtn6",      "sBitBtn1"};
    QCOMPARE(TabWalk(window.PrinterButton), seen);
    for (const QString& skin : kSkins) {
      UseSkin(main, skin);
      EachShowsTheFocus(window, seen, skin);
    }
  }

  // Under every skin a disabled control looks disabled: its ink (the levels its text,
  // edges and arrows stand darker than its face) is at most two thirds of what it is
  // enabled. The print preview's Update and Print buttons (Print the default one), and
  // each other kind of control a dialog has.
  void disabledControlsLookDisabledUnderEachSkin() {
    TfrmMain main(FProgram);
    TfrmPrint window(main.Print());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget others(&window, Qt::Window);
    auto* layout = new QVBoxLayout(&others);
    auto* combo = new QComboBox(&others);
    combo->addItem("Tray 2");
    auto* spin = new QSpinBox(&others);
    spin->setValue(2);
    auto* decimal = new QDoubleSpinBox(&others);
    decimal->setValue(2.5);
    auto* line = new QLineEdit("Billing", &others);
    auto* tool = new QToolButton(&others);
    tool->setText("...");
    const QList<QWidget*> kinds = {combo, spin, decimal, line, tool, new QCheckBox("Collate", &others),
                                   new QRadioButton("Long side", &others), new QLabel("Copies:", &others)};
    for (QWidget* w : kinds) layout->addWidget(w);
    others.show();
    QList<QWidget*> controls = {window.supdate1, window.PrintButton};
    controls += kinds;
    const auto ink = [](QWidget* w) {
      const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
      std::vector<int> count(256, 0);
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++count[size_t(qGray(image.pixel(x, y)))];
      const int face = int(std::max_element(count.begin(), count.end()) - count.begin());
      int64_t sum = 0;
      for (int g = 0; g < face; ++g) sum += int64_t(count[size_t(g)]) * (face - g);
      return sum;
    };
    for (const QString& skin : kSkins) {
      UseSkin(main, skin);
      for (QWidget* w : controls) {
        w->setEnabled(true);
        QApplication::processEvents();
        const int64_t enabled = ink(w);
        w->setEnabled(false);
        QApplication::processEvents();
        const int64_t disabled = ink(w);
        QVERIFY2(disabled * 3 <= enabled * 2, qPrintable(QString("%1: %2 has ink %3 disabled, %4 enabled")
                                                          .arg(skin, w->metaObject()->className())
                                                          .arg(disabled).arg(enabled)));
      }
    }
  }

  void tabWalksTheWelcomeDialogInTheOrderSeen() {
    TfrmMain main(FProgram);
    main.Welcome().WelcomeEnabled = true;
    main.resize(1000, 700);
    main.show();
    TfrmWelcome* welcome = main.Welcome().frmWelcome.get();
    QVERIFY(welcome && welcome->isVisible());
    QApplication::setActiveWindow(welcome);
    QVERIFY(QTest::qWaitForWindowActive(welcome));
    const QStringList seen = {"sBitBtn2", "sBitBtn1", "sBitBtn3", "cbLanguage", "swgl", "sCheckauto1", "ImageEnMView1"};
    QCOMPARE(TabWalk(welcome->sBitBtn2), seen);
    for (const QString& skin : kSkins) {
      UseSkin(main, skin);
      EachShowsTheFocus(*welcome, seen, skin);
    }
    welcome->sBitBtn3->click();
    main.Document.SetModified(false);
    QVERIFY(main.close());
  }
};

}  // namespace dialogs_focus_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.DialogsAndFocus, orv::test::RunAppTest<orv::test::dialogs_focus_qtest::DialogsFocusTest>);

#include "dialogs_focus_qtest.moc"
