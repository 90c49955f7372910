/*
 * Holds the behaviour common to the floating toolbars: building the window and its buttons, fading
 * it, and grouping or placing the changes it makes. ShowAt and Dim set a direction and a starting
 * opacity, then fadeTimer calls fadeTimerTimer until that end is reached. FFadingIn is the state
 * they share: it picks the timer's direction and keeps repeated Dim calls from restarting a fade.
 */
#include "app/toolbars/toolbar_window.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

#include "app/toolbars/toolbars_controller.h"
#include "effects/cmyk_effect.h"
#include "effects/effect_shape.h"

namespace orv {

TToolbarEdit::TToolbarEdit(TdtpDocument& document, bool bracketed) {
  if (!bracketed) return;
  FGroup.emplace(document);
  FUpdate.emplace(document);
}

// An unbracketed edit left both optionals empty, so nothing happens here.
void TToolbarEdit::Close() {
  if (FGroup) FGroup->Close();
  if (FUpdate) FUpdate->Close();
}

TdtpEffect* AddEffectBeforeProof(TdtpEffectShape& shape, const TEffectClassInfo* effectClass) {
  const int count = shape.EffectCount();
  // The count test keeps an empty chain from asking for index -1. With three effects and the CMYK
  // one last, the new effect goes in at 2 and the CMYK one moves to 3.
  if (count > 0 && EffectClassOf<TdtpCMYKEffect>()->Includes(*shape.GetEffects(count - 1)))
    return shape.InsertEffectOfClass(count - 1, effectClass, true);
  return shape.AddEffectOfClass(effectClass, true);
}

TToolbarWindow::TToolbarWindow(TToolbarsController& main, const char* name, const char* section, QSize client)
    : QWidget(&main.Window(), Qt::Tool | Qt::FramelessWindowHint), FMain(main), FSection(section) {
  // FSection keeps the pointer and not a copy, so the section text must outlive the window.
  setObjectName(name);
  setProperty("skinSection", QString("TOOLBAR"));
  // The pointer is over the page when the toolbar shows: the page keeps the keys.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(client);
  // The skin's buttons are padded for captions; these show a picture in a small square.
  setStyleSheet("QToolButton { padding: 1px; }");
  fadeTimer = new QTimer(this);
  fadeTimer->setObjectName("fadeTimer");
  fadeTimer->setInterval(1);
  connect(fadeTimer, &QTimer::timeout, this, &TToolbarWindow::fadeTimerTimer);
}

TdtpDocument& TToolbarWindow::Document() const { return FMain.Document; }

bool TToolbarWindow::Bracketed() const { return FMain.Document.ShapeCount() >= 2; }

QToolButton* TToolbarWindow::AddButton(const char* name, const QString& hint) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  // A click leaves the keyboard focus where it was.
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedSize(26, 26);
  button->setIconSize(QSize(20, 20));
  return button;
}

void TToolbarWindow::Translate() { FMain.LanguageManager.Translate(this, FSection); }

void TToolbarWindow::SetOpacity(int value) {
  FOpacity = value;
  setWindowOpacity(value / 255.0);
}

// Called on a visible toolbar, this drops it back to faint and fades it in again.
void TToolbarWindow::ShowAt(int top, int left) {
  move(left, top);
  SetOpacity(FaintOpacity);
  FFadingIn = true;
  fadeTimer->start();
  if (isHidden()) show();
}

void TToolbarWindow::Dim(int top, int left) {
  move(left, top);
  // Fading out, or faint already: it stays on its way down.
  if (!FFadingIn) return;
  SetOpacity(FullOpacity);
  FFadingIn = false;
  fadeTimer->start();
}

// Steps of 10 run 55, 65 .. 245, then jump to 255; downwards 255 .. 65, then 55. The next tick
// finds the end and stops the timer.
void TToolbarWindow::fadeTimerTimer() {
  if (FFadingIn) {
    if (FOpacity >= FullOpacity) fadeTimer->stop();
    else SetOpacity(FOpacity > 244 ? FullOpacity : FOpacity + 10);
  } else {
    if (FOpacity < 56) fadeTimer->stop();
    else SetOpacity(FOpacity < 66 ? FaintOpacity : FOpacity - 10);
  }
}

void TToolbarWindow::sBitBtn1Click() { hide(); }

void TToolbarWindow::hideEvent(QHideEvent* event) {
  fadeTimer->stop();
  QWidget::hideEvent(event);
}

}  // namespace orv
