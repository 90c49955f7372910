// The window-less text editor behind in-place editing of text shapes: a string with
// a caret and a selection, changed by keys and clipboard commands, reporting every
// change through OnChange. It draws nothing; its owner draws caret and selection and
// may replace the caret movement (multi-line text) through OnGetCaretPos.
// Positions count UTF-16 units: 0 before the first, Text().size() after the last.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/clipboard.h"
#include "platform/ui/keys.h"

namespace orv {

class TdtpLineEdit {
public:
  TdtpLineEdit() = default;
  virtual ~TdtpLineEdit() = default;

  int32_t CaretPos() const { return FCaretPos; }
  void SetCaretPos(int32_t value);  // stored as given; OnChange when it differs
  // 0 as typed, 1 upper case, 2 lower case; applies to text inserted from then on.
  uint8_t CharCase() const { return FCharCase; }
  void SetCharCase(uint8_t value) { FCharCase = value; }
  // 0: no limit; else the text is cut to this many units after each key.
  int32_t MaxLength() const { return FMaxLength; }
  void SetMaxLength(int32_t value) { FMaxLength = value; }
  int32_t SelLength() const { return FSelLength; }
  void SetSelLength(int32_t value) { FSelLength = value; }
  int32_t SelStart() const { return FSelStart; }
  void SetSelStart(int32_t value) { FSelStart = value; }
  const std::u16string& Text() const { return FText; }
  // A different text puts the caret after it and drops the selection; OnChange always.
  void SetText(const std::u16string& value);

  // The clipboard of Ctrl+C, Ctrl+V and Ctrl+X: the process clipboard unless one is set.
  IClipboard& Clipboard() const { return FClipboard ? *FClipboard : ::orv::Clipboard(); }
  void SetClipboard(IClipboard* clipboard) { FClipboard = clipboard; }

  // Cuts the text to MaxLength and brings caret and selection into the text.
  void ClampPositions();
  std::u16string GetSelText() const;
  // The selected text, deleted from the text; no selection is left.
  std::u16string CutSelText();
  // OnGetCaretPos when assigned; else End gives the length, Home 0, Left and Up one
  // back, Right and Down one on. Other keys leave the position.
  int32_t GetNewCaretPos(int32_t pos, uint16_t key);
  // The text (in the CharCase) at the caret, or in place of the selection; the caret
  // ends after it. No clamping and no change event of its own.
  void InsertText(const std::u16string& s);
  void ClearSelection();
  void SelectAll();

  // Backspace, Delete, Enter and the caret keys (Shift extends the selection).
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  // Ctrl+C (3), Ctrl+V (22), Ctrl+X (24) and typed characters from space upwards.
  virtual void KeyPress(char16_t& key);
  virtual void KeyUp(uint16_t& key, TShiftState shift);

  std::function<int32_t(TdtpLineEdit* sender, int32_t pos, uint16_t key)> OnGetCaretPos;
  std::function<void(TdtpLineEdit* sender)> OnChange;

private:
  void Change() { if (OnChange) OnChange(this); }
  // Caret and selection within the text, without cutting it: every edit starts from
  // positions that exist, whatever a caller stored.
  void BoundPositions();
  void DeleteSelection();

  int32_t FCaretPos = 0;
  uint8_t FCharCase = 0;
  int32_t FMaxLength = 0;
  int32_t FSelLength = 0;
  int32_t FSelStart = 0;
  std::u16string FText;
  IClipboard* FClipboard = nullptr;
};

}  // namespace orv
