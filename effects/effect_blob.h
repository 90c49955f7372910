// An effect as one self-contained byte string: the image streams its pictures occupy
// in the document storage, then its XML under the root "effect". A deleted effect
// travels in its undo record so.
#pragma once

#include <string>

#include "effects/effect.h"
#include "engine/shape_blob.h"

namespace orv {

// The blob of the effect; without an owner with a document storage it holds no
// streams (it starts with a count of 0).
std::string SaveEffectToBlob(TdtpEffect& effect);

// Reads the effect back from a blob, its pictures into its owner's storage as a shape
// blob's are (scratch streams only; a taken name gets a fresh one). Nothing for an
// empty blob; a damaged one raises before the effect or the storage changes.
void LoadEffectFromBlob(TdtpEffect& effect, const std::string& blob);
// The same for a blob already taken apart (ReadArchiveBlob), so that a caller can
// refuse a damaged one before it places the effect.
void LoadEffectFromBlob(TdtpEffect& effect, TArchiveBlob& parts);

}  // namespace orv
