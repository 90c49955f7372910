// The floating text toolbar: font, size, bold, italic and underline, colour, the text
// itself and a shadow for the focused text shape, above it on the page.
#pragma once

#include "app/toolbars/toolbar_window.h"

class QComboBox;
class QLineEdit;

namespace orv {

class NumField;
class TdtpTextBaseShape;
class TsColorSelectEx;

class TfrmTextSettings : public TToolbarWindow {
  Q_OBJECT
public:
  static constexpr int MinSize = 1, MaxSize = 250;

  explicit TfrmTextSettings(TToolbarsController& main);

  // Filled from the focused shape first.
  void ShowAt(int top, int left) override;
  // The controls from the focused text shape, with their change handlers quiet.
  void LoadFromShape();
  // Set while the controls are filled: their handlers do nothing meanwhile.
  bool Loading() const { return FLoading; }

  void cbbFontNameChange();
  void edFontHeightPtsChange();
  void edFontHeightPtsExit();
  void edFontHeightPtsKeyDown(int key);
  void edFontHeightPtsStep(int direction);
  void edtextChange();
  void edtextEnter();
  void edtextExit();
  void edtextMouseEnter();
  void edtextMouseLeave();
  void sBitBoldClick();
  void sBitItalClick();
  void sBitUnderClick();
  void sColorSelect1Change();
  void sBitBtn2Click();

  QToolButton *sBitBold = nullptr, *sBitItal = nullptr, *sBitUnder = nullptr;
  QComboBox* cbbFontName = nullptr;
  NumField* edFontHeightPts = nullptr;
  QLineEdit* edtext = nullptr;
  TsColorSelectEx* sColorSelect1 = nullptr;
  QToolButton* sBitBtn2 = nullptr;  // Add Shadow

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TdtpTextBaseShape* FocusedText() const;
  // change on the focused text shape inside the edit brackets; nothing while loading.
  template <class F> void Apply(F change);
  // The size typed, clamped: applied, and shown when show is set.
  void ApplySize(bool show);
  void StyleClick(QToolButton* button, uint8_t bit);
  // The document takes no keys while the pointer is over the text edit or it has the focus.
  void FollowTextEdit();

  bool FLoading = false, FOverText = false, FTextFocused = false;
};

}  // namespace orv
