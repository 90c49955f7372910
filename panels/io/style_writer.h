// Writing a shape's look as a style file with its preview: an effect style (".vls",
// the effect chain, with a ".jpg" on white) or a text style (".tfx", also the outline
// and font settings, with a transparent ".png"). The file is one zlib stream of the
// engine's XML under a nameless root. The shape itself is never touched: a copy on a
// page of its own is reduced and rendered.
#pragma once

#include <functional>
#include <string>

namespace orv {

class TdtpEffectShape;
class TdtpShape;
class TXmlNode;

enum TStyleKind { skEffectStyle, skTextStyle };

// ".vls" or ".tfx".
const char* StyleExtension(TStyleKind kind);
// The preview beside a style file: its last four characters become ".jpg" or ".png".
std::string StylePreviewName(const std::string& styleFile, TStyleKind kind);

// The rendering's side in pixels; the preview adds one pixel of margin all round.
constexpr int StylePreviewSide = 100;
constexpr int StylePreviewMargin = 1;
// The page the copy is rendered on, and the copy's place there, in millimetres.
constexpr float StylePageSide = 130;

// Deletes every CMYK proof, transparency and recorded-adjustment effect of the chain:
// they belong to the one picture and its output, never to a look put on other shapes.
// Each is found by identity, so any number of them anywhere in the chain goes.
void RemoveUnsharedEffects(TdtpEffectShape& shape);

// Deletes the root's children that the kind does not keep: "Effect" for both, and for
// a text style also the class name, the outline settings and the font.
void ReduceStyleXml(TXmlNode root, TStyleKind kind);

// The picture a photo's copy shows: settingsFolder + "face.jpg". When it is missing,
// the one shipped in programFolder is copied there first, so the user may put another
// face in its place. The path; empty when neither is there.
std::string PrepareFacePicture(const std::string& settingsFolder, const std::string& programFolder);

struct TStyleSaveOptions {
  TStyleKind Kind = skEffectStyle;
  // The picture a photo's copy loads in place of the user's (130 mm at 150 dpi);
  // empty leaves the copy's own picture.
  std::string FacePicture;
  // Steps 1 to 9 of 10 as the save goes; the caller reports the tenth when done.
  std::function<void(int step)> OnProgress;
};

// Writes the style file and its preview. Both are written beside their old files and
// only complete files replace them, the style first: a failure (EWriteError, or what
// the engine raises) leaves the old style and preview as they were and no new file.
void SaveStyleFile(const TdtpShape& shape, const std::string& styleFile, const TStyleSaveOptions& options);

}  // namespace orv
