// Landscape pictures the thumbnail tests draw for themselves: sunsets, lakes, forests,
// beaches, night skies, meadows, dunes, peaks, a city at dusk, autumn hills. Smooth
// skies and sharp ridges, as photos have, so that a thumbnail grid of them looks like a
// photo browser and the JPEG decoder meets real work.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace orv::test {

constexpr int kSceneKinds = 10;

// Scene kind (0..kSceneKinds-1) at w x h; variant moves the light, the colours and
// the shapes.
QImage DrawScene(int kind, int variant, int w, int h);
// A file name for it, such as "sunset_sea_2.jpg".
QString SceneName(int kind, int variant);

// Writes count scenes as JPEG files (through our own encoder) into folder: kinds in
// turn, every third one upright; returns their paths in order.
QStringList WriteScenes(const QString& folder, int count, int longSide);

}  // namespace orv::test
