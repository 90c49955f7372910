// The counts behind the histogram dialog: a shape rendered at one pixel a millimetre
// (cheap even for a page-sized shape), its red, green and blue bins over every pixel,
// transparent ones included in the matte colour they hold, and a grey series mixed
// from the three; and the automatic levels effect the dialog adds from it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace orv {

class TBitmap32;
class TdtpBrightContrEffect;
class TdtpEffectShape;
class TdtpShape;

struct THistogram {
  std::array<uint32_t, 256> Red{}, Green{}, Blue{}, Gray{};
};

// The shape alone at Round(width) x Round(height) pixels for the transparent device,
// without margin; nullptr when that is no picture (a side under half a millimetre).
std::unique_ptr<TBitmap32> RenderHistogramBitmap(TdtpShape& shape);

// Every pixel counted in its channels' bins (alpha ignored); grey[i] is
// (21 blue[i] + 174 green[i] + 61 red[i]) div 256, a mix of the channel series rather
// than a count of grey pixels.
THistogram CountHistogram(const TBitmap32& bitmap);

// A new brightness/contrast effect with the levels of the grey series, put where the
// chain editor puts a new effect: before a final CMYK proof, which stays last, else at
// the end; one undo step.
TdtpBrightContrEffect* AddLevelsEffect(TdtpEffectShape& shape, const std::array<uint32_t, 256>& gray);

}  // namespace orv
