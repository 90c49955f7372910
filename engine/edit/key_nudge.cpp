#include "engine/edit/key_nudge.h"

#include <string>
#include <utility>

#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/edit/z_order.h"

namespace orv {

namespace {

bool IsArrow(uint16_t key) { return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN; }

// Only the modifier keys decide what an arrow does: a mouse button held meanwhile does
// not turn a move into something else.
constexpr TShiftState kModifiers = ssShift | ssAlt | ssCtrl;

void Nudge(TdtpShape& s, uint16_t key, TShiftState modifiers, float step) {
  // Ctrl alone turns; Ctrl with Shift or Alt is a move like any other state, so that a
  // slip of the finger never rotates a layout that was being aligned.
  if (modifiers == TShiftState(ssCtrl)) {
    if (!s.AllowRotate) return;
    switch (key) {
      case VK_LEFT: s.RotateAroundCenter(s.DocAngle() + 1); break;
      case VK_RIGHT: s.RotateAroundCenter(s.DocAngle() - 1); break;
      case VK_UP: s.SetMirrored(!s.Mirrored()); break;
      default: s.SetFlipped(!s.Flipped()); break;
    }
    return;
  }
  if (!s.AllowMove) return;
  const float dx = key == VK_LEFT ? -step : key == VK_RIGHT ? step : 0;
  const float dy = key == VK_UP ? -step : key == VK_DOWN ? step : 0;
  s.MoveTo(s.DocLeft() + dx, s.DocTop() + dy);
}

}  // namespace

void DocumentKeyDown(TdtpDocument& doc, uint16_t& key, TShiftState shift) {
  if (key == VK_DELETE) {
    if (doc.HasSelection()) doc.DeleteSelection();
    return;
  }
  if (!IsArrow(key)) return;
  // The background holds the page still: while it has the focus the arrows leave the
  // whole selection alone. A background that is merely selected under another focused
  // shape goes with the rest, as far as its own AllowMove lets it.
  if (!doc.HasSelection()) return;
  if (const TdtpShape* focused = doc.FocusedShape(); focused && IsBackground(*focused)) return;
  if (!doc.IsUndoing()) {
    doc.BeginHeldUndo();
    doc.SetAllowKeyInput(false);
  }
  const TShiftState modifiers = shift & kModifiers;
  const float step = doc.SnapToGrid() ? doc.DefaultGridSize() : modifiers == TShiftState(ssShift) ? 5.0f : 1.0f;
  TUpdateBracket update(doc);
  for (int i = 0; i < doc.SelectedCount(); ++i) {
    if (TdtpShape* s = doc.GetSelection(i)) Nudge(*s, key, modifiers, step);
  }
  update.Close();
}

void DocumentKeyUp(TdtpDocument& doc, uint16_t& key, TShiftState /*shift*/, const std::function<void()>& refresh) {
  if (!IsArrow(key) || !doc.IsUndoing()) return;
  doc.EndHeldUndo();
  doc.SetAllowKeyInput(true);
  if (refresh) refresh();
}

void InstallKeyNudge(TdtpDocument& doc, std::function<void()> refresh) {
  doc.OnKeyDown = [&doc](TControl*, uint16_t& key, TShiftState shift) { DocumentKeyDown(doc, key, shift); };
  doc.OnKeyUp = [&doc, refresh = std::move(refresh)](TControl*, uint16_t& key, TShiftState shift) {
    DocumentKeyUp(doc, key, shift, refresh);
  };
}

}  // namespace orv
