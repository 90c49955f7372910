// What travels with every rendering of a page or shape: the kind of target, the
// ground the result will lie on, and the resolutions at which the target is painted
// and at which shapes build their cached bitmaps.
#pragma once

#include "platform/gfx/color32.h"
#include "platform/gfx/resampler.h"  // TdtpStretchFilter

namespace orv {

// Resolutions in dots per millimetre, the unit every rendering works in. The float form
// divides in float, as resolutions given in dpi always have been.
constexpr double DpiToDpm(double dpi) { return dpi / 25.4; }
constexpr float DpiToDpm(float dpi) { return dpi / 25.4f; }
constexpr double Dpm150 = DpiToDpm(150.0);  // screen, previews, the resolution pictures are sized at
constexpr double Dpm300 = DpiToDpm(300.0);  // print quality, text measuring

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
};

}  // namespace orv
