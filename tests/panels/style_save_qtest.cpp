// Saving a look from the chain frame: the save dialog as the style library expects it,
// the progress the window shows, the stock face copied for the user, and nothing
// written when the dialog is cancelled.
#include <QApplication>
#include <QTest>

#include <filesystem>
#include <memory>
#include <vector>

#include "effects/filter_effects.h"
#include "effects/shadow_effect.h"
#include "effects/transparent_effect.h"
#include "engine/page.h"
#include "panels/style_save.h"
#include "platform/gfx/bitmap32.h"
#include "platform/imaging/image_codec.h"
#include "shapes/crop_bitmap.h"
#include "shapes/outline_text.h"
#include "shapes/shape_kinds.h"
#include "tests/support/engine/xml_text.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_panel_host.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_fonts.h"

namespace orv::test {
namespace style_save_qtest {

namespace fs = std::filesystem;

namespace {

std::vector<int> Steps(const TFakePanelHost& host) {
  std::vector<int> steps;
  for (const auto& p : host.Progress) {
    if (p.Type != ptSaveFile || p.Total != 10 || p.Fraction != p.Current / 10.0f) return {-1};
    steps.push_back(p.Current);
  }
  return steps;
}

bool Near(TColor32 c, TColor32 want, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((c >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

}  // namespace

class StyleSaveTest : public QObject {
  Q_OBJECT

  // A program folder with the shipped face and empty style folders, a settings folder
  // without a face, and a blue photo on the host's page with a shadow and a transparency.
  struct TScene {
    TempDir Dir;
    TFakePanelHost Host;
    TFakePictureDialogs Dialogs;
    TdtpCropBitmap* Photo = nullptr;

    TScene() {
      fs::create_directories(Dir.File("program/styles"));
      fs::create_directories(Dir.File("program/textfx"));
      fs::copy_file(std::string(ORVELLE_DATA) + "/face.jpg", Dir.File("program/face.jpg"));
      Host.SetProgramFolder(Dir.File("program"));
      Host.SetSettingsFolder(Dir.File("settings"));
      TBitmap32 blue(160, 120);
      blue.Clear(0xFF0000FF);
      EncodeImageFile(blue, ifJpeg, Dir.File("blue.jpg"));
      auto photo = std::make_unique<TdtpCropBitmap>();
      photo->SetDocBounds(20, 20, 80, 60);
      Photo = photo.get();
      Host.Doc.CurrentPage()->AddShape(std::move(photo));
      Photo->LoadImageFile(Dir.File("blue.jpg"), 0, 0, 150);
      Photo->AddEffectOfClass(EffectClassOf<TdtpTransparentEffect>(), true);
      Photo->AddEffectOfClass(EffectClassOf<TdtpShadowEffect>(), true);
      Host.Doc.ClearUndo();
    }
  };

private slots:
  void initTestCase() {
    RegisterShapeKinds();
    UseTestFonts();
  }

  // The dialog offers the style type in the program's style folder and asks before
  // replacing; the save reports its ten steps; the face comes to the settings folder
  // and shows in the preview in place of the photo; the document stays as it was.
  void savesAnEffectStyleWithTheStockFace() {
    TScene s;
    s.Dialogs.SaveAnswers.push_back(TSaveDialogResult{"X", -1});
    const std::string before = DocumentXml(s.Host.Doc);
    SaveEffectStyle(s.Host, *s.Photo, false);

    QCOMPARE(s.Dialogs.SaveRequests.size(), size_t(1));
    const TSaveDialogOptions& asked = s.Dialogs.SaveRequests[0];
    QCOMPARE(asked.Filters.size(), size_t(1));
    QCOMPARE(asked.Filters[0].Caption, std::string(".vls "));
    QCOMPARE(asked.Filters[0].Patterns, std::vector<std::string>{"*.vls"});
    QCOMPARE(asked.DefaultExtension, std::string("vls"));
    QCOMPARE(asked.Folder, s.Dir.File("program/styles"));
    QVERIFY(asked.OverwritePrompt);

    QCOMPARE(Steps(s.Host), (std::vector<int>{1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10}));
    QVERIFY(fs::exists(s.Dir.File("program/styles/X.vls")));
    QVERIFY(fs::exists(s.Dir.File("settings/face.jpg")));
    TBitmap32 preview;
    DecodeImageFile(s.Dir.File("program/styles/X.jpg"), preview);
    QCOMPARE(preview.Width(), 102);
    QCOMPARE(preview.Height(), 102);
    // The middle of the face is skin, where the photo was blue.
    QVERIFY2(Near(preview.Pixel(51, 51), 0xF2C4A0, 40), qPrintable(QString::number(preview.Pixel(51, 51), 16)));
    QCOMPARE(DocumentXml(s.Host.Doc), before);
    QCOMPARE(s.Host.Doc.UndoCount(), 0);
  }

  // A text's style goes to the text effects' folder with a transparent preview.
  void savesATextStyleBesideItsPreview() {
    TScene s;
    auto text = std::make_unique<TdtpCurvedText>();
    text->SetDocBounds(10, 10, 60, 20);
    TdtpCurvedText* t = text.get();
    s.Host.Doc.CurrentPage()->AddShape(std::move(text));
    t->AddEffectOfClass(EffectClassOf<TdtpShadowEffect>(), true);
    s.Dialogs.SaveAnswers.push_back(TSaveDialogResult{"Glow", -1});
    SaveEffectStyle(s.Host, *t, true);

    QCOMPARE(s.Dialogs.SaveRequests[0].Filters[0].Caption, std::string(".tfx "));
    QCOMPARE(s.Dialogs.SaveRequests[0].Folder, s.Dir.File("program/textfx"));
    QVERIFY(fs::exists(s.Dir.File("program/textfx/Glow.tfx")));
    TBitmap32 preview;
    QVERIFY(DecodeImageFile(s.Dir.File("program/textfx/Glow.png"), preview).HasAlpha);
    QCOMPARE(AlphaComponent(preview.Pixel(0, 0)), uint8_t(0));
  }

  // A cancel writes nothing and only closes the progress display.
  void aCancelWritesNothing() {
    TScene s;
    SaveEffectStyle(s.Host, *s.Photo, false);
    QCOMPARE(Steps(s.Host), std::vector<int>{10});
    QVERIFY(fs::is_empty(s.Dir.File("program/styles")));
    QVERIFY(!fs::exists(s.Dir.File("settings")));
  }
};

}  // namespace style_save_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.StyleSave, orv::test::RunQtTestPlain<orv::test::style_save_qtest::StyleSaveTest>);

#include "style_save_qtest.moc"
