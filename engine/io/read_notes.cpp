#include "engine/io/read_notes.h"

namespace orv {

namespace {
thread_local TPageReadNotes* gNotes = nullptr;
}  // namespace

TPageReadNotes::TPageReadNotes() : FOuter(gNotes) { gNotes = this; }
TPageReadNotes::~TPageReadNotes() { gNotes = FOuter; }

void NoteDroppedShape(const std::string& why) {
  if (!gNotes) return;
  if (gNotes->DroppedShapes++ == 0) gNotes->DroppedReason = why;
}

bool ReadingAPage() { return gNotes != nullptr; }

void NoteDamagedPicture(const std::string& why) {
  if (!gNotes) return;
  if (gNotes->DamagedPictures++ == 0) gNotes->DamageReason = why;
}

}  // namespace orv
