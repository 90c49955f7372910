// Pictures from outside: any bytes through the metafile reader and player, into a small
// and a shape-sized bitmap, with and without the caller's own pen and brush. The last
// byte picks the bitmap and the overrides; the rest is the file. Playback must end on
// its own, inside the bitmap, whatever the records claim.
#include <cstdint>

#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "tests/fuzz/fuzz.h"

namespace orv::fuzz {

void FuzzMetafile(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return;
  const uint8_t control = data[size - 1];
  --size;
  Try([&] {
    const TMetafile picture = TMetafile::Decode(data, size);
    const bool large = control & 1;
    TBitmap32 bitmap(large ? 600 : 64, large ? 500 : 64);
    // Part of the frame reaching past the bitmap, as a shape's margins make it.
    const TRect dest = control & 8 ? TRect{-10, -10, bitmap.Width() + 10, bitmap.Height() / 2}
                                   : bitmap.BoundsRect();
    TBitmap32 pattern(3, 2);
    pattern.Clear(0xFF336699);
    const TMetafilePen pen{TMetafilePenStyle((control >> 4) % 7), (control >> 4) % 3, 0xFFFF0000,
                           TMetafileRop2::CopyPen};
    const TMetafileBrush brush{control & 32 ? TMetafileBrushStyle::Pattern : TMetafileBrushStyle::Hatched,
                               0xFF00FF00, THatch(control % 6), &pattern};
    PlayMetafile(picture, bitmap, dest, control & 2 ? &pen : nullptr, control & 4 ? &brush : nullptr);
  });
}

}  // namespace orv::fuzz
