// What the panel tests share: a fake host with a page of shapes to bind, the panels'
// controls driven as a person drives them (arrows, keys, a slider dragged), and the
// document as text to compare before and after an edit. Later panels' tests reuse it.
#pragma once

#include <QAbstractSlider>
#include <QPoint>

#include <memory>
#include <string>
#include <utility>

#include "engine/document.h"
#include "engine/page.h"
#include "tests/support/engine/xml_text.h"
#include "tests/support/fake_panel_host.h"

class QAbstractSpinBox;
class QSlider;
class QWidget;

namespace orv {
class NumField;
}

namespace orv::test {

// The fake host with the main window's caption of the Shape tab and a page to fill.
struct TPanelScene {
  TFakePanelHost Host;

  TPanelScene();
  TdtpDocument& Doc() { return Host.Doc; }
  // A shape added to the current page at a rectangle in millimetres, selected or not.
  template <class T> T* Add(float left, float top, float width, float height, bool selected = true) {
    auto shape = std::make_unique<T>();
    shape->SetDocBounds(left, top, width, height);
    T* s = shape.get();
    Doc().CurrentPage()->AddShape(std::move(shape));
    s->SetSelected(selected);
    return s;
  }
  // Undo starts empty after the shapes are placed.
  void Settle() { Doc().ClearUndo(); }
  // The shapes as a document read from its file holds them, with undo empty: what they
  // work out from their properties (their margins, a text's layout, a picture's pixels
  // from its stored bytes) worked out as reading does. A shape's former state that an
  // Undo puts back is read that way.
  void ReadBack();
  std::string Xml() { return DocumentXml(Doc()); }
};

// The centre of a spin box's up (+1) or down (-1) arrow.
QPoint ArrowCentre(QAbstractSpinBox* spin, int direction);
// A left click on an arrow, pressed and released.
void ClickArrow(QAbstractSpinBox* spin, int direction);
// Replaces the field's text by typing, as a person selects all and types.
void TypeInto(NumField* field, const QString& text);
// The centre of a slider's handle.
QPoint HandleCentre(QSlider* slider);
// Sends one mouse event of a drag (press, move with the button held, release).
void SendMouse(QWidget* w, int type, QPoint at, bool held);

}  // namespace orv::test
