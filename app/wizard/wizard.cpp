/*
 * Moves a tab control through its pages as the steps of a dialog. A click on Next or Back asks the
 * owner's Before handler, changes the step counter and the shown page together, calls the After
 * handler and then sets the buttons anew. The counter decides whether a move fits the range, while
 * the button states follow the page actually shown. SetPageCtrl starts the counter at the first
 * index, so that index is set before it.
 */
#include "app/wizard/wizard.h"

#include <QApplication>
#include <QIcon>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

namespace orv {

TWizard::TWizard(QObject* parent) : QObject(parent) {}

TWizard::~TWizard() {
  if (OnDestroy) OnDestroy(this);
}

void TWizard::SetPageCtrl(QTabWidget* pages) {
  FPageCtrl = pages;
  if (!pages) return;
  ShowPage(FFirstIndex);
  ShowTabs();
  FCanNext = FCanPrior = true;
  FCurrIndex = FFirstIndex;
}

void TWizard::SetFirstIndex(int value) {
  FFirstIndex = value;
  ShowPage(value);
}

void TWizard::SetDesigner(bool value) {
  FDesigner = value;
  ShowTabs();
  if (!value) ShowPage(FFirstIndex);
}

void TWizard::ShowPage(int index) {
  if (FPageCtrl && index >= 0 && index < FPageCtrl->count()) FPageCtrl->setCurrentIndex(index);
}

void TWizard::ShowTabs() {
  if (FPageCtrl) FPageCtrl->tabBar()->setVisible(FDesigner);
}

void TWizard::SetNext(QPushButton* button) {
  // Cuts every connection from the old button to this object, so setting the same button twice
  // does not make one click move two steps.
  if (FNext) disconnect(FNext, nullptr, this, nullptr);
  FNext = button;
  if (!button) return;
  button->setDefault(true);
  connect(button, &QPushButton::clicked, this, &TWizard::NextClick);
  LoadGlyphs();
}

void TWizard::SetPrior(QPushButton* button) {
  if (FPrior) disconnect(FPrior, nullptr, this, nullptr);
  FPrior = button;
  if (!button) return;
  button->setEnabled(false);
  connect(button, &QPushButton::clicked, this, &TWizard::PriorClick);
  LoadGlyphs();
}

void TWizard::SetFinish(QPushButton* button) {
  if (FFinish) disconnect(FFinish, nullptr, this, nullptr);
  FFinish = button;
  if (!button) return;
  button->setEnabled(false);
  connect(button, &QPushButton::clicked, this, [this] {
    if (OnFinishClick) OnFinishClick(FFinish);
  });
  LoadGlyphs();
}

void TWizard::SetDefImages(bool value) {
  FDefImages = value;
  LoadGlyphs();
}

void TWizard::LoadGlyphs() {
  // The program carries no pictures of its own for the three: the style's arrows and
  // its apply mark stand for them.
  const struct {
    QPushButton* Button;
    QStyle::StandardPixmap Glyph;
    const char* Caption;
  } buttons[] = {{FNext, QStyle::SP_ArrowForward, "Next"},
                 {FFinish, QStyle::SP_DialogApplyButton, "Finish"},
                 {FPrior, QStyle::SP_ArrowBack, "Back"}};
  for (const auto& b : buttons) {
    if (!b.Button) continue;
    if (!FDefImages) {
      b.Button->setIcon(QIcon());
      continue;
    }
    b.Button->setIcon(QApplication::style()->standardIcon(b.Glyph));
    // An object name has to be set before the button is handed over, as the caption is compared
    // with it here.
    if (b.Button->text() == b.Button->objectName()) b.Button->setText(b.Caption);
  }
}

int TWizard::LastStep() const {
  if (FLastIndex != -1 || !FPageCtrl) return FLastIndex;
  // With four pages and no last index set, this gives 3.
  return FPageCtrl->count() - 1;
}

void TWizard::NextClick() {
  if (!FPageCtrl) return;
  // The handler gets the stored flag itself: a refusal stays until a handler sets it true or Back
  // is clicked.
  if (BeforeNext) BeforeNext(this, FPageCtrl->currentIndex(), FCanNext);
  if (FCanNext && FCurrIndex < LastStep()) {
    ++FCurrIndex;
    ShowPage(FCurrIndex);
    if (AfterNext) AfterNext(this, FCurrIndex);
  }
  FCanPrior = true;
  // Runs after AfterNext, so it overrides any enabling of these buttons done there.
  UpdateButtons();
}

void TWizard::PriorClick() {
  if (!FPageCtrl) return;
  if (BeforePrior) BeforePrior(this, FPageCtrl->currentIndex(), FCanPrior);
  if (FCanPrior && FCurrIndex > FFirstIndex) {
    --FCurrIndex;
    ShowPage(FCurrIndex);
    if (AfterPrior) AfterPrior(this, FCurrIndex);
  }
  FCanNext = true;
  UpdateButtons();
}

void TWizard::UpdateButtons() {
  if (!FPageCtrl) return;
  const int page = FPageCtrl->currentIndex();
  const bool last = page == LastStep();
  if (FFinish) FFinish->setEnabled(last);
  if (FNext) FNext->setEnabled(!last);
  // On page 0 of four with first index 0, only Next is enabled; on page 3, Finish and Back.
  if (FPrior) FPrior->setEnabled(page > FFirstIndex);
}

}  // namespace orv
