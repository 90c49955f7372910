// The main window's project files under the offscreen platform: the question before a
// modified project is given up, Save As with the title and the recent list, reopening,
// what a load prepares, failed saves and reads, the progress window, the recent menu and
// a project named on the command line. Every test starts with settings, runtime and
// home folders of its own, and with scripted save and open dialogs.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/common/history_files.h"
#include "app/common/progress_window.h"
#include "app/io/project_file.h"
#include "app/shell/edit_commands.h"
#include "app/shell/main_window.h"
#include "app/shell/project_commands.h"
#include "app/shell/settings_tab.h"
#include "app/shell/status_bar.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/zlib_stream.h"
#include "platform/ui/clipboard.h"
#include "shapes/crop_bitmap.h"
#include "shapes/text_shape.h"
#include "tests/app/app_fixture.h"
#include "tests/app/app_test_main.h"
#include "tests/support/compare.h"
#include "tests/support/engine/xml_text.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace project_files_qtest {

namespace {


// Answers the modal dialogs that show while it lives, one step each, in order; what
// each said is kept. A step left over fails the test at the end.
class TDialogScript {
public:
  explicit TDialogScript(std::vector<std::function<void(QWidget*)>> steps) : FSteps(std::move(steps)) {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog || dialog == FLast || FNext >= FSteps.size()) return;
      FLast = dialog;
      if (auto* message = dialog->findChild<QLabel*>("Message")) Shown << message->text();
      else if (auto* box = qobject_cast<QMessageBox*>(dialog)) Shown << box->text();
      FSteps[FNext++](dialog);
    });
    FTimer.start(10);
  }
  bool Done() const { return FNext == FSteps.size(); }
  QStringList Shown;

private:
  std::vector<std::function<void(QWidget*)>> FSteps;
  size_t FNext = 0;
  QPointer<QWidget> FLast;
  QTimer FTimer;
};

std::function<void(QWidget*)> Click(const char* button) {
  return [button](QWidget* d) {
    if (auto* b = d->findChild<QPushButton*>(button)) b->click();
    else QTest::keyClick(d, Qt::Key_Escape);
  };
}
const auto kOk = [](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); };

TdtpCropBitmap* AddPhoto(TdtpDocument& doc, int w, int h, float left = 10, float top = 10) {
  auto created = std::make_unique<TdtpCropBitmap>();
  TdtpCropBitmap* photo = created.get();
  photo->SetName("Photo");
  photo->SetDocBounds(left, top, 60, 40);
  TBitmap32 picture;
  MakePicture(picture, w, h);
  photo->Resource().LoadFromBitmap(&picture, ".png");
  doc.ShapeAdd(std::move(created));
  photo->SetCropRect(photo->FitCropRect());
  return photo;
}

// Counts the times a widget is shown.
class TShowCount : public QObject {
public:
  explicit TShowCount(QWidget& widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++Count;
    return false;
  }
  int Count = 0;
};

void AddText(TdtpDocument& doc, const std::u16string& text) {
  auto created = std::make_unique<TdtpTextShape>();
  created->SetDocBounds(20, 60, 80, 20);
  created->SetText(text);
  doc.ShapeAdd(std::move(created));
}

// The shapes of the current page as XML, without what only the view decides (the
// resolution of their screen caches) and with lengths to a thousandth of a millimetre,
// as measuring a text again may end in another last digit.
QString PageShapesXml(TdtpPage& page) {
  QString out;
  for (int i = 0; i < page.GetShapeCount(); ++i) {
    QString xml = QString::fromStdString(ShapeXml(*page.GetShapes(i)));
    xml.remove(QRegularExpression("<CacheDPM>[^<]*</CacheDPM>"));
    QRegularExpression number(">(-?[0-9]+\\.[0-9]+)<");
    QString rounded;
    qsizetype last = 0;
    for (auto it = number.globalMatch(xml); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      rounded += xml.mid(last, m.capturedStart(1) - last) + QString::number(m.captured(1).toDouble(), 'f', 3);
      last = m.capturedEnd(1);
    }
    out += rounded + xml.mid(last);
  }
  return out;
}
QString PageShapesXml(TdtpDocument& doc) { return PageShapesXml(*doc.CurrentPage()); }

int ShapeCount(TdtpDocument& doc) { return doc.CurrentPage() ? doc.CurrentPage()->GetShapeCount() : -1; }

// The page as a printer gets it, drawn afresh rather than from the screen's caches.
std::unique_ptr<TBitmap32> PagePixels(TdtpDocument& doc) {
  for (int i = 0; i < doc.CurrentPage()->GetShapeCount(); ++i) doc.CurrentPage()->GetShapes(i)->Rerender();
  return doc.CurrentPage()->RenderToBitmap(420, 594, 0, dtPrinter);
}

// The captions of the File menu's recent entries, in order.
QStringList RecentCaptions(TfrmMain& main) {
  QStringList out;
  const QList<QAction*> items = main.Project().mniFile1->actions();
  for (qsizetype i = items.indexOf(main.Project().mniNone) + 1; i < items.size() && !items[i]->isSeparator(); ++i)
    out << items[i]->text();
  return out;
}

QAction* RecentEntry(TfrmMain& main, int index) {
  const QList<QAction*> items = main.Project().mniFile1->actions();
  return items.value(items.indexOf(main.Project().mniNone) + 1 + index);
}

}  // namespace

class ProjectFilesTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> FHome;
  QString FProgram;
  std::unique_ptr<TFakePictureDialogs> FDialogs;
  // A dialog no script answers is closed after a while and named, so that a test fails
  // rather than waits for ever.
  QTimer FStray;
  QPointer<QWidget> FStrayDialog;
  int FStrayTicks = 0;

  QString SettingsFolder() const { return FHome->path() + "/data/Tarnwick/Orvelle/"; }
  QString ProjectsFolder() const { return FHome->path() + "/Documents/Orvelle/"; }
  std::unique_ptr<TfrmMain> Start(const QStringList& arguments = {}) {
    auto main = std::make_unique<TfrmMain>(FProgram);
    main->Arguments = arguments;
    main->resize(1000, 700);
    main->show();
    return main;
  }
  // A project of one text saved beside the others, written by the reader's own writer.
  QString WriteProject(const QString& name, const std::u16string& text = u"other") {
    TdtpDocument doc;
    AddText(doc, text);
    const QString file = FHome->path() + "/" + name;
    SaveProjectFile(doc, file.toStdString());
    return file;
  }
  void SaveAnswer(const QString& file) { FDialogs->SaveAnswers.push_back(TSaveDialogResult{file.toStdString(), -1}); }

private slots:
  void init() {
    FHome = std::make_unique<QTemporaryDir>();
    FProgram = MakeProgramHome(*FHome, ORVELLE_DATA);
    QDir().mkpath(FHome->path() + "/Documents");
    FDialogs = std::make_unique<TFakePictureDialogs>();
    FStray.disconnect();
    connect(&FStray, &QTimer::timeout, this, [this] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog != FStrayDialog) {
        FStrayDialog = dialog;
        FStrayTicks = 0;
      } else if (dialog && ++FStrayTicks > 40) {
        const auto* message = dialog->findChild<QLabel*>("Message");
        qWarning("an unanswered dialog: %s", qPrintable(message ? message->text() : dialog->windowTitle()));
        QTest::keyClick(dialog, Qt::Key_Escape);
      }
    });
    FStray.start(100);
  }
  void cleanup() {
    FDialogs.reset();
    FHome.reset();
  }

  // Every command that gives up a modified project asks first. Only No, or Yes with the
  // project saved, goes on: a Save As cancelled or a save that failed keep the project.
  void theQuestionBeforeTheProjectIsGivenUp() {
    const QString other = WriteProject("other.ort");
    enum TCommand { cNew, cOpen, cRecent, cClose };
    enum TAnswer { aCancel, aYesSaveAsCancelled, aYesSaveFailed, aYesSaved, aNo };
    for (TCommand command : {cNew, cOpen, cRecent, cClose})
      for (TAnswer answer : {aCancel, aYesSaveAsCancelled, aYesSaveFailed, aYesSaved, aNo}) {
        const QString label = QString("command %1, answer %2").arg(int(command)).arg(int(answer));
        FDialogs->Files.clear();
        FDialogs->SaveAnswers.clear();
        auto main = Start();
        main->Project().HistoryFiles->AddFile(other);
        AddPhoto(main->Document, 30, 20);
        QVERIFY(main->Document.Modified());
        Spit(SettingsFolder() + "tocmyk.bat", "rem\n");
        const QString saved = ProjectsFolder() + "mine.ort";
        QFile::remove(saved);
        std::vector<std::function<void(QWidget*)>> steps;
        switch (answer) {
          case aCancel: steps = {Click("Cancel")}; break;
          case aYesSaveAsCancelled: steps = {Click("Yes")}; break;
          case aYesSaveFailed:
            SaveAnswer(FHome->path() + "/no such folder/mine.ort");
            steps = {Click("Yes"), kOk};
            break;
          case aYesSaved:
            SaveAnswer(saved);
            steps = {Click("Yes")};
            break;
          case aNo: steps = {Click("No")}; break;
        }
        if (command == cOpen) {
          FDialogs->Files.push_back(other.toStdString());
          // Open goes on in the template browser, whose Load from file takes the project.
          if (answer == aYesSaved || answer == aNo) steps.push_back(Click("lsb1"));
        }
        bool closed = false;
        {
          TDialogScript script(steps);
          switch (command) {
            case cNew: main->Project().acFileNew->trigger(); break;
            case cOpen: main->Project().acFileOpen->trigger(); break;
            case cRecent: RecentEntry(*main, 0)->trigger(); break;
            case cClose: closed = main->close(); break;
          }
          QVERIFY2(script.Done(), qPrintable(label));
          QVERIFY2(script.Shown.value(0).startsWith("The project has changes"), qPrintable(script.Shown.value(0)));
          if (answer == aYesSaveFailed) QVERIFY2(script.Shown.value(1).startsWith("save file error !!!"), qPrintable(label));
        }
        const bool goesOn = answer == aYesSaved || answer == aNo;
        QVERIFY2(QFile::exists(saved) == (answer == aYesSaved), qPrintable(label));
        if (command == cClose) {
          QCOMPARE(closed, goesOn);
          QVERIFY2(!QFile::exists(SettingsFolder() + "tocmyk.bat"), qPrintable(label));  // after Cancel too
        } else if (!goesOn) {
          QVERIFY2(main->Document.Modified(), qPrintable(label));
          QCOMPARE(ShapeCount(main->Document), 1);
          QVERIFY(main->Project().ProjectFileName().isEmpty());
        } else {
          QVERIFY2(!main->Document.Modified(), qPrintable(label));
          QCOMPARE(main->Project().ProjectFileName(), command == cNew ? QString() : other);
          QCOMPARE(ShapeCount(main->Document), command == cNew ? 0 : 1);
        }
        if (!closed) {
          main->Document.SetModified(false);
          QVERIFY(main->close());
        }
      }
  }

  // Save As names the project after its file, shows the name and lists it; the recent
  // entry brings back the same page, shape for shape, and its pixels.
  void saveAsAndReopenFromTheRecentList() {
    auto main = Start();
    // The card's photo comes through the clipboard, as a user pastes one.
    TBitmap32 picture;
    MakePicture(picture, 600, 400);
    Clipboard().SetPicture(picture);
    main->ApplicationEventsActivate();
    QVERIFY(main->Edit().Action("acPaste")->isEnabled());
    main->Edit().Action("acPaste")->trigger();
    QCOMPARE(ShapeCount(main->Document), 1);
    QCOMPARE(QString::fromStdString(main->Document.GetShapes(0)->Name()), QString("Photo"));
    AddText(main->Document, u"Happy birthday");
    QCOMPARE(main->windowTitle(), QString("Orvelle []"));
    SaveAnswer("card.ort");
    main->Project().acFileSaveAs->trigger();
    QCOMPARE(FDialogs->SaveRequests.size(), size_t(1));
    const TSaveDialogOptions& asked = FDialogs->SaveRequests[0];
    QCOMPARE(QString::fromStdString(asked.Folder), ProjectsFolder());  // untitled: the projects folder
    QCOMPARE(asked.Filters.size(), size_t(1));
    QCOMPARE(QString::fromStdString(asked.Filters[0].Caption + " " + asked.Filters[0].Patterns[0]), QString("Orvelle *.ort"));
    QCOMPARE(QString::fromStdString(asked.DefaultExtension), QString(".ort"));
    QVERIFY(asked.OverwritePrompt);
    const QString card = ProjectsFolder() + "card.ort";
    QCOMPARE(main->Project().ProjectFileName(), card);
    QCOMPARE(main->windowTitle(), QString("Orvelle [ card.ort ]"));
    QCOMPARE(main->sbMain->PanelText(2), QString(" card.ort "));
    QVERIFY(!main->Document.Modified());
    QVERIFY(!main->Project().frmProgress().isVisible());
    QCOMPARE(RecentCaptions(*main), QStringList{"&1 card.ort"});
    const QString pages = PageShapesXml(main->Document);
    const std::unique_ptr<TBitmap32> pixels = PagePixels(main->Document);

    // Save As again starts at the file, named.
    main->Project().acFileSaveAs->trigger();
    QCOMPARE(QString::fromStdString(FDialogs->SaveRequests[1].Folder), QFileInfo(card).absolutePath());
    QCOMPARE(QString::fromStdString(FDialogs->SaveRequests[1].FileName), QString("card.ort"));

    main->Project().acFileNew->trigger();
    QCOMPARE(ShapeCount(main->Document), 0);
    QCOMPARE(main->windowTitle(), QString("Orvelle []"));
    QCOMPARE(main->sbMain->PanelText(2), QString());
    RecentEntry(*main, 0)->trigger();
    QCOMPARE(main->Project().ProjectFileName(), card);
    QCOMPARE(main->windowTitle(), QString("Orvelle [ card.ort ]"));
    QVERIFY(main->Document.PagesVisible());
    QCOMPARE(main->Document.UpdateCount(), 0);
    QCOMPARE(PageShapesXml(main->Document), pages);
    // An opaque photo is kept as a JPEG of the highest quality: a level or two off.
    QVERIFY(MaxChannelDifference(*PagePixels(main->Document), *pixels) <= 2);
    QCOMPARE(RecentCaptions(*main), QStringList{"&1 card.ort"});
    QVERIFY(main->close());
  }

  // What a load sets up: print resolution, the page's number for a "Front", the photos'
  // storage, the placeholder's words, and no name for a project from a template.
  void aLoadPreparesTheProject() {
    const QString photoFile = FHome->path() + "/beach.png";
    {
      TBitmap32 picture;
      MakePicture(picture, 40, 30);
      EncodeImageFile(picture, ifPng, photoFile.toStdString());
    }
    const QString project = FHome->path() + "/front.ort";
    {
      TdtpDocument doc;
      doc.SetRenderDPI(150);
      doc.GetPages(0)->SetName("Front");
      auto linked = std::make_unique<TdtpCropBitmap>();
      linked->SetDocBounds(10, 10, 40, 30);
      QVERIFY(linked->LoadImageFile(photoFile.toStdString(), 40, 30, 300));
      doc.ShapeAdd(std::move(linked));
      TdtpCropBitmap* edited = AddPhoto(doc, 50, 50);
      edited->SetModifiedEditor(true);
      AddPhoto(doc, 20, 20);  // a pasted picture: no file of its own
      auto empty = std::make_unique<TdtpCropBitmap>();
      empty->SetDocBounds(70, 70, 30, 30);
      doc.ShapeAdd(std::move(empty));
      SaveProjectFile(doc, project.toStdString());
    }
    auto main = Start();
    main->SettingsTab().chkStorageExternal->click();  // Storage External
    main->Project().OpenProjectFile(project);
    TdtpDocument& doc = main->Document;
    QCOMPARE(doc.RenderDpm(), 11.811024f);
    QCOMPARE(QString::fromStdString(doc.GetPages(0)->GetName()), QString("1"));
    QCOMPARE(doc.ThumbnailWidth(), 160);
    QCOMPARE(doc.ThumbnailHeight(), 110);
    QCOMPARE(main->pcEdit->currentWidget(), main->tsUser);
    QCOMPARE(ShapeCount(doc), 4);
    auto* linked = dynamic_cast<TdtpCropBitmap*>(doc.CurrentPage()->GetShapes(0));
    auto* edited = dynamic_cast<TdtpCropBitmap*>(doc.CurrentPage()->GetShapes(1));
    auto* pasted = dynamic_cast<TdtpCropBitmap*>(doc.CurrentPage()->GetShapes(2));
    auto* empty = dynamic_cast<TdtpCropBitmap*>(doc.CurrentPage()->GetShapes(3));
    QVERIFY(linked && edited && pasted && empty);
    QCOMPARE(int(linked->Resource().Storage()), int(TdtpResourceStorage::rsExternal));
    QCOMPARE(int(edited->Resource().Storage()), int(TdtpResourceStorage::rsEmbedded));
    QCOMPARE(empty->GetPlaceholderMemo()->Text(), std::u16string(u"Double-click to add a photo"));
    QCOMPARE(QString::fromStdString(empty->GetPlaceholderMemo()->GetFontName()), QString("Tahoma"));
    QCOMPARE(std::lround(empty->GetPlaceholderMemo()->GetFontSizePt() * 100), 800L);
    // The pasted picture has no file to link to: saved and read again, it is still there.
    SaveAnswer("again.ort");
    main->Project().acFileSaveAs->trigger();
    main->Project().OpenProjectFile(FHome->path() + "/again.ort");  // beside the project it was saved from
    pasted = dynamic_cast<TdtpCropBitmap*>(doc.CurrentPage()->GetShapes(2));
    QVERIFY(pasted && !pasted->HasNoImage());
    QCOMPARE(pasted->ImageWidth(), 20);

    // From a template: untitled and not listed, so that Save asks for a name.
    const QStringList listed = RecentCaptions(*main);
    main->Project().TemplateMode = "nowy";
    main->Project().OpenProjectFile(project);
    QVERIFY(main->Project().ProjectFileName().isEmpty());
    QCOMPARE(main->windowTitle(), QString("Orvelle []"));
    QCOMPARE(RecentCaptions(*main), listed);
    const size_t asked = FDialogs->SaveRequests.size();
    main->Project().acFileSaveExecute();
    QCOMPARE(FDialogs->SaveRequests.size(), asked + 1);

    // A file that is gone or may not be written is saved under a new name too.
    main->Project().TemplateMode.clear();
    for (bool deleted : {false, true}) {
      main->Project().OpenProjectFile(project);
      QCOMPARE(main->Project().ProjectFileName(), project);
      if (deleted) QVERIFY(QFile::remove(project));
      else if (!MakeReadOnly(project, true)) QSKIP("this file system cannot make a file read-only");
      const size_t before = FDialogs->SaveRequests.size();
      main->Project().acFileSaveExecute();
      if (!deleted) MakeReadOnly(project, false);
      QCOMPARE(FDialogs->SaveRequests.size(), before + 1);
    }
    doc.SetModified(false);
    QVERIFY(main->close());
  }

  void aFailedSaveKeepsEverything() {
    auto main = Start();
    AddText(main->Document, u"first");
    QDir().mkpath(FHome->path() + "/locked");
    const QString file = FHome->path() + "/locked/card.ort";
    SaveAnswer(file);
    main->Project().acFileSaveAs->trigger();
    const QByteArray first = Slurp(file);
    QVERIFY(!first.isEmpty());
    AddText(main->Document, u"second");
    if (!MakeReadOnly(FHome->path() + "/locked", true)) QSKIP("this file system cannot make a folder read-only");
    SaveAnswer(FHome->path() + "/locked/other.ort");
    {
      TDialogScript script({[&](QWidget* d) {
        // While the error shows, the window is usable again and the progress is gone.
        QVERIFY(main->isEnabled());
        QVERIFY(!main->Project().frmProgress().isVisible());
        kOk(d);
      }});
      main->Project().acFileSaveAs->trigger();
      QVERIFY(script.Done());
      QVERIFY2(script.Shown.value(0).startsWith("save file error !!!\n\n"), qPrintable(script.Shown.value(0)));
      QVERIFY2(script.Shown.value(0).size() > 24, qPrintable(script.Shown.value(0)));  // with the reason
    }
    MakeReadOnly(FHome->path() + "/locked", false);
    QCOMPARE(main->Project().ProjectFileName(), file);
    QCOMPARE(main->windowTitle(), QString("Orvelle [ card.ort ]"));
    QVERIFY(main->Document.Modified());
    QCOMPARE(RecentCaptions(*main), QStringList{"&1 card.ort"});
    QCOMPARE(Slurp(file), first);
    QVERIFY(!QFile::exists(FHome->path() + "/locked/other.ort"));
    main->Document.SetModified(false);
    QVERIFY(main->close());
  }

  // A file that is no project, or a damaged one, is refused before the open touches the
  // project there: its pages, name, title, modified state, undo and page shown stay, and
  // the message names the file and the reason. A good project still opens after.
  void aFileThatIsNoProjectKeepsTheOpenProject() {
    auto main = Start();
    TdtpDocument& doc = main->Document;
    {
      TdtpDocument two;
      AddText(two, u"front");
      two.SetPageCount(2);
      two.SetCurrentPageIndex(1);
      AddText(two, u"inside");
      SaveProjectFile(two, (FHome->path() + "/two.ort").toStdString());
    }
    main->Project().OpenProjectFile(FHome->path() + "/two.ort");
    QCOMPARE(doc.PageCount(), 2);
    doc.SetCurrentPageIndex(1);
    AddText(doc, u"changed");
    QVERIFY(doc.Modified());
    const QByteArray project = Slurp(FHome->path() + "/two.ort");
    QByteArray jpeg;
    {
      TBitmap32 picture;
      MakePicture(picture, 40, 30);
      const std::vector<uint8_t> bytes = EncodeImage(picture, ifJpeg);
      jpeg = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
    struct Case {
      const char* name;
      QByteArray bytes;
    } cases[] = {
        {"letter.ort", "Dear reader, this is a letter, not a project."},
        {"cut.ort", project.left(project.size() / 2)},
        {"empty.ort", QByteArray()},
        {"photo.ort", jpeg},
    };
    auto state = [&] {
      QStringList pages;
      for (int i = 0; i < doc.PageCount(); ++i) {
        doc.GetPages(i)->CheckLoaded();
        pages << PageShapesXml(*doc.GetPages(i));
      }
      return pages << main->windowTitle() << main->Project().ProjectFileName() << QString::number(doc.Modified())
                   << QString::number(doc.UndoCount()) << QString::number(doc.CurrentPageIndex())
                   << QString::number(doc.PagesVisible()) << QString::number(main->pcEdit->currentIndex());
    };
    const QStringList before = state();
    const QStringList recent = RecentCaptions(*main);
    for (const Case& c : cases) {
      const QString file = FHome->path() + "/" + c.name;
      Spit(file, c.bytes);
      TDialogScript script({kOk});
      main->Project().OpenProjectFile(file);
      QVERIFY2(script.Done(), c.name);
      const QString said = script.Shown.value(0);
      QVERIFY2(said.startsWith(QString(c.name) + " is not an Orvelle project or is damaged (") && said.endsWith(")") &&
                   !said.contains("()"),
               qPrintable(said));
      QCOMPARE(state(), before);
      QCOMPARE(RecentCaptions(*main), recent);
      QCOMPARE(doc.UpdateCount(), 0);
    }
    // Undo still takes back the change made before.
    doc.Undo();
    QCOMPARE(ShapeCount(doc), 1);

    const QString other = WriteProject("other.ort", u"another");
    doc.SetModified(false);
    main->Project().OpenProjectFile(other);
    QCOMPARE(main->Project().ProjectFileName(), other);
    QCOMPARE(doc.PageCount(), 1);
    QCOMPARE(ShapeCount(doc), 1);
    QVERIFY(main->close());
  }

  // A packed project that fails only deep in its reading (past what the check before
  // the open looks at) says why and leaves one empty page that belongs to no file, so
  // that the next save cannot write over it.
  void aProjectDamagedDeepInLeavesAnEmptyUntitledPage() {
    auto main = Start();
    const QString good = WriteProject("good.ort");
    main->Project().OpenProjectFile(good);
    QByteArray container;
    {
      TdtpDocument doc;
      AddText(doc, u"packed");
      TMemoryStream bytes;
      doc.SaveToStream(bytes);
      const std::vector<uint8_t> packed = ZlibCompress(bytes.Memory(), size_t(bytes.Size()));
      container = QByteArray(reinterpret_cast<const char*>(packed.data()), qsizetype(packed.size()));
    }
    const QString damaged = FHome->path() + "/damaged.ort";
    Spit(damaged, container.left(container.size() - 8));
    TDialogScript script({kOk});
    main->Project().OpenProjectFile(damaged);
    QVERIFY(script.Done());
    QVERIFY(!script.Shown.value(0).isEmpty());
    QCOMPARE(main->Document.PageCount(), 1);
    QCOMPARE(ShapeCount(main->Document), 0);
    QCOMPARE(main->Document.UpdateCount(), 0);
    QVERIFY(main->Project().ProjectFileName().isEmpty());
    QVERIFY(!main->Document.Modified());
    QVERIFY(main->Document.PagesVisible());
    QCOMPARE(RecentCaptions(*main), QStringList{"&1 good.ort"});
    QVERIFY(main->close());
  }

  // Linked photos whose files are gone are listed in one warning after the open, each
  // once; a page read later (when first shown) warns of the ones it adds, once. With
  // every file there, nothing is said. The link stays a link, so the photo comes back
  // when its file does.
  void missingLinkedPhotosAreToldOnce() {
    QStringList files;
    QDir().mkpath(FHome->path() + "/photos");
    for (const char* name : {"beach.png", "hills.png", "town.png", "lake.png"}) {
      TBitmap32 picture;
      MakePicture(picture, 40, 30);
      files << FHome->path() + "/photos/" + name;
      EncodeImageFile(picture, ifPng, files.last().toStdString());
    }
    const QString project = FHome->path() + "/linked.ort";
    {
      TdtpDocument doc;
      // Page 1 links beach, hills and town; page 2 links lake and beach again.
      const auto link = [&](int file, float left) {
        auto photo = std::make_unique<TdtpCropBitmap>();
        photo->SetDocBounds(left, 10, 40, 30);
        photo->Resource().SetStorage(TdtpResourceStorage::rsExternal);
        QVERIFY(photo->LoadImageFile(files[file].toStdString(), 40, 30, 300));
        doc.ShapeAdd(std::move(photo));
      };
      for (int i = 0; i < 3; ++i) link(i, 10 + 50 * float(i));
      doc.SetPageCount(2);
      doc.SetCurrentPageIndex(1);
      link(3, 10);
      link(0, 60);
      doc.SetCurrentPageIndex(0);
      SaveProjectFile(doc, project.toStdString());
    }
    const QByteArray beach = Slurp(files[0]), town = Slurp(files[2]), lake = Slurp(files[3]);
    QVERIFY(QFile::remove(files[0]) && QFile::remove(files[2]) && QFile::remove(files[3]));
    auto main = Start();
    {
      TDialogScript script({kOk});
      main->Project().OpenProjectFile(project);
      QVERIFY(script.Done());
      QCOMPARE(script.Shown.size(), 1);
      const QString said = script.Shown.value(0);
      QVERIFY2(said.contains(files[0]) && said.contains(files[2]) && !said.contains(files[1]) &&
                   !said.contains(files[3]),
               qPrintable(said));
    }
    {
      TDialogScript script({kOk});
      main->Document.SetCurrentPageIndex(1);
      QTRY_VERIFY(script.Done());
      const QString said = script.Shown.value(0);
      QVERIFY2(said.contains(files[3]) && !said.contains(files[0]), qPrintable(said));
      main->Document.SetCurrentPageIndex(0);
      main->Document.SetCurrentPageIndex(1);
      QCoreApplication::processEvents();
      QCOMPARE(script.Shown.size(), 1);
    }
    // Saved with the files gone and Storage External off, the links stay.
    main->Document.SetModified(true);
    main->Project().acFileSaveExecute();
    Spit(files[0], beach);
    Spit(files[2], town);
    Spit(files[3], lake);
    {
      TDialogScript script({kOk});
      main->Project().OpenProjectFile(project);
      main->Document.SetCurrentPageIndex(1);
      QCoreApplication::processEvents();
      QVERIFY(!script.Done());
      QVERIFY(script.Shown.isEmpty());
    }
    for (int page = 0; page < 2; ++page) {
      main->Document.SetCurrentPageIndex(page);
      QCOMPARE(ShapeCount(main->Document), page == 0 ? 3 : 2);
      for (int i = 0; i < ShapeCount(main->Document); ++i) {
        auto* photo = dynamic_cast<TdtpCropBitmap*>(main->Document.GetShapes(i));
        QVERIFY(photo && !photo->HasNoImage());
      }
    }
    QVERIFY(main->close());
  }

  void progress() {
    auto main = Start();
    TfrmProgress& window = main->Project().frmProgress();
    main->Project().DocumentProgress(ptLoad, 0.5f, 10, 5);
    QVERIFY(window.isVisible());
    QCOMPARE(window.sLabel1->text(), QString("Loading..."));
    QCOMPARE(window.sg12->maximum(), 10);
    QCOMPARE(window.sg12->value(), 5);
    main->Project().DocumentProgress(ptLoad, 1.0f, 10, 10);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.sLabel1->text(), QString());
    main->Project().DocumentProgress(ptPrint, 0.5f, 10, 5);
    main->Project().DocumentProgress(ptPrintFile, 0.5f, 10, 5);
    QVERIFY(!window.isVisible());
    main->Project().DocumentProgress(ptWizard, 0.3f, 10, 3);
    QVERIFY(!window.isVisible());
    QCOMPARE(main->sbMain->PanelText(1), QString("Creating... : 3 of 10 (30%)..."));
    // The document's own reports reach it: a save of three pages counts them.
    main->Document.SetPageCount(3);
    SaveAnswer("three.ort");
    main->Project().acFileSaveAs->trigger();
    QCOMPARE(window.sg12->maximum(), 3);
    QVERIFY(!window.isVisible());
    QVERIFY(main->isEnabled());
    main->Document.SetModified(false);
    QVERIFY(main->close());
  }

  // An open and a save of a project of several pages move the gauge through the pages
  // and put the window away; the open reads only the first page; a card of one page
  // opens without the window, a page of many shapes with it.
  void openAndSaveShowTheirProgress() {
    const QString several = FHome->path() + "/several.ort", card = FHome->path() + "/card.ort",
                  crowded = FHome->path() + "/crowded.ort";
    const int kCrowded = TProjectCommands::ShapesBeforeProgress + 20;
    {
      TdtpDocument doc;
      doc.SetPageCount(4);
      for (int i = 0; i < 4; ++i) {
        doc.SetCurrentPageIndex(i);
        AddPhoto(doc, 40, 30);
      }
      SaveProjectFile(doc, several.toStdString());
      TdtpDocument one;
      AddText(one, u"one page");
      SaveProjectFile(one, card.toStdString());
      TdtpDocument many;
      for (int i = 0; i < kCrowded; ++i) AddText(many, u"one of many");
      SaveProjectFile(many, crowded.toStdString());
    }
    auto main = Start();
    TfrmProgress& window = main->Project().frmProgress();
    QList<int> values;
    connect(window.sg12, &QProgressBar::valueChanged, this, [&](int value) {
      if (window.isVisible()) values << value;
    });
    auto distinct = [&] {
      QList<int> seen;
      for (int v : values)
        if (v > 0 && !seen.contains(v)) seen << v;
      return seen.size();
    };
    main->Project().OpenProjectFile(several);
    QVERIFY2(distinct() >= 2, qPrintable(QString("gauge values while opening: %1").arg(values.size())));
    QVERIFY(!window.isVisible());
    QCOMPARE(main->Document.PageCount(), 4);
    QVERIFY(main->Document.GetPages(0)->IsLoaded());
    for (int i = 1; i < 4; ++i) QVERIFY2(!main->Document.GetPages(i)->IsLoaded(), qPrintable(QString::number(i)));

    values.clear();
    for (int i : {1, 3}) {
      main->Document.SetCurrentPageIndex(i);
      AddText(main->Document, u"changed");
    }
    QVERIFY(main->Project().acFileSaveExecute());
    QVERIFY2(distinct() >= 2, qPrintable(QString("gauge values while saving: %1").arg(values.size())));
    QVERIFY(!window.isVisible());
    QVERIFY(!main->Document.GetPages(2)->IsLoaded());  // the save copied it as stored

    // A card of one page opens without the window; a page of many shapes brings it up
    // once it has passed a few of them, and puts it away at the end.
    TShowCount shown(window);
    main->Project().OpenProjectFile(card);
    QCOMPARE(ShapeCount(main->Document), 1);
    QCOMPARE(shown.Count, 0);
    values.clear();
    main->Project().OpenProjectFile(crowded);
    QCOMPARE(ShapeCount(main->Document), kCrowded);
    QCOMPARE(shown.Count, 1);
    QVERIFY2(distinct() >= 2, qPrintable(QString("gauge values while opening one page: %1").arg(values.size())));
    QVERIFY(!window.isVisible());
    QVERIFY(main->close());
  }

  // A project past what its file holds is refused before anything is written: the
  // message names the size and the way out, the file on the disk stays byte for byte,
  // nothing is left beside it, and the project keeps its name and its changes.
  void aProjectTooLargeIsRefusedBeforeAnythingIsWritten() {
    auto main = Start();
    AddPhoto(main->Document, 300, 200);
    const QString file = FHome->path() + "/big/card.ort";
    QDir().mkpath(FHome->path() + "/big");
    SaveAnswer(file);
    main->Project().acFileSaveAs->trigger();
    const QByteArray first = Slurp(file);
    QVERIFY(!first.isEmpty());
    AddPhoto(main->Document, 600, 400, 80, 120);
    main->Project().ProjectSizeLimit = first.size() + 100;
    {
      TDialogScript script({[&](QWidget* d) {
        QVERIFY(main->isEnabled());
        QVERIFY(!main->Project().frmProgress().isVisible());
        kOk(d);
      }});
      QVERIFY(!main->Project().acFileSaveExecute());
      QVERIFY(script.Done());
      const QString message = script.Shown.value(0);
      QVERIFY2(QRegularExpression("^This project needs [0-9.]+ KB; a project file holds at most 2 GB\\. Tick "
                                  "\"Storage External\" in the settings")
                   .match(message)
                   .hasMatch(),
               qPrintable(message));
    }
    QCOMPARE(Slurp(file), first);
    // Beside it only the lock of the open project.
    QCOMPARE(QDir(FHome->path() + "/big").entryList(QDir::Files | QDir::Hidden),
             (QStringList{".~lock.card.ort#", "card.ort"}));
    QCOMPARE(main->Project().ProjectFileName(), file);
    QVERIFY(main->Document.Modified());
    main->Document.SetModified(false);
    QVERIFY(main->close());
  }

  // The list under File: the names without folders, numbered, after the separator
  // mniNone; a list entry whose file is gone is not shown. The component's own errors
  // come in the platform's message box.
  void theRecentMenu() {
    auto main = Start();
    for (const char* name : {"a.ort", "A.ort", "sub/c.ort"}) {
      QDir().mkpath(QFileInfo(FHome->path() + "/" + name).path());
      main->Project().HistoryFiles->AddFile(WriteProject(name));
    }
    main->Project().HistoryFiles->AddFile(FHome->path() + "/gone.ort");
    QCOMPARE(RecentCaptions(*main), (QStringList{"&1 c.ort", "&2 A.ort", "&3 a.ort"}));
    QCOMPARE(main->Project().HistoryFiles->FItems.size(), 3);
    QCOMPARE(main->Project().HistoryFiles->FItems[0], FHome->path() + "/sub/c.ort");
    // Exit is still the last command; the list's anchor is a separator without text, and
    // no File entry reads as a line of dashes.
    QCOMPARE(main->Project().mniFile1->actions().last(), main->Project().acExit);
    QVERIFY(main->Project().mniNone->isSeparator() && main->Project().mniNone->text().isEmpty());
    for (const QAction* entry : main->Project().mniFile1->actions())
      QVERIFY2(!entry->text().contains("---"), qPrintable(entry->objectName()));
    const int position = main->Project().HistoryFiles->Position();
    {
      TDialogScript script({kOk});
      main->Project().HistoryFiles->SetPosition(int(main->Project().mniFile1->actions().size()) + 1);
      QVERIFY(script.Done());
      QCOMPARE(script.Shown, QStringList{"Position out of range"});
    }
    QCOMPARE(main->Project().HistoryFiles->Position(), position);
    {
      THistoryFiles loose;
      TDialogScript script({kOk});
      loose.RebuildMenu();
      QVERIFY(script.Done());
      QCOMPARE(script.Shown, QStringList{"ParentMenu not assigned"});
    }
    // A new window finds the list in the history file.
    QVERIFY(main->close());
    main = Start();
    QCOMPARE(RecentCaptions(*main), (QStringList{"&1 c.ort", "&2 A.ort", "&3 a.ort"}));
    QVERIFY(main->close());
  }

  // A project named on the command line, in any case of its extension, is opened when
  // the window first shows; another argument opens nothing.
  void theCommandLine() {
    const QString card = WriteProject("CARD.ORT", u"from the command line");
    auto main = Start({card});
    QCOMPARE(main->Project().ProjectFileName(), card);
    QCOMPARE(main->windowTitle(), QString("Orvelle [ CARD.ORT ]"));
    QCOMPARE(ShapeCount(main->Document), 1);
    QVERIFY(main->close());
    main = Start({FHome->path() + "/photo.jpg"});
    QVERIFY(main->Project().ProjectFileName().isEmpty());
    QCOMPARE(ShapeCount(main->Document), 0);
    QVERIFY(main->close());
  }
};

}  // namespace project_files_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.ProjectFiles, orv::test::RunAppTest<orv::test::project_files_qtest::ProjectFilesTest>);

#include "project_files_qtest.moc"
