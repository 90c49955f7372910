#include "panels/colour/color_panel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "panels/colour/color_select.h"

namespace orv {

namespace {

QString HexText(TColor color) {
  const auto rgb = static_cast<uint32_t>(ColorToRGB(color));
  return QString::asprintf("%02X%02X%02X", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

}  // namespace

TsColorPanel::TsColorPanel(QWidget* parent) : QFrame(parent) {
  resize(233, 95);
  auto* layout = new QHBoxLayout(this);
  sColorSelect = new TsColorSelectEx(this);
  sColorSelect->setObjectName("sColorSelect");
  sEditHex = new QLineEdit(this);
  sEditHex->setObjectName("sEditHex");
  sEditHex->setMaxLength(6);
  sSpeedButton1 = new QToolButton(this);
  sSpeedButton1->setObjectName("sSpeedButton1");
  layout->addWidget(sColorSelect);
  layout->addWidget(sEditHex);
  layout->addWidget(sSpeedButton1);
  connect(sColorSelect, &TsColorSelectEx::OnChange, this, [this] {
    if (!FUpdating) SetColor(sColorSelect->ColorValue());
  });
  connect(sEditHex, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (FUpdating || text.size() != 6) return;
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (ok) SetColor(static_cast<TColor>(((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16)));
  });
}

TColor TsColorPanel::Color() const { return sColorSelect->ColorValue(); }

void TsColorPanel::SetColor(TColor color) {
  if (!FInChange) {
    FUpdating = true;
    sEditHex->setText(HexText(color));
    sColorSelect->SetColorValue(color);
    FUpdating = false;
  }
  FInChange = true;
  emit OnChange();
  FInChange = false;
}

}  // namespace orv
