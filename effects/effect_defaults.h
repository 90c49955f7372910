// Effect start values: what the next new effect of a class takes. A new effect reads
// its class's values here, and the setters the effects remember write every new value
// back, so that a new effect repeats the user's last choice for the rest of the run.
// Nothing here is saved. Colours are stored as the effect property holds them.
#pragma once

#include <cstdint>

namespace orv {

struct TShadowStartValues {
  float DeltaX = 1.0f;
  float DeltaY = 1.0f;
  float Blur = 1.0f;
  uint32_t Color = 0;
  float Intensity = 1.0f;
  int32_t DeltaA = 13;
  float DeltaS = 1.0f;
};

struct TBrightContrStartValues {
  float Brightness = 0.0f;
  float Contrast = 1.0f;
};

// Fractions of the whole range (a hue of 0.5 is half a turn), so they are floats.
struct THSLAdjustStartValues {
  float Hue = 0.0f;
  float Saturation = 0.0f;
  float Lightness = 0.0f;
};

struct TAccentStartValues {
  uint32_t SelColor = 0xFF0000FF;
  float Range = 50.0f;
};

struct TSepiaStartValues {
  int32_t Depth = 35;
};

struct TFrameStartValues {
  int32_t FillAlpha = 255;
  uint32_t FillColor = 0xFFFFFF;
  float FrameWidth = 8.0f;
  float FrameSpacing = 3.0f;
  uint32_t FrameColor = 0;
  float FrameRadius = 0.0f;
  int32_t FillMethod = 0;
};

struct TGradientStartValues {
  uint32_t Color1 = 0xFFFFFFFF;
  uint32_t Color2 = 0xFF000000;
  int32_t Direction = 0;
  int32_t FillMethod = 0;
  int32_t PaletteMethod = 0;
  int32_t Preset = 0;
};

struct TSharpenStartValues {
  int32_t Sharpen = 3;
};

struct TBlurStartValues {
  int32_t Blur = 3;
};

struct TPencilStartValues {
  int32_t Pencil = 3;
};

struct TBevelStartValues {
  int32_t Channel = 3;
  int32_t EmbossP = 0;
  float Azimuth = 30.0f;
  float Elevation = 5.0f;
  int32_t Depth = 2;
  int32_t Blur = 30;
};

struct TWhiteBalanceStartValues {
  uint32_t Color = 0xFFFFFF;
  int32_t Blur = 0;
};

struct TNoiseStartValues {
  int32_t Amount = 100;
  int32_t TypeNoise = 0;
};

struct TMotionBlurStartValues {
  int32_t Azimuth = 0;
  int32_t AzimuthK = 90;
  int32_t Blur = 5;
};

// The vignette and the image border share their properties, not their start values.
struct TBorderStartValues {
  float Blur = 10.0f;
  int32_t Rounded = 50;
  int32_t Coverage = 10;
  int32_t XOffset = 0;
  int32_t YOffset = 0;
  uint32_t BorderColor = 0;
  int32_t Intensity = 255;
};

struct TEffectStartValues {
  TShadowStartValues Shadow;
  TBrightContrStartValues BrightContr;
  THSLAdjustStartValues HSLAdjust;
  TAccentStartValues Accent;
  TSepiaStartValues Sepia;
  TFrameStartValues Frame;
  TGradientStartValues Gradient;
  TSharpenStartValues Sharpen;
  TBlurStartValues Blur;
  TPencilStartValues Pencil;
  TBevelStartValues Bevel;
  TWhiteBalanceStartValues WhiteBalance;
  TNoiseStartValues Noise;
  TMotionBlurStartValues MotionBlur;
  TBorderStartValues Vignette;
  TBorderStartValues ImageBorder{10.0f, 1, 20, 0, 0, 0, 255};
};

// The process-wide values, read and written on the message thread only. They hold the
// initial values from the start, also before SetDefaultValues.
TEffectStartValues& EffectStartValues();

// Puts every start value back to its initial value; called once when the main window
// is created.
void SetDefaultValues();

}  // namespace orv
