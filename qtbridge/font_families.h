// The font families the font boxes offer. The font database names a family that two
// foundries install once per foundry, as "Family [foundry]"; a box lists it once, by
// the name a text is drawn and saved with.
#pragma once

#include <QStringList>

namespace orv {

// The families without their foundry tags, each once, in the order first met.
QStringList UntaggedFamilies(const QStringList& families);
// The installed families, as UntaggedFamilies gives them.
QStringList FontFamilies();

}  // namespace orv
