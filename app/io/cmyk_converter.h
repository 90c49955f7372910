// What the CMYK export asks of LittleCMS's converters, jpgicc and tificc: the argument
// list of one conversion (handed to the program as a list, never through a shell, so
// that no file name is read as a command), and the check that what one wrote is a
// four-channel picture.
#pragma once

#include <string>
#include <vector>

namespace orv {

struct TCMYKConversion {
  bool Tiff = false;             // tificc (no quality); else jpgicc
  bool BlackPointCompensation = false;
  bool IncludeProfile = false;   // embed the output profile
  int Quality = 100;             // JPEG only, 0..100
  int Intent = 0;                // 0 perceptual, 1 relative colorimetric, 2 saturation, 3 absolute colorimetric
  std::string RGBProfile, CMYKProfile;
  std::string Input, Output;     // the RGB picture read, the CMYK picture written
};

// The rendering intents by the index the converters' -t takes, as the lists show them.
inline constexpr const char* IntentNames[4] = {"Perceptual", "Relative colorimetric", "Saturation",
                                               "Absolute colorimetric"};

// "jpgicc" or "tificc".
std::string ConverterName(bool tiff);

// [-b] [-e] [-q Q] -c 0 -t I -i RGB -o CMYK INPUT OUTPUT, each value an argument of its own.
std::vector<std::string> ConverterArguments(const TCMYKConversion& conversion);

// Whether the file is a CMYK picture: a JPEG whose frame has four components, or a
// TIFF whose first picture is "separated" with four samples a pixel. False, with why
// set to a reason a user can read, for anything else (a missing or empty file too).
bool IsCMYKPicture(const std::string& fileName, bool tiff, std::string& why);

}  // namespace orv
