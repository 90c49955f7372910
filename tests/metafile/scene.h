// Small pictures for the metafile tests: an EMF on a 96 dpi reference device whose
// frame is w x h device pixels, played 1:1 onto a transparent bitmap.
#pragma once

#include <memory>
#include <string>

#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "tests/support/metafile_writer.h"

namespace orv::test {

inline TEmfHeaderInfo PixelFrame(int32_t w, int32_t h) {
  TEmfHeaderInfo info;
  info.Bounds = {0, 0, w - 1, h - 1};
  // 0.01 mm at 96 dpi: 2540 / 96 per pixel.
  info.Frame = {0, 0, int32_t(w * 2540 / 96), int32_t(h * 2540 / 96)};
  return info;
}

// The picture played onto a w x h bitmap, its frame filling it.
inline std::unique_ptr<TBitmap32> Played(const std::vector<uint8_t>& bytes, int32_t w, int32_t h,
                                         const TMetafilePen* pen = nullptr, const TMetafileBrush* brush = nullptr,
                                         bool* ok = nullptr) {
  auto bitmap = std::make_unique<TBitmap32>(w, h);
  const TMetafile mf = TMetafile::Decode(bytes);
  const bool played = PlayMetafile(mf, *bitmap, {0, 0, w, h}, pen, brush);
  if (ok) *ok = played;
  return bitmap;
}

// Colour without alpha, for comparing probed pixels.
inline uint32_t Rgb(TColor32 c) { return c & 0xFFFFFF; }

}  // namespace orv::test
