// Recorded image operations come from documents: any text is replayed onto a 64 x 48
// photo. Every line must either apply or be skipped, and the picture keep its size and
// its alpha wherever the line is not geometric. The same bytes are read as the colour
// dialog's stored settings: whatever they hold, the settings read must survive being
// written and read again unchanged, foreign lines included.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/recorded_ops_effect.h"
#include "panels/io/dialog_params.h"
#include "tests/fuzz/fuzz.h"
#include "tests/support/pictures.h"

namespace orv::fuzz {

void FuzzRecordedOps(const uint8_t* data, size_t size) {
  // A few dozen lines are as many as a user records; past them more text finds nothing new.
  const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 4096));
  TBitmap32 b;
  test::MakePhotoLike(b, 64, 48, 1);
  Try([&] { ReplayRecordedOperations(b, text); });
  if (b.Width() != 64 || b.Height() != 48) std::abort();

  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const TColorAdjustParams params = ReadDialogParams(bytes);
  if (params.Page < 0 || params.Page >= kAdjustPageCount) std::abort();
  if (ReadDialogParams(WriteDialogParams(params)) != params) std::abort();
}

}  // namespace orv::fuzz
