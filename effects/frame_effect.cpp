/*
 * Decorates a shape either with a drawn, optionally rounded frame laid behind it, or with a frame
 * picture stretched over it. Apply chooses by FFillMethod: DrawFrame paints a polygon on a
 * separate layer and merges the shape's pixels over that, while DrawPicture scales the visible
 * part of the stored picture and blends it on top. ExpandMargins reserves room for the drawn kind
 * only, so its sums must be kept in step with the contour in DrawFrame. Reading and writing follow
 * a fixed order: table rows, then picture, then FillMethod.
 */
#include "effects/frame_effect.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_properties.h"
#include "effects/effect_shape.h"
#include "effects/effect_values.h"
#include "engine/raster/bitmap_utils.h"
#include "engine/raster/contours.h"
#include "engine/raster/graphics.h"
#include "platform/gfx/fast_paths.h"

namespace orv {

namespace {

// The length of the transformed x axis, so rotation doesn't change it: m00 = 0 and m10 = 12, a
// quarter turn, still gives 12.
double HorizontalScale(const TdtpTransform& m) { return std::hypot(m.m00, m.m10); }

}  // namespace

TdtpFrameEffect::TdtpFrameEffect() : FFrame(*this) {
  ApplyStartValues(Table(), *this);
  SetCategory("Dekor");
}

TdtpFrameEffect::~TdtpFrameEffect() = default;

float TdtpFrameEffect::CornerRadius() const {
  if (!Shape()) return 0;
  // Held to half the shorter side, so opposite corners can't overlap: on a 60 x 40 shape a radius
  // of 25 becomes 20, while 5 stays 5.
  return std::min(std::min(Shape()->DocWidth(), Shape()->DocHeight()) / 2, FFrameRadius);
}

void TdtpFrameEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  // Both drawing methods dereference Shape() without a test of their own, so this check has to
  // come first.
  if (bitmap.Empty() || !Shape()) return;
  if (FFillMethod == fmDrawnFrame) DrawFrame(bitmap, device.PaintTransform);
  else DrawPicture(bitmap, device);
}

void TdtpFrameEffect::DrawFrame(TBitmap32& bitmap, const TdtpTransform& m) {
  const TdtpShape& shape = *Shape();
  const float w = shape.DocWidth(), h = shape.DocHeight(), s = FFrameSpacing, fw = FFrameWidth;
  const float r = CornerRadius();
  const double scale = HorizontalScale(m);
  TArrayOfArrayOfFloatPoint contours;
  // The contour is in the shape's own units, with its origin at the shape's corner; m takes it to
  // pixels below. For w = 100, h = 80, s = 2 and fw = 3 it starts at -2, -2 with the sizes 104 and
  // 85.
  if (r != 0) AddRoundRectPoints(contours, -s, -s, w + 2 * s, h + fw + s, r, r, static_cast<float>(scale));
  else AddRectPoints(contours, -s, -s, w + 2 * s, h + fw + s);
  const auto polygon = PointsToPolygon32(contours, m, true);

  const int32_t bw = bitmap.Width(), bh = bitmap.Height();
  const bool fast = FastPathOn(fpEffectRows);
  TBitmap32 frame;
  if (fast) {
    // A print makes the layer page-sized: from the arena and cleared on the workers,
    // rather than fresh pages faulted in at every print.
    frame.SetSizeScratch(bw, bh);
    // Scratch memory may hold old pixels. Each row must be cleared before drawing, since the merge
    // below reads the layer outside the frame too.
    EffectRows(0, bh, [&](int32_t y) { std::fill_n(frame.ScanLine(y), bw, TColor32(0)); });
  } else {
    frame.SetSize(bw, bh);
  }
  // The layer starts transparent, so drawing has to work out alpha as well as colour for the later
  // blend.
  SetBitmapCombineMode(frame, cmMerge);
  const TColor32 fill = SetColorAlpha(WinColorToColor32(FFillColor), FFillAlpha);
  // The line width passed is 0.2 units, 2.4 pixels at a scale of 12, and not FFrameWidth. That
  // field serves here as an on/off switch, as FFillAlpha does for the fill.
  polygon->Draw(frame, WinColorToColor32(FFrameColor), fill, static_cast<float>(0.2 * scale), FFrameWidth > 0, false,
                FFillAlpha > 0);
  // The frame lies behind the shape.
  if (!fast) return BlendBitmapOver(bitmap, frame, 255);
  // An opaque pixel of the shape hides the frame (the merge gives it back as it is), so
  // the frame is read and the pixel written only where the shape lets it through: round
  // the photo, not over it.
  EffectRows(0, bh, [&](int32_t y) {
    TColor32* f = bitmap.ScanLine(y);
    const TColor32* b = frame.ScanLine(y);
    // Alpha is the top byte, so one unsigned comparison finds pixels that aren't fully opaque:
    // 0xFEFFFFFF is merged, 0xFF000000 is skipped.
    for (int32_t x = 0; x < bw; ++x)
      if (f[x] < 0xFF000000u) f[x] = MergeColorWithAlpha(f[x], b[x], 255);
  });
}

void TdtpFrameEffect::DrawPicture(TBitmap32& bitmap, const TDeviceContext& device) {
  TdtpBitmapAccess picture = FFrame.Bitmap();
  if (!picture || picture->Empty()) return;
  const TdtpShape& shape = *Shape();
  const TFloatPoint p0 = device.TransformPoint({0, 0});
  const TFloatPoint p1 = device.TransformPoint({shape.DocWidth(), shape.DocHeight()});
  // One pixel is added on each side, so edges at 10.4 and 110.4 become 9 and 111. The sums are
  // 64-bit because RoundPixels can return the int32 limits.
  const int64_t left = int64_t(RoundPixels(p0.X)) - 1, top = int64_t(RoundPixels(p0.Y)) - 1;
  const int64_t right = int64_t(RoundPixels(p1.X)) + 1, bottom = int64_t(RoundPixels(p1.Y)) + 1;
  // Only the part that lands on the bitmap is made: the rest would be thrown away.
  const int64_t cl = std::max<int64_t>(left, 0), ct = std::max<int64_t>(top, 0);
  const int64_t cr = std::min<int64_t>(right, bitmap.Width()), cb = std::min<int64_t>(bottom, bitmap.Height());
  // Nothing is drawn when the picture misses the bitmap, or when its full size would not fit the
  // int32 rectangle built below.
  if (cr <= cl || cb <= ct || right - left > INT32_MAX || bottom - top > INT32_MAX) return;
  TBitmap32 stretched(static_cast<int32_t>(cr - cl), static_cast<int32_t>(cb - ct));
  // The whole target, relative to the clipped piece, so the picture keeps its scale. On a bitmap
  // 100 wide, a target from -50 to 150 gives a piece 100 wide and a dst from -50 to 150.
  const TRect dst{static_cast<int32_t>(left - cl), static_cast<int32_t>(top - ct), static_cast<int32_t>(right - cl),
                  static_cast<int32_t>(bottom - ct)};
  StretchTransferWithDstResampler(stretched, dst, stretched.BoundsRect(), *picture, picture->BoundsRect(), nullptr,
                                  dmOpaque);
  // Unlike the drawn frame, the picture is blended over the shape.
  BlendBitmapAt(stretched, bitmap, static_cast<int32_t>(cl), static_cast<int32_t>(ct), 255);
}

void TdtpFrameEffect::ExpandMargins(float& left, float& top, float& right, float& bottom) const {
  if (FFillMethod != fmDrawnFrame) return;
  // With width 3 and spacing 2, c is 5.5 and the bottom asks for 10.5. Margins are raised to these
  // values, not added to: 2 becomes 5.5, but 8 stays 8.
  const float c = std::max(0.0f, FFrameWidth + FFrameSpacing + 0.5f);
  left = std::max(left, c);
  top = std::max(top, c);
  right = std::max(right, c);
  bottom = std::max(bottom, c + FFrameWidth + FFrameSpacing);
}

void TdtpFrameEffect::GetArchiveNames(std::vector<std::string>& names) const { FFrame.GetArchiveNames(names); }

void TdtpFrameEffect::SetFillMethod(int32_t value) { SetProperty(FFillMethod, value); }
void TdtpFrameEffect::SetFillAlpha(int32_t value) { SetProperty(FFillAlpha, value); }
void TdtpFrameEffect::SetFrameRadius(float value) { SetProperty(FFrameRadius, value); }
void TdtpFrameEffect::SetFrameSpacing(float value) { SetProperty(FFrameSpacing, value); }
void TdtpFrameEffect::SetFrameWidth(float value) { SetProperty(FFrameWidth, value); }
void TdtpFrameEffect::SetFillColor(TColor value) { SetProperty(FFillColor, value); }
void TdtpFrameEffect::SetFrameColor(TColor value) { SetProperty(FFrameColor, value); }

// The frame's picture sits between the table's rows and FillMethod in the file, where
// documents of old have it.
void TdtpFrameEffect::ReadEffectXml(TXmlNode node) {
  // The base class handles the table's rows but leaves out FillMethod, which is marked pfNoXml and
  // is read by hand after the picture.
  TdtpEffect::ReadEffectXml(node);
  if (!node) return;
  FFrame.Read(node, "Frame");
  // The lookup is dereferenced unchecked, so the FFillMethod row must stay in the table.
  const TEffectRow& fill = *Table().FindField(*this, &FFillMethod);
  fill.Store(*this, ReadPropertyXml(fill, node, fill.XmlDefault));
}

void TdtpFrameEffect::WriteEffectXml(TXmlNode node) {
  // The same order as in reading; change the two methods together.
  TdtpEffect::WriteEffectXml(node);
  if (!node) return;
  FFrame.Write(node, "Frame");
  WritePropertyXml(*Table().FindField(*this, &FFillMethod), node, FFillMethod);
}

// ---- the property table -------------------------------------------------------------

// Its setters record nothing; set by name they are recorded.
const TEffectTable& TdtpFrameEffect::Table() {
  using C = TdtpFrameEffect;
  using V = TFrameStartValues;
  using S = TEffectStartValues;
  constexpr double MaxMm = MaxEffectMillimetres;
  // FillAlpha is held to 0..255 because it becomes a colour's alpha byte. Width and spacing carry
  // pfWidens since ExpandMargins depends on them; the radius doesn't affect the margins.
  static const TEffectRow rows[] = {
      Remembered<&S::Frame, &V::FillAlpha>(
          EffectRow<&C::FFillAlpha, &C::SetFillAlpha>("FillAlpha", pkInt, 0, pfBounded, 0, 255)),
      Remembered<&S::Frame, &V::FillColor>(WrittenAsRgb(EffectRow<&C::FFillColor, &C::SetFillColor>("FillColor", pkColour, 0))),
      Remembered<&S::Frame, &V::FrameWidth>(
          EffectRow<&C::FFrameWidth, &C::SetFrameWidth>("FrameWidth", pkMm, 0, pfWidens | pfBounded, -MaxMm, MaxMm)),
      Remembered<&S::Frame, &V::FrameSpacing>(
          EffectRow<&C::FFrameSpacing, &C::SetFrameSpacing>("FrameSpacing", pkMm, 0, pfWidens | pfBounded, -MaxMm, MaxMm)),
      Remembered<&S::Frame, &V::FrameRadius>(
          EffectRow<&C::FFrameRadius, &C::SetFrameRadius>("FrameRadius", pkMm, 0, pfBounded, -MaxMm, MaxMm)),
      Remembered<&S::Frame, &V::FrameColor>(
          WrittenAsRgb(EffectRow<&C::FFrameColor, &C::SetFrameColor>("FrameColor", pkColour, 0))),
      // After the frame's picture in the file: the effect reads and writes it there.
      Remembered<&S::Frame, &V::FillMethod>(
          EffectRow<&C::FFillMethod, &C::SetFillMethod>("FillMethod", pkInt, 0, pfNoXml)),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

}  // namespace orv
