// Gradient presets: a gradient effect's own elements under a nameless root (".vlg"),
// each beside a thumbnail of the same name ending ".jpg", and the small renderings of
// a gradient that the thumbnails and the editor's pictures of a direction or fill
// method show.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orv {

class TBitmap32;
class TdtpGradientEffect;

// The preset of a thumbnail: its name with the last four characters replaced by ".vlg".
std::string GradientPresetForThumbnail(const std::string& thumbnail);
// The thumbnail of a preset: its last four characters replaced by ".jpg".
std::string GradientThumbnailForPreset(const std::string& preset);

// The gradient is shown on a rectangle of 100 mm without outline at 15, 15 mm on a
// square page of 130 mm, rendered for the printer at 100 x 100 pixels with one pixel
// of margin all round.
constexpr float GradientPageMm = 130;
constexpr int GradientPreviewSide = 100;
constexpr int GradientPreviewMargin = 1;

// No preset file is read past this: a preset is a few kilobytes.
constexpr int64_t GradientPresetCap = 4LL * 1024 * 1024;
// A preset is three levels deep (the root, "ColorStops", "Stop"); a file nested deeper
// than this is refused as one that is no XML.
constexpr int GradientPresetMaxDepth = 16;
// The bytes of preset text parsed in this process so far: each preset read parses its
// text once, so a read adds its size and no more.
int64_t GradientPresetBytesParsed();

// The preset's text: UTF-8, no declaration, every element the effect writes under a
// nameless root.
std::string GradientPresetText(const TdtpGradientEffect& effect);

// Writes every element of the effect; false when the file cannot be written. The file
// is written beside the old one and renamed over it, so a failure leaves what was there.
bool SaveGradientPreset(const TdtpGradientEffect& effect, const std::string& fileName);

// The preset and its thumbnail (on white, 102 x 102 pixels), the thumbnail first,
// reporting step n of 10 as it goes (1 to 4 while the copy is made, 5 once it is
// rendered, 6 after the thumbnail, 9 after the preset); the caller reports the tenth.
// Raises EWriteError or what the encoder raises; a file not written keeps its old one.
void SaveGradientPresetFiles(const TdtpGradientEffect& effect, const std::string& fileName,
                             const std::function<void(int step)>& progress = {});

// A copy of the effect (through its XML) on the preset page, changed by adjust before
// it is rendered (the editor's pictures set one direction or fill method). The copy is
// not the user's: the start values its setters remember are put back. Nullptr when the
// page renders to nothing.
std::unique_ptr<TBitmap32> RenderGradientPreview(const TdtpGradientEffect& effect,
                                                 const std::function<void(TdtpGradientEffect&)>& adjust = {});

// Reads a preset into the effect, matching elements by name and leaving the others:
// a nameless root is named "Gradient", anything else is wrapped in one; the stop lists
// are emptied; "Color1", "Color2" and "PaletteMethod" are read with 0 when missing,
// "Direction", "FillMethod" and (method 1) "Preset" only when they name an entry, the
// stops only with method 2; "Replace" and a stored "Palette" are not read. The palette
// method is then set to 3 and back, so that the palette is built again even when it
// did not change; beforeFinalMethod runs between the two, where an editor lets its
// refresh run again to show the final values once.
// A missing, oversized, broken or too deeply nested file leaves the effect as it was
// and gives false.
bool LoadGradientPreset(const std::string& fileName, TdtpGradientEffect& effect);
bool LoadGradientPreset(const std::string& fileName, TdtpGradientEffect& effect,
                        const std::function<void()>& beforeFinalMethod);
// The same from the file's bytes.
bool ReadGradientPreset(const std::string& text, TdtpGradientEffect& effect,
                        const std::function<void()>& beforeFinalMethod = {});

}  // namespace orv
