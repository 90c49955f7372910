/*
 * Builds the shell of a property panel, a title row over a scroll box, which derived panels fill
 * with controls.
 */
#include "panels/panel_base.h"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QScrollArea>
#include <QVBoxLayout>

#include "panels/panel_host.h"
#include "platform/rtl/scope.h"

namespace orv {

TPanelBase::TPanelBase(IPanelHost& host, QWidget* parent, const TScrollLook& look) : QFrame(parent), FHost(host) {
  FLines = new QVBoxLayout(this);
  FLines->setContentsMargins(0, 0, 0, 0);
  FLines->setSpacing(0);

  sPanel1 = new QScrollArea(this);
  sPanel1->setObjectName("sPanel1");
  sPanel1->setFrameShape(QFrame::NoFrame);
  sPanel1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sPanel1->setWidgetResizable(true);
  sPanel1->setProperty("skinSection", QString(look.Skin));
  auto* inside = new QWidget(sPanel1);
  inside->setObjectName(look.InsideName);
  FContent = new QVBoxLayout(inside);
  FContent->setContentsMargins(look.Margin, look.Margin, look.Margin, look.Margin);
  if (look.Spacing >= 0) FContent->setSpacing(look.Spacing);
  if (look.ControlsAtTop) FContent->addStretch();
  sPanel1->setWidget(inside);
  auto* margin = new QHBoxLayout;
  margin->setContentsMargins(0, 0, look.RightMargin, 0);
  margin->addWidget(sPanel1);
  // Stretch 1 gives the box the spare height; a title bar goes in with stretch 0.
  FLines->addLayout(margin, 1);
}

void TPanelBase::SetTitleBar(QWidget* bar, int rightMargin) {
  auto* margin = new QHBoxLayout;
  margin->setContentsMargins(0, 0, rightMargin, 0);
  margin->addWidget(bar);
  FLines->insertLayout(0, margin);
}

void TPanelBase::AddControl(QWidget* control) {
  const int count = FContent->count();
  QLayoutItem* last = count > 0 ? FContent->itemAt(count - 1) : nullptr;
  // With two controls and a stretch the count is 3 and item 2 is the spacer, so the new control
  // goes in at 2; without a stretch it is appended.
  FContent->insertWidget(last && last->spacerItem() ? count - 1 : count, control);
}

void TPanelBase::Refresh() {
  TRestore updating(FUpdating, true);
  RefreshControls();
}

// The base constructor cannot call this: LanguageSection is still pure virtual there and the
// derived controls do not exist yet.
void TPanelBase::Translate() { FHost.Translate(this, LanguageSection(), LanguageIgnore()); }

void TPanelBase::QuietControls() {
  // The search is recursive, so controls nested in others fall silent too; nothing unblocks them
  // afterwards.
  for (QObject* control : findChildren<QObject*>()) control->blockSignals(true);
}

}  // namespace orv
