// Paths and lines: the figures the records describe (polygons, curves, arcs, rectangles
// and ellipses), the path they may collect into, and lines stroked with the pen.
#include <algorithm>
#include <numbers>

#include "platform/metafile/metafile_context.h"

namespace orv {

using namespace metafile;

void metafile::AppendCubic(TArrayOfFloatPoint& out, TFloatPoint q0, TFloatPoint q1, TFloatPoint q2, TFloatPoint q3) {
  // Enough steps that no chord strays more than a fifth of a pixel from the curve: the
  // bound from the curve's largest second difference.
  const double d = std::max(std::hypot(q0.X - 2 * q1.X + q2.X, q0.Y - 2 * q1.Y + q2.Y),
                            std::hypot(q1.X - 2 * q2.X + q3.X, q1.Y - 2 * q2.Y + q3.Y));
  const int n = std::clamp(int(std::ceil(std::sqrt(0.75 * d / 0.2))), 1, 256);
  for (int k = 1; k <= n; ++k) {
    const double t = double(k) / n, u = 1 - t;
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    out.push_back({float(b0 * q0.X + b1 * q1.X + b2 * q2.X + b3 * q3.X), float(b0 * q0.Y + b1 * q1.Y + b2 * q2.Y + b3 * q3.Y)});
  }
}

namespace {

// About how many dashes the pattern cuts from the parts of line that reach into area:
// a segment that does counts as long as it is, at most the area's diagonal.
int64_t DashCount(const TArrayOfFloatPoint& line, bool closed, const std::vector<float>& dash, const TFloatRect& area) {
  float period = 0;
  for (float d : dash) period += d;
  if (!(period > 0)) return 0;
  const double diagonal = std::hypot(area.Width(), area.Height());
  double length = 0;
  for (size_t i = 0, n = line.size(); i + (closed ? 0 : 1) < n; ++i) {
    const TFloatPoint a = line[i], b = line[(i + 1) % n];
    if (std::max(a.X, b.X) < area.Left || std::min(a.X, b.X) > area.Right || std::max(a.Y, b.Y) < area.Top ||
        std::min(a.Y, b.Y) > area.Bottom)
      continue;
    length += std::min(double(std::hypot(b.X - a.X, b.Y - a.Y)), diagonal);
  }
  return int64_t(length / period * double(dash.size() / 2)) + int64_t(line.size());
}

// A straight line one device pixel wide, across or down, lies on the centres of the
// pixels its points round to, as the device draws it: whole pixels at full colour, not
// two half-covered rows, dashed or not. Slanted lines and curves keep their smooth edges.
bool Upright(const TArrayOfFloatPoint& line) {
  for (size_t i = 1; i < line.size(); ++i)
    if (std::abs(line[i].X - line[i - 1].X) > 1e-3f && std::abs(line[i].Y - line[i - 1].Y) > 1e-3f) return false;
  return line.size() > 1;
}

// Moves the first point of an upright line half a pixel back from the second, and the
// last half a pixel back towards the one before it.
void BackHalfPixel(TArrayOfFloatPoint& line) {
  auto back = [](TFloatPoint& p, TFloatPoint toward, float sign) {
    const float dx = toward.X - p.X, dy = toward.Y - p.Y;
    p.X -= sign * (dx > 0 ? 0.5f : dx < 0 ? -0.5f : 0.0f);
    p.Y -= sign * (dy > 0 ? 0.5f : dy < 0 ? -0.5f : 0.0f);
  };
  size_t first = 1;
  while (first < line.size() && line[first] == line[0]) ++first;
  if (first == line.size()) return;  // a single point
  back(line[0], line[first], 1);
  size_t last = line.size() - 2;
  while (last > 0 && line[last] == line.back()) --last;
  back(line.back(), line[last], -1);
}

}  // namespace

void TMetafilePlayer::TImpl::StrokeLines(const TArrayOfArrayOfFloatPoint& lines, bool closed) {
  const auto* pen = static_cast<const TPenObject*>(S.Pen.get());
  if (!pen || pen->Style == TMetafilePenStyle::Null) return;
  const double scale = Scale();
  double width = pen->Cosmetic || pen->Width <= 0 ? 1.0 : pen->Width * scale;
  width = std::clamp(width, 1.0, 4 * MaxCoord);
  std::vector<float> dash;
  const float unit = float(std::max(1.0, width));
  if (!pen->UserDashes.empty()) {
    // The writer's own lengths: logical units of a geometric pen, pixels of a cosmetic one.
    const float k = pen->Cosmetic ? 1.0f : float(scale);
    for (float d : pen->UserDashes) dash.push_back(std::clamp(d * k, 1.0f, float(4 * MaxCoord)));
  } else {
    switch (pen->Style) {
      case TMetafilePenStyle::Dash: dash = {6 * unit, 2 * unit}; break;
      case TMetafilePenStyle::Dot: dash = {unit, unit}; break;
      case TMetafilePenStyle::DashDot: dash = {3 * unit, unit, unit, unit}; break;
      case TMetafilePenStyle::DashDotDot: dash = {3 * unit, unit, unit, unit, unit, unit}; break;
      default: break;
    }
  }
  const TStrokeStyle style{pen->Join, dash.empty() ? pen->Cap : (width <= 1 ? lcButt : pen->Cap), 10.0f};
  TPaint paint;
  paint.Color = pen->Color;
  paint.Rop2 = pen->HasMode ? uint32_t(pen->Mode) : S.Rop2;
  if (pen->Paint != TMetafileBrushStyle::Solid) {
    paint.Style = pen->Paint;
    paint.Hatch = pen->Hatch;
    paint.Pattern = pen->Pattern.get();
    paint.OpaqueBk = S.BkMode == 2;
    paint.BkColor = S.BkColor;
  }
  // The outline in one flat buffer: a dotted line is a hundred thousand pieces.
  TFlatContours outline;
  const TFloatRect area{float(S.ClipRect.Left - width), float(S.ClipRect.Top - width),
                        float(S.ClipRect.Right + width), float(S.ClipRect.Bottom + width)};
  // Lines of more points than a batch fill in batches, their memory bounded.
  auto batch = [&] {
    if (outline.Points.size() <= FillBatchPoints) return;
    FillOutline(outline, pfWinding, paint);
    outline.Clear();
  };
  TArrayOfFloatPoint on;
  for (const auto& line : lines) {
    const bool snap = width < 1.5 && Upright(line);
    if (snap) {
      on = line;
      for (TFloatPoint& p : on) p.X = std::floor(p.X + 0.5f) + 0.5f, p.Y = std::floor(p.Y + 0.5f) + 0.5f;
      // An open line covers the pixels from its first point's up to, not including, its
      // last point's: both ends move half a pixel back along their segments.
      if (!closed) BackHalfPixel(on);
    }
    const TArrayOfFloatPoint& path = snap ? on : line;
    if (width < 1.5 && !dash.empty()) {
      DashPixels(path, closed, dash, width, paint);
    } else if (snap && dash.empty()) {
      AppendPolylineOutline(outline, on.data(), on.size(), closed, 1.0f, TStrokeStyle{pen->Join, lcButt, 10.0f});
    } else if (dash.empty()) {
      AppendPolylineOutline(outline, line.data(), line.size(), closed, float(width), style);
    } else {
      Charge(DashCount(path, closed, dash, area) * DashCost);
      ForEachDash(path.data(), path.size(), dash, closed, 0, &area, [&](const TFloatPoint* piece, size_t count) {
        AppendPolylineOutline(outline, piece, count, false, float(width), style);
        batch();
      });
    }
    batch();
  }
  FillOutline(outline, pfWinding, paint);
}

// The device steps a thin line pixel by pixel along its longer axis, from the pixel of
// its first point up to the last point's (which an open line leaves out), and its dash
// pattern steps one a pixel with it, running on from segment to segment. Drawn so, a
// dotted line of a hundred thousand pixels costs as many steps, not as many outlines.
// Across the line each step covers the pixels its width spans, by how much of each.
void TMetafilePlayer::TImpl::DashPixels(const TArrayOfFloatPoint& line, bool closed, const std::vector<float>& dash,
                                        double width, const TPaint& paint) {
  if (line.size() < 2 || paint.Style == TMetafileBrushStyle::Null || paint.Rop2 == 11) return;
  if (!Ink) return Measure(line.data(), line.size());
  // The pattern as on and off lengths (an odd count taken twice), and its period.
  std::vector<double> lengths(dash.begin(), dash.end());
  if (lengths.size() % 2) lengths.insert(lengths.end(), dash.begin(), dash.end());
  double period = 0;
  for (double d : lengths) period += d;
  if (!(period > 0) || !std::isfinite(period)) return;
  size_t index = 0;
  double left = lengths[0], phase = 0;  // of the current dash or gap; along the period
  // Moves the pattern on by steps pixels; whole periods change nothing.
  auto advance = [&](double steps) {
    phase = std::fmod(phase + steps, period);
    index = 0;
    left = phase;
    while (left >= lengths[index]) left -= lengths[index], index = (index + 1) % lengths.size();
    left = lengths[index] - left;
  };
  const TRect clip = IntersectOf(S.ClipRect, Target.BoundsRect());
  if (clip.IsEmpty()) return;
  const size_t n = line.size(), segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const TFloatPoint a = line[i], b = line[(i + 1) % n];
    if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y)) return;
    const double x0 = std::floor(a.X), y0 = std::floor(a.Y), x1 = std::floor(b.X), y1 = std::floor(b.Y);
    const double dx = x1 - x0, dy = y1 - y0;
    const double steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0) continue;
    // The steps whose pixels can fall inside the clip: the part of the segment within it,
    // a pixel's margin round (two across, for the width).
    double k0 = 0, k1 = steps;
    auto within = [&](double p, double d, double lo, double hi) {
      if (d == 0) return p >= lo - 2 && p <= hi + 2;
      double t0 = (lo - 2 - p) / d * steps, t1 = (hi + 2 - p) / d * steps;
      if (t0 > t1) std::swap(t0, t1);
      k0 = std::max(k0, std::floor(t0)), k1 = std::min(k1, std::ceil(t1) + 1);
      return k0 < k1;
    };
    const bool visible = within(x0, dx, clip.Left, clip.Right) && within(y0, dy, clip.Top, clip.Bottom);
    if (!visible) {
      advance(steps);
      continue;
    }
    k1 = std::min(k1, steps);
    Charge(3 * (int64_t(k1 - k0) + 1));
    if (k0 > 0) advance(k0);
    // Along the longer axis pixel by pixel; across it the line's centre at that pixel's
    // middle, and the half width it spans there.
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const double m0 = alongX ? x0 : y0, sign = (alongX ? dx : dy) > 0 ? 1 : -1;
    const double am = alongX ? a.X : a.Y, an = alongX ? a.Y : a.X;
    const double dm = alongX ? double(b.X) - a.X : double(b.Y) - a.Y, dn = alongX ? double(b.Y) - a.Y : double(b.X) - a.X;
    const double half = std::min(width / 2 * std::hypot(dm, dn) / std::max(std::abs(dm), 1e-9), 1.5);
    // Across in fixed point of 24 fraction bits: the centre at step k is
    // atK0 + (k - k0) * per, held within the segment's ends (the first and last pixels'
    // middles may lie past them).
    constexpr int Shift = 24;
    constexpr double One = double(int64_t(1) << Shift);
    const double perStep = dn / std::abs(dm);
    const int64_t atK0 = std::llround((an + dn * ((m0 + sign * k0 + 0.5 - am) / dm)) * One);
    const int64_t per = std::llround(perStep * One), halfF = std::llround(half * One);
    const int64_t lowest = std::llround(std::min(an, an + dn) * One), highest = std::llround(std::max(an, an + dn) * One);
    const int64_t firstAlong = int64_t(m0), step = sign > 0 ? 1 : -1, firstStep = int64_t(k0);
    const int64_t alongLo = alongX ? clip.Left : clip.Top, alongHi = alongX ? clip.Right : clip.Bottom;
    const int64_t acrossLo = alongX ? clip.Top : clip.Left, acrossHi = alongX ? clip.Bottom : clip.Right;
    auto paintStep = [&](int64_t k) {
      const int64_t along = firstAlong + step * k;
      if (along < alongLo || along >= alongHi) return;
      const int64_t centre = std::clamp(atK0 + per * (k - firstStep), lowest, highest);
      const int64_t lo = centre - halfF, hi = centre + halfF;
      for (int64_t q = lo >> Shift; q << Shift < hi; ++q) {
        const int64_t cover = std::min((q + 1) << Shift, hi) - std::max(q << Shift, lo);
        const uint32_t alpha = uint32_t((cover * 255 + (int64_t(1) << (Shift - 1))) >> Shift);
        if (!alpha || q < acrossLo || q >= acrossHi) continue;
        const int32_t x = int32_t(alongX ? along : q), y = int32_t(alongX ? q : along);
        PaintPixel(x, y, alpha, paint, Target.ScanLine(y)[x], S.ClipMask ? S.ClipMask->ScanLine(y) : nullptr);
      }
    };
    // Run by run of the pattern: a dash or gap lasts while any of its length is left.
    for (double k = k0; k < k1;) {
      const double run = left <= 1 ? 1 : std::min(std::ceil(left), k1 - k);  // a dot is one step
      if (index % 2 == 0)
        for (int64_t j = int64_t(k), end = int64_t(k + run); j < end; ++j) paintStep(j);
      k += run;
      left -= run;
      while (left <= 0) {
        if (++index == lengths.size()) index = 0;
        left += lengths[index];
      }
      for (phase += run; phase >= period;) phase -= period;
    }
    if (k1 < steps) advance(steps - k1);
  }
}

// A figure the record draws: into the path while one is open, else onto the target.
void TMetafilePlayer::TImpl::Shape(TArrayOfArrayOfFloatPoint contours, bool fill) {
  if (InPath) {
    for (auto& c : contours) Path.push_back({std::move(c), true});
    return;
  }
  if (fill) FillArea(contours);
  StrokeLines(contours, true);
}

void TMetafilePlayer::TImpl::Lines(TArrayOfArrayOfFloatPoint lines) {
  if (InPath) {
    for (auto& l : lines) Path.push_back({std::move(l), false});
    return;
  }
  StrokeLines(lines, false);
}

// Continues the current figure from the current position (LineTo, PolylineTo...).
void TMetafilePlayer::TImpl::LinesFromCurrent(const TArrayOfFloatPoint& points) {
  if (InPath) {
    if (Path.empty() || Path.back().Closed) Path.push_back({{Map(S.CurX, S.CurY)}, false});
    auto& f = Path.back().Points;
    f.insert(f.end(), points.begin(), points.end());
    return;
  }
  TArrayOfFloatPoint line{Map(S.CurX, S.CurY)};
  line.insert(line.end(), points.begin(), points.end());
  StrokeLines({line}, false);
}

void TMetafilePlayer::TImpl::MoveTo(double x, double y) {
  S.CurX = x, S.CurY = y;
  if (InPath) Path.push_back({{Map(x, y)}, false});
}

// ---- geometry --------------------------------------------------------------------------

// Cubic pieces p0 c1 c2 p3... in logical units, appended as device points after p0.
void TMetafilePlayer::TImpl::AppendBeziers(TArrayOfFloatPoint& out, const TLogicalPoints& pts, size_t first) {
  for (size_t i = first; i + 3 < pts.size(); i += 3)
    AppendCubic(out, Map(pts[i][0], pts[i][1]), Map(pts[i + 1][0], pts[i + 1][1]), Map(pts[i + 2][0], pts[i + 2][1]),
                Map(pts[i + 3][0], pts[i + 3][1]));
}

// Points of the ellipse in the box (logical) from angle a0 sweeping by sweep (radians,
// counter-clockwise as seen with y down), as device points.
void TMetafilePlayer::TImpl::AppendArc(TArrayOfFloatPoint& out, double l, double t, double r, double b, double a0,
                                       double sweep) {
  const double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::abs(r - l) / 2, ry = std::abs(b - t) / 2;
  const double rd = std::max(rx, ry) * Scale();
  const double step = rd > 0.1 ? 2 * std::acos(1 - 0.1 / std::max(rd, 0.1)) : 1.0;
  // A radius past any pixel grid gives a step of 0: the cap holds then.
  const double steps = std::ceil(std::abs(sweep) / step);
  const int n = steps >= 4 && steps <= 4096 ? int(steps) : steps < 4 ? 4 : 4096;
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + sweep * i / n;
    out.push_back(Map(cx + rx * std::cos(a), cy - ry * std::sin(a)));
  }
}

// Arc, chord and pie: from the radial through start to the one through end.
void TMetafilePlayer::TImpl::ArcFigure(const TReader& r, uint64_t at, bool wmf, int kind) {
  double l, t, rr, b, xs, ys, xe, ye;
  if (wmf) {
    ye = r.S16(at), xe = r.S16(at + 2), ys = r.S16(at + 4), xs = r.S16(at + 6);
    b = r.S16(at + 8), rr = r.S16(at + 10), t = r.S16(at + 12), l = r.S16(at + 14);
  } else {
    l = r.S32(at), t = r.S32(at + 4), rr = r.S32(at + 8), b = r.S32(at + 12);
    xs = r.S32(at + 16), ys = r.S32(at + 20), xe = r.S32(at + 24), ye = r.S32(at + 28);
  }
  const double cx = (l + rr) / 2, cy = (t + b) / 2;
  const double a0 = std::atan2(-(ys - cy) * std::abs(rr - l), (xs - cx) * std::abs(b - t));
  const double a1 = std::atan2(-(ye - cy) * std::abs(rr - l), (xe - cx) * std::abs(b - t));
  double sweep = a1 - a0;
  if (S.Clockwise) {
    if (sweep >= 0) sweep -= 2 * std::numbers::pi;
  } else if (sweep <= 0) {
    sweep += 2 * std::numbers::pi;
  }
  TArrayOfFloatPoint pts;
  AppendArc(pts, l, t, rr, b, a0, sweep);
  if (kind == 3) {
    LinesFromCurrent(pts);
    const double rx = std::abs(rr - l) / 2, ry = std::abs(b - t) / 2;
    S.CurX = cx + rx * std::cos(a0 + sweep), S.CurY = cy - ry * std::sin(a0 + sweep);
    return;
  }
  if (kind == 0) return Lines({pts});
  if (kind == 2) pts.push_back(Map(cx, cy));
  Shape({pts}, true);
}

void TMetafilePlayer::TImpl::EllipseFigure(double l, double t, double r, double b) {
  TArrayOfFloatPoint pts;
  AppendArc(pts, l, t, r, b, 0, 2 * std::numbers::pi);
  pts.pop_back();
  Shape({pts}, true);
}

void TMetafilePlayer::TImpl::RectFigure(double l, double t, double r, double b) {
  Shape({{Map(l, t), Map(r, t), Map(r, b), Map(l, b)}}, true);
}

void TMetafilePlayer::TImpl::RoundRectFigure(double l, double t, double r, double b, double w, double h) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  const double rx = std::min(std::abs(w), r - l) / 2, ry = std::min(std::abs(h), b - t) / 2;
  if (rx <= 0 || ry <= 0) return RectFigure(l, t, r, b);
  const double pi = std::numbers::pi;
  TArrayOfFloatPoint pts;
  AppendArc(pts, r - 2 * rx, t, r, t + 2 * ry, 0, pi / 2);
  AppendArc(pts, l, t, l + 2 * rx, t + 2 * ry, pi / 2, pi / 2);
  AppendArc(pts, l, b - 2 * ry, l + 2 * rx, b, pi, pi / 2);
  AppendArc(pts, r - 2 * rx, b - 2 * ry, r, b, 1.5 * pi, pi / 2);
  Shape({pts}, true);
}

TLogicalPoints TMetafilePlayer::TImpl::ReadPoints(const TReader& r, uint64_t at, uint64_t count, bool small) {
  const uint8_t* p = r.Block(at, count, small ? 4 : 8);
  TLogicalPoints pts(count);
  for (uint64_t i = 0; i < count; ++i)
    pts[i] = small ? std::array<double, 2>{double(LeS16(p + 4 * i)), double(LeS16(p + 4 * i + 2))}
                   : std::array<double, 2>{double(LeS32(p + 8 * i)), double(LeS32(p + 8 * i + 4))};
  return pts;
}

TLogicalPoints TMetafilePlayer::TImpl::WmfPoints(const TReader& r, uint64_t at, uint64_t count) {
  return ReadPoints(r, at, count, true);
}

TArrayOfFloatPoint TMetafilePlayer::TImpl::MapAll(const TLogicalPoints& pts, size_t from, size_t to) {
  TArrayOfFloatPoint out;
  to = std::min(to, pts.size());
  out.reserve(to > from ? to - from : 0);
  for (size_t i = from; i < to; ++i) out.push_back(Map(pts[i][0], pts[i][1]));
  return out;
}

// ---- records -------------------------------------------------------------------------

void TMetafilePlayer::TImpl::PolyRecord(uint32_t type, const TReader& r) {
  const bool small = type >= EMR_POLYBEZIER16;
  const uint32_t base = small ? type - EMR_POLYBEZIER16 + EMR_POLYBEZIER : type;
  const uint32_t count = r.U32(24);
  const auto pts = ReadPoints(r, 28, count, small);
  switch (base) {
    case EMR_POLYGON: Shape({MapAll(pts)}, true); break;
    case EMR_POLYLINE: Lines({MapAll(pts)}); break;
    case EMR_POLYLINETO:
      LinesFromCurrent(MapAll(pts));
      if (count) S.CurX = pts.back()[0], S.CurY = pts.back()[1];
      break;
    case EMR_POLYBEZIER: {
      if (count < 1) break;
      TArrayOfFloatPoint line{Map(pts[0][0], pts[0][1])};
      AppendBeziers(line, pts, 0);
      Lines({line});
      break;
    }
    case EMR_POLYBEZIERTO: {
      TLogicalPoints all{{S.CurX, S.CurY}};
      all.insert(all.end(), pts.begin(), pts.end());
      TArrayOfFloatPoint line;
      AppendBeziers(line, all, 0);
      LinesFromCurrent(line);
      if (count >= 3) S.CurX = all[(count / 3) * 3][0], S.CurY = all[(count / 3) * 3][1];
      break;
    }
  }
}

void TMetafilePlayer::TImpl::PolyPolyRecord(uint32_t type, const TReader& r) {
  const bool small = type >= EMR_POLYBEZIER16;
  const uint32_t polys = r.U32(24), total = r.U32(28);
  const uint8_t* counts = r.Block(32, polys, 4);
  uint64_t sum = 0;
  for (uint32_t i = 0; i < polys; ++i) sum += Le32(counts + 4 * i);
  if (sum != total) throw TBadRecord{};
  const auto pts = ReadPoints(r, 32 + uint64_t(polys) * 4, total, small);
  TArrayOfArrayOfFloatPoint contours;
  size_t at = 0;
  for (uint32_t i = 0; i < polys; ++i) {
    const size_t n = Le32(counts + 4 * i);
    contours.push_back(MapAll(pts, at, at + n));
    at += n;
  }
  const bool polygon = type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16;
  if (polygon) {
    Shape(std::move(contours), true);
  } else {
    Lines(std::move(contours));
  }
}

void TMetafilePlayer::TImpl::PolyDraw(const TReader& r, bool small) {
  const uint32_t count = r.U32(24);
  const auto pts = ReadPoints(r, 28, count, small);
  const uint8_t* types = r.Block(28 + uint64_t(count) * (small ? 4 : 8), count, 1);
  TArrayOfArrayOfFloatPoint lines;
  TArrayOfFloatPoint cur{Map(S.CurX, S.CurY)};
  double lastX = S.CurX, lastY = S.CurY;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t t = types[i] & ~1;
    if (t == 6) {  // move
      if (cur.size() > 1) lines.push_back(cur);
      cur = {Map(pts[i][0], pts[i][1])};
    } else if (t == 2) {
      cur.push_back(Map(pts[i][0], pts[i][1]));
    } else if (t == 4 && i + 2 < count) {
      AppendBeziers(cur, {{lastX, lastY}, pts[i], pts[i + 1], pts[i + 2]}, 0);
      i += 2;
    } else {
      throw TBadRecord{};
    }
    lastX = pts[i][0], lastY = pts[i][1];
    if (types[i] & 1) cur.push_back(cur.front());
  }
  if (cur.size() > 1) lines.push_back(cur);
  S.CurX = lastX, S.CurY = lastY;
  Lines(std::move(lines));
}

void TMetafilePlayer::TImpl::PathRecord(uint32_t type) {
  switch (type) {
    case EMR_BEGINPATH: InPath = true, Path.clear(); break;
    case EMR_ENDPATH: InPath = false; break;
    case EMR_ABORTPATH: InPath = false, Path.clear(); break;
    case EMR_CLOSEFIGURE:
      if (!Path.empty()) Path.back().Closed = true;
      break;
    case EMR_FLATTENPATH: case EMR_WIDENPATH: break;  // figures are flat already
    case EMR_FILLPATH: case EMR_STROKEANDFILLPATH: case EMR_STROKEPATH: {
      if (InPath) break;
      TArrayOfArrayOfFloatPoint all, open, closed;
      for (const TFigure& f : Path) {
        all.push_back(f.Points);
        (f.Closed ? closed : open).push_back(f.Points);
      }
      if (type != EMR_STROKEPATH) FillArea(all);
      if (type != EMR_FILLPATH) {
        StrokeLines(closed, true);
        StrokeLines(open, false);
      }
      Path.clear();
      break;
    }
  }
}

bool TMetafilePlayer::TImpl::EmfLines(uint32_t type, const TReader& r) {
  switch (type) {
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16: case EMR_POLYLINETO16:
      PolyRecord(type, r);
      break;
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16:
      PolyPolyRecord(type, r);
      break;
    case EMR_POLYDRAW: PolyDraw(r, false); break;
    case EMR_POLYDRAW16: PolyDraw(r, true); break;
    case EMR_MOVETOEX: MoveTo(r.S32(8), r.S32(12)); break;
    case EMR_LINETO: {
      const double x = r.S32(8), y = r.S32(12);
      LinesFromCurrent({Map(x, y)});
      S.CurX = x, S.CurY = y;
      break;
    }
    case EMR_ELLIPSE: EllipseFigure(r.S32(8), r.S32(12), r.S32(16), r.S32(20)); break;
    case EMR_RECTANGLE: RectFigure(r.S32(8), r.S32(12), r.S32(16), r.S32(20)); break;
    case EMR_ROUNDRECT: RoundRectFigure(r.S32(8), r.S32(12), r.S32(16), r.S32(20), r.S32(24), r.S32(28)); break;
    case EMR_ARC: ArcFigure(r, 8, false, 0); break;
    case EMR_CHORD: ArcFigure(r, 8, false, 1); break;
    case EMR_PIE: ArcFigure(r, 8, false, 2); break;
    case EMR_ARCTO: ArcFigure(r, 8, false, 3); break;
    case EMR_ANGLEARC: {
      const double cx = r.S32(8), cy = r.S32(12), rad = r.U32(16);
      const double a0 = r.F32(20) * std::numbers::pi / 180, sw = r.F32(24) * std::numbers::pi / 180;
      if (!std::isfinite(a0) || !std::isfinite(sw)) break;
      TArrayOfFloatPoint pts;
      AppendArc(pts, cx - rad, cy - rad, cx + rad, cy + rad, a0, std::clamp(sw, -8.0, 8.0));
      LinesFromCurrent(pts);
      S.CurX = cx + rad * std::cos(a0 + sw), S.CurY = cy - rad * std::sin(a0 + sw);
      break;
    }
    case EMR_BEGINPATH: case EMR_ENDPATH: case EMR_CLOSEFIGURE: case EMR_FILLPATH: case EMR_STROKEANDFILLPATH:
    case EMR_STROKEPATH: case EMR_FLATTENPATH: case EMR_WIDENPATH: case EMR_ABORTPATH:
      PathRecord(type);
      break;
    default: return false;
  }
  return true;
}

bool TMetafilePlayer::TImpl::WmfLines(uint16_t fn, const TReader& r) {
  constexpr uint64_t P = 6;
  switch (fn) {
    case META_MOVETO: MoveTo(r.S16(P + 2), r.S16(P)); break;
    case META_LINETO: {
      const double x = r.S16(P + 2), y = r.S16(P);
      LinesFromCurrent({Map(x, y)});
      S.CurX = x, S.CurY = y;
      break;
    }
    case META_RECTANGLE: RectFigure(r.S16(P + 6), r.S16(P + 4), r.S16(P + 2), r.S16(P)); break;
    case META_ELLIPSE: EllipseFigure(r.S16(P + 6), r.S16(P + 4), r.S16(P + 2), r.S16(P)); break;
    case META_ROUNDRECT:
      RoundRectFigure(r.S16(P + 10), r.S16(P + 8), r.S16(P + 6), r.S16(P + 4), r.S16(P + 2), r.S16(P));
      break;
    case META_ARC: ArcFigure(r, P, true, 0); break;
    case META_CHORD: ArcFigure(r, P, true, 1); break;
    case META_PIE: ArcFigure(r, P, true, 2); break;
    case META_POLYGON: case META_POLYLINE: {
      const auto pts = WmfPoints(r, P + 2, r.U16(P));
      if (fn == META_POLYGON) Shape({MapAll(pts)}, true);
      else Lines({MapAll(pts)});
      break;
    }
    case META_POLYPOLYGON: {
      const uint16_t polys = r.U16(P);
      const uint8_t* counts = r.Block(P + 2, polys, 2);
      uint64_t total = 0;
      for (uint16_t i = 0; i < polys; ++i) total += Le16(counts + 2 * i);
      const auto pts = WmfPoints(r, P + 2 + 2 * uint64_t(polys), total);
      TArrayOfArrayOfFloatPoint contours;
      size_t at = 0;
      for (uint16_t i = 0; i < polys; ++i) {
        const size_t n = Le16(counts + 2 * i);
        contours.push_back(MapAll(pts, at, at + n));
        at += n;
      }
      Shape(std::move(contours), true);
      break;
    }
    default: return false;
  }
  return true;
}

}  // namespace orv
