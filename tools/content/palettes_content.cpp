// Writes the colour dialog's palettes (".pal": one window colour $BBGGRR a line, 289
// lines for its 17 x 17 cells): hues by brightness and saturation, greys, the 216 web
// colours and pastels. `palettes_content <output folder>`.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct TRgb {
  int R, G, B;
};

// h in degrees, s and v in 0..1, each channel rounded.
TRgb Hsv(double h, double s, double v) {
  h = std::fmod(h, 360.0);
  const double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h / 60.0)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
  }
  auto channel = [m](double f) { return static_cast<int>(std::lround((f + m) * 255)); };
  return {channel(r), channel(g), channel(b)};
}

std::string Line(const TRgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", c.B & 0xFF, c.G & 0xFF, c.R & 0xFF);  // red last
  return text;
}

constexpr int Cells = 17 * 17;

// Columns are hues; the rows go from pale through the full colour to dark.
std::vector<TRgb> HuesAndBrightnesses() {
  std::vector<TRgb> out;
  for (int row = 0; row < 17; ++row)
    for (int col = 0; col < 17; ++col) {
      const double hue = col * 360.0 / 17;
      if (row < 8) out.push_back(Hsv(hue, (row + 1) / 9.0, 1.0));
      else out.push_back(Hsv(hue, 1.0, 1.0 - (row - 8) / 9.0));
    }
  return out;
}

std::vector<TRgb> Greys() {
  std::vector<TRgb> out;
  for (int i = 0; i < Cells; ++i) {
    const int g = static_cast<int>(std::lround(255 - i * 255.0 / (Cells - 1)));
    out.push_back({g, g, g});
  }
  return out;
}

std::vector<TRgb> Web() {
  std::vector<TRgb> out;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) out.push_back({r * 0x33, g * 0x33, b * 0x33});
  while (out.size() < Cells) out.push_back({255, 255, 255});
  return out;
}

// Light, soft colours: every row runs through the hues, each row a little deeper.
std::vector<TRgb> Pastels() {
  std::vector<TRgb> out;
  for (int row = 0; row < 17; ++row)
    for (int col = 0; col < 17; ++col)
      out.push_back(Hsv(col * 360.0 / 17 + row * 7.0, 0.12 + 0.02 * row, 1.0 - 0.006 * row));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  const std::pair<const char*, std::vector<TRgb> (*)()> palettes[] = {
      {"HuesAndBrightnesses.pal", HuesAndBrightnesses}, {"Greys.pal", Greys}, {"Web.pal", Web}, {"Pastels.pal", Pastels}};
  for (const auto& [name, make] : palettes) {
    std::ofstream file(out / name, std::ios::binary);
    for (const TRgb& c : make()) file << Line(c) << "\r\n";
    if (!file) {
      std::fprintf(stderr, "cannot write %s\n", (out / name).string().c_str());
      return 1;
    }
  }
  return 0;
}
