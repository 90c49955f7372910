#include "platform/gfx/stroke.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv {

namespace {

struct TVec {
  double X, Y;
};
inline TVec operator+(TVec a, TVec b) { return {a.X + b.X, a.Y + b.Y}; }
inline TVec operator-(TVec a, TVec b) { return {a.X - b.X, a.Y - b.Y}; }
inline TVec operator*(TVec a, double k) { return {a.X * k, a.Y * k}; }
inline double Cross(TVec a, TVec b) { return a.X * b.Y - a.Y * b.X; }
inline double Length(TVec a) { return std::hypot(a.X, a.Y); }

inline TFloatPoint ToFloat(TVec v) { return {static_cast<float>(v.X), static_cast<float>(v.Y)}; }

// Points of the arc of radius r around c from angle a0 to a1 (radians, either way),
// ends included, spaced so that no chord strays more than a tenth of a pixel.
void AppendArc(std::vector<TVec>& out, TVec c, double r, double a0, double a1) {
  const double tolerance = 0.1;
  const double step = r > tolerance ? 2.0 * std::acos(1.0 - tolerance / r) : 1.0;
  const double steps = std::ceil(std::abs(a1 - a0) / step);  // no step at all for a huge radius
  const int n = steps >= 1 && steps <= 1024 ? int(steps) : steps < 1 ? 1 : 1024;
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + (a1 - a0) * i / n;
    out.push_back({c.X + r * std::cos(a), c.Y + r * std::sin(a)});
  }
}

// Appends a piece turned the common way; a piece without area is left out.
void AddPiece(TFlatContours& out, const TVec* corners, size_t count) {
  const size_t first = out.Points.size();
  for (size_t i = 0; i < count; ++i) out.Points.push_back(ToFloat(corners[i]));
  const TFloatPoint* piece = out.Points.data() + first;
  double area = 0;
  for (size_t i = 0; i < count; ++i) {
    const TFloatPoint& a = piece[i];
    const TFloatPoint& b = piece[i + 1 < count ? i + 1 : 0];
    area += double(a.X) * b.Y - double(b.X) * a.Y;
  }
  if (area == 0 || !std::isfinite(area)) {
    out.Points.resize(first);
    return;
  }
  if (area < 0) std::reverse(out.Points.begin() + std::ptrdiff_t(first), out.Points.end());
  out.Starts.push_back(first);
}

void AddPiece(TFlatContours& out, const std::vector<TVec>& corners) { AddPiece(out, corners.data(), corners.size()); }

void AddPiece(TFlatContours& out, std::initializer_list<TVec> corners) {
  AddPiece(out, corners.begin(), corners.size());
}

// The end of a line at a, the line leaving in direction dir (a unit vector): for a
// start pass dir, for an end its opposite.
void AddCap(TFlatContours& out, std::vector<TVec>& arc, TVec a, TVec dir, double h, TLineCap cap) {
  const TVec o{-dir.Y * h, dir.X * h};
  if (cap == lcSquare) {
    const TVec back = dir * -h;
    AddPiece(out, {a + o, a + o + back, a - o + back, a - o});
  } else if (cap == lcRound) {
    arc.clear();
    const double start = std::atan2(o.Y, o.X);
    AppendArc(arc, a, h, start, start + std::numbers::pi);
    AddPiece(out, arc);
  }
}

// Where a piece went in the flat outline: [Begin, End) of its points, empty when it was
// left out.
struct TPieceSpan {
  size_t Begin = 0, End = 0;
};

// Appends a piece and says where it went.
TPieceSpan AddPieceAt(TFlatContours& out, std::initializer_list<TVec> corners) {
  const size_t contours = out.Starts.size();
  AddPiece(out, corners.begin(), corners.size());
  if (out.Starts.size() == contours) return {};
  return {out.Starts.back(), out.Points.size()};
}

// Flags the edges that two pieces share at their common corner c, run in opposite
// directions between the same two points (see TFlatContours::Twin): the edges into and
// out of c's first place in each piece. Every flag is checked point for point, so a
// piece turned round or bent out of shape by rounding only loses the flags it cannot have.
void PairTwins(TFlatContours& out, TPieceSpan a, TPieceSpan b, TVec corner) {
  if (a.Begin == a.End || b.Begin == b.End) return;
  const TFloatPoint c = ToFloat(corner);
  const TFloatPoint* p = out.Points.data();
  uint8_t* twin = out.Twin.data();
  auto same = [](const TFloatPoint& u, const TFloatPoint& v) { return u.X == v.X && u.Y == v.Y; };
  // The place of c in a piece, the one before and the one after, round the piece.
  struct TAround {
    size_t Before, At, After;
  };
  auto around = [&](TPieceSpan s, TAround& r) {
    for (size_t k = s.Begin; k < s.End; ++k)
      if (same(p[k], c)) {
        r = {k == s.Begin ? s.End - 1 : k - 1, k, k + 1 < s.End ? k + 1 : s.Begin};
        return true;
      }
    return false;
  };
  TAround u, v;
  if (!around(a, u) || !around(b, v)) return;
  // a's edge into c (Before -> At) against b's edge out of c (At -> After), and the other way.
  if (!twin[u.Before] && !twin[v.At] && same(p[u.Before], p[v.After])) twin[u.Before] = twin[v.At] = 1;
  if (!twin[u.At] && !twin[v.Before] && same(p[u.After], p[v.Before])) twin[u.At] = twin[v.Before] = 1;
}

// The flat outline split into one vector per piece, for the callers that want those.
void AppendSplit(TArrayOfArrayOfFloatPoint& outline, const TFlatContours& flat) {
  for (size_t i = 0; i < flat.Count(); ++i)
    outline.emplace_back(flat.Points.begin() + std::ptrdiff_t(flat.Begin(i)),
                         flat.Points.begin() + std::ptrdiff_t(flat.End(i)));
}

}  // namespace

void AppendPolylineOutline(TArrayOfArrayOfFloatPoint& outline, const TFloatPoint* points, size_t count, bool closed,
                           float width, float miterLimit) {
  AppendPolylineOutline(outline, points, count, closed, width, TStrokeStyle{ljMiter, lcButt, miterLimit});
}

void AppendPolylineOutline(TArrayOfArrayOfFloatPoint& outline, const TFloatPoint* points, size_t count, bool closed,
                           float width, const TStrokeStyle& style) {
  TFlatContours flat;
  AppendPolylineOutline(flat, points, count, closed, width, style);
  AppendSplit(outline, flat);
}

void AppendPolylineOutline(TFlatContours& outline, const TFloatPoint* points, size_t count, bool closed, float width,
                           float miterLimit) {
  AppendPolylineOutline(outline, points, count, closed, width, TStrokeStyle{ljMiter, lcButt, miterLimit});
}

namespace {

void AppendOutlinePieces(TFlatContours& outline, const TFloatPoint* points, size_t count, bool closed, float width,
                         const TStrokeStyle& style) {
  const float miterLimit = style.MiterLimit;
  if (!(width > 0) || !std::isfinite(width) || count < 1) return;
  std::vector<TVec> p;
  p.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (!std::isfinite(points[i].X) || !std::isfinite(points[i].Y)) return;
    const TVec v{points[i].X, points[i].Y};
    if (p.empty() || v.X != p.back().X || v.Y != p.back().Y) p.push_back(v);
  }
  if (closed)
    while (p.size() > 1 && p.back().X == p.front().X && p.back().Y == p.front().Y) p.pop_back();
  const size_t n = p.size();
  const double h = width * 0.5;
  std::vector<TVec> arc;  // the points of round pieces, one buffer for all of them
  if (n == 1 && !closed && style.Cap != lcButt) {  // a dot
    if (style.Cap == lcRound) {
      AppendArc(arc, p[0], h, 0, 2 * std::numbers::pi);
      arc.pop_back();
      AddPiece(outline, arc);
    } else {
      AddPiece(outline, {p[0] + TVec{-h, -h}, p[0] + TVec{h, -h}, p[0] + TVec{h, h}, p[0] + TVec{-h, h}});
    }
    return;
  }
  if (n < 2) return;
  const size_t segments = closed ? n : n - 1;

  // Unit directions and half-width normals of the segments.
  std::vector<TVec> dir(segments), nrm(segments);
  for (size_t i = 0; i < segments; ++i) {
    const TVec d = p[(i + 1) % n] - p[i];
    const double len = Length(d);
    dir[i] = d * (1.0 / len);
    nrm[i] = TVec{-dir[i].Y, dir[i].X};
  }
  // A segment is split at its ends' centre points so that a join shares edges with it.
  // Mitred and bevelled joins, and straight corners, flag the edges they share.
  const bool pair = style.Join != ljRound;
  std::vector<TPieceSpan> pieces(pair ? segments : 0);
  for (size_t i = 0; i < segments; ++i) {
    const TVec a = p[i], b = p[(i + 1) % n], o = nrm[i] * h;
    const TPieceSpan span = AddPieceAt(outline, {a + o, b + o, b, b - o, a - o, a});
    if (pair) pieces[i] = span;
  }
  outline.Twin.resize(outline.Points.size(), 0);
  if (!closed && style.Cap != lcButt) {
    AddCap(outline, arc, p[0], dir[0], h, style.Cap);
    AddCap(outline, arc, p[n - 1], dir[segments - 1] * -1.0, h, style.Cap);
  }
  // Joins fill the wedge on the outer side of each corner.
  const size_t firstJoin = closed ? 0 : 1, lastJoin = closed ? n : n - 1;
  const double limit = std::max<double>(miterLimit, 1.0);
  for (size_t j = firstJoin; j < lastJoin; ++j) {
    const size_t in = (j + segments - 1) % segments, out = j % segments;
    const double turn = Cross(dir[in], dir[out]);
    if (turn == 0) {  // straight on, or straight back, which only a round join covers
      if (style.Join == ljRound && dir[in].X * dir[out].X + dir[in].Y * dir[out].Y < 0)
        AddCap(outline, arc, p[j], dir[out], h, lcRound);
      if (pair) PairTwins(outline, pieces[in], pieces[out], p[j]);
      continue;
    }
    const double side = turn > 0 ? -1.0 : 1.0;
    const TVec b = p[j];
    const TVec p1 = b + nrm[in] * (side * h), p2 = b + nrm[out] * (side * h);
    const TVec bisector = nrm[in] + nrm[out];
    const double blen = Length(bisector);
    // The mitre tip lies 2 / |n1 + n2| half-widths from the corner.
    if (style.Join == ljRound) {
      // The wedge from one edge's corner to the other's around the outer side.
      arc.assign(1, b);
      const double a0 = std::atan2(p1.Y - b.Y, p1.X - b.X);
      double a1 = std::atan2(p2.Y - b.Y, p2.X - b.X);
      double sweep = a1 - a0;
      while (sweep > std::numbers::pi) sweep -= 2 * std::numbers::pi;
      while (sweep < -std::numbers::pi) sweep += 2 * std::numbers::pi;
      AppendArc(arc, b, h, a0, a0 + sweep);
      AddPiece(outline, arc);
    } else {
      const TPieceSpan join = style.Join == ljMiter && blen > 0 && 2.0 / blen <= limit
                                  ? AddPieceAt(outline, {b, p1, b + bisector * (side * h * 2.0 / (blen * blen)), p2})
                                  : AddPieceAt(outline, {b, p1, p2});
      outline.Twin.resize(outline.Points.size(), 0);
      PairTwins(outline, join, pieces[in], b);
      PairTwins(outline, join, pieces[out], b);
    }
  }
}

}  // namespace

void AppendPolylineOutline(TFlatContours& outline, const TFloatPoint* points, size_t count, bool closed, float width,
                           const TStrokeStyle& style) {
  AppendOutlinePieces(outline, points, count, closed, width, style);
  outline.Twin.resize(outline.Points.size(), 0);  // round pieces and caps share no edges
}

TArrayOfArrayOfFloatPoint BuildPolylineOutline(const TArrayOfFloatPoint& points, bool closed, float width,
                                               float miterLimit) {
  TArrayOfArrayOfFloatPoint out;
  AppendPolylineOutline(out, points.data(), points.size(), closed, width, miterLimit);
  return out;
}

TArrayOfArrayOfFloatPoint BuildPolylineOutline(const TArrayOfFloatPoint& points, bool closed, float width,
                                               const TStrokeStyle& style) {
  TArrayOfArrayOfFloatPoint out;
  AppendPolylineOutline(out, points.data(), points.size(), closed, width, style);
  return out;
}

TArrayOfArrayOfFloatPoint BuildPolyPolylineOutline(const TArrayOfArrayOfFloatPoint& lines, bool closed, float width,
                                                   float miterLimit) {
  TFlatContours flat;
  for (const auto& line : lines) AppendPolylineOutline(flat, line.data(), line.size(), closed, width, miterLimit);
  TArrayOfArrayOfFloatPoint out;
  AppendSplit(out, flat);
  return out;
}

namespace {

// Walks a dash pattern along a line, handing on the pieces that fall on dashes.
class TDasher {
public:
  TDasher(std::vector<double> lengths, double total, double offset, const TDashSink& out)
      : FLengths(std::move(lengths)), FTotal(total), FOut(out) {
    double phase = std::isfinite(offset) ? std::fmod(offset, total) : 0.0;
    if (phase < 0) phase += total;
    FRemain = FLengths[0];
    Skip(phase);
  }

  // Follows the line from a to b, cutting dashes.
  void Walk(TVec a, TVec b) {
    const double len = Length(b - a);
    if (!(len > 0)) return;
    double pos = 0;
    if (FOn && FPiece.empty()) FPiece.push_back(ToFloat(a));
    while (len - pos > FRemain) {
      const double next = pos + FRemain;
      if (next <= pos && FRemain > 0) break;  // steps below the precision of pos: no progress left
      pos = next;
      FPiece.push_back(ToFloat(a + (b - a) * (pos / len)));
      if (FOn) {
        FPieceLength += FRemain;
        Finish();
      }
      Next();
    }
    FRemain = std::max(0.0, FRemain - (len - pos));
    if (FOn) {
      FPiece.push_back(ToFloat(b));
      FPieceLength += len - pos;
    }
  }

  // Moves along the pattern without drawing: the line runs outside the area kept.
  void Hide(double len) {
    if (len <= 0) return;
    Finish();
    Skip(len);
  }

  void Finish() {
    if (FPiece.size() >= 2 && FPieceLength > 0) FOut(FPiece.data(), FPiece.size());
    FPiece.clear();
    FPieceLength = 0;
  }

private:
  void Next() {
    FIndex = (FIndex + 1) % FLengths.size();
    FOn = !FOn;
    FRemain = FLengths[FIndex];
  }
  // Whole periods leave the state as it is, so a long stretch costs no more than one.
  void Skip(double len) {
    if (len < FRemain) {
      FRemain -= len;
      return;
    }
    len = std::fmod(len - FRemain, FTotal);
    Next();
    while (len >= FRemain) {
      len -= FRemain;
      Next();
    }
    FRemain -= len;
  }

  std::vector<double> FLengths;  // an even count: dash, gap, dash, gap...
  double FTotal;
  const TDashSink& FOut;
  size_t FIndex = 0;
  bool FOn = true;
  double FRemain = 0;  // left of the current dash or gap
  TArrayOfFloatPoint FPiece;
  double FPieceLength = 0;
};

// Cuts a - b down to its part inside the rectangle, one side after the other, each cut
// computed from the ends left by the one before, so that a segment far longer than the
// rectangle still meets it at the right place. False when nothing of it is inside.
bool ClipToRect(TVec& a, TVec& b, const TFloatRect& r) {
  auto cut = [](TVec& p, const TVec& q, bool alongX, double at) {
    if (alongX) {
      p = {at, p.Y + (at - p.X) * (q.Y - p.Y) / (q.X - p.X)};
    } else {
      p = {p.X + (at - p.Y) * (q.X - p.X) / (q.Y - p.Y), at};
    }
  };
  const struct {
    bool alongX;
    double at;
    double sign;  // +1: keep coordinate >= at, -1: keep <= at
  } sides[4] = {{true, r.Left, 1}, {true, r.Right, -1}, {false, r.Top, 1}, {false, r.Bottom, -1}};
  for (const auto& side : sides) {
    const double ca = (side.alongX ? a.X : a.Y) - side.at, cb = (side.alongX ? b.X : b.Y) - side.at;
    const bool ina = ca * side.sign >= 0, inb = cb * side.sign >= 0;
    if (!ina && !inb) return false;
    if (!ina) cut(a, b, side.alongX, side.at);
    if (!inb) cut(b, a, side.alongX, side.at);
  }
  return a.X != b.X || a.Y != b.Y;
}

}  // namespace

void ForEachDash(const TFloatPoint* points, size_t count, const std::vector<float>& pattern, bool closed, float offset,
                 const TFloatRect* area, const TDashSink& piece) {
  if (!count) return;
  std::vector<TVec> p;
  p.reserve(count + 1);
  for (size_t i = 0; i < count; ++i) {
    const TFloatPoint q = points[i];
    if (!std::isfinite(q.X) || !std::isfinite(q.Y)) return;
    p.push_back({q.X, q.Y});
  }
  if (closed) p.push_back(p.front());

  double total = 0;
  bool valid = !pattern.empty();
  for (float v : pattern) {
    if (!(v >= 0) || !std::isfinite(v)) valid = false;
    total += v;
  }
  if (!valid || !(total > 0) || !std::isfinite(total)) {
    TArrayOfFloatPoint whole;
    for (const TVec& v : p) whole.push_back(ToFloat(v));
    piece(whole.data(), whole.size());
    return;
  }
  // An odd pattern is taken twice so that dashes and gaps alternate.
  std::vector<double> lengths(pattern.begin(), pattern.end());
  if (lengths.size() % 2 != 0) {
    lengths.insert(lengths.end(), pattern.begin(), pattern.end());
    total *= 2;
  }

  TDasher dasher(std::move(lengths), total, offset, piece);
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const TVec a = p[i], b = p[i + 1];
    const double len = Length(b - a);
    if (len == 0) continue;
    if (!std::isfinite(len)) break;
    if (!area) {
      dasher.Walk(a, b);
      continue;
    }
    // The visible part is walked from its own start, so that its positions keep their
    // precision however far away the segment begins.
    TVec va = a, vb = b;
    if (!ClipToRect(va, vb, *area)) {
      dasher.Hide(len);
      continue;
    }
    const double before = Length(va - a), after = Length(b - vb);
    dasher.Hide(before);
    dasher.Walk(va, vb);
    dasher.Hide(after);
  }
  dasher.Finish();
}

TArrayOfArrayOfFloatPoint BuildDashedLine(const TArrayOfFloatPoint& points, const std::vector<float>& pattern,
                                          bool closed, float offset, const TFloatRect* area) {
  TArrayOfArrayOfFloatPoint out;
  ForEachDash(points.data(), points.size(), pattern, closed, offset, area,
              [&](const TFloatPoint* piece, size_t count) { out.emplace_back(piece, piece + count); });
  return out;
}

}  // namespace orv
