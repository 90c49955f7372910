#include "engine/edit/key_nudge.h"

#include <string>
#include <utility>

#include "engine/brackets.h"
#include "engine/document.h"

namespace orv {

namespace {

bool IsArrow(uint16_t key) { return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN; }

void Nudge(TdtpShape& s, uint16_t key, TShiftState shift, float step) {
  if (shift.Contains(ssCtrl)) {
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
  if (!doc.IsUndoing()) {
    doc.BeginHeldUndo();
    doc.SetAllowKeyInput(false);
  }
  const float step = doc.SnapToGrid() ? doc.DefaultGridSize() : shift.Contains(ssShift) ? 5.0f : 1.0f;
  TUpdateBracket update(doc);
  for (int i = 0; i < doc.SelectedCount(); ++i) {
    TdtpShape* s = doc.GetSelection(i);
    if (s && s->Name() != "BackGr") Nudge(*s, key, shift, step);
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
