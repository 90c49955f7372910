// The small toolbars above a selected text or photo: shown as the pointer comes near
// the shape's top edge, faint as it goes away, hidden on a focus change.
#include <QComboBox>
#include <QGuiApplication>
#include <QWindow>

#include <cmath>

#include "app/toolbars/image_settings.h"
#include "app/toolbars/text_settings.h"
#include "app/toolbars/toolbars_controller.h"
#include "qtbridge/control_widget.h"
#include "shapes/bitmap_shape.h"
#include "shapes/outline_text.h"

namespace orv {

TToolbarsController::TToolbarsController(IShellHost& shell) : TController(shell, "ToolbarsController") {
  // The toolbars belong to the page: a window of its own taking the focus (the retouch
  // workshop, a dialog) hides them, and the pointer brings them back over the page.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
    if (!focus || focus == Window().windowHandle()) return;
    if (focus->type() == Qt::Dialog || focus->type() == Qt::Window) HideToolbars();
  });
}

TToolbarsController::~TToolbarsController() = default;

TfrmTextSettings& TToolbarsController::frmTextSettings() {
  if (!FTextSettings) FTextSettings = std::make_unique<TfrmTextSettings>(*this);
  return static_cast<TfrmTextSettings&>(*FTextSettings);
}

TfrmImageSettings& TToolbarsController::frmImageSettings() {
  if (!FImageSettings) FImageSettings = std::make_unique<TfrmImageSettings>(*this);
  return static_cast<TfrmImageSettings&>(*FImageSettings);
}

void TToolbarsController::HideToolbars() {
  // Shown again as soon as the pointer comes near.
  FToolbarShown = false;
  if (FTextSettings) FTextSettings->hide();
  if (FImageSettings) FImageSettings->hide();
}

void TToolbarsController::ToolbarsFollowPointer(int x, int y) {
  if (!Document.CurrentPage() || Document.SelectedCount() != 1) return;
  TdtpShape* shape = Document.GetSelection(0);
  TToolbarWindow* toolbar = nullptr;
  const bool text = dynamic_cast<TdtpPolygonText*>(shape) != nullptr;
  if (text) toolbar = &frmTextSettings();
  else if (dynamic_cast<TdtpBitmapShape*>(shape) && !(BrowserMode && BrowserMode())) toolbar = &frmImageSettings();
  if (!toolbar) return;
  // Above the shape's own top left corner, however it is turned.
  const TFloatPoint origin = shape->LocalToScreen({0, 0});
  const TPoint corner = Document.ClientToScreen({int(std::lround(origin.X)), int(std::lround(origin.Y))});
  const int top = corner.Y - (toolbar->height() + 5), left = corner.X;
  const int d = Document.ClientToScreen({x, y}).Y - top;
  if (d > -10 && d < 90 && !FToolbarShown) {
    if (!text && frmImageSettings().sEfektLista1->count() == 0 && FillEffectList) FillEffectList();
    toolbar->ShowAt(top, left);
    FToolbarShown = true;
    if (DocumentWidget()) DocumentWidget()->setFocus();
    if (text) shape->Invalidate();
  } else if ((d < -10 || d > 90) && FToolbarShown) {
    toolbar->Dim(top, left);
    FToolbarShown = false;
  }
}

}  // namespace orv
