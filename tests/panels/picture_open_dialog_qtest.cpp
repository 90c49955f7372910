// The picture-open dialog under the offscreen platform: it is the dialog the photo
// shapes open, its type list names every format the program reads, and its pane
// previews pictures and, through their stored preview, projects; what cannot be read
// leaves the pane empty.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/io/project_file.h"
#include "engine/app_services.h"
#include "engine/document.h"
#include "engine/io/raster_formats.h"
#include "panels/crop_dialog.h"
#include "panels/picture_open_dialog.h"
#include "platform/imaging/image_codec.h"
#include "tests/app/app_fixture.h"
#include "tests/qtbridge/document_window.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace picture_open_dialog_qtest {

namespace {

QModelIndex FindRow(const QAbstractItemView& view, const QString& name) {
  for (int row = 0; row < view.model()->rowCount(view.rootIndex()); ++row) {
    const QModelIndex index = view.model()->index(row, 0, view.rootIndex());
    if (index.data().toString() == name) return index;
  }
  return {};
}

}  // namespace

class PictureOpenDialogTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { RegisterStandardFormats(); }

  // What the photo shapes open is this dialog, over every readable format; the file
  // chosen in it is what they get.
  void theShapesOpenItWithEveryFormat() {
    const QString filter = PictureNameFilter();
    for (const std::string& ext : ImageFileExtensions())
      QVERIFY2(filter.contains(" *" + QString::fromStdString(ext)) || filter.contains("(*" + QString::fromStdString(ext)),
               ext.c_str());
    for (const char* ext : {"*.webp", "*.hck", "*.jp2", "*.png"}) QVERIFY2(filter.contains(ext), ext);

    QTemporaryDir folder;
    TBitmap32 picture;
    MakePicture(picture, 64, 48);
    const QString chosen = folder.path() + "/beach.webp";
    EncodeImageFile(picture, ifWebP, chosen.toStdString());
    TQtPictureDialogs dialogs;
    QStringList offered;
    // Answered when it shows, however long a loaded machine takes to show it.
    TDialogWatch watch([&](QWidget* shown) {
      auto* dialog = qobject_cast<TOpenImageEnDialog*>(shown);
      if (!dialog) {
        shown->close();
        return;
      }
      offered = dialog->nameFilters();
      dialog->selectFile(chosen);
      QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<std::string> file = AppServices().OpenPicture(folder.path().toStdString());
    QCOMPARE(offered.value(0), filter);
    QVERIFY(file);
    QCOMPARE(QString::fromStdString(*file), chosen);
  }

  // With multiple selection every chosen file comes back; the single form gives one.
  void severalFilesAreChosenAtOnce() {
    QTemporaryDir folder;
    TBitmap32 picture;
    MakePicture(picture, 32, 24);
    QStringList files;
    for (const char* name : {"one.png", "two.png"}) {
      files << folder.path() + "/" + name;
      EncodeImageFile(picture, ifPng, files.back().toStdString());
    }
    // The names are typed into the dialog's name field: selectFile leaves that field alone
    // while it has the focus, which the dialog may or may not have got by then. Anything
    // else that shows is named and closed.
    bool multiple = false;
    QStringList others;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget* shown = QApplication::activeModalWidget();
      if (!shown) return;
      auto* dialog = qobject_cast<TOpenImageEnDialog*>(shown);
      if (!dialog) {
        others << shown->windowTitle() + ": " + (qobject_cast<QMessageBox*>(shown) ? qobject_cast<QMessageBox*>(shown)->text() : QString());
        shown->close();
        return;
      }
      multiple = dialog->fileMode() == QFileDialog::ExistingFiles;
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      if (!name) return;
      name->setText("\"one.png\" \"two.png\"");
      QMetaObject::invokeMethod(dialog, "accept");
    });
    answer.start(50);
    TQtPictureOpenDialog dialog;
    const std::vector<std::string> chosen = dialog.ExecuteMultiple(folder.path().toStdString());
    answer.stop();
    QVERIFY2(others.isEmpty(), qPrintable(others.join("\n")));
    QVERIFY(multiple);
    QStringList got;
    for (const std::string& f : chosen) got << QString::fromStdString(f);
    got.sort();
    QCOMPARE(got, files);
  }

  // Projects show the preview stored in them, whatever the case of their extension;
  // pictures show themselves; anything unreadable shows nothing.
  void thePaneShowsPicturesAndProjectPreviews() {
    QTemporaryDir folder;
    const QString project = folder.path() + "/x.ORT";
    {
      TdtpDocument landscape;
      landscape.SetPageWidth(297);
      landscape.SetPageHeight(210);
      SaveProjectFile(landscape, project.toStdString());
    }
    TBitmap32 photo;
    MakePicture(photo, 800, 600);
    EncodeImageFile(photo, ifJpeg, (folder.path() + "/photo.jpg").toStdString());
    Spit(folder.path() + "/.ort", "just some words, not a project\n");
    Spit(folder.path() + "/broken.png", "\x89PNG\r\n\x1a\n and then nothing");

    TOpenImageEnDialog dialog;
    QVERIFY(dialog.ImageEnView && dialog.InfoLabel1 && dialog.InfoLabel2);
    QCOMPARE(dialog.ImageEnView->objectName(), QString("ImageEnView"));
    QCOMPARE(dialog.InfoLabel1->objectName(), QString("InfoLabel1"));
    QCOMPARE(dialog.InfoLabel2->objectName(), QString("InfoLabel2"));
    // Clicked in the dialog's list, as a user picks it.
    dialog.setDirectory(folder.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QAbstractItemView*>("listView");
    QVERIFY(list);
    QModelIndex item;
    QTRY_VERIFY((item = FindRow(*list, "x.ORT")).isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    QCOMPARE(dialog.Preview().size(), QSize(300, 200));
    QCOMPARE(dialog.InfoLabel1->text(), QString("300 x 200"));
    QVERIFY2(dialog.InfoLabel2->text().startsWith("JPEG"), qPrintable(dialog.InfoLabel2->text()));
    dialog.SelectionChange(folder.path() + "/photo.jpg");
    QCOMPARE(dialog.InfoLabel1->text(), QString("800 x 600"));  // the picture's own size,
    QVERIFY(dialog.Preview().width() < 800);                    // decoded only as large as shown
    QVERIFY(!dialog.ImageEnView->pixmap().isNull());
    for (const QString& name : {QString("/.ort"), QString("/broken.png"), QString("/missing.jpg"), QString()}) {
      dialog.SelectionChange(folder.path() + name);
      QVERIFY2(dialog.Preview().isNull(), qPrintable(name));
      QVERIFY(dialog.ImageEnView->pixmap().isNull());
      QCOMPARE(dialog.InfoLabel1->text(), QString());
      QCOMPARE(dialog.InfoLabel2->text(), QString());
    }
    // The fuzzers' project previews, whatever they hold, end in a preview or nothing.
    const QDir corpus(ORVELLE_PREVIEW_CORPUS);
    QVERIFY(corpus.exists());
    for (const QString& name : corpus.entryList(QDir::Files)) {
      const QString copy = folder.path() + "/seed.ort";
      QFile::remove(copy);
      QVERIFY(QFile::copy(corpus.filePath(name), copy));
      dialog.SelectionChange(copy);
      QVERIFY(dialog.Preview().isNull() || dialog.Preview().width() <= 300);
    }
  }
};

}  // namespace picture_open_dialog_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.PictureOpenDialog,
                    orv::test::RunQtTest<orv::test::picture_open_dialog_qtest::PictureOpenDialogTest>);

#include "picture_open_dialog_qtest.moc"
