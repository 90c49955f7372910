// Aligning the selected shapes by their rotated bounding boxes. The searches start at
// the page's edges (0 and the page size), so a selection wholly off one side of the
// page aligns at that edge. Each alignment is one undo step.
#include <algorithm>

#include "engine/brackets.h"
#include "engine/document.h"

namespace orv {

namespace {

enum class TAxis { Horizontal, Vertical };
enum class TEdge { Low, Middle, High };

void Align(TdtpDocument& doc, TAxis axis, TEdge edge) {
  doc.CheckNotWorking();
  TUndoGroup undo(doc);
  const bool h = axis == TAxis::Horizontal;
  float low = h ? doc.PageWidth() : doc.PageHeight(), high = 0;
  for (int i = 0; i < doc.SelectedCount(); ++i) {
    const TFloatRect b = doc.GetSelection(i)->GetBoundsRect(false);
    low = std::min(low, h ? b.Left : b.Top);
    high = std::max(high, h ? b.Right : b.Bottom);
  }
  const float middle = (low + high) / 2;
  for (int i = 0; i < doc.SelectedCount(); ++i) {
    TdtpShape* s = doc.GetSelection(i);
    const TFloatRect b = s->GetBoundsRect(false);
    const float size = h ? b.Right - b.Left : b.Bottom - b.Top;
    switch (edge) {
      case TEdge::Low: h ? s->SetBoundsLeft(low) : s->SetBoundsTop(low); break;
      case TEdge::High: h ? s->SetBoundsRight(high) : s->SetBoundsBottom(high); break;
      case TEdge::Middle: h ? s->SetBoundsLeft(middle - size / 2) : s->SetBoundsTop(middle - size / 2); break;
    }
  }
  undo.Close();
}

}  // namespace

void TdtpDocument::AlignLeft() { Align(*this, TAxis::Horizontal, TEdge::Low); }
void TdtpDocument::AlignCenter() { Align(*this, TAxis::Horizontal, TEdge::Middle); }
void TdtpDocument::AlignRight() { Align(*this, TAxis::Horizontal, TEdge::High); }
void TdtpDocument::AlignTop() { Align(*this, TAxis::Vertical, TEdge::Low); }
void TdtpDocument::AlignMiddle() { Align(*this, TAxis::Vertical, TEdge::Middle); }
void TdtpDocument::AlignBottom() { Align(*this, TAxis::Vertical, TEdge::High); }

}  // namespace orv
