/*
 * Builds a row of buttons and an effect list that edit the focused photo or picture. A click
 * reaches its handler, which passes a lambda to Apply; Apply finds the focused shape, checks its
 * class and runs the lambda inside a TToolbarEdit. Crop, turn, mirror, flip and page fit need a
 * TdtpCropBitmap, while frame and mask take a TdtpBitmapShape. Removing the effects goes round
 * Apply, and the list hands itself to the EffectChosen callback instead of editing here.
 */
#include "app/toolbars/image_settings.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>

#include "app/io/program_settings.h"
#include "app/toolbars/toolbar_images.h"
#include "app/toolbars/toolbars_controller.h"
#include "effects/frame_effect.h"
#include "effects/mask_effect.h"
#include "engine/app_services.h"
#include "engine/resources/bitmap_resource.h"
#include "shapes/bitmap_shape.h"
#include "shapes/crop_bitmap.h"

namespace orv {

TfrmImageSettings::TfrmImageSettings(TToolbarsController& main)
    : TToolbarWindow(main, "frmImageSettings", "Imagesetting", {374, 33}) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 1, 2, 1);
  row->setSpacing(1);
  // The handler comes as a member pointer, so one lambda wires every button; the Close button
  // passes a method of the base class, which converts to this class's pointer type.
  auto button = [this, row](const char* name, const char* hint, int image, void (TfrmImageSettings::*click)()) {
    QToolButton* b = AddButton(name, hint);
    b->setIcon(ToolbarImage(image));
    connect(b, &QToolButton::clicked, this, [this, click] { (this->*click)(); });
    row->addWidget(b);
    return b;
  };
  sBitBold = button("sBitBold", "Crop", tiCrop, &TfrmImageSettings::sBitBoldClick);
  sBitItal = button("sBitItal", "Rotate", tiRotate, &TfrmImageSettings::sBitItalClick);
  sBitBtn3 = button("sBitBtn3", "Mirrored", tiMirror, &TfrmImageSettings::sBitBtn3Click);
  sBitBtn3->setCheckable(true);
  sBitBtn4 = button("sBitBtn4", "Flipped", tiFlip, &TfrmImageSettings::sBitBtn4Click);
  sBitBtn4->setCheckable(true);
  sBitBtn8 = button("sBitBtn8", "Fit to Page", tiFitToPage, &TfrmImageSettings::sBitBtn8Click);
  sBitBtn5 = button("sBitBtn5", "Add Frame", tiFrame, &TfrmImageSettings::sBitBtn5Click);
  sBitBtn6 = button("sBitBtn6", "Add Mask", tiMask, &TfrmImageSettings::sBitBtn6Click);
  sEfektLista1 = new QComboBox(this);
  sEfektLista1->setObjectName("sEfektLista1");
  sEfektLista1->setFocusPolicy(Qt::NoFocus);
  sEfektLista1->setMaxVisibleItems(16);
  // The activated signal comes from a user's choice and not from code filling the list or setting
  // its index, so no loading guard is needed here.
  connect(sEfektLista1, &QComboBox::activated, this, [this] {
    if (FMain.EffectChosen) FMain.EffectChosen(sEfektLista1);
  });
  row->addWidget(sEfektLista1, 1);
  sBitBtn7 = button("sBitBtn7", "Remove all effects", tiRemoveEffects, &TfrmImageSettings::sBitBtn7Click);
  sBitBtn1 = button("sBitBtn1", "Close", tiClose, &TToolbarWindow::sBitBtn1Click);
  Translate();
}

// Does nothing when no shape has the focus or it is of another class. A return inside change
// leaves just the lambda, so the edit is still closed after it.
template <class Shape, class F> void TfrmImageSettings::Apply(F change) {
  auto* shape = dynamic_cast<Shape*>(Document().FocusedShape());
  if (!shape) return;
  TToolbarEdit edit(Document(), Bracketed());
  change(*shape);
  edit.Close();
}

void TfrmImageSettings::sBitBoldClick() {
  Apply<TdtpCropBitmap>([](TdtpCropBitmap& photo) { photo.EditCrop(); });
}

void TfrmImageSettings::sBitItalClick() {
  // The angle, the pixels and the crop fitted to them turn as one undo step.
  Apply<TdtpCropBitmap>([](TdtpCropBitmap& photo) { photo.TurnPicture(); });
}

void TfrmImageSettings::sBitBtn3Click() {
  // Qt flips a checkable button before it sends clicked, so isChecked is already the wanted state,
  // not the one to invert.
  const bool down = sBitBtn3->isChecked();
  Apply<TdtpCropBitmap>([down](TdtpCropBitmap& photo) { photo.SetMirrored(down); });
}

void TfrmImageSettings::sBitBtn4Click() {
  const bool down = sBitBtn4->isChecked();
  Apply<TdtpCropBitmap>([down](TdtpCropBitmap& photo) { photo.SetFlipped(down); });
}

void TfrmImageSettings::sBitBtn8Click() {
  Apply<TdtpCropBitmap>([this](TdtpCropBitmap& photo) {
    photo.SetSelected(true);
    TUndoGroup group(Document());
    photo.SetDocRect({0, 0, Document().PageWidth(), Document().PageHeight()});
    photo.SetBoundsTop(0);
    photo.SetBoundsLeft(0);
    // Stretched to the page the picture would lose its proportions: the crop takes the
    // page's, as Fit To Page of the menus does.
    photo.SetCropRect(photo.FitCropRect());
    group.Close();
  });
}

void TfrmImageSettings::sBitBtn5Click() {
  Apply<TdtpBitmapShape>([this](TdtpBitmapShape& shape) {
    // A frame effect the shape already has is reused, so choosing another picture replaces the
    // frame's instead of stacking a second effect.
    auto* frame = shape.FindEffectOfClass<TdtpFrameEffect>();
    if (!frame) frame = dynamic_cast<TdtpFrameEffect*>(AddEffectBeforeProof(shape, EffectClassOf<TdtpFrameEffect>()));
    if (!frame) return;
    if (const std::optional<std::string> file = AppServices().OpenPicture(FMain.Settings().spframe))
      frame->Frame().LoadFromFile(*file, 0, 0, 0);
    frame->SetFillMethod(fmPictureFrame);
    shape.Rerender();
  });
}

void TfrmImageSettings::sBitBtn6Click() {
  Apply<TdtpBitmapShape>([this](TdtpBitmapShape& shape) {
    // The file is asked for and checked before the shape is touched: cancelling, or naming
    // something that is not a file, adds no effect.
    const std::optional<std::string> file = AppServices().OpenPicture(FMain.Settings().spmask);
    if (!file || !QFileInfo(QString::fromStdString(*file)).isFile()) return;
    // The picture goes to the first mask of the first mask effect when that is a picture
    // mask; with a mask of another kind, or none, a mask effect of its own carries it.
    auto* effect = shape.FindEffectOfClass<TdtpMaskEffect>();
    auto* mask = effect ? dynamic_cast<TdtpBitmapMask*>(effect->GetMasks(0)) : nullptr;
    if (!mask) {
      effect = dynamic_cast<TdtpMaskEffect*>(AddEffectBeforeProof(shape, EffectClassOf<TdtpMaskEffect>()));
      mask = effect ? dynamic_cast<TdtpBitmapMask*>(effect->AddMaskOfClass("TdtpBitmapMask", true)) : nullptr;
      if (!mask) return;
    }
    // The cast keeps the fraction: a render resolution of 150 with a divisor of 4 gives 37.5, not
    // 37.
    const float dpi = Document().RenderDPI() / float(FMain.Settings().ResampleDivisor());
    mask->Image().LoadFromFile(*file, Document().PageWidth(), Document().PageHeight(), dpi);
    shape.Rerender();
  });
}

void TfrmImageSettings::sBitBtn7Click() {
  // Any shape with effects, outside the brackets: each removal is an undo step of its own.
  auto* shape = dynamic_cast<TdtpEffectShape*>(Document().FocusedShape());
  if (!shape) return;
  // The count is read once and index 0 is deleted that many times, as the remaining effects move
  // down: with three effects n runs 3, 2, 1. Counting an index upwards would skip every other one.
  for (int n = shape->EffectCount(); n > 0; --n) shape->DeleteEffect(0);
}

}  // namespace orv
