/*
 * Gives the effect editors their title bar and the link to the effect they edit. BindEffect stores
 * the effect, or null, and refreshes; BoundEffect hands it out only if it is of the editor's
 * class, and ApplyBinding writes through that check.
 */
#include "panels/effects/inlay.h"

#include <QHBoxLayout>
#include <QLabel>

#include "effects/effect_shape.h"
#include "panels/panel_host.h"

namespace orv {

TfrInlay::TfrInlay(IPanelHost& host, QWidget* parent, TdtpEffectClass effectClass)
    : TPanelBase(host, parent, {.Skin = "WEBBUTTON", .InsideName = "sPanel1Contents", .Margin = 6, .Spacing = 4,
                                .RightMargin = 0, .ControlsAtTop = true}),
      FEffectClass(effectClass) {
  setObjectName("frInlay");
  resize(451, 304);

  pnlEffectName = new QLabel(this);
  pnlEffectName->setObjectName("pnlEffectName");
  pnlEffectName->setFixedHeight(25);
  pnlEffectName->setContentsMargins(2, 2, 2, 2);
  pnlEffectName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Without this the label paints no background and the dark Window colour set below would not
  // show.
  pnlEffectName->setAutoFillBackground(true);
  {
    QFont f("Tahoma");
    f.setPixelSize(13);
    f.setBold(true);
    pnlEffectName->setFont(f);
    QPalette p = pnlEffectName->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Dark));
    p.setColor(QPalette::WindowText, Qt::white);
    pnlEffectName->setPalette(p);
  }
  auto* titleRow = new QHBoxLayout(pnlEffectName);
  titleRow->setContentsMargins(2, 0, 6, 0);
  titleRow->addStretch();
  lbEnabled = new QLabel(pnlEffectName);
  lbEnabled->setObjectName("lbEnabled");
  lbEnabled->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  {
    QFont f = lbEnabled->font();
    f.setBold(true);
    lbEnabled->setFont(f);
  }
  titleRow->addWidget(lbEnabled);
  SetTitleBar(pnlEffectName, 0);
  Translate();
}

TfrInlay::~TfrInlay() = default;

TdtpEffect* TfrInlay::BoundEffect() const {
  return FEffect && FEffectClass && FEffectClass->Includes(*FEffect) ? FEffect : nullptr;
}

void TfrInlay::BindEffect(TdtpEffect* effect) {
  FEffect = effect;
  Refresh();
}

bool TfrInlay::ApplyBinding(const QObject* control) {
  TdtpEffect* effect = BoundEffect();
  if (FUpdating || !effect) return false;
  // An effect that belongs to no shape has no document, and null is passed on.
  TdtpDocument* document = effect->Shape() ? effect->Shape()->Document() : nullptr;
  return FBindings.Apply(control, {effect}, document);
}

void TfrInlay::RefreshControls() {
  // Tests FEffect, not BoundEffect(), so the enabled state is shown for an effect of another class
  // too.
  if (!FEffect) {
    lbEnabled->clear();
    return;
  }
  const QString title = pnlEffectName->text();
  // Refreshes repeat, so the indent is added only when missing: "Bevel" gains two spaces once and
  // keeps just those.
  if (!title.startsWith("  ")) pnlEffectName->setText("  " + title);
  lbEnabled->setText(Host().Constant(FEffect->Enabled() ? "Enabled" : "Disabled"));
}

}  // namespace orv
