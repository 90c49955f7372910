// How the frames and editors lay out their controls: one call makes a row of a caption,
// a control and its unit, and for a numeric field the binding row that ties it to the
// shapes or the effect as well. Every widget takes its objectName at once, since the
// language files and the tests address it by that name.
#pragma once

#include <QBoxLayout>
#include <QString>

#include <functional>

#include "panels/control_bindings.h"
#include "panels/num_field.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace orv {

// A label of a row: its objectName and its text; no name, no label.
struct TCaption {
  const char* Name = nullptr;
  QString Text = {};
};

// A numeric field: its objectName, range, step and decimals.
struct TFieldSpec {
  const char* Name = nullptr;
  double Minimum = -1e9, Maximum = 1e9;
  double Increment = 1;
  int Decimals = 2;
};

// The widgets of one row.
struct TFormRow {
  QLabel* Caption = nullptr;
  QLabel* Unit = nullptr;
  QHBoxLayout* Line = nullptr;
};

class TFormRows {
public:
  // Widgets made by the builder belong to owner; rows go into lines, one after another.
  TFormRows(QWidget* owner, QBoxLayout* lines) : FOwner(owner), FLines(lines) {}
  // A builder of a group box's own rows, in a new vertical layout of the box.
  static TFormRows Inside(QGroupBox* box);

  QWidget* Owner() const { return FOwner; }
  QBoxLayout* Lines() const { return FLines; }

  // Widgets of the owner, named.
  QLabel* Label(const char* name, const QString& text) const;
  QToolButton* Toggle(const char* name, const QString& text) const;  // checkable, raised on hover
  QToolButton* Tool(const char* name, const QString& text) const;
  QCheckBox* Check(const char* name, const QString& text) const;
  QPushButton* Button(const char* name, const QString& text) const;
  NumField* Field(const TFieldSpec& spec) const;
  QGroupBox* Group(const char* name, const QString& title) const;
  template <class W> W* Make(const char* name) const {
    auto* widget = new W(FOwner);
    widget->setObjectName(name);
    return widget;
  }

  // A widget, or a layout, on a line of its own.
  template <class W> W* Add(W* widget, int stretch = 0) const {
    FLines->addWidget(widget, stretch);
    return widget;
  }
  QBoxLayout* AddLine(QBoxLayout* line) const {
    FLines->addLayout(line);
    return line;
  }

  // A row of a caption, the control (which takes the room left) and a unit after it.
  TFormRow Row(const TCaption& caption, QWidget* control, const TCaption& unit = {}) const;

  // A field row and its binding row in one call: the field's value goes through set into
  // every target the binding concerns (rest: its Concerns, Record, Merge and the like),
  // whenever the field holds a value.
  template <class Target>
  NumField* FieldRow(TBindingTable<Target>& table, const TCaption& caption, const TFieldSpec& spec,
                     std::function<void(Target&, double)> set, TBinding<Target> rest = {},
                     const TCaption& unit = {}) const {
    NumField* field = Field(spec);
    Row(caption, field, unit);
    rest.Control = field;
    rest.HasValue = [field] { return field->Value().has_value(); };
    rest.Apply = [field, set = std::move(set)](Target& target) { set(target, *field->Value()); };
    table.Add(std::move(rest));
    return field;
  }

private:
  QWidget* FOwner;
  QBoxLayout* FLines;
};

}  // namespace orv
