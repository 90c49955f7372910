// Drags and drops on a control's widget under the offscreen platform, as Qt delivers
// them: files from outside arrive as local paths with the point on the page and the
// keys held, remote addresses are refused, and a drag a control starts arrives as the
// record naming it. The popup menu over a QMenu comes up where it is asked.
#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "engine/page.h"
#include "qtbridge/qt_popup_menu.h"
#include "tests/qtbridge/document_window.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/temp_dir.h"

namespace orv::test {
namespace drops_test {

namespace {

// Enter, a move and the drop at one widget point, as a drag from outside ends; returns
// whether the widget took the drop.
bool DropAt(QWidget* w, const QMimeData& mime, QPoint at, Qt::KeyboardModifiers keys) {
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, keys);
  QApplication::sendEvent(w, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, keys);
  QApplication::sendEvent(w, &move);
  if (!move.isAccepted()) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(w, &leave);
    return false;
  }
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, keys);
  QApplication::sendEvent(w, &drop);
  return drop.isAccepted();
}

}  // namespace

class DropsTest : public QObject {
  Q_OBJECT

private slots:
  void init() {
    FWindow = std::make_unique<TDocumentWindow>();
    QVERIFY(FWindow->ShowScene());
    FOvers = 0;
    FDrops.clear();
    TdtpDocument& doc = FWindow->Doc;
    doc.OnDragOver = [this](TControl*, const TDragInfo&, TDragState, bool& accept) {
      ++FOvers;
      accept = true;
    };
    doc.OnDragDrop = [this](TControl*, const TDragInfo& info) { FDrops.push_back(info); };
  }
  void cleanup() { FWindow.reset(); }

  void theWidgetTakesDropsOnlyWhileTheControlListens() {
    QVERIFY(FWindow->DocWidget->acceptDrops());
    FWindow->Doc.OnDragOver = nullptr;
    QVERIFY(!FWindow->DocWidget->acceptDrops());  // drags go on to the window around it
    QVERIFY(!FWindow->TopWidget->acceptDrops());
  }

  void aFileDropGivesTheLocalPathThePagePointAndTheKeys() {
    TempDir dir;
    const QString jpeg = QString::fromStdString(dir.File("photo 1.jpg"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    QVERIFY(picture.save(jpeg, "JPEG"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(jpeg), QUrl("http://a.example/remote.jpg")});
    const QPoint client(140, 95);
    const QPoint at = client + FWindow->DocWidget->ClientArea().topLeft();
    QVERIFY(DropAt(FWindow->DocWidget, mime, at, Qt::ShiftModifier));
    QCOMPARE(FDrops.size(), size_t(1));
    const TDragInfo& info = FDrops[0];
    QVERIFY(!info.Record);
    QCOMPARE(info.Files.size(), size_t(1));
    QCOMPARE(QString::fromStdString(info.Files[0]), jpeg);
    QCOMPARE(info.Point, (TPoint{client.x(), client.y()}));
    QVERIFY(info.HasPagePoint);
    const TFloatPoint mm = FWindow->Doc.CurrentPage()->ScreenToLocal({float(client.x()), float(client.y())});
    QCOMPARE(info.PagePoint.X, mm.X);
    QCOMPARE(info.PagePoint.Y, mm.Y);
    QVERIFY(mm.X > 0 && mm.Y > 0);
    QVERIFY(info.Shift.Contains(ssShift));
    QVERIFY(info.Shift.Contains(ssLeft));
    QVERIFY(!info.Shift.Contains(ssCtrl));
  }

  void remoteAddressesAloneAreRefused() {
    QMimeData mime;
    mime.setUrls({QUrl("http://a.example/x.jpg"), QUrl("https://b.example/y.png"),
                  QUrl("file://server.example/share/z.jpg"), QUrl("ftp://c.example/w.jpg")});
    QVERIFY(!DropAt(FWindow->DocWidget, mime, QPoint(100, 100), Qt::NoModifier));
    QMimeData text;
    text.setText("/tmp/not-a-uri-list.jpg");
    QVERIFY(!DropAt(FWindow->DocWidget, text, QPoint(100, 100), Qt::NoModifier));
    QCOMPARE(FOvers, 0);  // the control is not even asked
    QVERIFY(FDrops.empty());
  }

  void aDropTheControlRefusesIsNotDelivered() {
    FWindow->Doc.OnDragOver = [this](TControl*, const TDragInfo& info, TDragState, bool& accept) {
      ++FOvers;
      accept = info.Point.X < 50;  // only near the left edge
    };
    TempDir dir;
    const QString file = QString::fromStdString(dir.File("a.png"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    QVERIFY(!DropAt(FWindow->DocWidget, mime, QPoint(200, 100), Qt::NoModifier));
    QVERIFY(FOvers >= 1);
    QVERIFY(FDrops.empty());
    QVERIFY(DropAt(FWindow->DocWidget, mime, QPoint(20, 100), Qt::NoModifier));
    QCOMPARE(FDrops.size(), size_t(1));
  }

  // The document starts a drag of its focused shape; what Qt is given to carry is taken
  // by a second control as the record naming the document.
  void aDragTheDocumentStartsArrivesAsARecordNamingIt() {
    TdtpDocument& doc = FWindow->Doc;
    doc.SetName("Document");
    doc.ClearSelection();
    doc.GetShapes(1)->SetSelected(true);
    doc.SetFocusedShape(doc.GetShapes(1));
    QByteArray carried;
    QStringList formats;
    connect(FWindow->DocWidget, &TControlWidget::dragCreated, this, [&](QDrag* drag) {
      formats = drag->mimeData()->formats();
      carried = drag->mimeData()->data(TControlWidget::DragSourceMimeType);
    });
    doc.BeginDrag();
    QTRY_VERIFY(!carried.isEmpty());
    QCOMPARE(formats, QStringList{TControlWidget::DragSourceMimeType});

    TControl target;
    std::vector<TDragInfo> drops;
    target.OnDragOver = [](TControl*, const TDragInfo& info, TDragState, bool& accept) { accept = bool(info.Record); };
    target.OnDragDrop = [&](TControl*, const TDragInfo& info) { drops.push_back(info); };
    TControlWidget targetWidget(target);
    targetWidget.resize(200, 100);
    QMimeData mime;
    mime.setData(TControlWidget::DragSourceMimeType, carried);
    mime.setUrls({QUrl::fromLocalFile("/tmp/ignored.jpg")});  // the record wins
    QVERIFY(DropAt(&targetWidget, mime, QPoint(10, 10), Qt::NoModifier));
    QCOMPARE(drops.size(), size_t(1));
    QVERIFY(drops[0].Record.has_value());
    QCOMPARE(drops[0].Record->Source, std::string("Document"));
    QCOMPARE(drops[0].Record->Kind, dikShape);
    QCOMPARE(drops[0].Record->Index, 1);
    QVERIFY(drops[0].Files.empty());

    // A damaged record with no file is refused; with a file the file is taken.
    QMimeData damaged;
    damaged.setData(TControlWidget::DragSourceMimeType, "orvelle-drag 1\nsource Doc\nkind nonsense\n");
    QVERIFY(!DropAt(&targetWidget, damaged, QPoint(10, 10), Qt::NoModifier));
    QCOMPARE(drops.size(), size_t(1));
  }

  void aPopupMenuComesUpAtTheReleasePoint() {
    QMenu menu;
    menu.addAction("Paste");
    TQtPopupMenu popup(&menu);
    TdtpDocument& doc = FWindow->Doc;
    doc.SetPopupMenu(&popup);
    const QPoint at = FWindow->DocWidget->ClientArea().topLeft() + QPoint(300, 200);
    QTest::mouseClick(FWindow->DocWidget, Qt::RightButton, Qt::NoModifier, at);
    QTRY_VERIFY(menu.isVisible());
    QCOMPARE(menu.pos(), FWindow->DocWidget->mapToGlobal(at));
    menu.hide();
    doc.SetPopupMenu(nullptr);
    {
      auto* gone = new QMenu;
      TQtPopupMenu dangling(gone);
      delete gone;
      dangling.Popup({10, 10});  // the menu went first: nothing happens
      QVERIFY(dangling.Menu() == nullptr);
    }
  }

private:
  std::unique_ptr<TDocumentWindow> FWindow;
  int FOvers = 0;
  std::vector<TDragInfo> FDrops;
};

}  // namespace drops_test
}  // namespace orv::test

ORVELLE_QTEST_CLASS(QtBridge.Drops, orv::test::RunQtTest<orv::test::drops_test::DropsTest>);
#include "drops_test.moc"
