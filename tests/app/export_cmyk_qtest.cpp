// The CMYK export under the offscreen platform, with LittleCMS's real converters and,
// where a test must see what they were given or make them fail, stand-ins first on the
// PATH. Each test has home, settings and colour folders of its own: no system folder
// is scanned, the user's colour folder holds one press profile, and the program's
// folder the sRGB profile the build wrote.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/io/icc_profiles.h"
#include "app/output/export_cmyk.h"
#include "app/shell/main_window.h"
#include "engine/page.h"
#include "platform/gfx/bitmap32.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/lang_file.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace export_cmyk_qtest {

namespace {

const char* const PressProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
const QString GhostscriptProfiles = "/usr/share/color/icc/ghostscript/";

// A tool's output for a file; empty when the tool is missing.
QString ToolSays(const QString& tool, const QStringList& arguments) {
  QProcess p;
  p.start(tool, arguments);
  if (!p.waitForFinished(60000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class ExportCMYKTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram, FPath;
  std::unique_ptr<TFakePictureDialogs> FDialogs;

  QString Home(const QString& name = {}) const { return FHome->path() + "/" + name; }
  QString SettingsFolder() const { return Home("data/Tarnwick/Orvelle/"); }

  std::unique_ptr<TfrmMain> Start() {
    auto main = std::make_unique<TfrmMain>(FProgram);
    // A small card, so that each export takes moments.
    TdtpPage* page = main->Document.CurrentPage();
    page->SetPageWidth(40);
    page->SetPageHeight(25);
    return main;
  }
  TExportCMYK& Shown(TfrmMain& main) {
    TExportCMYK& dialog = ExportCMYK(main.Export());
    dialog.show();
    return dialog;
  }
  void Answer(const QString& file) { FDialogs->SaveAnswers.push_back(TSaveDialogResult{file.toStdString(), -1}); }
  // Ghostscript's profiles (from libgs-common) in the user's colour folder and in the
  // system's, in place of the press profile.
  void Profiles(const QStringList& user, const QStringList& system) {
    QVERIFY(QFile::remove(Home("data/icc/press.icc")));
    QDir().mkpath(Home("empty/color/icc"));
    for (const QString& f : user) QVERIFY(QFile::copy(GhostscriptProfiles + f, Home("data/icc/") + f));
    for (const QString& f : system) QVERIFY(QFile::copy(GhostscriptProfiles + f, Home("empty/color/icc/") + f));
  }

  // jpgicc and tificc in a folder of their own, first on the PATH: each writes its
  // arguments one a line to <name>.args, then does what body says ("real": runs the
  // real converter).
  void StandIns(const QString& body) {
    const QString bin = Home("bin/");
    QDir().mkpath(bin);
    for (const QString name : {"jpgicc", "tificc"}) {
      const QString real = QStandardPaths::findExecutable(name);
      QVERIFY2(!real.isEmpty(), "the converters come with liblcms2-utils");
      const QString run = body == "real" ? "exec '" + real + "' \"$@\"\n" : body;
      Spit(bin + name, ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + bin + name + ".args'\n" + run).toUtf8());
      QFile::setPermissions(bin + name, QFile::permissions(bin + name) | QFileDevice::ExeOwner);
    }
    qputenv("PATH", (bin + ":" + FPath).toLocal8Bit());
  }
  QStringList Arguments(const QString& name) const {
    return QString::fromUtf8(Slurp(Home("bin/" + name + ".args"))).split('\n', Qt::SkipEmptyParts);
  }
  // The folder of the RGB picture the converter was given.
  QString InputFolder(const QString& name) const {
    const QStringList args = Arguments(name);
    return args.size() < 2 ? QString("(none)") : QFileInfo(args[args.size() - 2]).path();
  }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    QVERIFY(MakeColourProfileHome(*FHome, FProgram, ORVELLE_SRGB_PROFILE));
    QVERIFY(QFile::copy(PressProfile, Home("data/icc/press.icc")));
    QDir().mkpath(Home("Documents"));
    QDir().mkpath(Home("out"));
    FPath = qEnvironmentVariable("PATH");
    FDialogs = std::make_unique<TFakePictureDialogs>();
  }
  void cleanup() {
    qputenv("PATH", FPath.toLocal8Bit());
    FDialogs.reset();
    FHome.reset();
  }

  // The lists are read once, at the window's creation: our sRGB for the source, the
  // press profile for the output. Without it there is nothing to convert to and Save
  // stays off; a kept item that is gone selects nothing.
  void theProfileLists() {
    const QString srgb = QString(SRGBProfileDescription) + "=" + FProgram + "icc/sRGB.icc";
    const QString press = Home("data/icc/press.icc");
    {
      auto main = Start();
      TExportCMYK& dialog = Shown(*main);
      QCOMPARE(dialog.srgbprofil->count(), 1);
      QCOMPARE(dialog.srgbprofil->currentData(Qt::UserRole).toString(), srgb);
      QCOMPARE(dialog.srgbprofil->currentText(), " " + QString(SRGBProfileDescription));
      QCOMPARE(dialog.scmykprofil->count(), 1);
      QVERIFY(TExportCMYK::ItemText(dialog.scmykprofil).endsWith("=" + press));
      QVERIFY(dialog.sButton1->isEnabled());
      QCOMPARE(dialog.sintent->count(), 4);
      QCOMPARE(dialog.sintent->itemText(1), QString("Relative colorimetric"));
      dialog.sTrackBar1->setValue(57);
      QCOMPARE(dialog.squal->text(), QString("57%"));
      // Closing keeps the choice for the next run.
      dialog.sintent->setCurrentIndex(2);
      dialog.sblackpoint->setChecked(true);
      dialog.close();
      QCOMPARE(QString::fromStdString(main->Settings().SourceRGBProfile), srgb);
      QCOMPARE(main->Settings().IntentCMYK, 2);
      QVERIFY(main->Settings().BlackCompensation);
      // A profile installed meanwhile shows after a restart only.
      QVERIFY(QDir().mkpath(Home("data/icc/sub")));
      QVERIFY(QFile::copy(PressProfile, Home("data/icc/sub/second.icc")));
      Shown(*main);
      QCOMPARE(dialog.scmykprofil->count(), 1);
      QCOMPARE(dialog.sintent->currentIndex(), 2);
      dialog.close();
      main->Settings().SourceRGBProfile = "Removed=/gone/removed.icc";
      Shown(*main);
      QCOMPARE(dialog.srgbprofil->currentIndex(), -1);
      QVERIFY(!dialog.sButton1->isEnabled());
      dialog.close();
    }
    QVERIFY(QFile::remove(press));
    QVERIFY(QDir(Home("data/icc/sub")).removeRecursively());
    auto main = Start();
    TExportCMYK& dialog = Shown(*main);
    QCOMPARE(dialog.srgbprofil->count(), 1);
    QCOMPARE(dialog.scmykprofil->count(), 0);
    QVERIFY(!dialog.sButton1->isEnabled());
  }

  // The CMYK list by the folders it comes from: captions that tell two profiles of one
  // description apart by their files, a profile that lays only black ink marked, a
  // colour profile chosen where there is one, and a line that says where profiles go
  // when there is none.
  void theCMYKListByItsFolders_data() {
    QTest::addColumn<QStringList>("user");    // in ~/.local/share/icc, listed first
    QTest::addColumn<QStringList>("system");  // in the system's colour folder
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("chosen");      // the file selected
    const QString mark = " [black ink only]";
    QTest::newRow("gray_to_k then ps_cmyk")
        << QStringList{"gray_to_k.icc"} << QStringList{"ps_cmyk.icc"}
        << QStringList{" Artifex PS CMYK Profile (gray_to_k.icc)" + mark, " Artifex PS CMYK Profile (ps_cmyk.icc)"}
        << "ps_cmyk.icc";
    QTest::newRow("default_cmyk alone") << QStringList{"default_cmyk.icc"} << QStringList{} << QStringList{}
                                        << "default_cmyk.icc";
    QTest::newRow("gray_to_k alone") << QStringList{"gray_to_k.icc"} << QStringList{}
                                     << QStringList{" Artifex PS CMYK Profile" + mark} << "gray_to_k.icc";
    QTest::newRow("none") << QStringList{} << QStringList{} << QStringList{} << "";
  }
  void theCMYKListByItsFolders() {
    QFETCH(QStringList, user);
    QFETCH(QStringList, system);
    QFETCH(QStringList, shown);
    QFETCH(QString, chosen);
    Profiles(user, system);
    auto main = Start();
    TExportCMYK& dialog = Shown(*main);
    QStringList texts;
    for (int i = 0; i < dialog.scmykprofil->count(); ++i) texts << dialog.scmykprofil->itemText(i);
    QCOMPARE(texts.size(), int(user.size() + system.size()));
    QCOMPARE(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
    if (!shown.isEmpty()) QCOMPARE(texts, shown);
    for (int i = 0; i < texts.size(); ++i)
      QCOMPARE(texts[i].endsWith("[black ink only]"),
               dialog.scmykprofil->itemData(i).toString().endsWith("/gray_to_k.icc"));
    QCOMPARE(QFileInfo(ProfileItemFile(TExportCMYK::ItemText(dialog.scmykprofil).toStdString()).c_str()).fileName(),
             chosen);
    QCOMPARE(!dialog.lbNoCMYKProfile->isHidden(), texts.isEmpty());
    if (texts.isEmpty()) {
      QVERIFY2(dialog.lbNoCMYKProfile->text().contains("~/.local/share/icc"), qPrintable(dialog.lbNoCMYKProfile->text()));
      QVERIFY(dialog.lbNoCMYKProfile->text().contains("libgs-common"));
    }
  }

  // With nothing kept a red, green and blue page keeps its colours in JPEG and TIFF,
  // though a black-only profile comes first; a kept black-only choice still selects.
  void aColourPageKeepsItsColours() {
    if (QStandardPaths::findExecutable("identify").isEmpty()) QSKIP("identify is installed by install-deps");
    Profiles({"gray_to_k.icc"}, {"ps_cmyk.icc"});
    auto main = Start();
    TdtpPage* page = main->Document.CurrentPage();
    const uint32_t colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};  // red, green, blue ($00BBGGRR)
    for (int i = 0; i < 3; ++i) {
      auto band = std::make_unique<TdtpRectangleShape>();
      band->SetDocBounds(float(i) * 40 / 3, 0, 40.f / 3, 25);
      band->SetFillColor(TColorFromBits(colours[i]));
      band->SetOutlineWidth(0);
      page->AddShape(std::move(band));
    }
    TExportCMYK& dialog = Shown(*main);
    for (bool tiff : {false, true}) {
      (tiff ? dialog.sRadioGroup1_1 : dialog.sRadioGroup1_0)->setChecked(true);
      const QString target = Home(tiff ? "out/rgb.tif" : "out/rgb.jpg");
      Answer(target);
      dialog.sButton1Click();
      const QStringList means =
          ToolSays("identify", {"-format", "%[fx:mean.c] %[fx:mean.m] %[fx:mean.y]", target}).split(' ');
      QCOMPARE(means.size(), 3);
      for (const QString& m : means) QVERIFY2(m.toDouble() > 0.05, qPrintable(target + ": " + means.join(' ')));
    }
    const QString gray = dialog.scmykprofil->itemData(0).toString();
    QVERIFY(gray.endsWith("/gray_to_k.icc"));
    dialog.close();
    main->Settings().DestCMYKProfile = gray.toStdString();
    Shown(*main);
    QCOMPARE(dialog.scmykprofil->currentIndex(), 0);
    dialog.close();
  }

  // TIFF has its own Save caption and options and no quality row; the dialog keeps its
  // height through three saves, and names the file each one wrote under its buttons.
  void theDialogThroughThreeSaves() {
    StandIns("real");
    auto main = Start();
    TExportCMYK& dialog = Shown(*main);
    QTRY_VERIFY(dialog.isVisible());
    QApplication::processEvents();
    const int height = dialog.height();
    QCOMPARE(dialog.lbSaved->text(), QString());
    dialog.sRadioGroup1_1->setChecked(true);
    QCOMPARE(dialog.sButton1->text(), QString("Save as TIFF (CMYK)"));
    QCOMPARE(dialog.sGroupBox3->title(), QString("TIFF Options"));
    QVERIFY(dialog.sTrackBar1->isHidden() && dialog.squal->isHidden());
    QVERIFY(!dialog.semprof->isHidden());
    QCOMPARE(dialog.height(), height);
    for (const char* name : {"one.tif", "two.tif", "three.tif"}) {
      const QString target = Home("out/") + name;
      Answer(target);
      dialog.sButton1Click();
      QVERIFY(QFile::exists(target));
      QVERIFY2(dialog.lbSaved->text().contains(target), qPrintable(dialog.lbSaved->text()));
      QApplication::processEvents();
      QCOMPARE(dialog.height(), height);
    }
    dialog.sRadioGroup1_0->setChecked(true);
    QCOMPARE(dialog.sButton1->text(), QString("Save as JPEG (CMYK)"));
    QCOMPARE(dialog.sGroupBox3->title(), QString("Jpeg Options"));
    QVERIFY(!dialog.sTrackBar1->isHidden());
  }

  // A first run starts from our sRGB, what the page's colours are, even when another RGB
  // profile is found before it.
  void aFirstRunConvertsFromSRGB() {
    QVERIFY(QFile::copy("/usr/share/color/icc/ghostscript/default_rgb.icc", Home("data/icc/other_rgb.icc")));
    auto main = Start();
    TExportCMYK& dialog = Shown(*main);
    QCOMPARE(dialog.srgbprofil->count(), 2);
    QCOMPARE(dialog.srgbprofil->currentData(Qt::UserRole).toString(),
             QString(SRGBProfileDescription) + "=" + FProgram + "icc/sRGB.icc");
    dialog.close();
  }

  // The shipped language names only controls the dialog has; another language reaches
  // the dialog from its own section when the window's language changes.
  void theLanguageTexts() {
    const TLangFile english = LoadLangFile(FProgram.toStdString() + "lang/english.lng");
    const std::vector<TLangProperty>* texts = english.Section("ExportCMYK");
    QVERIFY(texts && texts->size() >= 15);
    Spit(FProgram + "lang/deutsch.lng",
         "[Language]\nIdentifier=1031\n[ExportCMYK]\nExportCMYK.Caption=CMYK-Export\nsButton2.Caption=Schliessen\n"
         "sintent.Items=Wahrnehmung|Relativ|Saettigung|Absolut\n");
    auto main = Start();
    TExportCMYK& dialog = ExportCMYK(main->Export());
    for (const TLangProperty& p : *texts) {
      const QString name = QString::fromStdString(p.Object);
      QVERIFY2(name == dialog.objectName() || dialog.findChild<QObject*>(name), qPrintable(name));
    }
    main->LanguageManager.SetActiveIdentifier(1031);
    main->LanguageManager.Translate(main.get());
    QCOMPARE(dialog.windowTitle(), QString("CMYK-Export"));
    QCOMPARE(dialog.sButton2->text(), QString("Schliessen"));
    QCOMPARE(dialog.sButton1->text(), QString("Save as JPEG (CMYK)"));
    Shown(*main);
    QCOMPARE(dialog.sintent->itemText(3), QString("Absolut"));
    QCOMPARE(dialog.sintent->currentIndex(), 0);
  }

  // The JPEG: four components, the press profile embedded, the name taken as it is;
  // the quote in it runs nothing. The folder is remembered for the next dialog.
  void aCMYKJpegUnderAnyName() {
    for (const char* tool : {"exiftool", "identify"})
      if (QStandardPaths::findExecutable(tool).isEmpty()) QSKIP("exiftool and identify are installed by install-deps");
    auto main = Start();
    TExportCMYK& dialog = Shown(*main);
    dialog.semprof->setChecked(true);
    const QString target = Home("out/a\"; touch x; \".jpg");
    Answer(target);
    const QString documents = main->DocumentsFolder;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(Home("out"));
    dialog.sButton1Click();
    QDir::setCurrent(cwd);
    QCOMPARE(FDialogs->SaveRequests.size(), size_t(1));
    QCOMPARE(QString::fromStdString(FDialogs->SaveRequests[0].Folder), documents);
    QCOMPARE(QString::fromStdString(FDialogs->SaveRequests[0].DefaultExtension), QString(".jpg"));
    QVERIFY(QFile::exists(target));
    QCOMPARE(QDir(Home("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"a\"; touch x; \".jpg"});
    QVERIFY(!QFile::exists(Home("out/x")) && !QFile::exists(Home("x")));
    const QString exif = ToolSays("exiftool", {"-s", "-ColorComponents", "-ProfileDescription", "-ColorSpaceData", target});
    QVERIFY2(exif.contains(QRegularExpression("ColorComponents\\s*: 4")), qPrintable(exif));
    QVERIFY2(exif.contains(QRegularExpression("ColorSpaceData\\s*: CMYK")), qPrintable(exif));
    QCOMPARE(ToolSays("identify", {"-format", "%[colorspace]", target}), QString("CMYK"));
    QCOMPARE(main->DocumentsFolder, Home("out"));
    // Rendering left the document as it was.
    QCOMPARE(main->Document.RenderDpm(), 11.811024f);
    QVERIFY(main->Document.UndoEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!dialog.progsave->isVisible());
    QVERIFY(dialog.sButton1->isEnabled());
  }

  // What each format and option hands the converter: TIFF never has a quality.
  void theConverterArguments_data() {
    QTest::addColumn<bool>("tiff");
    QTest::addColumn<int>("quality");
    QTest::addColumn<bool>("options");
    QTest::addColumn<QString>("start");
    QTest::newRow("jpeg 57") << false << 57 << false << "-q 57 -c 0 -t 0";
    QTest::newRow("jpeg options") << false << 100 << true << "-b -e -q 100 -c 0 -t 3";
    QTest::newRow("tiff") << true << 57 << false << "-c 0 -t 0";
    QTest::newRow("tiff options") << true << 100 << true << "-b -e -c 0 -t 3";
  }
  void theConverterArguments() {
    QFETCH(bool, tiff);
    QFETCH(int, quality);
    QFETCH(bool, options);
    QFETCH(QString, start);
    StandIns("real");
    auto main = Start();
    TExportCMYK& dialog = Shown(*main);
    (tiff ? dialog.sRadioGroup1_1 : dialog.sRadioGroup1_0)->setChecked(true);
    dialog.sTrackBar1->setValue(quality);
    dialog.sblackpoint->setChecked(options);
    dialog.semprof->setChecked(options);
    dialog.sintent->setCurrentIndex(options ? 3 : 0);
    const QString target = Home(tiff ? "out/card.tif" : "out/card.jpg");
    Answer(target);
    dialog.sButton1Click();
    const QStringList args = Arguments(tiff ? "tificc" : "jpgicc");
    QCOMPARE(args.size(), start.count(' ') + 1 + 6);
    QCOMPARE(args.mid(0, start.count(' ') + 1).join(' '), start);
    QCOMPARE(args.mid(args.size() - 6, 4),
             (QStringList{"-i", FProgram + "icc/sRGB.icc", "-o", Home("data/icc/press.icc")}));
    QVERIFY(args[args.size() - 2].endsWith(tiff ? "/tempcmyk.tif" : "/tempcmyk.jpg"));
    QVERIFY(QFile::exists(target));
    if (tiff) {
      const QString info = ToolSays("tiffinfo", {target});
      if (info.isEmpty()) QSKIP("tiffinfo is installed by install-deps");
      QVERIFY2(info.contains("Photometric Interpretation: separated"), qPrintable(info));
      QVERIFY2(info.contains("Samples/Pixel: 4"), qPrintable(info));
    }
  }

  // A converter that is missing, or that fails after leaving an empty file, is
  // reported with what it said; no partial file stays, an existing target is kept
  // byte for byte, and the temporary folder is gone.
  void failedConversions_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("said");
    QTest::newRow("missing") << "" << "was not found";
    QTest::newRow("exit 1") << "echo 'Cannot open profile' >&2\nfor a; do last=$a; done\n: > \"$last\"\nexit 1\n"
                            << "Cannot open profile";
    QTest::newRow("rgb output") << "for a; do input=$last; last=$a; done\ncp \"$input\" \"$last\"\n"
                                << "wrote no CMYK picture";
  }
  void failedConversions() {
    QFETCH(QString, body);
    QFETCH(QString, said);
    if (body.isEmpty()) {
      QDir().mkpath(Home("bin"));
      qputenv("PATH", Home("bin").toLocal8Bit());
    } else {
      StandIns(body);
    }
    auto main = Start();
    TExportCMYK& dialog = Shown(*main);
    const QString target = Home("out/card.jpg");
    Spit(target, "the earlier card");
    Answer(target);
    TMessageWatch message;
    dialog.sButton1Click();
    QVERIFY2(message.Shown.value(0).startsWith("save file error !!!"), qPrintable(message.Shown.value(0)));
    QVERIFY2(message.Shown.value(0).contains(said), qPrintable(message.Shown.value(0)));
    QCOMPARE(Slurp(target), QByteArray("the earlier card"));
    QCOMPARE(QDir(Home("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"card.jpg"});
    if (!body.isEmpty()) QVERIFY(!QDir(InputFolder("jpgicc")).exists());
    QVERIFY(main->Document.UndoEnabled());
    QVERIFY(dialog.sButton1->isEnabled());
  }

  // Each export has a temporary folder of its own, gone when it ends, also when the
  // save dialog is cancelled; closing deletes what earlier versions left in the
  // settings folder.
  void temporaryFolders() {
    StandIns("real");
    auto main = Start();
    TExportCMYK& dialog = Shown(*main);
    QStringList folders;
    for (const char* name : {"one.jpg", "two.jpg"}) {
      Answer(Home("out/") + name);
      dialog.sButton1Click();
      QVERIFY(QFile::exists(Home("out/") + name));
      folders << InputFolder("jpgicc");
      QVERIFY(!QDir(folders.last()).exists());
    }
    QVERIFY(folders[0] != folders[1]);
    QVERIFY(folders[0].startsWith(QDir::tempPath() + "/orvelle-cmyk-"));
    const QStringList before = QDir(QDir::tempPath()).entryList({"orvelle-cmyk-*"}, QDir::Dirs);
    dialog.sButton1Click();  // no answer: cancelled
    QCOMPARE(QDir(QDir::tempPath()).entryList({"orvelle-cmyk-*"}, QDir::Dirs), before);
    QCOMPARE(FDialogs->SaveRequests.size(), size_t(3));
    Spit(SettingsFolder() + "tempcmyk.jpg", "old");
    Spit(SettingsFolder() + "tempcmyk.tif", "old");
    dialog.close();
    QVERIFY(!QFile::exists(SettingsFolder() + "tempcmyk.jpg"));
    QVERIFY(!QFile::exists(SettingsFolder() + "tempcmyk.tif"));
  }

  // The page as the opaque export draws it: at the chosen resolution, at 150 dpi when
  // that would pass 10^8 pixels, refused when even 150 would; the document at 300 dpi
  // with undo on afterwards, also when the page is refused.
  void renderingThePage() {
    auto main = Start();
    TBitmap32 bitmap;
    QCOMPARE(RenderPageForCMYK(main->Export(), 600, bitmap), 600);
    QCOMPARE(bitmap.Width(), 945);  // 40 mm at 600 dpi
    QCOMPARE(bitmap.Height(), 591);
    QCOMPARE(bitmap.Pixel(0, 0), TColor32(0xFFFFFFFF));
    TdtpPage* page = main->Document.CurrentPage();
    page->SetPageWidth(600);
    page->SetPageHeight(600);
    QCOMPARE(RenderPageForCMYK(main->Export(), 600, bitmap), 150);
    QCOMPARE(bitmap.Width(), 3543);
    page->SetPageWidth(6000);
    page->SetPageHeight(6000);
    bool refused = false;
    try {
      RenderPageForCMYK(main->Export(), 600, bitmap);
    } catch (const Exception& e) {
      refused = QString::fromStdString(e.Message()).contains("too large");
    }
    QVERIFY(refused);
    QCOMPARE(main->Document.RenderDpm(), 11.811024f);
    QVERIFY(main->Document.UndoEnabled());
    // Through the dialog the refusal is a message; nothing is asked or written.
    TExportCMYK& dialog = Shown(*main);
    TMessageWatch message;
    dialog.sButton1Click();
    QVERIFY2(message.Shown.value(0).startsWith("save file error !!!\n\nThe page is too large"), qPrintable(message.Shown.value(0)));
    QVERIFY(FDialogs->SaveRequests.empty());
    QVERIFY(main->Document.UndoEnabled());
  }
};

}  // namespace export_cmyk_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.ExportCMYK, orv::test::RunAppTest<orv::test::export_cmyk_qtest::ExportCMYKTest>);

#include "export_cmyk_qtest.moc"
