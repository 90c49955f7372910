// The gradient effect's editor on the fake host, driven through its widgets and bound
// again after every change, as the chain editor does: the alphas and colours, the
// palette choices and the builder's call, the pictures of the direction and fill
// method rows and what they cost, the preset strip's loading (also of presets that
// cannot be read) and Save with its progress. Last, the editor on the main window's
// Effect tab.
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame_hosting.h"
#include "app/shell/main_window.h"
#include "app/shell/style_view.h"
#include "effects/effect_defaults.h"
#include "effects/gradient_effect.h"
#include "engine/page.h"
#include "panels/chain/effect_frame.h"
#include "panels/colour/color_dialog.h"
#include "panels/colour/color_select.h"
#include "panels/effects/inlay_classes.h"
#include "panels/gradient/gradient_inlay.h"
#include "panels/io/gradient_presets.h"
#include "platform/gfx/bitmap32.h"
#include "platform/imaging/image_codec.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/panels/colour_kit.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/files.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/temp_dir.h"

namespace orv::test {
namespace gradient_inlay_qtest {

namespace fs = std::filesystem;

namespace {

// What the builder was given at each call: the colour stops as they stood.
struct TBuilderCall {
  TdtpGradientEffect* Effect;
  std::vector<TdtpColorStop> Stops;
};

void WritePreset(const std::string& file, TColor32 color1, uint8_t method) {
  SetDefaultValues();
  TdtpGradientEffect e;
  e.SetColor1(color1);
  e.SetPaletteMethod(method);
  SaveGradientPresetFiles(e, file);
}

// A rectangle with a gradient and the editor bound to it, on a program folder whose
// "gradients" hold a two-colour preset, a stored-palette one, one that is no XML and a
// thumbnail whose preset is missing.
struct TGradientScene : TPanelScene {
  TempDir Dir;
  TFakePictureDialogs Dialogs;
  TdtpRectangleShape* Shape = nullptr;
  TdtpGradientEffect* Fx = nullptr;
  std::unique_ptr<TfrGradientInlay> Editor;
  std::vector<TBuilderCall> BuilderCalls;

  TGradientScene() {
    SetDefaultValues();
    const std::string folder = Dir.File("program/gradients");
    fs::create_directories(folder);
    WritePreset(folder + "/1 red.vlg", 0xFFFF0000, pmTwoColors);
    WritePreset(folder + "/2 stored.vlg", 0xFF00FF00, pmStored);
    fs::copy_file(folder + "/1 red.jpg", folder + "/3 broken.jpg");
    WriteFile(folder + "/3 broken.vlg", {'<', '>', '<', 'C'});
    fs::copy_file(folder + "/1 red.jpg", folder + "/4 missing.jpg");
    Host.SetProgramFolder(Dir.File("program"));
    Host.Captions["acFileSave"] = "&Save";
    Host.Captions["mniEdit1"] = "&Edit";
    Host.Constants["Enabled"] = "Enabled";
    Host.Constants["Disabled"] = "Disabled";
    SetDefaultValues();
    Shape = Add<TdtpRectangleShape>(20, 20, 60, 40);
    Fx = static_cast<TdtpGradientEffect*>(Shape->AddEffectOfClass(EffectClassOf<TdtpGradientEffect>(), true));
    Doc().OnShapeChanged = [this](TdtpDocument*, TdtpShape*) {
      if (Editor) Editor->BindEffect(Editor->Effect());
    };
    Settle();
  }
  void Show() {
    Editor = std::make_unique<TfrGradientInlay>(Host);
    Editor->GradBuilder = [this](IPanelHost&, TdtpGradientEffect& effect, QWidget*) {
      TBuilderCall call{&effect, {}};
      for (int i = 0; i < effect.ColorStops().Count(); ++i) call.Stops.push_back(*effect.ColorStops().GetItems(i));
      BuilderCalls.push_back(call);
      return false;
    };
    Editor->resize(451, 620);
    Editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(Editor.get()));
    Editor->BindEffect(Fx);
  }
  void ClickThumbnail(int index) {
    TThumbnailView* view = Editor->ImageEnMGrad2;
    QVERIFY(index < view->Count());
    view->EnsureVisible(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->ItemRect(index).center());
  }
  std::string FxText() { return GradientPresetText(*Fx); }
};

std::vector<int> Steps(const TFakePanelHost& host) {
  std::vector<int> steps;
  for (const auto& p : host.Progress) {
    if (p.Type != ptSaveFile || p.Total != 10 || p.Fraction != p.Current / 10.0f) return {-1};
    steps.push_back(p.Current);
  }
  return steps;
}

// One row of a picture list as its drop-down list paints it, on a row 200 pixels wide.
QImage PaintedRow(QComboBox* combo, int row) {
  QImage image(200, TPreviewCombo::RowHeight, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  QPainter painter(&image);
  QStyleOptionViewItem option;
  option.rect = image.rect();
  option.palette = combo->palette();
  option.state = QStyle::State_Enabled;
  combo->view()->itemDelegate()->paint(&painter, option, combo->model()->index(row, 0));
  return image;
}

bool SameStartValues(const TGradientStartValues& a, const TGradientStartValues& b) {
  return a.Color1 == b.Color1 && a.Color2 == b.Color2 && a.Direction == b.Direction && a.FillMethod == b.FillMethod &&
         a.PaletteMethod == b.PaletteMethod && a.Preset == b.Preset;
}

}  // namespace

class GradientInlayTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    QLocale::setDefault(QLocale::c());
    RegisterEffectInlays();
  }
  void init() { GradientRefreshEnabled = true; }

  // ---- colours and palettes -----------------------------------------------------------

  // The alpha slider changes only the alpha, the colour button only the colour; the
  // buttons take their captions from the window.
  void alphaAndColourKeepEachOther() {
    TGradientScene s;
    s.Fx->SetColor1(0xFF336699);
    s.Settle();
    s.Show();
    QCOMPARE(s.Editor->SavePresetButton->text(), QString("&Save"));
    QCOMPARE(s.Editor->ModifyButton->text(), QString("&Edit"));
    QCOMPARE(s.Editor->trbAlpha1->value(), 255);
    s.Editor->trbAlpha1->setFocus();
    QTest::keyClick(s.Editor->trbAlpha1, Qt::Key_Home);
    QTest::keyClick(s.Editor->trbAlpha1, Qt::Key_PageUp);
    QTest::keyClick(s.Editor->trbAlpha1, Qt::Key_PageUp);
    for (int i = 0; i < 28; ++i) QTest::keyClick(s.Editor->trbAlpha1, Qt::Key_Right);
    QCOMPARE(s.Fx->Color1(), 0x80336699u);
    QCOMPARE(s.Editor->trbAlpha1->value(), 128);

    WhenShown<TsColorDialogFormEx>([](TsColorDialogFormEx* f) {
      f->sEditHex->setText("FF2000");
      f->OkButton->click();
    });
    QTest::mouseClick(s.Editor->cpbColor1, Qt::LeftButton);
    QCOMPARE(s.Fx->Color1(), 0x80FF2000u);
    QCOMPARE(s.Fx->Color2(), 0xFF000000u);
    QCOMPARE(s.Editor->trbAlpha1->value(), 128);
  }

  // "Custom" on a gradient without stops makes them from the two buttons, opaque, and
  // opens the builder on them; with stops it only switches to them. Modify opens the
  // builder too, and is enabled only for stops.
  void customMakesStopsAndOpensTheBuilder() {
    TGradientScene s;
    s.Fx->SetColor1(0x40102030);
    s.Fx->SetColor2(0xFFA0B0C0);
    s.Settle();
    s.Show();
    QVERIFY(s.Editor->rbUseColors->isChecked());
    QVERIFY(!s.Editor->ModifyButton->isEnabled());
    QTest::mouseClick(s.Editor->rbCustom1, Qt::LeftButton);
    QCOMPARE(s.BuilderCalls.size(), size_t(1));
    QCOMPARE(s.BuilderCalls[0].Effect, s.Fx);
    const std::vector<TdtpColorStop>& stops = s.BuilderCalls[0].Stops;
    QCOMPARE(stops.size(), size_t(2));
    QCOMPARE(stops[0].Color, 0xFF102030u);
    QCOMPARE(stops[0].Position, 0.0);
    QCOMPARE(stops[1].Color, 0xFFA0B0C0u);
    QCOMPARE(stops[1].Position, 1.0);
    QCOMPARE(s.Fx->PaletteMethod(), pmStops);
    QVERIFY(s.Editor->rbCustom1->isChecked());
    QVERIFY(s.Editor->ModifyButton->isEnabled());

    QTest::mouseClick(s.Editor->ModifyButton, Qt::LeftButton);
    QCOMPARE(s.BuilderCalls.size(), size_t(2));
    QTest::mouseClick(s.Editor->rbUseColors, Qt::LeftButton);
    QCOMPARE(s.Fx->PaletteMethod(), pmTwoColors);
    QTest::mouseClick(s.Editor->rbCustom1, Qt::LeftButton);
    QCOMPARE(s.BuilderCalls.size(), size_t(2));  // the stops are there: no builder
    QCOMPARE(s.Fx->PaletteMethod(), pmStops);
    QCOMPARE(s.Fx->ColorStops().Count(), 2);
  }

  // ---- the pictures of the rows -------------------------------------------------------

  // Nine directions, each row a picture of the gradient in that direction and no text:
  // the row's background left of the picture and right of it. Painting the lists and
  // binding leave the start values of the next new gradient as they were.
  void directionRowsArePicturesOnly() {
    TGradientScene s;
    s.Fx->SetColor1(0xFFFF0000);
    s.Fx->SetColor2(0xFF0000FF);
    s.Settle();
    const TGradientStartValues before = EffectStartValues().Gradient;
    s.Show();
    TPreviewCombo* list = s.Editor->cbbDirection;
    QCOMPARE(list->count(), 9);
    QCOMPARE(s.Editor->cbbFillMethod->count(), 4);
    const QColor background = list->palette().color(QPalette::Base);
    std::vector<QImage> pictures;
    for (int row = 0; row < list->count(); ++row) {
      const QPixmap picture = list->itemData(row, TPreviewCombo::PictureRole).value<QPixmap>();
      QCOMPARE(picture.size(), QSize(102, 102));
      pictures.push_back(picture.toImage());
      const QImage painted = PaintedRow(list, row);
      for (int y = 0; y < painted.height(); ++y)
        for (int x : {0, 10, 31, 32 + 28, 100, 199}) QCOMPARE(QColor(painted.pixel(x, y)), background);
      // The square in between is the picture, shrunk to 28 pixels: its red end on the left.
      QVERIFY(QColor(painted.pixel(32 + 14, 16)) != background);
    }
    QVERIFY(pictures[0] != pictures[1]);
    QVERIFY(pictures[0].pixelColor(16, 51).red() > 200);    // across: red on the left
    QVERIFY(pictures[1].pixelColor(51, 16).red() > 200);    // down: red at the top
    QVERIFY(pictures[1].pixelColor(16, 51).red() < 200);

    list->showPopup();
    QTest::qWait(50);
    list->view()->viewport()->grab();
    list->hidePopup();
    s.Editor->cbbFillMethod->showPopup();
    QTest::qWait(50);
    s.Editor->cbbFillMethod->hidePopup();
    s.Editor->grab();
    QVERIFY(SameStartValues(EffectStartValues().Gradient, before));
    const TdtpGradientEffect fresh;
    QCOMPARE(fresh.Direction(), 0);
    QCOMPARE(fresh.FillMethod(), 0);
  }

  // The pictures come with a bind (thirteen), never with a repaint.
  void aBindRendersThirteenPicturesAndARepaintNone() {
    TGradientScene s;
    s.Show();
    const int bound = s.Editor->PreviewRenders();
    QCOMPARE(bound, 13);
    s.Editor->BindEffect(s.Fx);
    QCOMPARE(s.Editor->PreviewRenders(), 26);
    s.Editor->cbbDirection->showPopup();
    QTest::qWait(50);
    s.Editor->cbbDirection->hidePopup();
    s.Editor->repaint();
    s.Editor->grab();
    QCOMPARE(s.Editor->PreviewRenders(), 26);
  }

  // ---- presets ------------------------------------------------------------------------

  // A click on a thumbnail reads its preset and remembers the index; the editor shows the
  // preset once, also for a stored palette, whose last switch of the method changes
  // nothing. A two-colour preset empties the stops.
  void aThumbnailLoadsItsPreset() {
    const struct {
      int Thumbnail;
      TColor32 Color1;
      uint8_t Method;
    } cases[] = {{0, 0xFFFF0000, pmTwoColors}, {1, 0xFF00FF00, pmStored}};
    for (const auto& c : cases) {
      TGradientScene s;
      s.Fx->SetPaletteMethod(pmStops);
      s.Fx->ColorStops().AddStop(0xFF000000, 0);
      s.Fx->ColorStops().AddStop(0xFFFFFFFF, 1);
      s.Fx->AlphaStops().AddStop(0xFF000000, 0);
      s.Settle();
      s.Show();
      QCOMPARE(s.Editor->ImageEnMGrad2->Count(), 4);
      const int renders = s.Editor->PreviewRenders();
      s.ClickThumbnail(c.Thumbnail);
      QCOMPARE(SelectedGradientIndex, c.Thumbnail);
      QCOMPARE(s.Editor->ImageEnMGrad2->SelectedIndex(), c.Thumbnail);
      QCOMPARE(s.Fx->Color1(), c.Color1);
      QCOMPARE(s.Fx->PaletteMethod(), c.Method);
      QCOMPARE(s.Fx->ColorStops().Count(), 0);
      QCOMPARE(s.Fx->AlphaStops().Count(), 0);
      QCOMPARE(s.Editor->PreviewRenders() - renders, 13);  // one refresh
      QCOMPARE(s.Editor->cpbColor1->ColorValue(), Color32ToColor(c.Color1));
      QCOMPARE(s.Editor->rbUseColors->isChecked(), c.Method == pmTwoColors);
      QVERIFY(!s.Editor->rbCustom1->isChecked());
      QVERIFY(!s.Editor->ModifyButton->isEnabled());
      QVERIFY(GradientRefreshEnabled);
    }
  }

  // A preset that is no XML, or is missing beside its thumbnail, is reported and changes
  // nothing; the editors refresh again and the strip paints again.
  void aBadPresetLeavesRefreshAndPaintingOn() {
    for (int thumbnail : {2, 3}) {
      TGradientScene s;
      s.Fx->SetColor1(0xFF123456);
      s.Settle();
      s.Show();
      const std::string before = s.FxText();
      s.ClickThumbnail(thumbnail);
      QCOMPARE(SelectedGradientIndex, thumbnail);
      QCOMPARE(s.FxText(), before);
      QCOMPARE(s.Doc().UndoCount(), 0);
      QVERIFY(GradientRefreshEnabled);
      QCOMPARE(s.Editor->ImageEnMGrad2->PaintLockCount(), 0);
      QCOMPARE(s.Host.Messages.size(), size_t(1));
      QVERIFY(s.Host.Messages[0].Text.contains(thumbnail == 2 ? "3 broken.vlg" : "4 missing.vlg"));
      const int renders = s.Editor->PreviewRenders();
      QTest::mouseClick(s.Editor->rbUsePreset, Qt::LeftButton);
      QCOMPARE(s.Editor->PreviewRenders() - renders, 13);
    }
  }

  // Save asks for a name in the presets' folder, writes the preset with its thumbnail,
  // shows it in the strip and reports its steps; the document and its undo stay as they
  // were. A cancel writes nothing and only closes the progress display.
  void saveWritesThePresetAndItsThumbnail() {
    TGradientScene s;
    s.Fx->SetColor1(0xFFFF8000);
    s.Settle();
    s.Show();
    const std::string xml = s.Xml();
    s.Dialogs.SaveAnswers.push_back(TSaveDialogResult{"mine", -1});
    QTest::mouseClick(s.Editor->SavePresetButton, Qt::LeftButton);
    QCOMPARE(s.Dialogs.SaveRequests.size(), size_t(1));
    const TSaveDialogOptions& asked = s.Dialogs.SaveRequests[0];
    QCOMPARE(asked.Folder, s.Dir.File("program/gradients"));
    QCOMPARE(asked.Filters.size(), size_t(1));
    QCOMPARE(asked.Filters[0].Patterns, std::vector<std::string>{"*.vlg"});
    QCOMPARE(asked.DefaultExtension, std::string("vlg"));
    QVERIFY(asked.OverwritePrompt);
    QCOMPARE(Steps(s.Host), (std::vector<int>{1, 2, 3, 4, 5, 6, 9, 10}));
    QCOMPARE(ReadFileText(s.Dir.File("program/gradients/mine.vlg")), s.FxText());
    TBitmap32 thumbnail;
    DecodeImageFile(s.Dir.File("program/gradients/mine.jpg"), thumbnail);
    QCOMPARE(thumbnail.Width(), 102);
    QCOMPARE(thumbnail.Height(), 102);
    QCOMPARE(s.Editor->ImageEnMGrad2->Count(), 5);
    QCOMPARE(s.Xml(), xml);
    QCOMPARE(s.Doc().UndoCount(), 0);

    s.Host.Progress.clear();
    QTest::mouseClick(s.Editor->SavePresetButton, Qt::LeftButton);
    QCOMPARE(Steps(s.Host), std::vector<int>{10});
    QCOMPARE(s.Editor->ImageEnMGrad2->Count(), 5);
  }

  // ---- in the main window -------------------------------------------------------------

  // A focused shape's gradient shows its editor on the Effect tab, under the chain, with
  // the window's captions, the shipped language's texts and the shipped presets.
  void theEffectTabShowsTheEditorOfAFocusedShapesGradient() {
    QTemporaryDir home;
    const QString program = MakeProgramHome(home, ORVELLE_DATA);
    QDir().mkpath(program + "gradients");
    for (const QString& f : QDir(QString(ORVELLE_DATA) + "/gradients").entryList(QDir::Files))
      QFile::copy(QString(ORVELLE_DATA) + "/gradients/" + f, program + "gradients/" + f);
    TfrmMain main(program);
    main.resize(1100, 800);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TdtpDocument& doc = main.Document;
    auto owned = std::make_unique<TdtpRectangleShape>();
    owned->SetDocBounds(30, 30, 80, 55);
    TdtpRectangleShape* shape = owned.get();
    doc.CurrentPage()->AddShape(std::move(owned));
    TdtpEffect* gradient = shape->AddEffectOfClass(EffectClassOf<TdtpGradientEffect>(), true);
    shape->SetSelected(true);
    doc.SetFocusedShape(shape);
    doc.ClearUndo();

    main.pcEdit->setCurrentWidget(main.tsEffect);
    if (main.Styles().StyleViewShown()) QTest::mouseClick(main.Styles().sAdvanced1, Qt::LeftButton);
    auto* frame = qobject_cast<TfrEffect*>(main.Frames().EffectFrame());
    QVERIFY(frame);
    frame->slabefekt1->setText("0");
    main.Frames().UpdateFrames();
    auto* inlay = qobject_cast<TfrGradientInlay*>(frame->Editor());
    QVERIFY(inlay);
    QCOMPARE(inlay->Effect(), gradient);
    QVERIFY(frame->isAncestorOf(inlay));
    QTRY_VERIFY(inlay->cbbDirection->isVisible());
    QCOMPARE(inlay->pnlEffectName->text(), QString("  Gradient"));
    QCOMPARE(inlay->SavePresetButton->text(), main.Caption("acFileSave"));
    QCOMPARE(inlay->ModifyButton->text(), main.Caption("mniEdit1"));
    QVERIFY(!inlay->SavePresetButton->text().isEmpty());
    QVERIFY(!inlay->rbCustom1->toolTip().isEmpty());  // the shipped language's section
    QCOMPARE(inlay->ImageEnMGrad2->Count(), int(QDir(program + "gradients").entryList({"*.jpg"}).size()));
    QVERIFY(inlay->ImageEnMGrad2->Count() > 0);

    main.Document.SetModified(false);
    QVERIFY(main.close());
  }
};

}  // namespace gradient_inlay_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.GradientInlay, orv::test::RunAppTest<orv::test::gradient_inlay_qtest::GradientInlayTest>);

#include "gradient_inlay_qtest.moc"
