// The row builder: one call lays out a caption, a field and its unit, named for the
// language file, and files the field's binding row, which takes a typed value to every
// shape it concerns as one undo step and leaves the shapes alone while the field is blank.
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "engine/page.h"
#include "panels/form_rows.h"
#include "shapes/polygon_shape.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/qtest_classes.h"

namespace orv::test {
namespace form_rows_qtest {

class FormRowsTest : public QObject {
  Q_OBJECT
private slots:
  void AFieldRowIsLaidOutNamedAndBound() {
    TPanelScene s;
    TdtpShape* first = s.Add<TdtpPolygonShape>(10, 10, 20, 20);
    TdtpShape* second = s.Add<TdtpPolygonShape>(40, 10, 20, 20);
    QWidget owner;
    auto* lines = new QVBoxLayout(&owner);
    const TFormRows rows(&owner, lines);
    TBindingTable<TdtpShape> table;
    NumField* width = rows.FieldRow<TdtpShape>(
        table, {"sLabel9", "Width:"}, {"edWidth", 1, 500, 0.5, 1},
        [](TdtpShape& shape, double value) { shape.SetDocWidth(static_cast<float>(value)); }, {}, {"lbUnit", "mm"});

    // Caption, field and unit on one line of the owner, in that order, by their names.
    QCOMPARE(lines->count(), 1);
    auto* line = qobject_cast<QHBoxLayout*>(lines->itemAt(0)->layout());
    QVERIFY(line);
    QCOMPARE(line->count(), 3);
    QCOMPARE(line->itemAt(0)->widget(), owner.findChild<QLabel*>("sLabel9"));
    QCOMPARE(line->itemAt(1)->widget(), owner.findChild<NumField*>("edWidth"));
    QCOMPARE(line->itemAt(2)->widget(), owner.findChild<QLabel*>("lbUnit"));
    QCOMPARE(owner.findChild<QLabel*>("lbUnit")->text(), QString("mm"));
    QCOMPARE(width->Maximum(), 500.0);
    QCOMPARE(width->Increment(), 0.5);
    QCOMPARE(width->Decimals(), 1);

    // Blank: nothing to give. A value: every shape, one undo step.
    const std::vector<TdtpShape*> shapes{first, second};
    width->SetBlank();
    QVERIFY(!table.Apply(width, shapes, &s.Doc()));
    width->SetValue(33);
    QVERIFY(table.Apply(width, shapes, &s.Doc()));
    QCOMPARE(first->DocWidth(), 33.f);
    QCOMPARE(second->DocWidth(), 33.f);
    s.Doc().Undo();
    QCOMPARE(first->DocWidth(), 20.f);
    QCOMPARE(second->DocWidth(), 20.f);
  }
};

}  // namespace form_rows_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.FormRows, orv::test::RunQtTestMain<orv::test::form_rows_qtest::FormRowsTest>);
#include "form_rows_qtest.moc"
