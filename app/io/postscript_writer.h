// A page picture as a one-page PostScript file, through cairo's PostScript surface: the
// page in whole points, the bitmap as one image over all of it, kept losslessly.
#pragma once

#include <string>

namespace orv {

class TBitmap32;

// One side of a page of mm millimetres in whole points: Round(mm / 25.4 x 72).
int PagePoints(double mm);

// Writes bitmap (its alpha ignored: the caller lays a transparent page on white) as one
// page of widthPt x heightPt points to fileName, beside it first and then renamed over
// it. Raises EWriteError naming fileName with the reason; the old file then stays.
void WritePostScriptFile(const TBitmap32& bitmap, int widthPt, int heightPt, const std::string& fileName);

}  // namespace orv
