#include "panels/effects/inlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "effects/effect.h"
#include "panels/panel_host.h"
#include "platform/rtl/scope.h"

namespace orv {

TfrInlay::TfrInlay(IPanelHost& host, QWidget* parent) : QFrame(parent), FHost(host) {
  setObjectName("frInlay");
  resize(451, 304);
  auto* lines = new QVBoxLayout(this);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);

  pnlEffectName = new QLabel(this);
  pnlEffectName->setObjectName("pnlEffectName");
  pnlEffectName->setFixedHeight(25);
  pnlEffectName->setContentsMargins(2, 2, 2, 2);
  pnlEffectName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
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
  lines->addWidget(pnlEffectName);

  sPanel1 = new QScrollArea(this);
  sPanel1->setObjectName("sPanel1");
  sPanel1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sPanel1->setWidgetResizable(true);
  sPanel1->setFrameShape(QFrame::NoFrame);
  sPanel1->setProperty("skinSection", QString("WEBBUTTON"));
  auto* inner = new QWidget(sPanel1);
  inner->setObjectName("sPanel1Contents");
  FContent = new QVBoxLayout(inner);
  FContent->setContentsMargins(6, 6, 6, 6);
  FContent->setSpacing(4);
  FContent->addStretch();
  sPanel1->setWidget(inner);
  lines->addWidget(sPanel1, 1);
  Translate();
}

TfrInlay::~TfrInlay() = default;

void TfrInlay::QuietControls() {
  for (QObject* control : findChildren<QObject*>()) control->blockSignals(true);
}

void TfrInlay::Translate() { FHost.Translate(this, LanguageSection()); }

void TfrInlay::BindEffect(TdtpEffect* effect) {
  FEffect = effect;
  FUpdating = true;
  TScopeExit done([this] { FUpdating = false; });
  RefreshControls();
}

void TfrInlay::RefreshControls() {
  if (!FEffect) {
    lbEnabled->clear();
    return;
  }
  const QString title = pnlEffectName->text();
  if (!title.startsWith("  ")) pnlEffectName->setText("  " + title);
  lbEnabled->setText(FHost.Constant(FEffect->Enabled() ? "Enabled" : "Disabled"));
}

}  // namespace orv
