/*
 * Turns the style sheet of the chosen skin into what the application shows, with each six-digit
 * hex colour shifted by the hue and saturation settings. The sheet is read from disk again at each
 * request and nothing is cached, so a changed setting or file shows at the next Apply. Shifting
 * happens on the text, before the palette is parsed out of it, so rules and palette get the same
 * shift, once. A sheet that can't be read gives empty text and, from that, a default palette.
 */
#include "app/common/skin_manager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "platform/rtl/scope.h"

namespace orv {

namespace {

struct THsl {
  double H = 0, S = 0, L = 0;  // degrees, 0..1, 0..1
};

THsl ToHsl(QColor c) {
  const double r = c.red() / 255.0, g = c.green() / 255.0, b = c.blue() / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  THsl out;
  out.L = (mx + mn) / 2;
  if (d <= 0) return out;
  // The divisor can't be zero here: with d above 0, L lies strictly between 0 and 1.
  out.S = d / (1 - std::fabs(2 * out.L - 1));
  // The 6 added before fmod keeps the hue positive when blue exceeds green: a quotient of -0.5
  // becomes 5.5, which is 330 degrees.
  if (mx == r) out.H = 60 * std::fmod((g - b) / d + 6, 6);
  else if (mx == g) out.H = 60 * ((b - r) / d + 2);
  else out.H = 60 * ((r - g) / d + 4);
  return out;
}

QColor FromHsl(const THsl& hsl, int alpha) {
  const double c = (1 - std::fabs(2 * hsl.L - 1)) * hsl.S;
  const double hp = hsl.H / 60, x = c * (1 - std::fabs(std::fmod(hp, 2) - 1)), m = hsl.L - c / 2;
  double r = 0, g = 0, b = 0;
  // Each 60-degree sector has its own strongest and middle channel; the third stays 0 until m
  // lifts all three to the wanted lightness.
  switch (static_cast<int>(hp) % 6) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
  }
  auto byte = [](double v) { return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255); };
  return QColor(byte(r + m), byte(g + m), byte(b + m), alpha);
}

// The lookahead rejects longer runs of hex digits, so an eight-digit colour is left as it is
// rather than having its first six digits shifted.
const QRegularExpression& HexColour() {
  static const QRegularExpression re("#([0-9A-Fa-f]{6})(?![0-9A-Fa-f])");
  return re;
}

}  // namespace

// Example: #ff0000 with hue 120 becomes #00ff00, and with saturation -50 it becomes #bf4040. Greys
// have no saturation to scale, so they stay as they are.
QColor SkinColor(QColor c, int hue, int saturation) {
  if (hue % 360 == 0 && saturation == 0) return c;
  THsl hsl = ToHsl(c);
  // The second fmod brings negative sums into range: hue 10 turned by -30 gives -20, then 340.
  hsl.H = std::fmod(std::fmod(hsl.H + hue, 360) + 360, 360);
  hsl.S = std::clamp(hsl.S * (100 + saturation) / 100.0, 0.0, 1.0);
  return FromHsl(hsl, c.alpha());
}

void TSkinManager::SetSkinDirectory(const QString& folder) { FFolder = folder; }

QStringList TSkinManager::Skins() const {
  QStringList names;
  // Only the last suffix is cut, so "a.b.qss" is listed as "a.b", the name SourceText needs to
  // find it again.
  for (const QFileInfo& f : QDir(FFolder).entryInfoList({"*.qss"}, QDir::Files, QDir::Name)) names << f.completeBaseName();
  return names;
}

void TSkinManager::SetSkinName(const QString& name) { FSkinName = name; }

QString TSkinManager::SourceText() const {
  QFile file(QDir(FFolder).filePath(FSkinName + ".qss"));
  // A skin is a few kilobytes; anything past 1 MiB is not one of ours.
  if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024) return {};
  return QString::fromUtf8(file.readAll());
}

QString TSkinManager::StyleSheet() const {
  QString text = SourceText();
  QString out;
  qsizetype last = 0;
  for (auto it = HexColour().globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    out += text.mid(last, m.capturedStart() - last);
    out += SkinColor(QColor("#" + m.captured(1)), FHue, FSaturation).name(QColor::HexRgb);
    last = m.capturedEnd();
  }
  out += text.mid(last);
  return out;
}

QPalette TSkinManager::Palette() const {
  static const QHash<QString, QPalette::ColorRole> roles = {
    {"Window", QPalette::Window}, {"WindowText", QPalette::WindowText}, {"Base", QPalette::Base},
    {"AlternateBase", QPalette::AlternateBase}, {"Text", QPalette::Text}, {"Button", QPalette::Button},
    {"ButtonText", QPalette::ButtonText}, {"Highlight", QPalette::Highlight},
    {"HighlightedText", QPalette::HighlightedText}, {"ToolTipBase", QPalette::ToolTipBase},
    {"ToolTipText", QPalette::ToolTipText}, {"Light", QPalette::Light}, {"Mid", QPalette::Mid},
    {"Dark", QPalette::Dark}, {"Shadow", QPalette::Shadow},
  };
  QPalette palette;
  // These colours are already shifted; passing them through SkinColor here would shift them twice.
  const QString text = StyleSheet();
  const qsizetype at = text.indexOf("@palette");
  if (at < 0) return palette;
  // The 8 is the length of "@palette"; the roles are read from the rest of that line only.
  const QString line = text.mid(at + 8, text.indexOf('\n', at) - at - 8);
  for (const QString& item : line.split(' ', Qt::SkipEmptyParts)) {
    const auto parts = item.split('=');
    // A malformed item or unknown role is skipped, and that role keeps its default colour.
    if (parts.size() != 2 || !roles.contains(parts[0])) continue;
    const QColor colour(parts[1]);
    if (colour.isValid()) palette.setColor(roles.value(parts[0]), colour);
  }
  // A colour set for a role is set for every group alike, so that what is disabled would
  // look enabled: its texts fade toward the window, as the sheets' rules fade theirs.
  const QColor window = palette.color(QPalette::Active, QPalette::Window);
  // At 0 the colour stays, at 1 it is the window's: black text on white at 0.6 becomes #999999.
  const auto faded = [&](QColor c, double toWindow) {
    return QColor::fromRgbF(float(c.redF() + (window.redF() - c.redF()) * toWindow),
                            float(c.greenF() + (window.greenF() - c.greenF()) * toWindow),
                            float(c.blueF() + (window.blueF() - c.blueF()) * toWindow));
  };
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, faded(palette.color(QPalette::Active, role), 0.6));
  // The edges a style draws of them (a drop-down's button, a frame) fade less.
  for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Dark, QPalette::Shadow})
    palette.setColor(QPalette::Disabled, role, faded(palette.color(QPalette::Active, role), 0.5));
  return palette;
}

void TSkinManager::Apply(QApplication& app) {
  if (!Active) return;
  TRestore<bool> changing(FChanging, true);
  app.setPalette(Palette());
  app.setStyleSheet(StyleSheet());
}

}  // namespace orv
