/*
 * Paints made-up landscapes with QPainter and saves them as JPEG files. For each index WriteScenes
 * settles the kind, variant and orientation, DrawScene seeds a random generator and hands it to
 * one scene painter, and that painter builds its picture from back to front out of shared helpers
 * for skies, ridges, clouds and trees. Later layers cover earlier ones, and each random draw moves
 * the shared generator on, so adding, removing or reordering a draw changes what follows it.
 * Scenes with water must end their painter before calling Reflect, which opens its own on the same
 * image.
 */
#include "tests/qtbridge/scenic_pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "platform/gfx/bitmap32.h"
#include "platform/imaging/image_codec.h"

namespace orv::test {

namespace {

using Rng = std::mt19937;

// The distribution is built afresh for each call, so the sequence lives in rng alone. lo must not
// exceed hi.
double Uniform(Rng& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

// Channels are clamped because factors above 1 can overshoot: 0.9 at a factor of 1.25 would be
// 1.125 and becomes 1. Alpha is kept as it was.
QColor Shade(const QColor& c, double f) {
  return QColor::fromRgbF(float(std::clamp(c.redF() * f, 0.0, 1.0)), float(std::clamp(c.greenF() * f, 0.0, 1.0)),
                          float(std::clamp(c.blueF() * f, 0.0, 1.0)), c.alphaF());
}

// t runs from 0 for a to 1 for b and is not clamped. The result is opaque whatever the alpha of a
// and b.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                          float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A skyline of hills or peaks by midpoint displacement: heights over the width,
// roughness the share of the displacement kept at each halving.
std::vector<QPointF> Ridge(Rng& rng, double w, double baseY, double amplitude, double roughness, int levels = 9) {
  // A power of two, so that each halving lands on whole indices: 9 levels give 512 segments and
  // 513 points.
  const int n = 1 << levels;
  std::vector<double> y(size_t(n) + 1, 0.0);
  y[0] = Uniform(rng, -amplitude, amplitude) * 0.5;
  y[size_t(n)] = Uniform(rng, -amplitude, amplitude) * 0.5;
  double spread = amplitude;
  for (int step = n; step > 1; step /= 2) {
    // Visits the midpoints of the current step; both neighbours were set by an earlier pass or are
    // the two ends. With n = 8 the passes fill index 4, then 2 and 6, then 1, 3, 5 and 7.
    for (int i = step / 2; i < n; i += step)
      y[size_t(i)] = (y[size_t(i - step / 2)] + y[size_t(i + step / 2)]) / 2 + Uniform(rng, -spread, spread);
    // The displacements add up, so a ridge can stray further from baseY than amplitude: at
    // roughness 0.5 they sum to nearly twice the amplitude, on top of up to half of it from the
    // ends.
    spread *= roughness;
  }
  std::vector<QPointF> pts;
  pts.reserve(y.size());
  for (int i = 0; i <= n; ++i) pts.emplace_back(w * i / n, baseY + y[size_t(i)]);
  return pts;
}

// The ridge must not be empty, as its first and last points place the vertical sides. Ridge
// returns at least its two ends.
void FillBelow(QPainter& p, const std::vector<QPointF>& ridge, double bottom, const QBrush& brush) {
  QPainterPath path;
  path.moveTo(ridge.front().x(), bottom);
  for (const QPointF& pt : ridge) path.lineTo(pt);
  path.lineTo(ridge.back().x(), bottom);
  path.closeSubpath();
  p.fillPath(path, brush);
}

// Stops are fractions of the height of r, 0 at the top and 1 at the bottom.
void Sky(QPainter& p, const QRectF& r, std::initializer_list<std::pair<double, QColor>> stops) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  for (const auto& [at, colour] : stops) g.setColorAt(at, colour);
  p.fillRect(r, g);
}

// A solid disc of radius r inside a halo of radius r * glowFactor. At the default 4 the colour is
// full up to stop 0.25, falls to 0.35 alpha at 0.4 and is clear at the rim. glowFactor must stay
// above 1.6, or the middle stop would reach the rim or pass it. The painter is left without a pen
// and with the glow as its brush.
void Glow(QPainter& p, QPointF c, double r, const QColor& core, double glowFactor = 4.0) {
  QRadialGradient g(c, r * glowFactor);
  QColor outer = core;
  outer.setAlphaF(0);
  QColor mid = core;
  mid.setAlphaF(0.35f);
  g.setColorAt(0, core);
  g.setColorAt(1.0 / glowFactor, core);
  g.setColorAt(1.6 / glowFactor, mid);
  g.setColorAt(1, outer);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(c, r * glowFactor, r * glowFactor);
}

// Each cloud is seven soft puffs scattered widely sideways and little up and down around one
// centre. Sizes follow the width of the area, not its height.
void Clouds(QPainter& p, Rng& rng, const QRectF& area, int count, const QColor& colour) {
  p.setPen(Qt::NoPen);
  for (int i = 0; i < count; ++i) {
    const QPointF c(Uniform(rng, area.left(), area.right()), Uniform(rng, area.top(), area.bottom()));
    const double size = Uniform(rng, 0.05, 0.12) * area.width();
    for (int k = 0; k < 7; ++k) {
      const QPointF at = c + QPointF(Uniform(rng, -1.4, 1.4) * size, Uniform(rng, -0.25, 0.25) * size);
      const double r = size * Uniform(rng, 0.4, 0.8);
      QRadialGradient g(at, r);
      QColor core = colour, edge = colour;
      core.setAlphaF(0.55f);
      edge.setAlphaF(0);
      g.setColorAt(0, core);
      g.setColorAt(1, edge);
      p.setBrush(g);
      // The gradient is clear from r outwards, so the wide ellipse trims nothing visible at the
      // sides, while its height of 0.7 r cuts the puff where alpha is still about 0.165. That
      // flattens the cloud.
      p.drawEllipse(at, r * 1.6, r * 0.7);
    }
  }
}

// The part of the picture above the horizon, mirrored into the water below it, tinted
// and broken by ripples.
void Reflect(QImage& img, int horizon, const QColor& water, double tint) {
  const int h = img.height() - horizon;
  if (h <= 0) return;
  // Takes the band just above the horizon, as tall as the water: with 600 rows and the horizon at
  // 372, rows 144 to 371. When less than that lies above, the whole upper part is taken and
  // drawImage stretches it. The copy has its own pixels, so painting on img cannot disturb it.
  const QImage above = img.copy(0, std::max(0, horizon - h), img.width(), std::min(h, horizon)).mirrored(false, true);
  QPainter p(&img);
  p.drawImage(QRectF(0, horizon, img.width(), h), above);
  QLinearGradient g(0, horizon, 0, img.height());
  QColor near = water, far = water;
  near.setAlphaF(float(tint));
  // The stop at the horizon gets tint itself and the one at the bottom edge 0.35 more, capped at
  // opaque, so the mirror image fades downwards: a tint of 0.35 ends at 0.70.
  far.setAlphaF(float(std::min(1.0, tint + 0.35)));
  g.setColorAt(0, near);
  g.setColorAt(1, far);
  p.fillRect(QRectF(0, horizon, img.width(), h), g);
  // A separate generator, seeded from the geometry, leaves the caller's sequence alone. Pictures
  // of the same size and horizon therefore get the same ripples.
  Rng rng(uint32_t(img.width() * 31 + horizon));
  for (int i = 0; i < h / 3; ++i) {
    // The exponent crowds ripples towards the horizon: a draw of 0.5 lands about a third of the
    // way down. Their length factor grows from 0.3 there to 1.3 at the bottom edge, which gives
    // the water depth.
    const double y = horizon + std::pow(Uniform(rng, 0, 1), 1.6) * h;
    const double x = Uniform(rng, -0.1, 1.0) * img.width();
    const double len = Uniform(rng, 0.05, 0.25) * img.width() * (0.3 + (y - horizon) / h);
    QColor c = Qt::white;
    c.setAlphaF(float(Uniform(rng, 0.04, 0.12)));
    p.setPen(QPen(c, std::max(1.0, img.height() / 500.0)));
    p.drawLine(QPointF(x, y), QPointF(x + len, y));
  }
}

// foot is the point on the ground, and y grows downwards, so heights are subtracted. The lowest
// tier spans 0.12 to about 0.51 of the height, the top one 0.78 to 1, and the half width shrinks
// from 0.19 to 0.076 of the height.
void Conifer(QPainter& p, QPointF foot, double height, const QColor& colour) {
  const double w = height * 0.38;
  QPainterPath tree;
  for (int tier = 0; tier < 4; ++tier) {
    const double top = foot.y() - height * (0.35 + 0.65 * (tier + 1) / 4.0);
    const double base = foot.y() - height * (0.12 + 0.22 * tier);
    const double half = w * (1.0 - tier * 0.2) / 2;
    tree.moveTo(foot.x() - half, base);
    tree.lineTo(foot.x(), top);
    tree.lineTo(foot.x() + half, base);
    tree.closeSubpath();
  }
  p.fillPath(tree, colour);
  // The trunk rises to 0.14 of the height, just past the lowest tier's base at 0.12, so no gap
  // shows between them.
  p.fillRect(QRectF(foot.x() - height * 0.03, foot.y() - height * 0.14, height * 0.06, height * 0.14),
             Shade(colour, 0.6));
}

// The crown is nine shaded balls over the trunk's top. Centres go up to 0.85 of the height and
// radii up to 0.26, so a tree can stand about a tenth taller than height.
void RoundTree(QPainter& p, Rng& rng, QPointF foot, double height, const QColor& leaves) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 50, 35));
  p.drawRect(QRectF(foot.x() - height * 0.04, foot.y() - height * 0.45, height * 0.08, height * 0.45));
  for (int k = 0; k < 9; ++k) {
    const QPointF c = foot + QPointF(Uniform(rng, -0.28, 0.28) * height, -height * Uniform(rng, 0.5, 0.85));
    const double r = height * Uniform(rng, 0.16, 0.26);
    // The gradient's centre sits up and to the left of the ball, so the leaves look lit from there
    // and darken towards the lower right.
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.2);
    g.setColorAt(0, Shade(leaves, 1.25));
    g.setColorAt(1, Shade(leaves, 0.7));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
  }
}

void SunsetSea(QPainter& p, QImage& img, Rng& rng, int variant) {
  const double w = img.width(), h = img.height();
  const int horizon = int(h * (variant ? 0.58 : 0.62));
  Sky(p, QRectF(0, 0, w, horizon),
      {{0, variant ? QColor(40, 30, 90) : QColor(30, 50, 120)}, {0.55, QColor(220, 90, 80)}, {0.85, QColor(250, 170, 70)},
       {1, QColor(255, 220, 130)}});
  Clouds(p, rng, QRectF(0, h * 0.08, w, h * 0.3), 5, QColor(255, 150, 120));
  Glow(p, QPointF(w * (variant ? 0.35 : 0.62), horizon - h * 0.06), h * 0.05, QColor(255, 240, 190));
  // The land is closed two rows under the horizon so that it meets the waterline. Whatever falls
  // below the horizon is covered by Reflect, which repaints from there down.
  FillBelow(p, Ridge(rng, w, horizon - h * 0.015, h * 0.02, 0.55), horizon + 2, QColor(60, 30, 50));
  p.end();
  Reflect(img, horizon, QColor(30, 30, 80), 0.35);
}

void MountainLake(QPainter& p, QImage& img, Rng& rng, int variant) {
  const double w = img.width(), h = img.height();
  const int horizon = int(h * 0.64);
  Sky(p, QRectF(0, 0, w, horizon),
      {{0, QColor(70, 130, 210)}, {0.7, QColor(160, 200, 235)}, {1, variant ? QColor(250, 220, 190) : QColor(225, 235, 245)}});
  Clouds(p, rng, QRectF(0, h * 0.05, w, h * 0.25), 4, Qt::white);
  // Three ranges from far to near: the base line drops from 0.36 to 0.58 of the height, the relief
  // gets lower and the colour darker, each range covering the foot of the one behind.
  FillBelow(p, Ridge(rng, w, h * 0.36, h * 0.14, 0.58), horizon + 2, QColor(120, 140, 175));
  FillBelow(p, Ridge(rng, w, h * 0.48, h * 0.09, 0.6), horizon + 2, QColor(70, 95, 120));
  FillBelow(p, Ridge(rng, w, h * 0.58, h * 0.05, 0.62), horizon + 2, variant ? QColor(40, 70, 45) : QColor(35, 75, 55));
  p.end();
  Reflect(img, horizon, QColor(20, 60, 90), 0.3);
}

void Forest(QPainter& p, QImage& img, Rng& rng, int variant) {
  const double w = img.width(), h = img.height();
  Sky(p, QRectF(0, 0, w, h),
      {{0, variant ? QColor(150, 180, 200) : QColor(90, 150, 215)}, {0.6, QColor(215, 230, 235)}, {1, QColor(200, 215, 200)}});
  if (variant) Glow(p, QPointF(w * 0.75, h * 0.2), h * 0.04, QColor(255, 250, 220), 6);
  FillBelow(p, Ridge(rng, w, h * 0.5, h * 0.05, 0.5), h, QColor(95, 130, 110));
  // Back to front, each layer has its own ground, then its trees. From the first layer to the last
  // the base goes from 0.58 to 0.94 of the height, the trees from 14 to 29, and their size from
  // 0.12 to 0.33 of the height before the random factor.
  for (int layer = 0; layer < 4; ++layer) {
    const double base = h * (0.58 + layer * 0.12);
    const QColor colour = Mix(QColor(80, 115, 100), QColor(15, 45, 25), layer / 3.0);
    FillBelow(p, Ridge(rng, w, base, h * 0.02, 0.5), h, Shade(colour, 1.15));
    const int trees = 14 + layer * 5;
    for (int t = 0; t < trees; ++t)
      Conifer(p, QPointF(Uniform(rng, -0.05, 1.05) * w, base + Uniform(rng, -0.01, 0.03) * h),
              h * (0.12 + layer * 0.07) * Uniform(rng, 0.7, 1.2), colour);
  }
}

void Beach(QPainter& p, QImage& img, Rng& rng, int variant) {
  const double w = img.width(), h = img.height();
  const double horizon = h * 0.5, shore = h * (variant ? 0.68 : 0.72);
  Sky(p, QRectF(0, 0, w, horizon), {{0, QColor(40, 140, 220)}, {1, QColor(170, 220, 245)}});
  Clouds(p, rng, QRectF(0, h * 0.05, w, h * 0.25), 3, Qt::white);
  QLinearGradient sea(0, horizon, 0, shore);
  sea.setColorAt(0, QColor(20, 90, 150));
  sea.setColorAt(1, QColor(60, 200, 200));
  p.fillRect(QRectF(0, horizon, w, shore - horizon), sea);
  for (int i = 0; i < 40; ++i) {
    // An exponent below 1 pushes the glints towards the shore: a draw of 0.5 lands about 0.62 of
    // the way from the horizon.
    const double y = horizon + std::pow(Uniform(rng, 0, 1), 0.7) * (shore - horizon);
    QColor c = Qt::white;
    c.setAlphaF(0.25f);
    p.setPen(QPen(c, std::max(1.0, h / 400.0)));
    const double x = Uniform(rng, 0, w);
    p.drawLine(QPointF(x, y), QPointF(x + Uniform(rng, 0.03, 0.12) * w, y));
  }
  QLinearGradient sand(0, shore, 0, h);
  sand.setColorAt(0, QColor(235, 215, 170));
  sand.setColorAt(1, QColor(205, 175, 125));
  FillBelow(p, Ridge(rng, w, shore, h * 0.01, 0.5), h, sand);
  // A palm leaning over the sand.
  const double baseX = variant ? w * 0.2 : w * 0.8;
  // The sign turns the palm towards the middle: a trunk at 0.2 of the width leans right to a crown
  // at 0.3, one at 0.8 leans left to 0.7.
  const double lean = variant ? 1 : -1;
  QPainterPath trunk;
  trunk.moveTo(baseX - w * 0.012, h * 0.95);
  trunk.cubicTo(baseX, h * 0.7, baseX + lean * w * 0.05, h * 0.45, baseX + lean * w * 0.1, h * 0.3);
  trunk.lineTo(baseX + lean * w * 0.105, h * 0.31);
  trunk.cubicTo(baseX + lean * w * 0.06, h * 0.46, baseX + w * 0.015, h * 0.7, baseX + w * 0.012, h * 0.95);
  trunk.closeSubpath();
  p.fillPath(trunk, QColor(110, 80, 50));
  const QPointF crown(baseX + lean * w * 0.1, h * 0.3);
  for (int f = 0; f < 8; ++f) {
    // The fronds fan from about -9 degrees at the right to -171 at the left. The sine is negative
    // throughout, jitter included, so the tip's y offset is positive and each frond droops below
    // the crown.
    const double a = -std::numbers::pi * (0.05 + f / 7.0 * 0.9) + Uniform(rng, -0.1, 0.1);
    const double len = h * Uniform(rng, 0.17, 0.24);
    const QPointF tip = crown + QPointF(std::cos(a) * len, -std::sin(a) * len * 0.5 + len * 0.45);
    QPainterPath frond;
    frond.moveTo(crown);
    // Out and back along two curves whose control points are lifted by different amounts; the
    // space between them is the blade.
    frond.quadTo(crown + (tip - crown) * 0.5 + QPointF(0, -len * 0.25), tip);
    frond.quadTo(crown + (tip - crown) * 0.5 + QPointF(0, -len * 0.08), crown);
    p.fillPath(frond, QColor(40, 110, 50));
  }
}

void NightSky(QPainter& p, QImage& img, Rng& rng, int variant) {
  const double w = img.width(), h = img.height();
  Sky(p, QRectF(0, 0, w, h), {{0, QColor(5, 8, 30)}, {0.7, QColor(25, 40, 90)}, {1, QColor(60, 60, 110)}});
  if (variant) {
    // Northern lights: soft green curtains.
    for (int band = 0; band < 3; ++band) {
      QPainterPath path;
      const double y0 = h * (0.2 + band * 0.1);
      path.moveTo(0, y0);
      for (int i = 1; i <= 8; ++i) path.lineTo(w * i / 8, y0 + Uniform(rng, -0.08, 0.08) * h);
      QColor c(80, 255, 160);
      c.setAlphaF(0.18f);
      p.setPen(QPen(c, h * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(path);
    }
  }
  // Drops the broad curtain pen, which would otherwise outline each star.
  p.setPen(Qt::NoPen);
  // One star per 4000 pixels keeps the density the same at any size: 1200 by 900 gives 270. Since
  // the count decides how many draws are used, the hills drawn afterwards change shape with the
  // picture's size.
  const int stars = int(w * h / 4000);
  for (int i = 0; i < stars; ++i) {
    // The sixth power keeps most stars near the minimum radius of 0.6 and lets a few grow: at a
    // height of 900 a draw of 0.5 adds about 0.05, and the largest come close to 3.6.
    const double r = std::pow(Uniform(rng, 0, 1), 6) * h / 300 + 0.6;
    QColor c = QColor(255, 255, 235);
    c.setAlphaF(float(Uniform(rng, 0.3, 1)));
    p.setBrush(c);
    p.drawEllipse(QPointF(Uniform(rng, 0, w), Uniform(rng, 0, h * 0.75)), r, r);
  }
  if (!variant) Glow(p, QPointF(w * 0.7, h * 0.22), h * 0.05, QColor(250, 245, 220), 3.5);
  FillBelow(p, Ridge(rng, w, h * 0.75, h * 0.07, 0.55), h, QColor(10, 12, 25));
  // The block has the hill's colour and merges with it where they overlap, leaving the small lit
  // window to stand out.
  p.fillRect(QRectF(w * 0.3, h * 0.8, w * 0.06, h * 0.05), QColor(10, 12, 25));
  p.fillRect(QRectF(w * 0.315, h * 0.815, w * 0.012, h * 0.015), QColor(255, 200, 90));
}

void Meadow(QPainter& p, QImage& img, Rng& rng, int variant) {
  const double w = img.width(), h = img.height();
  const double horizon = h * 0.5;
  Sky(p, QRectF(0, 0, w, horizon), {{0, QColor(60, 140, 230)}, {1, QColor(200, 230, 250)}});
  Clouds(p, rng, QRectF(0, h * 0.05, w, h * 0.3), 5, Qt::white);
  FillBelow(p, Ridge(rng, w, horizon, h * 0.03, 0.5), h, QColor(110, 160, 80));
  QLinearGradient field(0, horizon, 0, h);
  field.setColorAt(0, QColor(120, 170, 70));
  field.setColorAt(1, QColor(50, 120, 30));
  FillBelow(p, Ridge(rng, w, horizon + h * 0.04, h * 0.01, 0.5), h, field);
  RoundTree(p, rng, QPointF(w * (variant ? 0.7 : 0.25), horizon + h * 0.08), h * 0.35, QColor(50, 110, 40));
  const QColor petals[] = {variant ? QColor(240, 60, 60) : QColor(250, 220, 60), QColor(255, 255, 255),
                           variant ? QColor(200, 30, 40) : QColor(180, 90, 220)};
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 1800; ++i) {
    // t is the nearness to the viewer. The exponent crowds flowers towards the far end, and both
    // position and size follow t: at a height of 900 the radius goes from 1 pixel far off to 8 at
    // the bottom edge.
    const double t = std::pow(Uniform(rng, 0, 1), 1.8);
    const double y = horizon + h * 0.05 + t * (h * 0.45);
    const double r = (1 + t * 7) * h / 900;
    p.setBrush(petals[i % 3]);
    p.drawEllipse(QPointF(Uniform(rng, 0, w), y), r * 1.3, r);
  }
}

void Dunes(QPainter& p, QImage& img, Rng& rng, int variant) {
  const double w = img.width(), h = img.height();
  Sky(p, QRectF(0, 0, w, h),
      {{0, variant ? QColor(60, 90, 170) : QColor(110, 150, 210)}, {0.5, QColor(240, 200, 150)}, {1, QColor(240, 170, 100)}});
  Glow(p, QPointF(w * 0.5, h * 0.3), h * 0.045, QColor(255, 245, 210), 5);
  for (int layer = 0; layer < 5; ++layer) {
    const double base = h * (0.5 + layer * 0.1);
    const QColor sand = Mix(QColor(230, 170, 110), QColor(170, 90, 40), layer / 4.0);
    // The shading runs from just above the dune's base line to 0.1 of the height below it, which
    // is where the next dune's base line lies.
    QLinearGradient g(0, base - h * 0.05, 0, base + h * 0.1);
    g.setColorAt(0, Shade(sand, 1.15));
    g.setColorAt(1, Shade(sand, 0.8));
    // Low roughness and 6 levels, so 64 segments, give smooth crests rather than rocky ones.
    FillBelow(p, Ridge(rng, w, base, h * 0.05, 0.35, 6), h, g);
  }
}

void SnowPeaks(QPainter& p, QImage& img, Rng& rng, int variant) {
  const double w = img.width(), h = img.height();
  Sky(p, QRectF(0, 0, w, h), {{0, QColor(20, 80, 180)}, {0.6, QColor(150, 195, 240)}, {1, QColor(200, 225, 245)}});
  // A far range in haze, then the peaks: rock lit from the left, snow down to a ragged line.
  FillBelow(p, Ridge(rng, w, h * 0.45, h * 0.1, 0.6), h, QColor(150, 170, 200));
  // Kept in a variable because the same points serve twice: as the mountain's outline, which is
  // also the clip, and as the starting points of the gullies.
  const std::vector<QPointF> peaks = Ridge(rng, w, h * 0.42, h * 0.2, 0.62);
  QPainterPath mountain;
  mountain.moveTo(0, h);
  for (const QPointF& pt : peaks) mountain.lineTo(pt);
  mountain.lineTo(w, h);
  mountain.closeSubpath();
  QLinearGradient rock(0, 0, w, 0);
  rock.setColorAt(0, QColor(125, 120, 130));
  rock.setColorAt(1, QColor(80, 80, 100));
  p.fillPath(mountain, rock);
  // The clip confines snow and gullies to the mountain. It has to be undone before the foreground
  // is painted, or the trees and the near slope would be cut off at the mountain's outline.
  p.save();
  p.setClipPath(mountain);
  const std::vector<QPointF> edge = Ridge(rng, w, h * (variant ? 0.46 : 0.42), h * 0.05, 0.7);
  QPainterPath snow;
  // The snow covers everything from the top of the picture down to the ragged edge, and the clip
  // removes what lies over the sky. A summit below that edge stays bare. The larger base value of
  // the variant brings the snow lower.
  snow.moveTo(0, 0);
  for (const QPointF& pt : edge) snow.lineTo(pt);
  snow.lineTo(w, 0);
  snow.closeSubpath();
  QLinearGradient white(0, 0, w, 0);
  white.setColorAt(0, QColor(250, 252, 255));
  white.setColorAt(1, QColor(200, 210, 230));
  p.fillPath(snow, white);
  // Gullies: darker streaks running down from the snow.
  for (int g = 0; g < 25; ++g) {
    // The draw is truncated to an index no greater than the last one, so it stays within the
    // vector.
    const QPointF& top = peaks[size_t(Uniform(rng, 0, double(peaks.size() - 1)))];
    QColor c(60, 60, 80);
    c.setAlphaF(0.35f);
    p.setPen(QPen(c, std::max(1.0, w / 400)));
    p.drawLine(top, top + QPointF(Uniform(rng, -0.03, 0.03) * w, Uniform(rng, 0.05, 0.15) * h));
  }
  p.restore();
  FillBelow(p, Ridge(rng, w, h * 0.7, h * 0.04, 0.5), h, QColor(40, 70, 60));
  for (int t = 0; t < 30; ++t)
    Conifer(p, QPointF(Uniform(rng, 0, w), h * Uniform(rng, 0.74, 0.98)), h * Uniform(rng, 0.1, 0.22),
            QColor(20, 50, 35));
}

void CityDusk(QPainter& p, QImage& img, Rng& rng, int variant) {
  const double w = img.width(), h = img.height();
  const int water = int(h * 0.72);
  Sky(p, QRectF(0, 0, w, water),
      {{0, QColor(35, 25, 80)}, {0.6, variant ? QColor(200, 80, 120) : QColor(150, 70, 140)}, {1, QColor(250, 160, 90)}});
  for (int layer = 0; layer < 2; ++layer) {
    // Starting a little left of the picture lets the edge cut the first building. Each turn moves
    // x on by at least 0.04 of the width, so the row comes to an end.
    double x = -Uniform(rng, 0, 0.05) * w;
    const QColor block = layer ? QColor(20, 18, 35) : QColor(60, 45, 80);
    while (x < w) {
      const double bw = Uniform(rng, 0.04, 0.09) * w;
      const double bh = Uniform(rng, 0.12, layer ? 0.35 : 0.45) * h;
      const QRectF b(x, water - bh, bw, bh);
      p.fillRect(b, block);
      // Only the nearer, darker row has windows, in a grid of four columns, about 35 in 100 of
      // them lit. A draw is used for dark windows as well.
      if (layer) {
        for (double wy = b.top() + h * 0.01; wy < b.bottom() - h * 0.01; wy += h * 0.018)
          for (double wx = b.left() + bw * 0.12; wx < b.right() - bw * 0.12; wx += bw * 0.2)
            if (Uniform(rng, 0, 1) < 0.35)
              p.fillRect(QRectF(wx, wy, bw * 0.09, h * 0.008), QColor(255, 210, 120));
      }
      x += bw + Uniform(rng, 0, 0.01) * w;
    }
  }
  p.end();
  Reflect(img, water, QColor(20, 15, 45), 0.45);
}

void Autumn(QPainter& p, QImage& img, Rng& rng, int variant) {
  const double w = img.width(), h = img.height();
  Sky(p, QRectF(0, 0, w, h), {{0, QColor(80, 140, 210)}, {1, QColor(230, 225, 210)}});
  FillBelow(p, Ridge(rng, w, h * 0.55, h * 0.06, 0.5), h, QColor(150, 130, 70));
  FillBelow(p, Ridge(rng, w, h * 0.72, h * 0.04, 0.5), h, QColor(120, 110, 50));
  const QColor leaves[] = {QColor(210, 80, 30), QColor(230, 160, 40), QColor(180, 40, 30), QColor(200, 190, 60)};
  for (int t = 0; t < (variant ? 9 : 14); ++t) {
    // Trees lower in the picture are nearer and so larger: at 0.6 of the height a tree is 0.12 of
    // the picture tall, at 0.95 it is 0.4.
    const double y = h * Uniform(rng, 0.6, 0.95);
    RoundTree(p, rng, QPointF(Uniform(rng, 0, w), y), h * (0.12 + (y / h - 0.6) * 0.8), leaves[t % 4]);
  }
}

// Looked up by the same remainder that DrawScene switches on, so the order must match its cases.
const char* const kNames[kSceneKinds] = {"sunset_sea", "mountain_lake", "forest", "beach",     "night_sky",
                                         "meadow",     "dunes",         "snow_peaks", "city_dusk", "autumn_hills"};

}  // namespace

QImage DrawScene(int kind, int variant, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so it is filled before anything is drawn.
  img.fill(Qt::black);
  // The size is not part of the seed, so a scene starts from the same sequence at any size. The
  // kind goes in before the remainder is taken: two kinds that share a painter still differ in
  // detail. Kind 3, variant 1 gives 23757 + 104729 + 17 = 128503.
  Rng rng(uint32_t(kind * 7919 + variant * 104729 + 17));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  switch (kind % kSceneKinds) {
    case 0: SunsetSea(p, img, rng, variant); break;
    case 1: MountainLake(p, img, rng, variant); break;
    case 2: Forest(p, img, rng, variant); break;
    case 3: Beach(p, img, rng, variant); break;
    case 4: NightSky(p, img, rng, variant); break;
    case 5: Meadow(p, img, rng, variant); break;
    case 6: Dunes(p, img, rng, variant); break;
    case 7: SnowPeaks(p, img, rng, variant); break;
    case 8: CityDusk(p, img, rng, variant); break;
    default: Autumn(p, img, rng, variant); break;
  }
  // The water scenes have already ended the painter, and ending an inactive one makes Qt print a
  // warning.
  if (p.isActive()) p.end();
  return img;
}

// Variants count from 1 in the name: kind 0, variant 0 is sunset_sea_1.jpg. kind must not be
// negative, as its remainder indexes the names.
QString SceneName(int kind, int variant) {
  return QString("%1_%2.jpg").arg(kNames[kind % kSceneKinds]).arg(variant + 1);
}

QStringList WriteScenes(const QString& folder, int count, int longSide) {
  QStringList files;
  const int shortSide = longSide * 3 / 4;
  for (int i = 0; i < count; ++i) {
    // Goes through all kinds in variant 0, then all in variant 1, then starts again: with ten
    // kinds, index 13 is kind 3, variant 1. Every third picture is upright, independently of the
    // kind.
    const int kind = i % kSceneKinds, variant = (i / kSceneKinds) % 2;
    const bool upright = i % 3 == 2;
    const QImage scene = DrawScene(kind, variant, upright ? shortSide : longSide, upright ? longSide : shortSide)
                             .convertToFormat(QImage::Format_ARGB32);
    // The conversion to ARGB32 gives one 32-bit value per pixel, which can be copied as TColor32.
    // Going row by row, the copy does not depend on how either image lays one row after another.
    TBitmap32 bitmap(scene.width(), scene.height());
    for (int y = 0; y < scene.height(); ++y)
      std::copy_n(reinterpret_cast<const TColor32*>(scene.constScanLine(y)), scene.width(), bitmap.ScanLine(y));
    QString name = SceneName(kind, variant);
    // After both variants of each kind the names would repeat and overwrite earlier files, so the
    // index goes in before the four characters of ".jpg": with ten kinds, index 20 becomes
    // sunset_sea_1_20.jpg.
    if (i >= 2 * kSceneKinds) name.insert(name.size() - 4, QString("_%1").arg(i));
    const QString file = QDir(folder).filePath(name);
    EncodeImageFile(bitmap, ifJpeg, QFile::encodeName(file).toStdString());
    files << file;
  }
  return files;
}

}  // namespace orv::test
