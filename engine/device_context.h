// What travels with every rendering of a page or shape: the kind of target, the
// ground the result will lie on, the resolutions at which the target is painted and
// at which shapes build their cached bitmaps, and the state of the pass in progress.
#pragma once

#include "engine/raster/transform.h"
#include "platform/gfx/color32.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/resampler.h"  // TdtpStretchFilter

namespace orv {

// Resolutions in dots per millimetre, the unit every rendering works in. The float form
// divides in float, as resolutions given in dpi always have been.
constexpr double DpiToDpm(double dpi) { return dpi / 25.4; }
constexpr float DpiToDpm(float dpi) { return dpi / 25.4f; }
constexpr double Dpm150 = DpiToDpm(150.0);  // screen, previews, the resolution pictures are sized at
constexpr double Dpm300 = DpiToDpm(300.0);  // print quality, text measuring

class TRenderCaches;

// Overlays and screen-only decorations (grid, shading, guides behind the shapes) are
// drawn for dtScreen only; dtTransparent leaves the paper unfilled.
enum TDeviceType { dtScreen, dtPrinter, dtTransparent };

struct TDeviceContext {
  TDeviceType DeviceType = dtScreen;
  TColor32 BackColor = 0x00FFFFFF;  // the ground under the result
  float Dpm = 0;                    // dots per mm of the bitmap being painted
  float OutputDpm = 0;              // dots per mm at which caches are made
  TdtpStretchFilter Quality = dtpsfLinear;
  bool FreeCacheAfter = false;      // each shape frees its cache once drawn
  bool ExactResolution = false;     // a cache made at another resolution is made again

  // The state of the pass, carried here and never parked on the shapes, the page or the
  // document, so that two passes over one document (the screen's repaint and an output
  // on another thread) do not share it. Each level of the pass works on its own copy.
  TdtpTransform PaintTransform;  // local mm of the shape being painted to pixels of its target
  int MasterAlpha = 255;         // the weight (0 .. 255) of the cache being composited
  bool Printing = false;         // an output of a page: printed, exported or previewed
  // The page's thumbnail: a picture not decoded yet is drawn only when decoding it is
  // cheap (TdtpBitmapResource::PreviewBitmap).
  bool Preview = false;
  // Where the cached shapes of an output keep their bitmaps for the pass, away from the
  // screen's caches on the shapes; nullptr: on the shapes.
  TRenderCaches* Caches = nullptr;

  TFloatPoint TransformPoint(TFloatPoint p) const {  // local mm to target pixels
    TFloatPoint q;
    PaintTransform.Transform(p, q);
    return q;
  }
  TPoint MapToPaint(TFloatPoint p) const {  // the same, rounded
    double x, y;
    PaintTransform.Transform(p.X, p.Y, x, y);
    return {RoundPixel(x), RoundPixel(y)};
  }
  int32_t PaintX(float x) const { return RoundPixel(PaintTransform.TransformX(x)); }
  int32_t PaintY(float y) const { return RoundPixel(PaintTransform.TransformY(y)); }
};

}  // namespace orv
