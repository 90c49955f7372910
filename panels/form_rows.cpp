/*
 * Makes named widgets and lines them up as form rows. The makers only create a widget under the
 * owner; it gets its place when Row or the caller adds it to a layout. FieldRow in the header
 * joins Field and Row with a binding.
 */
#include "panels/form_rows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

// Constructing the QVBoxLayout on the box installs it there, so the box must not have a layout
// yet.
TFormRows TFormRows::Inside(QGroupBox* box) { return TFormRows(box, new QVBoxLayout(box)); }

QLabel* TFormRows::Label(const char* name, const QString& text) const {
  auto* label = new QLabel(text, FOwner);
  label->setObjectName(name);
  return label;
}

QToolButton* TFormRows::Tool(const char* name, const QString& text) const {
  auto* button = new QToolButton(FOwner);
  button->setObjectName(name);
  button->setText(text);
  return button;
}

QToolButton* TFormRows::Toggle(const char* name, const QString& text) const {
  QToolButton* button = Tool(name, text);
  button->setCheckable(true);
  button->setAutoRaise(true);
  return button;
}

QCheckBox* TFormRows::Check(const char* name, const QString& text) const {
  auto* check = new QCheckBox(text, FOwner);
  check->setObjectName(name);
  return check;
}

QPushButton* TFormRows::Button(const char* name, const QString& text) const {
  auto* button = new QPushButton(text, FOwner);
  button->setObjectName(name);
  return button;
}

NumField* TFormRows::Field(const TFieldSpec& spec) const {
  auto* field = new NumField(FOwner);
  field->setObjectName(spec.Name);
  field->SetRange(spec.Minimum, spec.Maximum);
  field->SetIncrement(spec.Increment);
  field->SetDecimals(spec.Decimals);
  return field;
}

QGroupBox* TFormRows::Group(const char* name, const QString& title) const {
  auto* box = new QGroupBox(title, FOwner);
  box->setObjectName(name);
  return box;
}

TFormRow TFormRows::Row(const TCaption& caption, QWidget* control, const TCaption& unit) const {
  TFormRow row;
  row.Line = new QHBoxLayout;
  // With a null name no label is made and row.Caption stays null; the unit works the same way.
  if (caption.Name) row.Line->addWidget(row.Caption = Label(caption.Name, caption.Text));
  row.Line->addWidget(control, 1);
  if (unit.Name) row.Line->addWidget(row.Unit = Label(unit.Name, unit.Text));
  // The line has no parent until this call, which hands it to FLines.
  FLines->addLayout(row.Line);
  return row;
}

}  // namespace orv
