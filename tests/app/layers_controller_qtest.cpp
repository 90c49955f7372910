// The Layers tab's controller without the main window: the rows only while the tab
// shows, made for the current page's shapes with their marks, the z-order commands of
// the command table on its tool bar, a row's visible mark going to its shape, and the
// tool bar's menus locking every shape of the page.
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <memory>

#include "app/layers/layers_controller.h"
#include "engine/page.h"
#include "panels/layers/layer_component.h"
#include "panels/layers/layers.h"
#include "shapes/polygon_shape.h"
#include "tests/app/app_test_main.h"
#include "tests/app/fake_shell.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace layers_controller_qtest {

class LayersControllerTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TFakeShell> FShell;
  std::unique_ptr<TLayersController> FLayers;
  std::vector<TdtpShape*> FShapes;

  void ShowTab() { FShell->Tabs->setCurrentWidget(FShell->Tabs->findChild<QWidget*>("tsLayer")); }

private slots:
  void init() {
    FShell = std::make_unique<TFakeShell>();
    FLayers = std::make_unique<TLayersController>(*FShell);
    FShapes.clear();
    for (int i = 0; i < 3; ++i) {
      auto shape = std::make_unique<TdtpRectangleShape>();
      shape->SetDocBounds(10.0f + 20 * i, 10, 15, 15);
      FShapes.push_back(shape.get());
      FShell->Doc.CurrentPage()->AddShape(std::move(shape));
    }
    FShapes[2]->SetAllowSelect(false);
  }
  void cleanup() {
    FLayers.reset();
    FShell.reset();
  }

  void theRowsFollowThePageWhileTheTabShows() {
    FLayers->FillLayers();
    QVERIFY(!FLayers->Layers);  // not shown: nothing made
    ShowTab();
    QVERIFY(FLayers->LayersShown());
    FLayers->FillLayers();
    QCOMPARE(FLayers->Layers->LayerCount(), 3);
    QVERIFY(FLayers->Layers->GetLayerComponent(2)->Locked());
    QVERIFY(!FLayers->Layers->GetLayerComponent(0)->Locked());
    for (int i = 0; i < 3; ++i) QCOMPARE(FLayers->LayerShape(i), FShapes[size_t(i)]);
    // The commands under the rows are the table's.
    QList<QAction*> commands = FLayers->sToolBar1->actions().mid(0, 4);
    for (int i = 0; i < 4; ++i)
      QCOMPARE(commands[i], FShell->Action(QStringList{"acMoveBack", "acMoveFwd", "acMoveToBg", "acMoveToFg"}[i]));
    // A shape gone: the rows are made again for the page as it is.
    FShell->Doc.ShapeRemove(FShapes[0]);
    FLayers->LayersFollowPage();
    QCOMPARE(FLayers->Layers->LayerCount(), 2);
  }

  void marksAndMenusGoToTheShapes() {
    ShowTab();
    FLayers->FillLayers();
    TLayerComponent* row = FLayers->Layers->GetLayerComponent(1);
    row->SetLayerVisible(false);
    FLayers->ApplyVisibleMarks(row);
    QVERIFY(!FShapes[1]->Visible());
    QVERIFY(FShapes[0]->Visible());
    FLayers->MenuItem1->trigger();  // every shape's selection locked
    for (TdtpShape* shape : FShapes) QVERIFY(!shape->AllowSelect());
    for (int i = 0; i < 3; ++i) QVERIFY(FLayers->Layers->GetLayerComponent(i)->Locked());
    FLayers->mniCheckAll1->trigger();  // and every position
    for (TdtpShape* shape : FShapes) QVERIFY(!shape->AllowMove && !shape->AllowResize && !shape->AllowRotate);
  }
};

}  // namespace layers_controller_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(App.LayersController,
                    orv::test::RunAppTest<orv::test::layers_controller_qtest::LayersControllerTest>);

#include "layers_controller_qtest.moc"
