/*
 * Draws a button's colour as its icon and lets a click change it through a modal dialog. Clicked
 * passes a copy of the colour to RunDialog and stores it only on OK, so cancelling changes
 * nothing. Every change of colour or size goes through UpdateGlyph, which builds one picture for
 * the enabled button and one for the disabled.
 */
#include "panels/colour/color_select.h"

#include <QPainter>

#include <memory>

#include "panels/colour/color_dialog.h"
#include "panels/colour/color_shape.h"
#include "panels/panel_base.h"
#include "panels/panel_host.h"

namespace orv {

IPanelHost* FrameHostOf(const QWidget* widget) {
  // The search starts at widget itself and goes outwards, so the innermost panel wins.
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (const auto* panel = qobject_cast<const TPanelBase*>(w)) return &panel->Host();
  return nullptr;
}

TsColorSelectEx::TsColorSelectEx(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  connect(this, &QToolButton::clicked, this, &TsColorSelectEx::Clicked);
  UpdateGlyph(false);
}

IPanelHost* TsColorSelectEx::Host() const { return FHost ? FHost : FrameHostOf(this); }

void TsColorSelectEx::SetColorValue(TColor value) {
  if (value == FColorValue) return;
  FColorValue = value;
  UpdateGlyph(true);
}

void TsColorSelectEx::SetImgWidth(int width) {
  if (width == FImgWidth) return;
  FImgWidth = width;
  UpdateGlyph(true);
}

void TsColorSelectEx::SetImgHeight(int height) {
  if (height == FImgHeight) return;
  FImgHeight = height;
  UpdateGlyph(true);
}

bool TsColorSelectEx::RunDialog(TColor& value) {
  std::unique_ptr<TsColorDialogEx> own;
  TsColorDialogEx* dialog = FDialog;
  if (!dialog) {
    own = std::make_unique<TsColorDialogEx>(Host(), window());
    own->SetStandardDlg(FStandardDlg);
    // The help page explains the dialog; a dialog of the owner's keeps its options.
    own->SetOptions(own->Options() | cdShowHelp);
    own->SetHelpContext(hcColours);
    dialog = own.get();
  }
  dialog->SetColor(value);
  if (!dialog->Execute()) return false;
  value = dialog->Color();
  return true;
}

void TsColorSelectEx::Clicked() {
  TColor value = FColorValue;
  if (RunDialog(value)) {
    // Stored before OnChange, so that handlers read the new colour; OK on the same colour still
    // raises OnChange.
    SetColorValue(value);
    emit OnChange();
  }
  emit OnClick();
}

void TsColorSelectEx::UpdateGlyph(bool repaint) {
  if (FImgWidth <= 0 || FImgHeight <= 0) return;
  const QColor colour = ToQColor(FColorValue);
  // The middle pixel stands for the whole swatch, as the corners are transparent. A system colour
  // and a plain one that resolve alike thus share a picture. The first call finds an empty image,
  // whose size differs, and draws.
  if (FGlyph.size() == QSize(FImgWidth, FImgHeight) && FGlyph.pixelColor(FImgWidth / 2, FImgHeight / 2) == colour)
    return;
  FGlyph = QImage(FImgWidth, FImgHeight, QImage::Format_ARGB32);
  FGlyph.fill(colour);
  // Transparent corners round the swatch off a little.
  for (const QPoint corner : {QPoint(0, 0), QPoint(FImgWidth - 1, 0), QPoint(0, FImgHeight - 1),
                              QPoint(FImgWidth - 1, FImgHeight - 1)})
    FGlyph.setPixel(corner, 0);
  // At the style's own icon size a wide swatch would be scaled down.
  setIconSize(FGlyph.size());
  // Disabled, the button shows no colour at all but an empty, struck-through frame: a
  // greyed swatch would pass for a grey colour that can be chosen.
  QImage off(FGlyph.size(), QImage::Format_ARGB32);
  off.fill(Qt::transparent);
  {
    // The painter must end with this block, before the image is converted to a pixmap.
    QPainter p(&off);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // Half a pixel inwards centres the pen on the pixels and keeps the frame sharp: 15 pixels run
    // from 0.5 to 14.5.
    p.drawRect(QRectF(off.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.drawLine(QPointF(1, off.height() - 1), QPointF(off.width() - 1, 1));
  }
  QIcon icon(QPixmap::fromImage(FGlyph));
  icon.addPixmap(QPixmap::fromImage(off), QIcon::Disabled);
  setIcon(icon);
  if (repaint) update();
}

}  // namespace orv
