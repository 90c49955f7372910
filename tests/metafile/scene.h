// Small pictures for the metafile tests: an EMF on a 96 dpi reference device whose
// frame is w x h device pixels, played 1:1 onto a transparent bitmap; and the objects a
// scene selects, written alike by any of the four writers.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "tests/support/metafile_writer.h"
#include "tests/support/uemf/uemf_writer.h"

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

// Colours as the probes compare them (0xRRGGBB), and as the records carry them.
constexpr uint32_t kRgbRed = 0xFF0000, kRgbGreen = 0x00FF00, kRgbBlue = 0x0000FF, kRgbYellow = 0xFFFF00;
constexpr uint32_t RefOf(uint32_t rgb) { return ColorRef(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)); }

// The older Windows format's writers: objects by handle, no stock objects.
template <class W>
constexpr bool kWmfWriter = std::is_same_v<std::decay_t<W>, TWmfWriter> || std::is_same_v<std::decay_t<W>, TUemfWmfWriter>;

// A solid brush or a pen selected: into the given slot in the enhanced format, at the
// lowest free handle in the older one.
template <class W> void SelectBrush(W& w, uint32_t slot, uint32_t rgb) {
  if constexpr (kWmfWriter<W>) {
    w.SelectObject(w.CreateBrush(uint16_t(mf::BS_SOLID), RefOf(rgb)));
  } else {
    w.CreateBrush(slot, mf::BS_SOLID, RefOf(rgb));
    w.SelectObject(slot);
  }
}
template <class W> void SelectPen(W& w, uint32_t slot, uint32_t style, int width, uint32_t rgb) {
  if constexpr (kWmfWriter<W>) {
    w.SelectObject(w.CreatePen(uint16_t(style), int16_t(width), RefOf(rgb)));
  } else {
    w.CreatePen(slot, style, width, RefOf(rgb));
    w.SelectObject(slot);
  }
}
template <class W> void SelectNoBrush(W& w) {
  if constexpr (kWmfWriter<W>) w.SelectObject(w.CreateBrush(uint16_t(mf::BS_NULL), 0));
  else w.SelectObject(mf::NULL_BRUSH);
}
template <class W> void SelectNoPen(W& w, uint32_t slot) {
  if constexpr (kWmfWriter<W>) w.SelectObject(w.CreatePen(uint16_t(mf::PS_NULL), 0, 0));
  else w.SelectObject(mf::NULL_PEN), (void)slot;
}

}  // namespace orv::test
