/*
 * Shows and sets the aspect lock of metafile cliparts. A click runs through ApplyBinding to the
 * one row added here; that row has no Show, so RefreshControls copies shape 0's values into the
 * boxes itself.
 */
#include "panels/frames/metafile_frame.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "engine/document.h"
#include "panels/panel_host.h"
#include "shapes/metafile_shape.h"

namespace orv {

TfrExposedMetafile::TfrExposedMetafile(IPanelHost& host, QWidget* parent) : TfrShape(host, parent) {
  setObjectName("frExposedMetafile");
  QWidget* inside = sPanel1->widget();
  auto add = [&](const char* name, const char* text) {
    auto* box = new QCheckBox(text, inside);
    box->setObjectName(name);
    AddControl(box);
    return box;
  };
  chbPreserveAspect = add("chbPreserveAspect", "Preserve aspect ratio");
  chbOverridePen = add("chbOverridePen", "Override pen");
  chbOverrideBrush = add("chbOverrideBrush", "Override brush");
  // No row or handler is attached to these two, so they just receive values in RefreshControls.
  for (QCheckBox* hidden : {chbOverridePen, chbOverrideBrush}) {
    hidden->hide();
    hidden->setEnabled(false);
  }
  // The lock records nothing itself and takes the clipart's present ratio.
  FBindings.Add({.Control = chbPreserveAspect,
                 .Concerns = &IsShape<TdtpExposedMetafile>,
                 .Apply = [this](TdtpShape& s) { s.SetPreserveAspect(chbPreserveAspect->isChecked()); },
                 .Record = erReplace});
  // clicked is not emitted by setChecked, so RefreshControls can set the box without applying the
  // lock to the shapes.
  connect(chbPreserveAspect, &QCheckBox::clicked, this, [this] { chbPreserveAspectClick(); });
  Translate();
}

void TfrExposedMetafile::RefreshControls() {
  TfrShape::RefreshControls();
  if (ShapeCount() == 0) return;
  // The ampersand marks a shortcut key and has no place in a title: for three shapes, a caption
  // "&Clipart" would give "Clipart (3)".
  const QString caption = Host().Caption("acShapeAddMeta").remove('&');
  lblTitle->setText(ShapeCount() == 1 ? caption : QString("%1 (%2)").arg(caption).arg(ShapeCount()));
  // A shape 0 of another class leaves the boxes as they were.
  if (const auto* clipart = dynamic_cast<const TdtpExposedMetafile*>(FShapes[0])) {
    chbPreserveAspect->setChecked(clipart->PreserveAspect());
    chbOverridePen->setChecked(clipart->OverridePen());
    chbOverrideBrush->setChecked(clipart->OverrideBrush());
  }
}

void TfrExposedMetafile::chbPreserveAspectClick() { ApplyBinding(chbPreserveAspect); }

}  // namespace orv
