#include "platform/gfx/stroke.h"

#include <algorithm>
#include <cmath>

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

// Appends a piece turned the common way; a piece without area is left out.
void AddPiece(TArrayOfArrayOfFloatPoint& out, std::initializer_list<TVec> corners) {
  TArrayOfFloatPoint piece;
  piece.reserve(corners.size());
  for (const TVec& v : corners) piece.push_back(ToFloat(v));
  double area = 0;
  for (size_t i = 0, n = piece.size(); i < n; ++i) {
    const TFloatPoint& a = piece[i];
    const TFloatPoint& b = piece[(i + 1) % n];
    area += double(a.X) * b.Y - double(b.X) * a.Y;
  }
  if (area == 0 || !std::isfinite(area)) return;
  if (area < 0) std::reverse(piece.begin(), piece.end());
  out.push_back(std::move(piece));
}

}  // namespace

void AppendPolylineOutline(TArrayOfArrayOfFloatPoint& outline, const TFloatPoint* points, size_t count, bool closed,
                           float width, float miterLimit) {
  if (!(width > 0) || !std::isfinite(width) || count < 2) return;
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
  if (n < 2) return;
  const double h = width * 0.5;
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
  for (size_t i = 0; i < segments; ++i) {
    const TVec a = p[i], b = p[(i + 1) % n], o = nrm[i] * h;
    AddPiece(outline, {a + o, b + o, b, b - o, a - o, a});
  }
  // Joins fill the wedge on the outer side of each corner.
  const size_t firstJoin = closed ? 0 : 1, lastJoin = closed ? n : n - 1;
  const double limit = std::max<double>(miterLimit, 1.0);
  for (size_t j = firstJoin; j < lastJoin; ++j) {
    const size_t in = (j + segments - 1) % segments, out = j % segments;
    const double turn = Cross(dir[in], dir[out]);
    if (turn == 0) continue;  // straight on (or straight back, which has no outer side)
    const double side = turn > 0 ? -1.0 : 1.0;
    const TVec b = p[j];
    const TVec p1 = b + nrm[in] * (side * h), p2 = b + nrm[out] * (side * h);
    const TVec bisector = nrm[in] + nrm[out];
    const double blen = Length(bisector);
    // The mitre tip lies 2 / |n1 + n2| half-widths from the corner.
    if (blen > 0 && 2.0 / blen <= limit) {
      const TVec tip = b + bisector * (side * h * 2.0 / (blen * blen));
      AddPiece(outline, {b, p1, tip, p2});
    } else {
      AddPiece(outline, {b, p1, p2});
    }
  }
}

TArrayOfArrayOfFloatPoint BuildPolylineOutline(const TArrayOfFloatPoint& points, bool closed, float width,
                                               float miterLimit) {
  TArrayOfArrayOfFloatPoint out;
  AppendPolylineOutline(out, points.data(), points.size(), closed, width, miterLimit);
  return out;
}

TArrayOfArrayOfFloatPoint BuildPolyPolylineOutline(const TArrayOfArrayOfFloatPoint& lines, bool closed, float width,
                                                   float miterLimit) {
  TArrayOfArrayOfFloatPoint out;
  for (const auto& line : lines) AppendPolylineOutline(out, line.data(), line.size(), closed, width, miterLimit);
  return out;
}

TArrayOfArrayOfFloatPoint BuildDashedLine(const TArrayOfFloatPoint& points, const std::vector<float>& pattern,
                                          bool closed, float offset) {
  TArrayOfArrayOfFloatPoint out;
  if (points.empty()) return out;
  std::vector<TVec> p;
  p.reserve(points.size() + 1);
  for (const TFloatPoint& q : points) {
    if (!std::isfinite(q.X) || !std::isfinite(q.Y)) return out;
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
    out.push_back(std::move(whole));
    return out;
  }
  // An odd pattern is taken twice so that dashes and gaps alternate.
  std::vector<double> lengths(pattern.begin(), pattern.end());
  if (lengths.size() % 2 != 0) {
    lengths.insert(lengths.end(), pattern.begin(), pattern.end());
    total *= 2;
  }

  // Where in the pattern the first point lies.
  size_t index = 0;
  double phase = std::isfinite(offset) ? std::fmod(double(offset), total) : 0.0;
  if (phase < 0) phase += total;
  while (phase >= lengths[index]) {
    phase -= lengths[index];
    index = (index + 1) % lengths.size();
  }
  double remain = lengths[index] - phase;  // left of the current dash or gap
  bool on = index % 2 == 0;

  TArrayOfFloatPoint piece;
  double pieceLength = 0;
  auto finish = [&] {
    if (piece.size() >= 2 && pieceLength > 0) out.push_back(std::move(piece));
    piece.clear();
    pieceLength = 0;
  };
  if (on) piece.push_back(ToFloat(p[0]));
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const TVec a = p[i], b = p[i + 1];
    const double len = Length(b - a);
    if (len == 0) continue;
    double pos = 0;
    while (len - pos > remain) {
      pos += remain;
      const TVec cut = a + (b - a) * (pos / len);
      if (on) {
        piece.push_back(ToFloat(cut));
        pieceLength += remain;
        finish();
      } else {
        piece.push_back(ToFloat(cut));
      }
      index = (index + 1) % lengths.size();
      on = !on;
      remain = lengths[index];
    }
    remain -= len - pos;
    if (on) {
      piece.push_back(ToFloat(b));
      pieceLength += len - pos;
    }
  }
  if (on) finish();
  return out;
}

}  // namespace orv
