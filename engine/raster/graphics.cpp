/*
 * Converts points, rectangles and colours, installs resamplers and creates temporary files, as
 * free functions that share no mutable state. Both HSV entry points unpack their channels and hand
 * them to RGBToHSV, which wraps the hue through FloatMod. The HSV hue is in degrees while the HSL
 * pair uses 0 to 1, so the two hues cannot be interchanged.
 */
#include "engine/raster/graphics.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "platform/gfx/resampler.h"
#include "platform/rtl/exception.h"

namespace orv {

TPoint RoundFloatPoint(const TFloatPoint& p) {
  return TPoint{static_cast<int32_t>(std::nearbyint(p.X)), static_cast<int32_t>(std::nearbyint(p.Y))};
}

// The result is not clamped, so the coordinates must fit the 16.16 range, from -32768 to just
// below 32768.
TFixedPoint MakeFixedPoint(float x, float y) {
  return TFixedPoint{static_cast<TFixed>(std::nearbyint(double(x) * 65536.0)),
                     static_cast<TFixed>(std::nearbyint(double(y) * 65536.0))};
}

TFixedPoint FloatToFixedPoint(const TFloatPoint& p) { return MakeFixedPoint(p.X, p.Y); }

void OffsetIntRect(TRect& r, int32_t dx, int32_t dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}

void OffsetFloatRect(TFloatRect& r, float dx, float dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}

void InflateFloatRect(TFloatRect& r, float dx, float dy) {
  r.Left -= dx;
  r.Top -= dy;
  r.Right += dx;
  r.Bottom += dy;
}

// Where the two touch, IntersectOf holds no inverted edge to clamp: it is the overlap
// as it stands.
bool IntersectIntRect(TRect& dst, const TRect& a, const TRect& b) {
  // The overlap is decided before dst is written, so dst may be the same object as a or b. Spans 0
  // to 10 and 10 to 20 touch: they give 10 to 10 and true.
  const bool overlap = OverlapsOrTouches(a, b);
  dst = overlap ? IntersectOf(a, b) : TRect{};
  return overlap;
}

bool IntersectFloatRect(TFloatRect& dst, const TFloatRect& a, const TFloatRect& b) {
  const bool overlap = OverlapsOrTouches(a, b);
  dst = overlap ? IntersectOf(a, b) : TFloatRect{};
  return overlap;
}

bool UnionIntRect(TRect& dst, const TRect& a, const TRect& b) {
  // An empty b is left out, since its coordinates would otherwise stretch the result. Working in r
  // lets dst be a or b.
  const TRect r = b.IsEmpty() ? a : UnionOf(a, b);
  const bool filled = !r.IsEmpty();
  dst = filled ? r : TRect{};
  return filled;
}

void MoveLongwords(const void* src, void* dst, int64_t count) {
  // A negative count must stop here, as it would become a huge size_t.
  if (count > 0) std::memmove(dst, src, size_t(count) * 4);
}

TColor32 WinColorToColor32(TColor c) { return ColorToColor32(c); }

TColor Color32ToWinColor(TColor32 c) { return Color32ToColor(c); }

// The divisor comes first, the reverse of std::fmod, and the result takes the sign of value:
// FloatMod(360, 420) is 60 and FloatMod(360, -60) is -60.
double FloatMod(double divisor, double value) { return value - divisor * std::trunc(value / divisor); }

namespace {

// The hue formula shared by TColor32 and window colours.
void RGBToHSV(uint32_t red, uint32_t green, uint32_t blue, float& h, float& s, float& v) {
  const float r = float(red) / 255.0f, g = float(green) / 255.0f, b = float(blue) / 255.0f;
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  v = mx;
  // Greys leave early because range would be a zero divisor, and for black mx as well.
  if (mx == mn) {
    h = 0;
    s = 0;
    return;
  }
  const float range = mx - mn;
  s = range / mx;
  float k, d;
  // The smallest channel picks the hue centre opposite it: 3 (180 degrees) for red, 1 (60) for
  // blue, 5 (300) for green; d / range then shifts by up to one step either way. Red 255, green
  // 128, blue 0 gives k = 1 and d = 0.498, a hue of about 30.
  if (r == mn) {
    k = 3;
    d = g - b;
  } else if (g != mn) {  // so blue is the minimum
    k = 1;
    d = r - g;
  } else {
    k = 5;
    d = b - r;
  }
  // Pure red has green as its minimum and comes out as (5 + 1) * 60 = 360, which the modulus
  // brings to 0.
  h = static_cast<float>(FloatMod(360.0, double((k - d / range) * 60.0f)));
}

}  // namespace

void Color32ToHSV(TColor32 c, float& h, float& s, float& v) {
  RGBToHSV(RedComponent(c), GreenComponent(c), BlueComponent(c), h, s, v);
}

float WinColorToHue(TColor c) {
  const uint32_t bgr = ColorToRGB(c);
  float h, s, v;
  RGBToHSV(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF, h, s, v);
  return h;
}

void Color32ToHSL(TColor32 c, float& h, float& s, float& l) {
  const float r = float(RedComponent(c)) / 255.0f, g = float(GreenComponent(c)) / 255.0f,
              b = float(BlueComponent(c)) / 255.0f;
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = (mx + mn) * 0.5f;
  if (mx == mn) {
    h = 0;
    s = 0;
    return;
  }
  const float d = mx - mn;
  // Each branch has a positive divisor: mx + mn is above 0 once the channels differ, and 2 - mx -
  // mn is too, since mn is then below 1.
  s = l < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
  if (r == mx) h = (g - b) / d;
  else if (g == mx) h = 2.0f + (b - r) / d;
  else h = 4.0f + (r - g) / d;
  h /= 6.0f;
  // When red is the largest and blue exceeds green, the hue is negative: magenta gives -1 / 6,
  // wrapped to 0.833.
  if (h < 0) h += 1.0f;
}

TColor32 HSLToColor32(float h, float s, float l) {
  auto toByte = [](float v) { return static_cast<uint8_t>(std::clamp(std::nearbyint(v * 255.0f), 0.0f, 255.0f)); };
  if (s == 0) {
    const uint8_t g = toByte(l);
    return Color32(g, g, g);
  }
  // m2 and m1 are the highest and lowest channel levels, lying evenly around l. For h = 0, s = 1,
  // l = 0.5 they are 1 and 0: red, a third ahead, takes m2 and becomes 255, while green and blue
  // come out at m1, 0.
  const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
  const float m1 = 2.0f * l - m2;
  auto channel = [&](float hue) {
    // Wraps into 0 to 1, which the thirds added to h can leave; an h outside that range is
    // accepted for the same reason.
    hue -= std::floor(hue);
    float v;
    if (6.0f * hue < 1.0f) v = m1 + (m2 - m1) * hue * 6.0f;
    else if (2.0f * hue < 1.0f) v = m2;
    else if (3.0f * hue < 2.0f) v = m1 + (m2 - m1) * (2.0f / 3.0f - hue) * 6.0f;
    else v = m1;
    return toByte(v);
  };
  return Color32(channel(h + 1.0f / 3.0f), channel(h), channel(h - 1.0f / 3.0f));
}

void SetResamplerQuality(TBitmap32& b, int quality) {
  TCustomResampler& current = b.Resampler();
  switch (quality) {
    case 0: {
      // A kernel resampler can carry any kernel, so its type alone is not enough and the kernel's
      // class name is compared too. A Lanczos one already in place is kept with the kernel mode it
      // has.
      const auto* kernel = dynamic_cast<const TKernelResampler*>(&current);
      if (kernel && std::strcmp(kernel->Kernel().ClassName(), "TLanczosKernel") == 0) return;
      b.SetResampler(std::make_unique<TKernelResampler>(std::make_unique<TLanczosKernel>(), kmDynamic));
      return;
    }
    case 1:
      if (!dynamic_cast<const TLinearResampler*>(&current)) b.SetResampler(std::make_unique<TLinearResampler>());
      return;
    case 2:
      if (!dynamic_cast<const TDraftResampler*>(&current)) b.SetResampler(std::make_unique<TDraftResampler>());
      return;
    case 3:
      if (!dynamic_cast<const TNearestResampler*>(&current)) b.SetResampler(std::make_unique<TNearestResampler>());
      return;
    default:
      return;
  }
}

std::string GetTempImageFileName() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, so a missing temporary folder falls
  // back to /tmp.
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) folder = "/tmp";
  std::string pattern = (folder / "~TMPXXXXXX").string();
  // mkstemp overwrites the six X characters in place, so it needs a writable, null-terminated
  // buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // Creates and opens the file in one step, so no other process can take the name in between. Only
  // the descriptor is closed afterwards; the file stays and keeps the name reserved.
  const int fd = ::mkstemp(name.data());
  if (fd < 0)
    throw EFCreateError("Cannot create a temporary file in \"" + folder.string() + "\". " + std::strerror(errno));
  ::close(fd);
  return std::string(name.data());
}

}  // namespace orv
