/*
 * Scopes chain through a thread-local pointer to the innermost one, which takes the notes and
 * supplies the page text that PlaceInPage measures against.
 */
#include "engine/io/read_notes.h"

namespace orv {

namespace {
thread_local TPageReadNotes* gNotes = nullptr;
}  // namespace

TPageReadNotes::TPageReadNotes() : FOuter(gNotes) { gNotes = this; }
// Scopes must end on their own thread in reverse order of their start, or gNotes would point at a
// dead one.
TPageReadNotes::~TPageReadNotes() { gNotes = FOuter; }

void NoteDroppedShape(const std::string& why) {
  if (!gNotes) return;
  if (gNotes->DroppedShapes++ == 0) gNotes->DroppedReason = why;
}

bool ReadingAPage() { return gNotes != nullptr; }

std::optional<TPageTextPlace> PlaceInPage(std::string_view text) {
  if (!gNotes || !gNotes->Storage || gNotes->StreamId == 0 || gNotes->PageText.empty() || text.empty())
    return std::nullopt;
  const char* base = gNotes->PageText.data();
  // Compared as addresses: text from anywhere else is no place in the page.
  const auto at = reinterpret_cast<uintptr_t>(text.data()), from = reinterpret_cast<uintptr_t>(base);
  // Each subtraction follows the test that keeps it from wrapping: in a 100-byte page, offset 90
  // admits 10 bytes, not 11.
  if (at < from || at - from > gNotes->PageText.size() || text.size() > gNotes->PageText.size() - (at - from))
    return std::nullopt;
  return TPageTextPlace{gNotes->Storage, gNotes->StreamId, int64_t(at - from)};
}

void NoteDamagedPicture(const std::string& why) {
  if (!gNotes) return;
  if (gNotes->DamagedPictures++ == 0) gNotes->DamageReason = why;
}

}  // namespace orv
