// The style every new text shape starts with: the font and the size chosen last in any
// text frame. It lives for the run only; a new run starts from "Tahoma" at 28 points.
#pragma once

#include <string>

namespace orv {

class TdtpShape;

struct TTextRunDefaults {
  std::string DefaultTextFontName = "Tahoma";
  float DefaultTextFontSize = 28;  // points
  void Reset() { *this = TTextRunDefaults(); }
};

// The one instance of the run.
TTextRunDefaults& TextRunDefaults();

// Gives a text shape the default font and size; any other shape, or none, is left alone.
void ApplyDefaultTextStyle(TdtpShape* shape);

}  // namespace orv
