// What the two floating toolbars share: a frameless tool window over the main window
// (not over other windows) that fades between a faint and a full look on a 1 ms timer,
// placed above the selected shape by the main window, and the edit bracket their
// changes run in.
#pragma once

#include <QWidget>

#include <optional>

#include "engine/brackets.h"
#include "engine/document.h"

class QTimer;
class QToolButton;

namespace orv {

class TdtpEffect;
class TdtpEffectShape;
class TToolbarsController;
struct TEffectClassInfo;

// One toolbar change as one undo step and one change notification: BeginUndo then
// BeginUpdate, closed EndUndo then EndUpdate, however the change is left. Unbracketed,
// it does nothing: a page of one shape records its changes one by one.
class TToolbarEdit {
public:
  TToolbarEdit(TdtpDocument& document, bool bracketed);
  // The normal way out: the brackets close and what they raise goes on.
  void Close();

private:
  // Destroyed in the reverse order: the undo group closes before the update does.
  std::optional<TUpdateBracket<TdtpDocument>> FUpdate;
  std::optional<TUndoGroup<TdtpDocument>> FGroup;
};

// A new enabled effect of the class on shape: before the last effect when that is a CMYK
// preview (which shows the whole chain as it prints, so it stays last), else appended.
TdtpEffect* AddEffectBeforeProof(TdtpEffectShape& shape, const TEffectClassInfo* effectClass);

class TToolbarWindow : public QWidget {
  Q_OBJECT
public:
  static constexpr int FaintOpacity = 55, FullOpacity = 255;

  // client: the window's fixed size; section: its language section.
  TToolbarWindow(TToolbarsController& main, const char* name, const char* section, QSize client);

  // Moves there (global pixels) and fades in from the faint look; shown when hidden.
  virtual void ShowAt(int top, int left);
  // Moves there and, unless already fading out, fades out from the full look.
  void Dim(int top, int left);
  // Hidden, its fade stopped.
  void sBitBtn1Click();

  // One step of the fade; the timer stops at either end.
  void fadeTimerTimer();
  bool FadingIn() const { return FFadingIn; }
  // 0 .. 255, what setWindowOpacity was last given.
  int Opacity() const { return FOpacity; }

  QTimer* fadeTimer = nullptr;
  QToolButton* sBitBtn1 = nullptr;  // "X", closes

protected:
  // Both brackets only when the current page holds two shapes or more.
  bool Bracketed() const;
  TdtpDocument& Document() const;
  // A flat button of the row, named as the language file names it.
  QToolButton* AddButton(const char* name, const QString& hint);
  // The language section, applied now; the main window applies it again on each change.
  void Translate();
  void hideEvent(QHideEvent* event) override;

  TToolbarsController& FMain;

private:
  void SetOpacity(int value);

  const char* FSection;
  int FOpacity = FullOpacity;
  bool FFadingIn = false;
};

}  // namespace orv
