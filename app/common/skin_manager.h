// Skins: Qt style sheets in the skins folder ("Topaz.qss" is the skin "Topaz"), each
// with its palette in a "@palette Role=#rrggbb ..." line. Every colour of a skin, in
// its rules and its palette, is turned by the hue offset and has its HSL saturation
// changed by the saturation percentage before it is shown.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

class QApplication;

namespace orv {

constexpr const char* DefaultSkinName = "Topaz";

// c turned by hue degrees, its HSL saturation scaled by (100 + saturation) / 100.
QColor SkinColor(QColor c, int hue, int saturation);

class TSkinManager {
public:
  void SetSkinDirectory(const QString& folder);
  const QString& SkinDirectory() const { return FFolder; }
  // The skins found in the folder, by name, sorted.
  QStringList Skins() const;

  const QString& SkinName() const { return FSkinName; }
  void SetSkinName(const QString& name);
  int HueOffset() const { return FHue; }
  void SetHueOffset(int v) { FHue = v; }        // applied by the next Apply
  int Saturation() const { return FSaturation; }
  void SetSaturation(int v) { FSaturation = v; }
  bool Active = true;
  bool ChangingSkin() const { return FChanging; }

  // The skin's sheet and palette with the colour settings applied.
  QString StyleSheet() const;
  QPalette Palette() const;
  // Shows the skin on the application (nothing while not Active).
  void Apply(QApplication& app);

private:
  QString SourceText() const;

  QString FFolder, FSkinName = DefaultSkinName;
  int FHue = 0, FSaturation = 0;
  bool FChanging = false;
};

}  // namespace orv
