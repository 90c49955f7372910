// What the reading of a stored page met and let pass, so that the page can say so
// instead of losing it in silence: shapes that could not be read (left out of the page)
// and pictures whose stored bytes came damaged (kept, shown as missing pictures). A
// page's read collects them on its own thread while a TPageReadNotes scope lives;
// readers outside a page's read note nothing.
#pragma once

#include <string>

namespace orv {

struct TPageReadNotes {
  int DroppedShapes = 0;
  std::string DroppedReason;  // the first one's
  int DamagedPictures = 0;
  std::string DamageReason;   // the first one's

  TPageReadNotes();
  ~TPageReadNotes();
  TPageReadNotes(const TPageReadNotes&) = delete;
  TPageReadNotes& operator=(const TPageReadNotes&) = delete;

private:
  TPageReadNotes* FOuter;
};

void NoteDroppedShape(const std::string& why);
void NoteDamagedPicture(const std::string& why);
// Whether a page's read is collecting notes on this thread: a reader that would keep
// damaged bytes for a page refuses them elsewhere (a style, a pasted shape).
bool ReadingAPage();

}  // namespace orv
