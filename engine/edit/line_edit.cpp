#include "engine/edit/line_edit.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include "platform/rtl/strings.h"

namespace orv {

namespace {

constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';

// Case mapping by the Unicode rules of the C.UTF-8 locale (not the process locale,
// which may be plain "C"); one code point maps to one, as the editor's positions need.
locale_t CaseLocale() {
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

char32_t MapCase(char32_t c, bool upper) {
  const locale_t loc = CaseLocale();
  if (loc == static_cast<locale_t>(nullptr)) {
    if (upper && c >= U'a' && c <= U'z') return c - 32;
    if (!upper && c >= U'A' && c <= U'Z') return c + 32;
    return c;
  }
  return static_cast<char32_t>(upper ? towupper_l(static_cast<wint_t>(c), loc) : towlower_l(static_cast<wint_t>(c), loc));
}

std::u16string ApplyCharCase(const std::u16string& s, uint8_t charCase) {
  if (charCase != 1 && charCase != 2) return s;
  const bool upper = charCase == 1;
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      const char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
      const char32_t m = MapCase(cp, upper);
      if (m >= 0x10000) {
        out += static_cast<char16_t>(0xD800 + ((m - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((m - 0x10000) & 0x3FF));
      } else {
        // Mapping left the supplementary planes: keep the pair as it was, so that
        // the text keeps its length in units.
        out += u;
        out += s[i + 1];
      }
      ++i;
      continue;
    }
    const char32_t m = (u >= 0xD800 && u <= 0xDFFF) ? u : MapCase(u, upper);
    out += m < 0x10000 && !(m >= 0xD800 && m <= 0xDFFF) ? static_cast<char16_t>(m) : u;
  }
  return out;
}

int32_t Len(const std::u16string& s) { return static_cast<int32_t>(s.size()); }

}  // namespace

void TdtpLineEdit::SetCaretPos(int32_t value) {
  if (value == FCaretPos) return;
  FCaretPos = value;
  Change();
}

void TdtpLineEdit::SetText(const std::u16string& value) {
  if (value != FText) {
    FText = value;
    FCaretPos = Len(FText);
    FSelStart = 0;
    FSelLength = 0;
  }
  Change();
}

void TdtpLineEdit::BoundPositions() {
  const int32_t n = Len(FText);
  FCaretPos = std::clamp(FCaretPos, 0, n);
  FSelStart = std::clamp(FSelStart, 0, n);
  FSelLength = std::clamp(FSelLength, 0, n - FSelStart);
}

void TdtpLineEdit::ClampPositions() {
  if (FMaxLength > 0 && Len(FText) > FMaxLength) FText.resize(size_t(FMaxLength));
  BoundPositions();
}

std::u16string TdtpLineEdit::GetSelText() const {
  const int32_t n = Len(FText);
  const int32_t start = std::clamp(FSelStart, 0, n);
  const int32_t len = std::clamp(FSelLength, 0, n - start);
  return FText.substr(size_t(start), size_t(len));
}

void TdtpLineEdit::DeleteSelection() {
  BoundPositions();
  FText.erase(size_t(FSelStart), size_t(FSelLength));
  FSelLength = 0;
}

std::u16string TdtpLineEdit::CutSelText() {
  std::u16string cut = GetSelText();
  DeleteSelection();
  return cut;
}

int32_t TdtpLineEdit::GetNewCaretPos(int32_t pos, uint16_t key) {
  if (OnGetCaretPos) return OnGetCaretPos(this, pos, key);
  switch (key) {
    case VK_END: return Len(FText);
    case VK_HOME: return 0;
    case VK_LEFT:
    case VK_UP: return pos - 1;
    case VK_RIGHT:
    case VK_DOWN: return pos + 1;
    default: return pos;
  }
}

void TdtpLineEdit::InsertText(const std::u16string& s) {
  const std::u16string t = ApplyCharCase(s, FCharCase);
  BoundPositions();
  if (FSelLength > 0) {
    DeleteSelection();
    FText.insert(size_t(FSelStart), t);
    FCaretPos = FSelStart + Len(t);
  } else {
    FText.insert(size_t(FCaretPos), t);
    FCaretPos += Len(t);
  }
}

void TdtpLineEdit::KeyDown(uint16_t& key, TShiftState shift) {
  switch (key) {
    case VK_BACK:
    case VK_DELETE:
      BoundPositions();
      if (FSelLength > 0) {
        DeleteSelection();
        FCaretPos = FSelStart;
      } else if (key == VK_BACK) {
        if (FCaretPos > 0) {
          const char16_t gone = FText[size_t(FCaretPos - 1)];
          FText.erase(size_t(FCaretPos - 1), 1);
          --FCaretPos;
          // A line break is CR LF and goes in one stroke; a CR before anything else
          // is a character of its own and stays.
          if (gone == LF && FCaretPos > 0 && FText[size_t(FCaretPos - 1)] == CR) {
            FText.erase(size_t(FCaretPos - 1), 1);
            --FCaretPos;
          }
        }
      } else if (FCaretPos < Len(FText)) {
        FText.erase(size_t(FCaretPos), 1);
      }
      break;
    case VK_RETURN:
      InsertText(u"\r\n");
      break;
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      BoundPositions();
      // A move never leaves the text: from the first position Shift+Left selects nothing.
      const int32_t p = std::clamp(GetNewCaretPos(FCaretPos, key), 0, Len(FText));
      if (shift.Contains(ssShift)) {
        if (FSelLength == 0) FSelStart = FCaretPos;
        const int32_t d = p - FCaretPos;
        if (FCaretPos == FSelStart) {
          FSelStart += d;
          FSelLength -= d;
        } else if (FCaretPos == FSelStart + FSelLength) {
          FSelLength += d;
        }
        FCaretPos += d;
      } else {
        FSelLength = 0;
        FCaretPos = p;
      }
      if (FSelLength < 0) {
        FSelStart += FSelLength;
        FSelLength = -FSelLength;
      }
      break;
    }
    default:
      return;
  }
  ClampPositions();
  Change();
}

void TdtpLineEdit::KeyPress(char16_t& key) {
  switch (key) {
    case 3:  // Ctrl+C: without a selection there is nothing to copy, and the clipboard keeps its text
      if (GetSelText().size() > 0) {
        Clipboard().Clear();
        Clipboard().SetText(Utf16ToUtf8(GetSelText()));
      }
      break;
    case 22:  // Ctrl+V: an empty clipboard pastes nothing and leaves the selection
      if (Clipboard().HasText() && !Clipboard().GetText().empty()) InsertText(Utf8ToUtf16(Clipboard().GetText()));
      break;
    case 24:  // Ctrl+X: as Ctrl+C, nothing to cut leaves caret and clipboard alone
      if (GetSelText().size() > 0) {
        BoundPositions();
        FCaretPos = FSelStart;
        Clipboard().Clear();
        Clipboard().SetText(Utf16ToUtf8(CutSelText()));
      }
      break;
    default:
      if (key >= 32) InsertText(std::u16string(1, key));
      break;
  }
  ClampPositions();
  Change();
}

void TdtpLineEdit::KeyUp(uint16_t&, TShiftState) {}

void TdtpLineEdit::ClearSelection() {
  if (FSelLength <= 0) return;
  FSelStart = 0;
  FSelLength = 0;
  Change();
}

void TdtpLineEdit::SelectAll() {
  FCaretPos = Len(FText);
  FSelStart = 0;
  FSelLength = Len(FText);
  Change();
}

}  // namespace orv
