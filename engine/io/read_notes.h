// What the reading of a stored page met and let pass, so that the page can say so
// instead of losing it in silence: shapes that could not be read (left out of the page)
// and pictures whose stored bytes came damaged (kept, shown as missing pictures). A
// page's read collects them on its own thread while a TPageReadNotes scope lives;
// readers outside a page's read note nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

class TsdStorage;

struct TPageReadNotes {
  int DroppedShapes = 0;
  std::string DroppedReason;  // the first one's
  int DamagedPictures = 0;
  std::string DamageReason;   // the first one's
  // The page's stored text as the parser reads it in place, and the stream it came
  // from (its storage and Id): a reader can tell where in that stream a piece of the
  // text lies (PlaceInPage).
  std::string_view PageText;
  TsdStorage* Storage = nullptr;
  uint64_t StreamId = 0;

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

// Where a piece of the text of the page being read lies in its stored stream; nullopt
// outside a page's read or for text that is not the page's own (a copy).
struct TPageTextPlace {
  TsdStorage* Storage;
  uint64_t StreamId;
  int64_t Offset;
};
std::optional<TPageTextPlace> PlaceInPage(std::string_view text);

}  // namespace orv
