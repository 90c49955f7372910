/*
 * Changes a shape's opacity by passing its alpha channel through a list of masks. Apply copies the
 * alpha into a byte map and finds the shape's rectangle in pixels; each enabled mask then draws
 * into a zeroed scratch map, which is folded into the alpha by the mask's operation before the
 * next mask runs, so their order matters. A feather mask blurs the alpha it is given, while
 * picture and polygon masks draw something placed in the rectangle. Masks point back to their
 * effect to report changes and to reach the shape and document. Their property tables drive the
 * XML.
 */
#include "effects/mask_effect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/effect_shape.h"
#include "effects/mask_effect_lanes.h"
#include "engine/document.h"
#include "engine/raster/bitmap_utils.h"
#include "engine/raster/contours.h"
#include "engine/resources/bitmap_resource.h"
#include "engine/text/font_manager.h"
#include "platform/gfx/blur.h"
#include "platform/gfx/fast_paths.h"
#include "platform/gfx/scratch_arena.h"
#include "platform/imaging/image_ops.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/strings.h"

namespace orv {

ORV_DECLARE_EXCEPTION(EMaskError, Exception)

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4. The
// limits come before the cast because converting a double that does not fit an int32_t is
// undefined; the negated test also catches NaN, which becomes -1000000000.
inline int32_t RoundHalfEven(double v) {
  const double r = std::nearbyint(v);
  if (!(r > -1e9)) return -1000000000;
  if (r > 1e9) return 1000000000;
  return int32_t(r);
}

}  // namespace

// Combines two maps of equal size byte by byte. out may be a or b, as each position is read before
// it is written; CombineMasks relies on this by passing the alpha map as both a and out.
void CombineByteMaps(const TByteMap* a, const TByteMap* b, TByteMap* out, uint8_t operation) {
  if (!a || !b || !out) throw EMaskError("Maps must be assigned");
  if (a->Width() != b->Width() || a->Height() != b->Height()) throw EMaskError("Maps must be equal size");
  if (out != a && (out->Width() != a->Width() || out->Height() != a->Height())) out->SetSize(a->Width(), a->Height());
  // An unknown operation writes nothing, so when out is a the mask has no effect.
  if (a->Empty() || operation > 7) return;
  const int64_t n = int64_t(a->Width()) * a->Height();
  const uint8_t* pa = a->Bits();
  const uint8_t* pb = b->Bits();
  uint8_t* po = out->Bits();
  // The operation is chosen once, outside the loop, and each choice gets a loop of its own instead
  // of a switch for each byte.
  auto run = [&](auto op) {
    for (int64_t i = 0; i < n; ++i) po[i] = uint8_t(op(int32_t(pa[i]), int32_t(pb[i])));
  };
  // With x = 200 and y = 100 the operations 0 to 7 give 78, 255, 100, 100, 200, 100, 100 and 222.
  // Where a mask leaves y at 0, operations 0, 3 and 5 clear the alpha, while the other five leave
  // it as it was.
  switch (operation) {
    case 0: run([](int32_t x, int32_t y) { return x * y / 255; }); break;
    case 1: run([](int32_t x, int32_t y) { return std::min(255, x + y); }); break;
    case 2: run([](int32_t x, int32_t y) { return std::max(0, x - y); }); break;
    case 3: run([](int32_t, int32_t y) { return y; }); break;
    case 4: run([](int32_t x, int32_t y) { return std::max(x, y); }); break;
    case 5: run([](int32_t x, int32_t y) { return std::min(x, y); }); break;
    case 6: run([](int32_t x, int32_t y) { return std::abs(x - y); }); break;
    case 7: run([](int32_t x, int32_t y) { return 255 - (255 - x) * (255 - y) / 255; }); break;
    default: break;
  }
}

// ---- feather blur -------------------------------------------------------------------

namespace mask_detail {
namespace baseline {
#include "effects/feather_kernels.inc"
}  // namespace baseline
}  // namespace mask_detail

namespace {

// Keeps the upper half of the blur and spreads it over the full range: 127 gives 0, 128 gives 1,
// 255 stays 255. A blurred straight edge is about half opaque at the old outline, so the fade ends
// there and lies inside the shape.
inline uint8_t Stretch(uint32_t v) { return v <= 127 ? 0 : uint8_t(2 * v - 255); }

// The blur buffers' result of an integer buffer value: its alpha, clipped.
inline uint32_t BufferAlpha(int64_t v) { return uint32_t(std::min<int64_t>(v, 65280) >> 8); }

// The plain way, through the general blur routines on a whole bitmap: alpha into the blur buffer,
// box blur, back to alpha, stretch. FeatherAlphaMap takes it when fpEffectRows is off.
void FeatherReference(const TByteMap& alpha, TByteMap& map, float radius) {
  TBitmap32 work(alpha.Width(), alpha.Height());
  ByteMapWriteTo(alpha, work, ccAlpha);
  AlphaToBlurBuffer(&work, 1.0f);
  BoxBlurBuffer(work, radius);
  BlurBufferToColor(&work, 0);
  ByteMapReadFrom(map, work, ccAlpha);
  uint8_t* p = map.Bits();
  for (int64_t i = 0, n = int64_t(map.Width()) * map.Height(); i < n; ++i) p[i] = Stretch(p[i]);
}

// Gives the baseline kernel the same signature as FeatherRowWide, so that FeatherStreamed can hold
// either in one function pointer.
void FeatherRowBase(int32_t* sum, const int32_t* add, const int32_t* sub, uint8_t* out, int count, int32_t window) {
  mask_detail::baseline::XFeatherRow(sum, add, sub, out, count, window);
}

// Windows up to this keep the row pass's sums (255 x window) in 16 bits, so that their
// quotients come from a table, and the column pass's (65280 x window) below 2^24, where
// the lanes' floats are exact.
constexpr int32_t FeatherLaneWindow = 257;

// A box blur in two running-sum passes, whose cost per pixel does not grow with the window. The
// window must be odd, because it spans c elements on either side of its centre; FeatherAlphaMap
// sees to that.
void FeatherStreamed(const TByteMap& alpha, TByteMap& map, int32_t window) {
  const int32_t W = alpha.Width(), H = alpha.Height();
  const int64_t n = int64_t(W) * H, c = window / 2;
  if (map.Width() != W || map.Height() != H) map.SetSize(W, H);
  if (n < window) {  // the box pass writes nothing there, leaving its zeroed target
    map.Clear(0);
    return;
  }
  const uint8_t* a = alpha.Bits();
  const double inverse = 1.0 / window;
  const bool lanes = FastPathOn(fpVectorLoops) && window <= FeatherLaneWindow;
  // The row pass's quotients by the sum of the window's bytes: (sum x 256) div window.
  std::vector<int32_t> quotient;
  if (lanes) {
    // The largest sum is 255 x window, so one more entry is needed: 65536 entries for a window of
    // 257.
    quotient.resize(size_t(255) * window + 1);
    for (size_t k = 0; k < quotient.size(); ++k) quotient[k] = int32_t(DivideByInverse(int64_t(k) << 8, window, inverse));
  }
  // Pass 1: rows, one run over the whole memory; chunks start sums of their own.
  // Every value is written before it is read: the arena's block is not cleared.
  const TScratch<int32_t> h1{size_t(n)};
  constexpr int64_t Chunk = 1 << 16;
  const int32_t chunks = int32_t((n + Chunk - 1) / Chunk);
  // Reads as 0 outside the memory, and scales the byte by 256 so that the division keeps a
  // fraction.
  auto v = [&](int64_t i) -> int64_t { return i >= 0 && i < n ? int64_t(a[i]) << 8 : 0; };
  ParallelRows(0, chunks, [&](int32_t k) {
    const int64_t begin = k * Chunk, end = std::min(n, begin + Chunk);
    int64_t sum = 0;
    // Each chunk adds up its first window afresh, so chunks do not depend on each other and the
    // result is the same however they are spread over threads. From here on the sum covers j - c
    // to j + c whenever element j is written.
    for (int64_t t = begin - c; t <= begin + c; ++t) sum += v(t);
    int64_t j = begin;
    if (lanes) {
      // The sum of the bytes, not of the bytes x 256, indexes the table.
      uint32_t bytes = uint32_t(sum >> 8);
      // Up to here j + c + 1 is still inside the memory. The loop before it handles windows that
      // start before the memory, so the middle loop can read a[] without checks.
      const int64_t inner = std::min(end, n - c - 1);
      for (; j < end && j - c < 0; ++j) {
        h1[size_t(j)] = quotient[bytes];
        bytes = uint32_t(int64_t(bytes) + ((v(j + c + 1) - v(j - c)) >> 8));
      }
      for (; j < inner; ++j) {
        h1[size_t(j)] = quotient[bytes];
        // The difference may be negative; unsigned arithmetic wraps round and the sum still comes
        // out right.
        bytes += uint32_t(a[j + c + 1]) - a[j - c];
      }
      for (; j < end; ++j) {
        h1[size_t(j)] = quotient[bytes];
        bytes = uint32_t(int64_t(bytes) + ((v(j + c + 1) - v(j - c)) >> 8));
      }
      return;
    }
    for (; j < end; ++j) {
      // Taken when the window is too wide for the table or the vector loops are off. The sum here
      // is of bytes x 256.
      h1[size_t(j)] = int32_t(DivideByInverse(sum, window, inverse));
      if (j - c >= 0 && j + c + 1 < n) sum += (int64_t(a[j + c + 1]) - a[j - c]) << 8;
      else sum += v(j + c + 1) - v(j - c);
    }
  });
  // Pass 2: the columns one after another as one run (a column's end reaches into the
  // next one's start), summed row by row: the element m rows below row 0 of column x
  // is row m mod H of column x + floor(m / H), nothing outside the picture.
  auto place = [H](int64_t m, int64_t& row, int64_t& dx) {
    // Division rounds towards zero in C++, so negative m needs its own formula to round down. With
    // H = 10, m = 12 gives column +1, row 2, and m = -3 gives column -1, row 7.
    dx = m >= 0 ? m / H : -((-m + H - 1) / H);
    row = m - dx * H;
  };
  auto laneRow = FeatherRowBase;
  if (WideVectorsOn()) laneRow = mask_detail::FeatherRowWide;
  // Each band has its own sums and writes its own columns, so bands can run side by side, and
  // moving row by row reads h1 in memory order.
  constexpr int32_t Band = 256;
  const int32_t bands = (W + Band - 1) / Band;
  ParallelRows(0, bands, [&](int32_t band) {
    const int32_t x0 = band * Band, x1 = std::min(W, x0 + Band);
    std::vector<int64_t> sum(size_t(x1 - x0), 0);
    auto at = [&](int64_t row, int64_t dx, int32_t x) -> int64_t {
      const int64_t col = x + dx;
      return col >= 0 && col < W ? h1[size_t(row * W + col)] : 0;
    };
    // Sets up the window of row 0. After that, the sum covers rows y - c to y + c when row y is
    // written, and is moved on afterwards.
    for (int64_t k = -c; k <= c; ++k) {
      int64_t row, dx;
      place(k, row, dx);
      for (int32_t x = x0; x < x1; ++x) sum[size_t(x - x0)] += at(row, dx, x);
    }
    // The lanes take the band's columns in groups of 8; the rest, and every column of
    // the rows whose window reaches past the picture's top or bottom, go the plain way.
    const int32_t vec = lanes ? (x1 - x0) / 8 * 8 : 0;
    // Kept by each thread from band to band to save allocations. Both are set again before use, so
    // nothing carries over.
    thread_local std::vector<int32_t> sums, zeros;
    if (vec > 0) {
      sums.resize(size_t(vec)), zeros.assign(size_t(vec), 0);
      // Fits in 32 bits because lanes run just up to a window of 257: 65280 x 257 = 16776960, a
      // little under 2^24.
      for (int32_t i = 0; i < vec; ++i) sums[size_t(i)] = int32_t(sum[size_t(i)]);
    }
    for (int32_t y = 0; y < H; ++y) {
      uint8_t* out = map.ScanLine(y);
      int64_t rowIn, dxIn, rowOut, dxOut;
      place(y + c + 1, rowIn, dxIn);
      place(y - c, rowOut, dxOut);
      // True when both the row entering the window and the row leaving it lie in the same column,
      // so that they can be read straight from h1 without the column shift.
      const bool inside = dxIn == 0 && dxOut == 0;
      if (vec > 0) {
        if (inside) {
          laneRow(sums.data(), h1.Data() + rowIn * W + x0, h1.Data() + rowOut * W + x0, out + x0, vec, window);
        } else {
          // With zeros to add and subtract, the kernel writes the row and leaves the sums as they
          // are; the loop after it then moves them with the checked reads.
          laneRow(sums.data(), zeros.data(), zeros.data(), out + x0, vec, window);
          for (int32_t i = 0; i < vec; ++i)
            sums[size_t(i)] += int32_t(at(rowIn, dxIn, x0 + i) - at(rowOut, dxOut, x0 + i));
        }
      }
      // Written before the sums move on. A fully opaque window gives 65280, then alpha 255, then
      // 255; a half opaque one gives 32640, then 127, then 0.
      for (int32_t x = x0 + vec; x < x1; ++x)
        out[x] = Stretch(BufferAlpha(DivideByInverse(sum[size_t(x - x0)], window, inverse)));
      // The same step as the kernel makes for its lanes, for the columns left over.
      if (inside) {
        const int32_t* add = h1.Data() + rowIn * W;
        const int32_t* sub = h1.Data() + rowOut * W;
        for (int32_t x = x0 + vec; x < x1; ++x) sum[size_t(x - x0)] += int64_t(add[x]) - sub[x];
      } else {
        for (int32_t x = x0 + vec; x < x1; ++x) sum[size_t(x - x0)] += at(rowIn, dxIn, x) - at(rowOut, dxOut, x);
      }
    }
  });
}

}  // namespace

void FeatherAlphaMap(const TByteMap& alpha, TByteMap& map, float radius) {
  if (alpha.Empty()) {
    map.SetSize(alpha.Width(), alpha.Height());
    return;
  }
  // The limit keeps the cast in range for huge radii.
  int32_t window = radius >= 0 ? int32_t(std::nearbyint(std::min(radius, 1e9f))) : 0;  // NaN: none
  if (!FastPathOn(fpEffectRows)) return FeatherReference(alpha, map, radius);
  // Without a blur the stretch still applies, so a soft edge changes even at radius 0: alpha 200
  // becomes 145, and anything up to 127 becomes 0.
  if (window < 2) {
    map.SetSize(alpha.Width(), alpha.Height());
    const uint8_t* a = alpha.Bits();
    uint8_t* p = map.Bits();
    for (int64_t i = 0, n = int64_t(map.Width()) * map.Height(); i < n; ++i) p[i] = Stretch(a[i]);
    return;
  }
  // An even window has no middle element; 4 becomes 5.
  if (window % 2 == 0) ++window;
  FeatherStreamed(alpha, map, window);
}

// ---- the mask base ------------------------------------------------------------------

void TdtpMask::Render(TByteMap& map, const TByteMap&, const TRect&) {
  // The derived masks call this last, once their own map is drawn, so the flip inverts the
  // finished mask. For a plain TdtpMask the map arrives zeroed, and the flip makes it 255
  // throughout.
  if (map.Empty() || !FFlipAlphaChannel) return;
  uint8_t* p = map.Bits();
  for (int64_t i = 0, n = int64_t(map.Width()) * map.Height(); i < n; ++i) p[i] = uint8_t(255 - p[i]);
}

void TdtpMask::Changed() {
  // A mask that has not been given to an effect yet has nobody to tell.
  if (FEffect) FEffect->Changed();
}

void TdtpMask::SetEnabled(bool value) {
  if (FEnabled == value) return;
  FEnabled = value;
  Changed();
}

void TdtpMask::SetFlipAlphaChannel(bool value) {
  if (FFlipAlphaChannel == value) return;
  FFlipAlphaChannel = value;
  Changed();
}

void TdtpMask::ReadMaskXml(TXmlNode node) { ReadTableXml(Properties(), *this, node); }

void TdtpMask::WriteMaskXml(TXmlNode node) {
  if (!node) return;
  // Stored with the properties because ReadEffectXml needs the class name to create the right mask
  // before it can read the rest.
  node.WriteString("ClassName", ClassName());
  WriteTableXml(Properties(), *this, node);
}

// ---- feather ------------------------------------------------------------------------

TdtpFeatherMask::TdtpFeatherMask() { FOperation = 3; }

void TdtpFeatherMask::Render(TByteMap& map, const TByteMap& alphaMap, const TRect& rect) {
  if (!alphaMap.Empty()) {
    const double side = std::max(std::abs(double(rect.Width())), std::abs(double(rect.Height())));
    // Feather is a fraction of the longer side in pixels, so the softness keeps its proportion at
    // any zoom: 0.05 on a 400 x 300 rectangle gives radius 20, which becomes a window of 21. A
    // radius that is negative or not finite counts as 0.
    const double radius = double(Feather) * side;
    FeatherAlphaMap(alphaMap, map, std::isfinite(radius) && radius > 0 ? float(std::min(radius, 1e6)) : 0.0f);
  }
  TdtpMask::Render(map, alphaMap, rect);
}

void TdtpFeatherMask::ExpandMargins(float& left, float& top, float& right, float& bottom) const {
  if (!FEffect || !FEffect->Shape()) return;
  const TdtpShape* s = FEffect->Shape();
  // Works in document units from the same longer side as Render: a 100 x 50 shape with Feather 0.1
  // grows by 15 on each side. A result that is not finite would spoil the caller's margins, so
  // they stay as they are.
  const float grow = std::max(s->DocWidth(), s->DocHeight()) * Feather * 1.5f;
  if (!std::isfinite(grow)) return;
  left += grow;
  top += grow;
  right += grow;
  bottom += grow;
}

// ---- placed masks -------------------------------------------------------------------

TdtpBitmapMask::TdtpBitmapMask() : FImage(std::make_unique<TdtpBitmapResource>()) {
  // The callback holds this mask's address, which is sound because the mask owns the picture and
  // stays at one place on the heap behind its TdtpMaskPtr.
  FImage->OnChanged = [this](TdtpResource*) { Changed(); };
}

TdtpBitmapMask::~TdtpBitmapMask() = default;

TdtpBitmapResource& TdtpBitmapMask::Image() const {
  AttachDocument();
  return *FImage;
}

// Hands the picture the document of the shape, which is reached through the effect. Without an
// effect, shape or document it changes nothing, and a document already set is not set again.
void TdtpBitmapMask::AttachDocument() const {
  TdtpDocument* doc = FEffect && FEffect->Shape() ? FEffect->Shape()->Document() : nullptr;
  if (doc && FImage->Document() != doc) FImage->SetDocument(doc);
}

void TdtpBitmapMask::Render(TByteMap& map, const TByteMap& alphaMap, const TRect& rect) {
  try {
    TBitmap32 picture;
    {
      TdtpBitmapAccess access = Image().Bitmap();
      // Works on a copy, since the rotation below alters the picture; the inner block ends the
      // access before the slower drawing starts.
      if (access && !access->Empty()) picture.Assign(*access);
    }
    if (!picture.Empty() && !map.Empty()) {
      switch (Rotation) {
        case 1: Rotate90CCW(picture); break;
        case 2: Rotate180(picture); break;
        case 3: Rotate90CW(picture); break;
        default: break;
      }
      TBitmap32 target(map.Width(), map.Height());
      // The ground shows wherever the picture does not reach: white there becomes 255 in the mask,
      // black becomes 0.
      target.Clear(OutsideIsTransparent ? 0xFFFFFFFF : 0xFF000000);
      const double dx = double(rect.Right) - rect.Left, dy = double(rect.Bottom) - rect.Top;
      const TRect dst{RoundHalfEven(rect.Left + dx * Left), RoundHalfEven(rect.Top + dy * Top),
                      RoundHalfEven(rect.Left + dx * Width), RoundHalfEven(rect.Top + dy * Height)};
      StretchTransferWithDstResampler(target, dst, target.BoundsRect(), picture, picture.BoundsRect(), nullptr,
                                      dmOpaque);
      const TColor32* p = target.Bits();
      uint8_t* m = map.Bits();
      for (int64_t i = 0, n = target.PixelCount(); i < n; ++i) {
        // The mask value is the brightness, the mean of the three channels, and the alpha is
        // dropped: 0xFF8000 gives (255 + 128 + 0) / 3 = 127. Black and white skip the sum.
        const TColor32 c = p[i] & 0x00FFFFFF;
        m[i] = c == 0 ? 0 : c == 0x00FFFFFF ? 255 : uint8_t((((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3);
      }
    }
  } catch (const Exception&) {
    // A picture that cannot be read leaves the map as it is: the mask hides the shape.
  }
  // Runs after a failed read as well, so FlipAlphaChannel inverts the map whatever it holds.
  TdtpMask::Render(map, alphaMap, rect);
}

void TdtpBitmapMask::GetArchiveNames(std::vector<std::string>& names) const {
  AttachDocument();
  FImage->AddArchiveName(names);
}

// ---- polygon mask -------------------------------------------------------------------

TdtpPolygonMask::TdtpPolygonMask() { Style = 3; }

// Points are fractions of the mask's box, 0 to 1 in both directions; Render turns them into
// pixels.
void TdtpPolygonMask::AddPoint(float x, float y) {
  if (FContours.empty()) NewContour();
  FContours.back().push_back({x, y});
}

void TdtpPolygonMask::BuildShape() {
  // Style 0 keeps the contours that were given, and style 3 builds one from Shape. Other styles
  // end with no contours, and Render then draws nothing.
  if (Style == 0) return;
  ClearContours();
  if (Style != 3) return;
  const TArrayOfFloatPoint arc = GetQuarterArc(100);
  const int n = int(arc.size()) - 1;
  NewContour();
  switch (Shape) {
    case 0: {
      auto c = [&](int i) { return 0.5f * arc[i].X; };
      auto s = [&](int i) { return 0.5f * arc[i].Y; };
      // An ellipse from one quarter arc mirrored three times. The runs alternate between 0 to n -
      // 1 and n to 1, so the point where two quarters meet is added once.
      for (int i = 0; i < n; ++i) AddPoint(0.5f + c(i), 0.5f + s(i));
      for (int i = n; i >= 1; --i) AddPoint(0.5f - c(i), 0.5f + s(i));
      for (int i = 0; i < n; ++i) AddPoint(0.5f - c(i), 0.5f - s(i));
      for (int i = n; i >= 1; --i) AddPoint(0.5f + c(i), 0.5f - s(i));
      break;
    }
    case 1: {
      auto u = [&](int i) { return 0.2f * (1 - arc[i].X); };
      auto v = [&](int i) { return 0.2f * (1 - arc[i].Y); };
      // A rectangle whose corners are arcs of 0.2 of each side. Both ends of each arc are added,
      // because the straight edges run between them.
      for (int i = 0; i <= n; ++i) AddPoint(u(i), v(i));
      for (int i = n; i >= 0; --i) AddPoint(1 - u(i), v(i));
      for (int i = 0; i <= n; ++i) AddPoint(1 - u(i), 1 - v(i));
      for (int i = n; i >= 0; --i) AddPoint(u(i), 1 - v(i));
      break;
    }
    case 2: {
      const double deg = M_PI / 180;
      // A five-pointed star: outer points at radius 1 every 72 degrees, starting at the top as y
      // grows downwards, with an inner point at radius 0.39 halfway between.
      for (int k = 0; k < 5; ++k) {
        const double a = (k * 72 - 90) * deg;
        AddPoint(float(std::cos(a)), float(std::sin(a)));
        AddPoint(float(0.39 * std::cos(a + 36 * deg)), float(0.39 * std::sin(a + 36 * deg)));
      }
      // The star does not fill its circle, being about 1.90 wide and 1.81 high, so its points are
      // stretched to span 0 to 1 both ways.
      float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
      for (const auto& p : FContours.back()) {
        minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
      }
      for (auto& p : FContours.back()) p = {(p.X - minX) / (maxX - minX), (p.Y - minY) / (maxY - minY)};
      break;
    }
    default: ClearContours(); break;
  }
}

void TdtpPolygonMask::Render(TByteMap& map, const TByteMap& alphaMap, const TRect& rect) {
  // The outline is built at the first render that needs it; ReadMaskXml sets the flag again after
  // new values arrive.
  if (Rebuild) {
    BuildShape();
    Rebuild = false;
  }
  if (!map.Empty() && !FContours.empty()) {
    const double dx = double(rect.Right) - rect.Left, dy = double(rect.Bottom) - rect.Top;
    // A copy is mapped, because FContours must stay in fractions for the next render, whose
    // rectangle may differ. With the rectangle from 100 to 300, Left 0.25 and Width 0.5, a point
    // at X = 1 lands at 100 + 200 * 0.75 = 250.
    TArrayOfArrayOfFloatPoint mapped = FContours;
    for (auto& contour : mapped)
      for (auto& p : contour)
        p = {float(rect.Left + dx * (Left + double(p.X) * Width)), float(rect.Top + dy * (Top + double(p.Y) * Height))};
    // The coverage of the filled outline is what the mask contributes: white filled on
    // opaque black leaves it in every colour channel.
    TBitmap32 work(map.Width(), map.Height());
    work.Clear(0xFF000000);
    // The alternate rule leaves a hole where one contour lies inside another.
    FillPolyPolygon(work, mapped, 0xFFFFFFFF, pfAlternate);
    ByteMapReadFrom(map, work, ccRed);
  }
  TdtpMask::Render(map, alphaMap, rect);
}

void TdtpPolygonMask::ReadMaskXml(TXmlNode node) {
  TdtpMask::ReadMaskXml(node);
  if (node) Rebuild = true;
}

// ---- mask registry ------------------------------------------------------------------

namespace {
template <class T>
TdtpMaskPtr MakeMask() {
  return std::make_unique<T>();
}
}  // namespace

// The names are compared with the ClassName attribute of saved masks, so a renamed entry would no
// longer be found in existing files.
std::vector<TMaskClassHolder> RegisteredMaskClasses() {
  return {
      {"TdtpMask", MakeMask<TdtpMask>, false},
      {"TdtpFeatherMask", MakeMask<TdtpFeatherMask>, true},
      {"TdtpBitmapMask", MakeMask<TdtpBitmapMask>, true},
      {"TdtpPolygonMask", MakeMask<TdtpPolygonMask>, true},
  };
}

TdtpMaskPtr CreateMaskOfClass(const std::string& name) {
  for (const TMaskClassHolder& h : RegisteredMaskClasses())
    if (h.Name == name) return h.Create();
  // An unknown or empty name still gives a mask, so callers get no null pointer and the other
  // masks in a file keep their places.
  return std::make_unique<TdtpMask>();
}

// ---- the effect ---------------------------------------------------------------------

TdtpMaskEffect::TdtpMaskEffect() { SetCategory("Dekor"); }
TdtpMaskEffect::~TdtpMaskEffect() = default;

TdtpMask* TdtpMaskEffect::GetMasks(int index) const {
  return index >= 0 && index < MaskCount() ? FMasks[size_t(index)].get() : nullptr;
}

// Takes ownership and returns the new index, or -1 for a null mask. The shape is invalidated
// before the list changes and updated after it, since a mask can widen the margins.
int TdtpMaskEffect::AddMask(TdtpMaskPtr mask) {
  if (!mask) return -1;
  InvalidateShape();
  mask->SetEffect(this);
  FMasks.push_back(std::move(mask));
  UpdateShape();
  Changed();
  return MaskCount() - 1;
}

TdtpMask* TdtpMaskEffect::AddMaskOfClass(const std::string& className, bool enabled) {
  if (className.empty()) return nullptr;
  TdtpMaskPtr mask = CreateMaskOfClass(className);
  TdtpMask* p = mask.get();
  // Set before the mask joins the effect, so that AddMask sends the one change notice. The pointer
  // p stays good after the move, which hands over ownership without moving the mask itself.
  mask->SetEnabled(enabled);
  AddMask(std::move(mask));
  return p;
}

void TdtpMaskEffect::Apply(TBitmap32& bitmap, TDeviceContext& device) {
  // The rectangle below comes from the shape's size, so without a shape nothing can be placed.
  if (!Shape() || bitmap.Empty()) return;
  const TFloatPoint a = device.TransformPoint({0, 0});
  const TFloatPoint b = device.TransformPoint({Shape()->DocWidth(), Shape()->DocHeight()});
  TByteMap alpha;
  ByteMapReadFrom(alpha, bitmap, ccAlpha);
  const TRect rect{RoundHalfEven(a.X), RoundHalfEven(a.Y), RoundHalfEven(b.X), RoundHalfEven(b.Y)};
  CombineMasks(alpha, rect);
  ByteMapWriteTo(alpha, bitmap, ccAlpha);
}

void TdtpMaskEffect::CombineMasks(TByteMap& alphaMap, const TRect& rect) {
  TByteMap scratch(alphaMap.Width(), alphaMap.Height());
  for (const TdtpMaskPtr& mask : FMasks) {
    if (!mask->Enabled()) continue;
    // A mask may leave its map untouched, for instance when it has no contours or its picture
    // cannot be read. Without the clearing it would then pass on the result of the mask before it.
    scratch.Clear(0);
    mask->Render(scratch, alphaMap, rect);
    CombineByteMaps(&alphaMap, &scratch, &alphaMap, mask->Operation());
  }
}

void TdtpMaskEffect::ExpandMargins(float& left, float& top, float& right, float& bottom) const {
  TdtpEffect::ExpandMargins(left, top, right, bottom);
  for (const TdtpMaskPtr& mask : FMasks) mask->ExpandMargins(left, top, right, bottom);
}

void TdtpMaskEffect::GetArchiveNames(std::vector<std::string>& names) const {
  TdtpEffect::GetArchiveNames(names);
  for (const TdtpMaskPtr& mask : FMasks) mask->GetArchiveNames(names);
}

void TdtpMaskEffect::ReadEffectXml(TXmlNode node) {
  TdtpEffect::ReadEffectXml(node);
  if (!node) return;
  // Reading replaces the list, whereas a missing node, handled above, leaves the present masks
  // alone.
  FMasks.clear();
  for (TXmlNode child : node.NodesByName("Mask")) {
    TdtpMaskPtr mask = CreateMaskOfClass(child.ReadString("ClassName", ""));
    // Has to come before the read: a picture mask finds its document through the effect while it
    // reads its image.
    mask->SetEffect(this);
    mask->ReadMaskXml(child);
    FMasks.push_back(std::move(mask));
  }
}

void TdtpMaskEffect::WriteEffectXml(TXmlNode node) {
  TdtpEffect::WriteEffectXml(node);
  if (!node) return;
  int index = 1;
  for (const TdtpMaskPtr& mask : FMasks) {
    TXmlNode child = node.NodeNew("Mask");
    // Numbered from 1. Reading goes by the order of the elements and does not look at this
    // attribute.
    child.SetAttribute("Index", IntToStr(index++));
    mask->WriteMaskXml(child);
  }
}

// ---- the property tables ------------------------------------------------------------
// Masks keep no undo records and are not set by name: their tables give the XML.

namespace {

using TMaskRows = TPropertyRows<TdtpMask>;

// A fraction of the shape's rectangle read from a file: finite and within [lo, hi],
// which keeps the pixel arithmetic far from overflowing; anything else reads the
// default (an infinity too, which the generic bound would clamp).
template <auto Member>
TMaskRow FractionRow(const char* name, float xmlDefault, double lo = -1000) {
  TMaskRow row = TMaskRows::Field<Member>(name, pkFloat, xmlDefault, pfBounded, lo, 1000);
  // Captures nothing and takes name, limits and default from the row it is handed. With the usual
  // limits 2500 is stored as 1000, while NaN gives the default.
  row.ReadXml = [](const TMaskRow& r, TdtpMask& mask, TXmlNode node) {
    const double v = node.ReadFloat(r.Name, r.XmlDefault);
    r.Store(mask, std::isfinite(v) ? static_cast<float>(std::clamp(v, r.Lo, r.Hi)) : static_cast<float>(r.XmlDefault));
  };
  return row;
}

// A byte from a file: a whole number held to 0..255.
template <auto Member>
TMaskRow ByteRow(const char* name) {
  return TMaskRows::Field<Member>(name, pkInt, 0, pfBounded, 0, 255);
}

template <size_t N>
TMaskTable MakeMaskTable(const char* className, const TMaskTable* parent, const TMaskRow (&rows)[N]) {
  // The table refers to the rows without copying them, so they must live as long as it does; that
  // is why each Table() keeps its rows static.
  return TMaskTable{className, parent, std::span<const TMaskRow>(rows, N)};
}

}  // namespace

const TMaskTable& TdtpMask::Table() {
  using C = TdtpMask;
  static const TMaskRow rows[] = {
      TMaskRows::Field<&C::FEnabled>("Enabled", pkBool, 0),
      TMaskRows::Field<&C::FFlipAlphaChannel>("FlipAlphaChannel", pkBool, 0),
      ByteRow<&C::FOperation>("Operation"),
  };
  static const TMaskTable table = MakeMaskTable("TdtpMask", nullptr, rows);
  return table;
}

const TMaskTable& TdtpFeatherMask::Table() {
  // No negative feather: it would grow the margins inwards.
  static const TMaskRow rows[] = {FractionRow<&TdtpFeatherMask::Feather>("Feather", 0, 0)};
  // Asking for the parent through its function makes sure that it is constructed first.
  static const TMaskTable table = MakeMaskTable("TdtpFeatherMask", &TdtpMask::Table(), rows);
  return table;
}

const TMaskTable& TdtpPositionMask::Table() {
  using C = TdtpPositionMask;
  // Missing values place the mask over the whole rectangle: left and top 0, width and height 1. A
  // rotation above 3 is accepted and turns nothing.
  static const TMaskRow rows[] = {
      FractionRow<&C::Height>("Height", 1), FractionRow<&C::Left>("Left", 0), FractionRow<&C::Top>("Top", 0),
      FractionRow<&C::Width>("Width", 1),   ByteRow<&C::Rotation>("Rotation"),
  };
  static const TMaskTable table = MakeMaskTable("TdtpPositionMask", &TdtpMask::Table(), rows);
  return table;
}

const TMaskTable& TdtpBitmapMask::Table() {
  using C = TdtpBitmapMask;
  static const TMaskRow rows[] = {
      TMaskRows::Field<&C::OutsideIsTransparent>("OutsideIsTransparent", pkBool, 0),
      // The picture writes itself into the element, once it knows the document whose
      // archive holds its bytes.
      [] {
        // The row has no plain value, so its getter returns 0 and its setter does nothing; the two
        // XML functions do the work. Their casts hold because the row appears in this class's
        // table.
        TMaskRow row{"Image", pkInt, [](const TdtpMask&) { return TPropertyValue(0); }, [](TdtpMask&, TPropertyValue) {}};
        row.Flags = pfNoSet;
        row.ReadXml = [](const TMaskRow& r, TdtpMask& m, TXmlNode node) {
          C& mask = static_cast<C&>(m);
          mask.AttachDocument();
          mask.FImage->ReadResourceXml(node.NodeByName(r.Name));
        };
        row.WriteXml = [](const TMaskRow& r, const TdtpMask& m, TXmlNode node) {
          const C& mask = static_cast<const C&>(m);
          mask.AttachDocument();
          mask.FImage->WriteResourceXml(node.NodeFindOrCreate(r.Name));
        };
        return row;
      }(),
  };
  static const TMaskTable table = MakeMaskTable("TdtpBitmapMask", &TdtpPositionMask::Table(), rows);
  return table;
}

const TMaskTable& TdtpPolygonMask::Table() {
  using C = TdtpPolygonMask;
  static const TMaskRow rows[] = {
      TMaskRows::Text<&C::GlyphFontName>("GlyphFontName"),
      ByteRow<&C::Shape>("Shape"),
      // An absent style reads 0 (the contours given), not the new mask's 3.
      ByteRow<&C::Style>("Style"),
      // Four Booleans under one element, written only for a style with a bit set.
      [] {
        TMaskRow row = TMaskRows::Field<&C::GlyphFontStyle>("GlyphFontStyle", pkInt, 0, pfNoSet);
        row.ReadXml = [](const TMaskRow& r, TdtpMask& m, TXmlNode node) {
          const TXmlNode style = node.NodeByName(r.Name);
          // A missing element resets the style to 0 and does not keep the former one. This matches
          // the writer, which leaves the element out for 0.
          static_cast<C&>(m).GlyphFontStyle = style ? ReadFontStyleXml(style) : 0;
        };
        row.WriteXml = [](const TMaskRow& r, const TdtpMask& m, TXmlNode node) {
          const uint8_t style = static_cast<const C&>(m).GlyphFontStyle;
          if (style != 0) WriteFontStyleXml(node.NodeFindOrCreate(r.Name), style);
        };
        return row;
      }(),
      TMaskRows::Text<&C::GlyphText>("GlyphText"),
  };
  static const TMaskTable table = MakeMaskTable("TdtpPolygonMask", &TdtpPositionMask::Table(), rows);
  return table;
}

}  // namespace orv
