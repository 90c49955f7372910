// The export's controller without the main window: its submenus of File (before the
// recent projects, which move down after them) and Tools, the Save buttons' menu, and
// an export at 300 dpi that proposes the project's name, writes the page at that size
// and gives the document back at its working resolution with undo on.
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

#include "app/output/export_controller.h"
#include "app/print/print_controller.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_test_main.h"
#include "tests/app/fake_shell.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace export_controller_qtest {

QStringList Names(const QMenu* menu) {
  QStringList names;
  for (const QAction* item : menu->actions()) names << (item->menu() ? item->menu()->objectName() : item->objectName());
  return names;
}

class ExportControllerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TFakeShell> FShell;
  std::unique_ptr<TFakePictureDialogs> FDialogs;

private slots:
  void init() {
    FShell = std::make_unique<TFakeShell>();
    FDialogs = std::make_unique<TFakePictureDialogs>();
  }
  void cleanup() {
    FDialogs.reset();
    FShell.reset();
  }

  void theMenusGoUnderFileToolsAndTheSaveButton() {
    auto* save = new QToolButton(FShell->Frame.findChild<QToolBar*>("ToolBar1"));
    save->setObjectName("ToolButton1");
    TExportController exports(*FShell);
    exports.Build();
    QCOMPARE(Names(FShell->File), (QStringList{"acFileSave", "mniExportAsImage1", "mniNone", ""}));
    QCOMPARE(FShell->History.Position(), 3);  // right after the separator, which moved down
    QCOMPARE(Names(exports.mniExportAsImage1), (QStringList{"mniN1200DPI1", "mniN300DPI1", "mniN600DPI1", "C1"}));
    QCOMPARE(Names(FShell->Frame.findChild<QMenu*>("mniTools1")),
             (QStringList{"", "mniExportAsImage2", "mniExportAsPng1"}));
    QCOMPARE(save->menu(), exports.pmSaveAs);
    QCOMPARE(Names(exports.pmSaveAs), (QStringList{"mniSavetoWeb1", "mniN300DPI2", "mniN600DPI2", "CmykExport2"}));
  }

  // The settings tab's Save button sits beside the print preview's, opens the Save
  // menu, and is captioned as the File menu's export submenu in every language.
  void theSettingsTabSaveButton() {
    TExportController exports(*FShell);
    TPrintController print(*FShell, exports);
    exports.Build();
    print.Build();
    QWidget* tsUser = FShell->Tabs->findChild<QWidget*>("tsUser");
    QVERIFY(exports.sssave1);
    QCOMPARE(exports.sssave1->objectName(), QString("sssave1"));
    QCOMPARE(exports.sssave1->parentWidget(), tsUser);
    QCOMPARE(exports.sssave1->menu(), exports.pmSaveAs);
    QCOMPARE(exports.sssave1->text(), exports.mniExportAsImage1->title());
    auto* row = tsUser->layout()->findChild<QHBoxLayout*>("lySettingsButtons");
    QVERIFY(row);
    QVERIFY(row->indexOf(exports.sssave1) >= 0 && row->indexOf(print.ssprint1) >= 0);
    exports.mniExportAsImage1->setTitle("Als Bild exportieren...");
    exports.Translate(false);
    QCOMPARE(exports.sssave1->text(), QString("Als Bild exportieren..."));
  }

  void anExportAt300DpiGivesTheDocumentBack() {
    TdtpDocument& doc = FShell->Doc;
    TdtpPage* page = doc.CurrentPage();
    page->SetPageWidth(40);
    page->SetPageHeight(30);
    auto shape = std::make_unique<TdtpRectangleShape>();
    shape->SetDocBounds(10, 10, 20, 10);
    page->AddShape(std::move(shape));
    FShell->Project = FShell->Home.path() + "/card.ort";
    const QString file = FShell->Home.path() + "/card.jpg";
    FDialogs->SaveAnswers.push_back(TSaveDialogResult{file.toStdString(), -1});
    TExportController exports(*FShell);
    exports.ExportImageAtDpi(300);
    QCOMPARE(QString::fromStdString(FDialogs->SaveRequests.at(0).FileName), QString("card"));
    QCOMPARE(QString::fromStdString(FDialogs->SaveRequests.at(0).Folder), FShell->Folders().DocumentsFolder);
    TBitmap32 written;
    DecodeImageFile(file.toStdString(), written);
    QCOMPARE(written.Width(), 472);  // 40 mm at 300 dpi
    QCOMPARE(written.Height(), 354);
    QCOMPARE(doc.RenderDpm(), 11.811024f);
    QVERIFY(doc.UndoEnabled());
  }
};

}  // namespace export_controller_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.ExportController,
                    orv::test::RunAppTest<orv::test::export_controller_qtest::ExportControllerTest>);

#include "export_controller_qtest.moc"
