// EMF+: the records that ride in comments, drawn where this player can (solid fills
// and plain pens of one colour), their GDI fallback elsewhere.
#include <algorithm>
#include <numbers>

#include "platform/metafile/metafile_context.h"

namespace orv {

using namespace metafile;

// The extent of what a suppressed fallback record would have drawn.
void TMetafilePlayer::TImpl::Measure(const TFloatPoint* points, size_t count) {
  // With nothing queued there is no EMF+ figure to compare with, so the point is not measured and
  // Measured keeps the inverted box that FlushPlus leaves in it.
  if (PlusQueue.empty()) return;
  for (size_t i = 0; i < count; ++i) {
    const TFloatPoint& p = points[i];
    Measured = {std::min(Measured.Left, p.X), std::min(Measured.Top, p.Y), std::max(Measured.Right, p.X),
                std::max(Measured.Bottom, p.Y)};
  }
}

// Contours and flat contours both funnel into the pointer version, which extends one common box
// over them.
void TMetafilePlayer::TImpl::Measure(const TArrayOfArrayOfFloatPoint& contours) {
  for (const auto& c : contours) Measure(c.data(), c.size());
}

void TMetafilePlayer::TImpl::Measure(const TFlatContours& contours) {
  Measure(contours.Points.data(), contours.Points.size());
}

// Draws what PlusQueueFill stored. The wait has a purpose: between queueing and flushing, the
// suppressed fallback records are measured, and their extent shows how far the EMF+ coordinates
// are shifted against the GDI ones.
void TMetafilePlayer::TImpl::FlushPlus() {
  if (!PlusQueue.empty()) {
    float l = 1e30f, t = 1e30f, r = -1e30f, b = -1e30f;
    for (const TPlusFill& f : PlusQueue)
      for (const auto& c : f.Contours)
        for (const TFloatPoint& p : c) l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
    // The shift is learnt once and then kept for later fills. Both boxes must hold at least one
    // point; an inverted one (right below left) means nothing was seen.
    if (!OffsetKnown && Measured.Right >= Measured.Left && r >= l) {
      // Matching sizes suggest that both boxes show the same figure, so their corners differ by a
      // plain shift. The tolerance is 2 pixels or 2% of the longer side: 10 for a 500 by 100
      // figure. A queued box at (10, 10) with its fallback at (14, 7) gives OffX = 4, OffY = -3.
      const double tol = std::max(2.0, 0.02 * std::max(r - l, b - t));
      if (std::abs((r - l) - Measured.Width()) <= tol && std::abs((b - t) - Measured.Height()) <= tol)
        OffsetKnown = true, OffX = Measured.Left - l, OffY = Measured.Top - t;
    }
    // A flush can come while Ink is off to suppress GDI records, so it is turned on for the queued
    // fills and put back afterwards.
    const bool ink = Ink;
    Ink = true;
    for (TPlusFill& f : PlusQueue) {
      for (auto& c : f.Contours)
        for (TFloatPoint& p : c)
          p.X = float(std::clamp(p.X + OffX, -MaxCoord, MaxCoord)), p.Y = float(std::clamp(p.Y + OffY, -MaxCoord, MaxCoord));
      TPaint paint;
      // Opacity travels apart from the colour: 0x80FF0000 becomes the opaque 0xFFFF0000 with Alpha
      // 128. A fill with Alpha 0 is skipped.
      paint.Color = f.Color | 0xFF000000;
      paint.Alpha = f.Color >> 24;
      if (paint.Alpha) FillContours(f.Contours, f.Mode, paint);
    }
    Ink = ink;
    PlusQueue.clear();
  }
  // Reset even when the queue was empty. The box is inverted so that the first measured point sets
  // its four sides.
  Measured = {1e30f, 1e30f, -1e30f, -1e30f};
}

// Pixels per unit along one axis. At 96 dpi a point is 1.333 pixels, a document unit 0.32 and a
// millimetre about 3.78.
double TMetafilePlayer::TImpl::UnitScale(uint32_t unit, bool x) const {
  const double dpi = x ? PlusDpiX : PlusDpiY;
  switch (unit) {
    case 3: return dpi / 72;    // points
    case 4: return dpi;         // inches
    case 5: return dpi / 300;   // documents
    case 6: return dpi / 25.4;  // millimetres
    default: return 1;          // world, display, pixels
  }
}
TFloatPoint TMetafilePlayer::TImpl::PlusMap(double x, double y) const {
  const double* w = PS.World;
  const double wx = w[0] * x + w[2] * y + w[4], wy = w[1] * x + w[3] * y + w[5];
  const double X = std::clamp((wx * PS.Scale * UnitScale(PS.Unit, true)) * Bsx + Bdx, -MaxCoord, MaxCoord);
  const double Y = std::clamp((wy * PS.Scale * UnitScale(PS.Unit, false)) * Bsy + Bdy, -MaxCoord, MaxCoord);
  // NaN passes through the clamp, as its comparisons fail, so it has to be caught here; infinities
  // have already become plus or minus MaxCoord.
  return {float(std::isnan(X) ? 0 : X), float(std::isnan(Y) ? 0 : Y)};
}
// Target pixels per world unit.
double TMetafilePlayer::TImpl::PlusScale() const {
  const double* w = PS.World;
  // The root of the determinant is the mean scale of both axes: a world scaled by 2 and 8 counts
  // as 4, and a rotation changes nothing. Pen widths and the ellipse step rely on this one number.
  return std::sqrt(std::abs((w[0] * w[3] - w[1] * w[2]) * Bsx * Bsy)) * PS.Scale *
         std::sqrt(UnitScale(PS.Unit, true) * UnitScale(PS.Unit, false));
}

// count points at at: 16-bit (compressed), relative (7 or 15 bits each) or float.
TLogicalPoints TMetafilePlayer::TImpl::PlusPoints(const TReader& r, uint64_t at, uint32_t count, uint32_t flags,
                                              uint64_t* end) {
  if (count > MaxPoints) throw TBadRecord{};
  r.Need(at + 2 * uint64_t(count));  // at least a byte a coordinate, before any memory is taken
  TLogicalPoints pts(count);
  // Tested before 0x4000, so the relative form wins when both flags are set. The coordinates are
  // differences, summed from (0, 0).
  if (flags & 0x0800) {  // relative
    double x = 0, y = 0;
    // Reads one signed difference and moves p past it. The top bit of the first byte tells a
    // two-byte value from a one-byte one.
    auto next = [&](uint64_t& p) {
      r.Need(p + 1);
      const uint8_t b0 = r.P[p];
      if (b0 & 0x80) {
        r.Need(p + 2);
        // Fifteen bits, high byte first, with 0x4000 as the sign: FF FE gives 0x7FFE, which is -2.
        const int32_t v = ((b0 & 0x7F) << 8) | r.P[p + 1];
        p += 2;
        return double(v & 0x4000 ? v - 0x8000 : v);
      }
      p += 1;
      // Seven bits with 0x40 as the sign: 0x05 is 5 and 0x7F is -1.
      return double(b0 & 0x40 ? int32_t(b0) - 0x80 : int32_t(b0));
    };
    for (uint32_t i = 0; i < count; ++i) {
      // x and y stay separate statements because both calls advance the same position and the
      // stream holds x first.
      x += next(at);
      y += next(at);
      pts[i] = {x, y};
    }
  } else if (flags & 0x4000) {
    const uint8_t* p = r.Block(at, count, 4);
    for (uint32_t i = 0; i < count; ++i) pts[i] = {double(LeS16(p + 4 * i)), double(LeS16(p + 4 * i + 2))};
    at += uint64_t(count) * 4;
  } else {
    const uint8_t* p = r.Block(at, count, 8);
    for (uint32_t i = 0; i < count; ++i) {
      const double x = LeF32(p + 8 * i), y = LeF32(p + 8 * i + 4);
      // A non-finite coordinate becomes 0 by itself; its partner keeps its value.
      pts[i] = {std::isfinite(x) ? x : 0, std::isfinite(y) ? y : 0};
    }
    at += uint64_t(count) * 8;
  }
  // The position just past the points, where the path reader goes on with the point types.
  if (end) *end = at;
  return pts;
}
// A rectangle at at, 16-bit or float: left, top, width, height.
std::array<double, 4> TMetafilePlayer::TImpl::PlusRect(const TReader& r, uint64_t at, bool small) {
  if (small) return {double(r.S16(at)), double(r.S16(at + 2)), double(r.S16(at + 4)), double(r.S16(at + 6))};
  std::array<double, 4> v{r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12)};
  // Width and height keep their sign here; callers get a negative size as it was stored.
  for (double& x : v)
    if (!std::isfinite(x)) x = 0;
  return v;
}

// A solid brush: the colour itself, or one of the objects. False for any other kind.
bool TMetafilePlayer::TImpl::PlusBrush(uint32_t flags, uint32_t id, TColor32& color) const {
  // With 0x8000 set, id is no table index but the ARGB colour itself, so it must not reach the
  // range check below.
  if (flags & 0x8000) return color = id, true;
  if (id >= PlusObjects.size()) return false;
  const TPlusObject& o = PlusObjects[id];
  if (o.Kind != TPlusObject::kBrush || !o.Solid) return false;
  color = o.Color;
  return true;
}

// Turns every figure into one contour in target pixels. Control points are mapped before
// flattening, so a curve is divided according to its size on the target. closed, when given, gets
// one flag per contour in the same order.
TArrayOfArrayOfFloatPoint TMetafilePlayer::TImpl::PlusFigures(const std::vector<TPlusFigure>& figures,
                                                              std::vector<bool>* closed) {
  TArrayOfArrayOfFloatPoint out;
  for (const TPlusFigure& f : figures) {
    TArrayOfFloatPoint c{PlusMap(f.Start[0], f.Start[1])};
    for (const TPlusSegment& s : f.Segments) {
      if (!s.Bezier) {
        for (const auto& p : s.Points) c.push_back(PlusMap(p[0], p[1]));
        continue;
      }
      // Three points make a curve that starts at the last point so far. One or two left over are
      // ignored: of seven points, the first six give two curves.
      for (size_t i = 0; i + 2 < s.Points.size(); i += 3)
        AppendCubic(c, c.back(), PlusMap(s.Points[i][0], s.Points[i][1]), PlusMap(s.Points[i + 1][0], s.Points[i + 1][1]),
                    PlusMap(s.Points[i + 2][0], s.Points[i + 2][1]));
    }
    out.push_back(std::move(c));
    if (closed) closed->push_back(f.Closed);
  }
  return out;
}

// Approximates the arc by chords. Sizes may be negative: the centre uses them as they are, the
// radii take their absolute value.
TArrayOfFloatPoint TMetafilePlayer::TImpl::PlusEllipse(const std::array<double, 4>& box, double a0, double sweep) {
  const double cx = box[0] + box[2] / 2, cy = box[1] + box[3] / 2, rx = std::abs(box[2]) / 2, ry = std::abs(box[3]) / 2;
  const double rd = std::max(rx, ry) * PlusScale();
  // The angle whose chord strays 0.1 pixel from the arc. A radius of 100 pixels gives about 0.0894
  // radians, so a full turn takes 71 steps.
  const double step = rd > 0.1 ? 2 * std::acos(1 - 0.1 / std::max(rd, 0.1)) : 1.0;
  const double steps = std::ceil(std::abs(sweep) / step);
  // The limits are tested on the double before the conversion, because a huge radius can round the
  // step to 0 and make steps infinite; that ends at 4096, as NaN does.
  const int n = steps >= 4 && steps <= 4096 ? int(steps) : steps < 4 ? 4 : 4096;
  TArrayOfFloatPoint pts;
  // Both ends are included, so n steps give n + 1 points and a full turn ends where it began.
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + sweep * i / n;  // clockwise with y down, as the angles count
    pts.push_back(PlusMap(cx + rx * std::cos(a), cy + ry * std::sin(a)));
  }
  return pts;
}

// The caller's own brush or pen recolours EMF+ figures as it does GDI ones; their
// opacity stays the picture's.
void TMetafilePlayer::TImpl::PlusQueueFill(TArrayOfArrayOfFloatPoint contours, TColor32 color, TPolyFillMode mode,
                                           bool stroke) {
  if (stroke) {
    const auto* pen = static_cast<const TPenObject*>(S.Pen.get());
    if (pen && pen->HasMode) {
      // Nothing is queued, yet the record still counts as drawn in PlusRecord, so the fallback
      // does not bring the figure back.
      if (pen->Style == TMetafilePenStyle::Null) return;
      // The top byte comes from the picture, the rest from the pen: 0x80112233 with a pen of
      // 0x00FF00 becomes 0x8000FF00.
      color = (color & 0xFF000000) | (pen->Color & 0xFFFFFF);
    }
  } else {
    const auto* brush = static_cast<const TBrushObject*>(S.Brush.get());
    if (brush && brush->Caller) {
      if (brush->Style == TMetafileBrushStyle::Null) return;
      color = (color & 0xFF000000) | (brush->Color & 0xFFFFFF);
    }
  }
  PlusQueue.push_back({std::move(contours), mode, color});
}
// Strokes become filled outlines, so they share the queue, the shift and the recolouring with
// fills. The winding rule keeps places where the outline overlaps itself filled.
void TMetafilePlayer::TImpl::PlusQueueStroke(const TArrayOfArrayOfFloatPoint& lines, const std::vector<bool>& closed, const TPlusObject& pen) {
  // A width in unit 0 grows with the world transform, one in another unit does not. With the world
  // scaled by 3, pixels as page unit and a base scale of 1, width 2 becomes 6 in unit 0 but stays
  // 2 in pixels. The result is at least 1 pixel.
  double width = pen.Width * (pen.Unit == 0 ? PlusScale() : UnitScale(pen.Unit, true) * std::sqrt(Bsx * Bsy));
  width = std::clamp(width, 1.0, 4 * MaxCoord);
  const TStrokeStyle style{pen.Join, pen.Cap, 10.0f};
  TArrayOfArrayOfFloatPoint outline;
  for (size_t i = 0; i < lines.size(); ++i)
    AppendPolylineOutline(outline, lines[i].data(), lines[i].size(), i < closed.size() && closed[i], float(width), style);
  PlusQueueFill(std::move(outline), pen.Color, pfWinding, true);
}

// Null for a bad index, another kind of object or a pen that one solid outline cannot show; the
// record then reports itself as not drawn. The pointer leads into PlusObjects, so use it before
// that slot is replaced.
const TMetafilePlayer::TImpl::TPlusObject* TMetafilePlayer::TImpl::PlusPen(uint32_t id) const {
  if (id >= PlusObjects.size()) return nullptr;
  const TPlusObject& o = PlusObjects[id];
  return o.Kind == TPlusObject::kPen && o.Solid && o.Plain ? &o : nullptr;
}

// The object record's data (data, size) as a brush, a pen or a path.
TMetafilePlayer::TImpl::TPlusObject TMetafilePlayer::TImpl::ReadPlusObject(uint32_t kind, const uint8_t* data, uint64_t size) {
  const TReader r{data, size};
  TPlusObject o;
  o.Kind = TPlusObject::kOther;
  // The type is the second word and 0 means solid, with the colour after it. Other types leave
  // Solid false, and records that use them go to the fallback.
  auto brush = [&](uint64_t at, TPlusObject& into) {
    if (r.U32(at + 4) == 0) into.Solid = true, into.Color = r.U32(at + 8);
  };
  if (kind == 1) {
    o.Kind = TPlusObject::kBrush;
    brush(0, o);
  } else if (kind == 2) {
    o.Kind = TPlusObject::kPen;
    const uint32_t flags = r.U32(8);
    o.Unit = r.U32(12);
    o.Width = std::abs(r.F32(16));
    if (!std::isfinite(o.Width)) o.Width = 0;
    // The optional fields follow in the order of their flag bits and the brush comes last, so a
    // field has to be stepped over even when its value is ignored. With flags 0x2 and 0x8 the cap
    // is at 20, the join at 24 and the brush at 28.
    uint64_t at = 20;
    if (flags & 0x1) at += 24;  // its own transform: drawn without
    auto cap = [](uint32_t c) { return c == 1 ? lcSquare : c == 2 ? lcRound : lcButt; };
    if (flags & 0x2) o.Cap = cap(r.U32(at)), at += 4;
    if (flags & 0x4) at += 4;
    if (flags & 0x8) {
      const uint32_t j = r.U32(at);
      o.Join = j == 1 ? ljBevel : j == 2 ? ljRound : ljMiter;
      at += 4;
    }
    if (flags & 0x10) at += 4;
    // A nonzero value here makes the pen not plain, so PlusPen refuses it.
    if (flags & 0x20) o.Plain = o.Plain && r.U32(at) == 0, at += 4;
    if (flags & 0x40) at += 4;
    if (flags & 0x80) at += 4;
    // A count and that many 4-byte items: three items take 16 bytes. The fields for 0x800 and
    // 0x1000 below store a length in bytes instead.
    if (flags & 0x100) o.Plain = false, at += 4 + 4 * uint64_t(r.U32(at));
    if (flags & 0x200) at += 4;
    if (flags & 0x400) o.Plain = false, at += 4 + 4 * uint64_t(r.U32(at));
    if (flags & 0x800) o.Plain = false, at += 4 + uint64_t(r.U32(at));
    if (flags & 0x1000) o.Plain = false, at += 4 + uint64_t(r.U32(at));
    brush(at, o);
  } else if (kind == 3) {
    o.Kind = TPlusObject::kPath;
    const uint32_t count = r.U32(4), flags = r.U32(8);
    uint64_t at = 12;
    // at is passed by value as the start and by address as the result, so it moves on to the point
    // types.
    const auto pts = PlusPoints(r, at, count, flags, &at);
    std::vector<uint8_t> types;
    if (flags & 0x1000) {  // run-length point types
      while (types.size() < count) {
        r.Need(at + 2);
        // The low six bits are the run length and the next byte is the type: 05 01 makes five line
        // points. A run that goes past count is cut off.
        const uint32_t run = r.P[at] & 0x3F;
        const uint8_t t = r.P[at + 1];
        for (uint32_t i = 0; i < run && types.size() < count; ++i) types.push_back(t);
        at += 2;
        if (!run) throw TBadRecord{};
      }
    } else {
      const uint8_t* t = r.Block(at, count, 1);
      types.assign(t, t + count);
    }
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t t = types[i] & 7;
      // The first point opens a figure whatever its type, so back() below has something to refer
      // to.
      if (t == 0 || o.Figures.empty()) {
        o.Figures.push_back({pts[i], {}, false});
      } else {
        auto& segs = o.Figures.back().Segments;
        const bool bezier = t == 3;
        // Neighbouring points of one kind share a segment: types 0, 1, 1, 3, 3, 3 give a start, a
        // line segment of two points and a Bezier segment of three.
        if (segs.empty() || segs.back().Bezier != bezier) segs.push_back({bezier, {}});
        segs.back().Points.push_back(pts[i]);
      }
      if (types[i] & 0x80) o.Figures.back().Closed = true;
    }
  }
  return o;
}

// append swaps the order of the factors. The product goes to a separate array, and if any element
// is not finite the whole change is dropped and the old transform stays.
void TMetafilePlayer::TImpl::PlusTransform(const double* x, bool append) {
  double out[6];
  if (append) MultiplyAffine(PS.World, x, out);
  else MultiplyAffine(x, PS.World, out);
  for (double v : out)
    if (!std::isfinite(v)) return;
  std::copy(out, out + 6, PS.World);
}

// One EMF+ record; false when it draws what this player cannot.
bool TMetafilePlayer::TImpl::PlusRecord(uint32_t type, uint32_t flags, const TReader& r) {
  const bool small = flags & 0x4000;
  switch (type) {
    case 0x4004: break;  // GetDC: handled by the caller
    case 0x4008: {       // an object, maybe in pieces
      const uint32_t id = flags & 0xFF, kind = (flags >> 8) & 0x7F;
      if (id >= PlusObjects.size()) break;
      if (flags & 0x8000) {  // continued: the total size, then this piece
        const uint32_t total = r.U32(0);
        auto& part = PlusPartial[id];
        // The total is limited to 16 MiB, and pieces may not add up to more than it announces.
        // Otherwise what was collected for this id is dropped.
        if (total > (1u << 24) || part.size() + (r.Size - 4) > total) {
          PlusPartial.erase(id);
          break;
        }
        part.insert(part.end(), r.P + 4, r.P + r.Size);
        break;
      }
      // A piece without the continuation flag completes the object: earlier pieces go in front,
      // and only now is it parsed. An object in one piece takes the same way with nothing in
      // front.
      auto it = PlusPartial.find(id);
      std::vector<uint8_t> whole;
      if (it != PlusPartial.end()) {
        whole = std::move(it->second);
        PlusPartial.erase(it);
      }
      whole.insert(whole.end(), r.P, r.P + r.Size);
      // Caught here and not in PlusComment, so that the slot is emptied; otherwise later records
      // would draw with the object it held before.
      try {
        PlusObjects[id] = ReadPlusObject(kind, whole.data(), whole.size());
      } catch (const TBadRecord&) {
        PlusObjects[id] = {};  // a damaged object is none: what uses it falls back
      }
      break;
    }
    case 0x4009: {  // Clear
      const TColor32 c = r.U32(0);
      // Large enough to be cut to the coordinate limits under ordinary transforms, so the colour
      // covers the whole target.
      PlusQueueFill({{PlusMap(-1e6, -1e6), PlusMap(1e6, -1e6), PlusMap(1e6, 1e6), PlusMap(-1e6, 1e6)}}, c);
      break;
    }
    case 0x400A: {  // FillRects
      TColor32 c;
      // Refusing before anything is queued matters: a half-queued record plus its fallback would
      // draw twice.
      if (!PlusBrush(flags, r.U32(0), c)) return false;
      const uint32_t n = r.U32(4);
      // The result is unused; the call checks that the data holds n rectangles before contours
      // grows.
      r.Block(8, n, small ? 8 : 16);
      TArrayOfArrayOfFloatPoint contours;
      for (uint32_t i = 0; i < n; ++i) {
        const auto q = PlusRect(r, 8 + uint64_t(i) * (small ? 8 : 16), small);
        contours.push_back({PlusMap(q[0], q[1]), PlusMap(q[0] + q[2], q[1]), PlusMap(q[0] + q[2], q[1] + q[3]),
                            PlusMap(q[0], q[1] + q[3])});
      }
      // Winding keeps the overlap of two rectangles filled, where an even-odd rule would leave a
      // hole.
      PlusQueueFill(std::move(contours), c, pfWinding);
      break;
    }
    case 0x400C: {  // FillPolygon
      TColor32 c;
      if (!PlusBrush(flags, r.U32(0), c)) return false;
      const auto pts = PlusPoints(r, 8, r.U32(4), flags);
      TArrayOfFloatPoint poly;
      for (const auto& p : pts) poly.push_back(PlusMap(p[0], p[1]));
      PlusQueueFill({poly}, c);
      break;
    }
    case 0x400E: case 0x4010: {  // FillEllipse, FillPie
      TColor32 c;
      if (!PlusBrush(flags, r.U32(0), c)) return false;
      const bool pie = type == 0x4010;
      double a0 = 0, sweep = 2 * std::numbers::pi;
      if (pie) {
        a0 = r.F32(4) * std::numbers::pi / 180, sweep = std::clamp(double(r.F32(8)), -360.0, 360.0) * std::numbers::pi / 180;
        // Unusable angles draw nothing but still count as drawn, so the fallback stays off.
        if (!std::isfinite(a0) || !std::isfinite(sweep)) return true;
      }
      const auto box = PlusRect(r, pie ? 12 : 4, small);
      TArrayOfFloatPoint pts = PlusEllipse(box, a0, sweep);
      // The centre after the arc makes the closed contour a wedge instead of a chord.
      if (pie) pts.push_back(PlusMap(box[0] + box[2] / 2, box[1] + box[3] / 2));
      PlusQueueFill({pts}, c);
      break;
    }
    case 0x4014: {  // FillPath
      TColor32 c;
      if (!PlusBrush(flags, r.U32(0), c)) return false;
      const uint32_t id = flags & 0xFF;
      if (id >= PlusObjects.size() || PlusObjects[id].Kind != TPlusObject::kPath) return false;
      PlusQueueFill(PlusFigures(PlusObjects[id].Figures), c);
      break;
    }
    case 0x400B: case 0x400D: case 0x400F: case 0x4015: case 0x4019: {  // outlines with a pen
      // For a path the flags hold the path's id and the data the pen's; in the other outline
      // records the flags hold the pen's.
      const uint32_t penId = type == 0x4015 ? r.U32(0) : flags & 0xFF;
      const TPlusObject* pen = PlusPen(penId);
      if (!pen) return false;
      TArrayOfArrayOfFloatPoint lines;
      std::vector<bool> closed;
      if (type == 0x4015) {
        const uint32_t id = flags & 0xFF;
        if (id >= PlusObjects.size() || PlusObjects[id].Kind != TPlusObject::kPath) return false;
        lines = PlusFigures(PlusObjects[id].Figures, &closed);
      } else if (type == 0x400F) {
        auto pts = PlusEllipse(PlusRect(r, 0, small), 0, 2 * std::numbers::pi);
        lines.push_back(std::move(pts));
        closed.push_back(true);
      } else if (type == 0x400B) {
        const uint32_t n = r.U32(0);
        r.Block(4, n, small ? 8 : 16);
        for (uint32_t i = 0; i < n; ++i) {
          const auto q = PlusRect(r, 4 + uint64_t(i) * (small ? 8 : 16), small);
          lines.push_back({PlusMap(q[0], q[1]), PlusMap(q[0] + q[2], q[1]), PlusMap(q[0] + q[2], q[1] + q[3]),
                           PlusMap(q[0], q[1] + q[3])});
          closed.push_back(true);
        }
      } else {
        const auto pts = PlusPoints(r, 4, r.U32(0), flags);
        if (pts.empty()) break;
        TArrayOfFloatPoint line{PlusMap(pts[0][0], pts[0][1])};
        if (type == 0x400D) {
          for (size_t i = 1; i < pts.size(); ++i) line.push_back(PlusMap(pts[i][0], pts[i][1]));
        } else {
          // The first point starts the curve and then each three add one: eight points give two
          // curves and leave the last unused.
          for (size_t i = 1; i + 2 < pts.size(); i += 3)
            AppendCubic(line, line.back(), PlusMap(pts[i][0], pts[i][1]), PlusMap(pts[i + 1][0], pts[i + 1][1]),
                        PlusMap(pts[i + 2][0], pts[i + 2][1]));
        }
        lines.push_back(std::move(line));
        closed.push_back(type == 0x400D && (flags & 0x2000));
      }
      PlusQueueStroke(lines, closed, *pen);
      break;
    }
    // Stores the whole state, both transform and page settings, under the record's id; the same id
    // again overwrites it. Containers use the same map.
    case 0x4025: PlusSaved[r.U32(0)] = PS; break;  // Save
    case 0x4028: PlusSaved[r.U32(0)] = PS; break;  // BeginContainerNoParams
    case 0x4027: {                                 // BeginContainer: the source rectangle onto the destination
      const auto d = PlusRect(r, 0, false), s = PlusRect(r, 16, false);
      PlusSaved[r.U32(32)] = PS;
      // An empty source rectangle cannot be scaled from, but the state is already saved, so the
      // matching EndContainer still works.
      if (s[2] != 0 && s[3] != 0) {
        const double k = UnitScale(flags >> 8 & 0xFF, true);
        const double sx = d[2] / s[2] * k, sy = d[3] / s[3] * k;
        // With pixels, a source of (0, 0, 100, 50) onto (10, 20, 200, 100) gives scale 2 and shift
        // (10, 20), so (100, 50) lands on (210, 120).
        const double m[6] = {sx, 0, 0, sy, d[0] - s[0] * sx, d[1] - s[1] * sy};
        PlusTransform(m, false);
      }
      break;
    }
    case 0x4026: case 0x4029: {  // Restore, EndContainer
      auto it = PlusSaved.find(r.U32(0));
      // The entry stays in the map and can be restored again; an unknown id changes nothing.
      if (it != PlusSaved.end()) PS = it->second;
      break;
    }
    case 0x402A: {  // SetWorldTransform
      double m[6];
      // Read into a local array first, so a record that is too short or not finite leaves the
      // world transform as it was.
      for (int i = 0; i < 6; ++i) m[i] = r.F32(4 * i);
      bool finite = true;
      for (double v : m) finite = finite && std::isfinite(v);
      if (finite) std::copy(m, m + 6, PS.World);
      break;
    }
    case 0x402B: {
      const double id[6] = {1, 0, 0, 1, 0, 0};
      std::copy(id, id + 6, PS.World);
      break;
    }
    case 0x402C: {  // MultiplyWorldTransform
      double m[6];
      for (int i = 0; i < 6; ++i) m[i] = r.F32(4 * i);
      PlusTransform(m, flags & 0x2000);
      break;
    }
    case 0x402D: {
      const double m[6] = {1, 0, 0, 1, r.F32(0), r.F32(4)};
      PlusTransform(m, flags & 0x2000);
      break;
    }
    case 0x402E: {
      const double m[6] = {r.F32(0), 0, 0, r.F32(4), 0, 0};
      PlusTransform(m, flags & 0x2000);
      break;
    }
    case 0x402F: {
      const double a = r.F32(0) * std::numbers::pi / 180;
      if (!std::isfinite(a)) break;
      // A positive angle turns x towards y: 90 degrees takes (1, 0) to (0, 1), clockwise with y
      // down.
      const double m[6] = {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
      PlusTransform(m, flags & 0x2000);
      break;
    }
    case 0x4030: {  // SetPageTransform
      const double scale = r.F32(0);
      PS.Unit = flags & 0xFF;
      // Zero, negative and non-finite scales count as 1, so figures do not collapse or flip.
      PS.Scale = std::isfinite(scale) && scale > 0 ? scale : 1;
      break;
    }
    case 0x401A: case 0x401B: case 0x401C: case 0x4013: case 0x4016: case 0x4017: case 0x4018: case 0x4011:
    case 0x4012: case 0x4036: case 0x4037:
      return false;  // images, text, regions, curves, arcs: their fallback draws
    default: break;  // rendering hints, clipping and the rest change nothing drawn here
  }
  return true;
}

// The EMF+ records of one comment (its data from at, size bytes).
void TMetafilePlayer::TImpl::PlusComment(const TReader& r, uint64_t at, uint64_t size) {
  const uint64_t end = at + size;
  r.Need(end);
  while (end - at >= 12) {
    const uint32_t type = r.U16(at), flags = r.U16(at + 2), recSize = r.U32(at + 4), dataSize = r.U32(at + 8);
    // The order of the tests counts: recSize - 12 is unsigned and would wrap for less than 12. A
    // record of 28 bytes may hold up to 16 bytes of data.
    if (recSize < 12 || recSize > end - at || dataSize > recSize - 12) {
      // A damaged stream is no guide to what to skip: the GDI records play from here.
      FlushPlus();
      PlusOn = false, Ink = true;
      return;
    }
    const TReader data{r.P + at + 12, dataSize};
    if (type == 0x4001) {  // the header: version, flags, logical dots per inch
      // Records before a header are skipped, since PlusOn is set here. The low flag bit says that
      // the file also carries GDI fallback records.
      PlusOn = true, PlusDual = flags & 1;
      if (dataSize >= 16) {
        const uint32_t dx = data.U32(8), dy = data.U32(12);
        if (dx > 0 && dx < 100000) PlusDpiX = dx;
        if (dy > 0 && dy < 100000) PlusDpiY = dy;
      }
      // From here GDI records are suppressed until a record turns Ink on again.
      Ink = false;
    } else if (PlusOn) {
      // Must come before the record is handled: the queue still holds the previous record's fills,
      // and the GDI records since then have now been measured against them.
      FlushPlus();
      if (type == 0x4004) {
        // The GDI records that follow belong to the picture itself and are drawn until the next
        // EMF+ record decides anew.
        Ink = true;
      } else if (type == 0x4002) {
        Ink = true;  // the end of the EMF+ stream: what follows is plain
      } else {
        bool drawn;
        try {
          drawn = PlusRecord(type, flags, data);
        } catch (const TBadRecord&) {
          // A record cut short counts as not drawn, which hands it to its fallback.
          drawn = false;
        }
        // The fallback plays if the record was not drawn and the file has both forms. After a
        // drawn record it stays suppressed and serves for measuring.
        Ink = !drawn && PlusDual;
      }
    }
    at += recSize;
  }
}

}  // namespace orv
