// What the picture generators share: a seeded noise that repeats with the picture (so
// that tiles wrap without a seam), an anti-aliased window cut out of a frame, and
// writing the result as a PNG.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/raster/bitmap_utils.h"
#include "engine/raster/contours.h"
#include "platform/gfx/bitmap32.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/png_codec.h"
#include "platform/rtl/stream.h"

namespace orv::content {

// Value noise on a lattice of cellsX x cellsY points that wraps at 1.0 in both
// directions, smoothly interpolated: noise(u, v) in [0, 1] for u, v in [0, 1). Fewer
// cells across than down stretch the grain into fibres along the width.
class TPeriodicNoise {
public:
  TPeriodicNoise(int32_t cells, uint32_t seed) : TPeriodicNoise(cells, cells, seed) {}
  TPeriodicNoise(int32_t cellsX, int32_t cellsY, uint32_t seed)
      : FCellsX(cellsX), FCellsY(cellsY), FValues(size_t(cellsX) * size_t(cellsY)) {
    uint32_t s = seed * 2654435761u + 12345u;
    for (float& v : FValues) {
      s = s * 1664525u + 1013904223u;
      v = float(s >> 8) / float(1u << 24);
    }
  }
  float At(double u, double v) const {
    const double x = u * FCellsX, y = v * FCellsY;
    const double fx = std::floor(x), fy = std::floor(y);
    const int32_t x0 = Wrap(int32_t(fx), FCellsX), y0 = Wrap(int32_t(fy), FCellsY);
    const int32_t x1 = Wrap(x0 + 1, FCellsX), y1 = Wrap(y0 + 1, FCellsY);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const double a = Value(x0, y0) + (Value(x1, y0) - Value(x0, y0)) * tx;
    const double b = Value(x0, y1) + (Value(x1, y1) - Value(x0, y1)) * tx;
    return float(a + (b - a) * ty);
  }

private:
  static double Smooth(double t) { return t * t * (3 - 2 * t); }
  static int32_t Wrap(int32_t i, int32_t n) { return ((i % n) + n) % n; }
  double Value(int32_t x, int32_t y) const { return FValues[size_t(y) * size_t(FCellsX) + size_t(x)]; }

  int32_t FCellsX, FCellsY;
  std::vector<float> FValues;
};

// Octaves of periodic noise from cells to cells x 2^(octaves-1), each half as strong;
// the sum scaled back to [0, 1].
inline float Turbulence(const std::vector<TPeriodicNoise>& octaves, double u, double v) {
  double sum = 0, weight = 1, total = 0;
  for (const TPeriodicNoise& n : octaves) {
    sum += weight * n.At(u, v);
    total += weight;
    weight *= 0.5;
  }
  return float(sum / total);
}

inline std::vector<TPeriodicNoise> Octaves(int32_t cells, int32_t count, uint32_t seed) {
  std::vector<TPeriodicNoise> out;
  for (int32_t i = 0; i < count; ++i) out.emplace_back(cells << i, seed + uint32_t(i) * 7919u);
  return out;
}

inline uint8_t Byte(double v) { return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); }

// Makes the frame transparent inside a rounded window (rect in pixels, corner radius r)
// with an anti-aliased edge: what a photo shows through.
inline void CutWindow(TBitmap32& frame, float left, float top, float width, float height, float radius) {
  TBitmap32 window(frame.Width(), frame.Height());
  window.SetCombineMode(cmMerge);  // a fill onto a clear bitmap keeps its own alpha
  TArrayOfArrayOfFloatPoint contours;
  if (radius > 0) AddRoundRectPoints(contours, left, top, width, height, radius, radius, 1);
  else AddRectPoints(contours, left, top, width, height);
  PointsToPolygon32(contours, TdtpTransform(), true)->Draw(window, 0, 0xFFFFFFFF, 0, false, false, true);
  for (int32_t y = 0; y < frame.Height(); ++y) {
    TColor32* p = frame.ScanLine(y);
    const TColor32* w = window.ScanLine(y);
    for (int32_t x = 0; x < frame.Width(); ++x) {
      const uint32_t a = (p[x] >> 24) * (255 - (w[x] >> 24)) / 255;
      p[x] = a == 0 ? 0 : (p[x] & 0x00FFFFFF) | a << 24;
    }
  }
}

inline void WritePng(const TBitmap32& bitmap, const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  imaging::EncodePng(bitmap, 9, pfAdaptive, bytes);
  TMemoryStream stream(std::move(bytes));
  stream.SaveToFile(file.string());
  std::printf("%s: %zu bytes\n", file.string().c_str(), size_t(stream.Size()));
}

inline void WriteJpeg(const TBitmap32& bitmap, const std::filesystem::path& file, int quality) {
  TEncodeOptions options;
  options.Quality = quality;
  TMemoryStream stream(EncodeImage(bitmap, ifJpeg, options));
  stream.SaveToFile(file.string());
  std::printf("%s: %zu bytes\n", file.string().c_str(), size_t(stream.Size()));
}

// Draws each picture of the table and writes it as a PNG under its name into the folder
// that the one argument names; what a content program's main returns.
using TPictureTable = std::vector<std::pair<const char*, std::function<void(TBitmap32&)>>>;
inline int WritePictures(int argc, char** argv, const TPictureTable& pictures) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  for (const auto& [name, draw] : pictures) {
    TBitmap32 picture;
    draw(picture);
    WritePng(picture, out / name);
  }
  return 0;
}

inline std::filesystem::path OutputFolder(int argc, char** argv, const char* sub) {
  const std::filesystem::path folder = std::filesystem::path(argc > 1 ? argv[1] : ".") / sub;
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace orv::content
