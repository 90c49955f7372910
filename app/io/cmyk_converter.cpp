/*
 * Builds the command line for one colour conversion and afterwards tests the written file for four
 * ink channels. The test reads structure only and decodes no pixels: a JPEG is walked marker by
 * marker to its frame header, a TIFF is opened through libtiff and asked for two tags. Each failed
 * test leaves its reason in why.
 */
#include "app/io/cmyk_converter.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>

namespace orv {

std::string ConverterName(bool tiff) { return tiff ? "tificc" : "jpgicc"; }

std::vector<std::string> ConverterArguments(const TCMYKConversion& c) {
  std::vector<std::string> args;
  if (c.BlackPointCompensation) args.push_back("-b");
  if (c.IncludeProfile) args.push_back("-e");
  if (!c.Tiff) {
    args.push_back("-q");
    args.push_back(std::to_string(c.Quality));
  }
  // The list ends in -t because the intent pushed next is its value. Intent 1 gives "-t", "1".
  for (const char* a : {"-c", "0", "-t"}) args.push_back(a);
  args.push_back(std::to_string(c.Intent));
  args.push_back("-i");
  args.push_back(c.RGBProfile);
  args.push_back("-o");
  args.push_back(c.CMYKProfile);
  args.push_back(c.Input);
  args.push_back(c.Output);
  return args;
}

namespace {

// Walks the markers up to the frame header. Only the header is read, so that a large
// picture costs no more than a small one.
bool JpegComponents(std::istream& in, int& components, std::string& why) {
  auto byte = [&in]() -> int { return in.get(); };
  if (byte() != 0xFF || byte() != 0xD8) {
    why = "the file is no JPEG picture";
    return false;
  }
  for (;;) {
    int c = byte();
    if (c != 0xFF) break;
    int marker;
    // Extra 0xFF bytes may pad the space before a marker. EOF is not 0xFF, so the loop also ends
    // on a cut-off file.
    do marker = byte();
    while (marker == 0xFF);
    if (marker == EOF) break;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) break;                         // no frame before the data
    const int hi = byte(), lo = byte();
    if (hi == EOF || lo == EOF) break;
    const int length = hi << 8 | lo;
    // The length counts its own two bytes. A smaller value would make the seek below step
    // backwards and could read the same bytes again.
    if (length < 2) break;
    // C4, C8 and CC lie inside the range of frame markers but start no frame.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      char header[6];
      // The six bytes are precision, height (two), width (two) and component count. With the two
      // length bytes they make the minimum of 8.
      if (length < 8 || !in.read(header, 6)) break;
      components = static_cast<unsigned char>(header[5]);
      return true;
    }
    in.seekg(length - 2, std::ios::cur);
    if (!in) break;
  }
  why = "the JPEG picture has no frame";
  return false;
}

struct TTiffErrors {
  std::string First;
};

// Keeps the first message only, cut to 511 characters, since later ones tend to follow from it.
// Returning 1 tells libtiff the message is handled, so its global handler is not called as well.
int TiffError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* errors = static_cast<TTiffErrors*>(user);
  if (errors->First.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof(text), fmt, ap);
    errors->First = text;
  }
  return 1;
}

int TiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

bool IsCMYKPicture(const std::string& fileName, bool tiff, std::string& why) {
  if (!tiff) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
      why = "the picture was not written";
      return false;
    }
    int components = 0;
    if (!JpegComponents(in, components, why)) return false;
    if (components != 4) {
      why = "the JPEG picture has " + std::to_string(components) + " colour components, not 4";
      return false;
    }
    return true;
  }
  TTiffErrors errors;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffError, &errors);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarning, nullptr);
  TIFF* tif = TIFFOpenExt(fileName.c_str(), "r", options);
  // The open handle keeps its own copy of the handlers, so the options can go at once. The errors
  // object must outlive the handle, which still points to it.
  TIFFOpenOptionsFree(options);
  if (!tif) {
    why = errors.First.empty() ? "the TIFF picture cannot be read" : "the TIFF picture cannot be read: " + errors.First;
    return false;
  }
  uint16_t photometric = 0, samples = 0;
  const bool hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1;
  // The defaulted getter yields 1 when the tag is absent. Photometric has no default, hence the
  // separate flag for it.
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFClose(tif);
  if (!hasPhotometric || photometric != PHOTOMETRIC_SEPARATED) {
    why = "the TIFF picture is not separated into inks";
    return false;
  }
  // Separated pictures may hold other numbers of inks, so the photometric tag alone does not prove
  // four channels.
  if (samples != 4) {
    why = "the TIFF picture has " + std::to_string(samples) + " samples a pixel, not 4";
    return false;
  }
  return true;
}

}  // namespace orv
