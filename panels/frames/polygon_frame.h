// The frame of the polygon shapes (rectangles, ellipses, triangles, polylines, freehand
// lines and the kinds below): fill and outline, their colours, the fill's alpha, the
// outline's width and style, and the aspect lock, over the shape frame's place and size.
// Each change applies at once and becomes the default style of the next new polygon.
// The line, rounded-rectangle and star frames derive from it.
#pragma once

#include <functional>
#include <optional>

#include "panels/num_field.h"
#include "panels/shape_frame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;

namespace orv {

class TsColorPanel;

class TfrPolygonShape : public TfrShape {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrPolygonShape";

  explicit TfrPolygonShape(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrPolygonShape() override;
  const char* FrameClassName() const override { return ClassName; }

  // The apply handlers, each run by its control's change.
  void chbUseFillClick();
  void chbUseOutlineClick();
  void chbPreserveAspectClick();
  void edOutlineWidthChange();
  void ApplyOutlineWidth();
  void sOutlineStyle1Change();
  void sColorPanel1Change();
  void sColorPanel2Change();
  void trbFillAlphaChange();

  QCheckBox* chbUseFill = nullptr;
  TsColorPanel* sColorPanel2 = nullptr;  // the fill colour
  QGroupBox* sGroupBox2 = nullptr;
  QLabel* FillAlphaLabel = nullptr;
  QSlider* trbFillAlpha = nullptr;
  QLabel* lbFillAlpha = nullptr;
  QCheckBox* chbUseOutline = nullptr;
  TsColorPanel* sColorPanel1 = nullptr;  // the outline colour
  QGroupBox* sGroupBox5 = nullptr;
  QLabel* OutlineWidthLabel = nullptr;
  NumField* edOutlineWidth = nullptr;
  QComboBox* sOutlineStyle1 = nullptr;
  QCheckBox* chbPreserveAspect = nullptr;

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frpolygonshape"; }
  // The constructor's parts: the fill, the outline, the rows of the table, the handlers.
  void BuildFillRows();
  void BuildOutlineRows();
  void BindControls();
  void ConnectControls();

  // w, given its name (the language file finds it by it).
  template <class W> static W* NamedControl(W* w, const char* name) {
    w->setObjectName(name);
    return w;
  }
  // A numeric field that yields its room to the labels beside it: the side panel is narrow.
  static NumField* CompactField(NumField* edit);
  // A field whose changes apply at once: handler runs on each typed change (finished
  // false) and on Enter, Up, Down, an arrow click and leaving it (finished true).
  void WireField(NumField* edit, std::function<void(bool finished)> handler);
  // The value to apply, clamped into the field's range and written back when clamping
  // changed it. None while the field is blank, and while a typed value lies below the
  // minimum: more digits may follow ("1" on the way to "12"); the end of the entry clamps it.
  static std::optional<double> EntryValue(NumField* edit, bool finished);
  // Shows value, except in a field being typed into that holds it already, whose text stays.
  static void ShowValue(NumField* edit, double value);
  // The row of a field that shows and sets one number of the shapes of class S; while
  // *guard is set (the field's own change runs) it keeps what it shows.
  template <class S>
  static TControlBinding FieldBinding(NumField* field, float (S::*get)() const, void (S::*set)(float),
                                      const bool* guard = nullptr) {
    return {.Control = field,
            .Concerns = &IsShape<S>,
            .Show =
                [field, get, guard](const TdtpShape& s) {
                  if (!guard || !*guard) ShowValue(field, (static_cast<const S&>(s).*get)());
                },
            .HasValue = [field] { return !field->Blank(); },
            .Apply = [field, set](TdtpShape& s) { (static_cast<S&>(s).*set)(static_cast<float>(*field->Value())); }};
  }

  bool FWidthGuard = false;

private:
  std::vector<QObject*> FWired;  // the controls whose handlers are cut on destruction
};

}  // namespace orv
