// The effect style (".vls"), text effect (".tfx") and object (".oro") files as the main
// window reads them, and what their contents do to a shape. Each file is a zlib stream of
// XML, or plain XML behind a byte-order mark; the reading gives one document under the
// kind's root name however the file's top level looks. Nothing here needs a window, so
// the fuzz targets run the same code as the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/xml/xml.h"

namespace orv {

class TdtpShape;
class TdtpEffectShape;

// The root names the readers give: what the program has always called them in its files.
constexpr const char* StyleRootName = "Stylik";
constexpr const char* TextEffectRootName = "TekstEfekt";
constexpr const char* ObjectRootName = "NowyShape";

// No file of these kinds grows past this, packed or inflated: a zlib bomb of a few
// kilobytes is stopped here instead of filling the disk.
constexpr int64_t StyleFileCap = 64LL * 1024 * 1024;

// The name with its last four characters replaced by extension (".vls"): the file that
// belongs to a preview picture, or the preview of a file.
std::string SiblingFileName(const std::string& fileName, const std::string& extension);

// The bytes of a style, text effect or object file as one XML document whose root is
// named rootName: a nameless root takes that name; any other root, or several elements
// at the top, are wrapped in it. Raises EZlibError for data that is neither plain XML
// nor a whole zlib stream (or inflates past the cap) and EXmlError for text that is no
// XML.
std::unique_ptr<TNativeXml> ReadStyleXml(const uint8_t* data, size_t size, const std::string& rootName);
// The same for a file; nullptr when it does not exist. A file larger than the cap raises
// EReadError.
std::unique_ptr<TNativeXml> ReadStyleFile(const std::string& fileName, const std::string& rootName);

// Appends one effect per "Effect" child of node, in order, each of the class its
// "ClassName" names (the plain effect for a name not registered) and read from its
// element; every append is recorded for undo.
void AddEffectsFromXml(TXmlNode node, TdtpEffectShape& shape);

// An effect style on a shape: the picture's own effects (image edits and transparency)
// stay where they stand, every other effect goes, and the style's effects follow them.
// Effects that fail to read leave the chain untouched: the style's effects are read on a
// scratch shape first, and only then is the shape changed.
void ApplyEffectStyle(TXmlNode root, TdtpEffectShape& target);
// A text effect: every effect goes and the file's effects come instead; a text also
// takes the file's outline and font colour. Nothing changes when its effects fail.
void ApplyTextEffect(TXmlNode root, TdtpEffectShape& target);

// The shape an object file's root holds, of the class its "ClassName" names (the plain
// shape for a name not registered). Raises what the shape's reading raises.
std::unique_ptr<TdtpShape> ReadObjectShape(TXmlNode root);

// ---- writing an object -----------------------------------------------------------------
// The object file of a shape: the zlib stream of the XML of a document with a nameless
// root that the shape wrote itself into, its pictures inside the XML (a picture kept
// outside the file or in the project's own container would not travel with it).
std::vector<uint8_t> ObjectFileBytes(TdtpShape& shape);
// The preview an object shows in the browser: the shape fitted into 200 x 200 pixels with
// 15 pixels all round, on white; nullptr for a shape with no area.
std::unique_ptr<TBitmap32> ObjectPreview(TdtpShape& shape);
constexpr int ObjectPreviewSize = 200, ObjectPreviewMargin = 15;
// Writes the preview (the file name with ".jpg" for its last four characters) and then
// the object file, reporting step n of 10 to progress as it goes (5 after the preview,
// 6 to 9 for the object file). Each file is written beside its old one and renamed over
// it, so a failure leaves what was there; it raises EWriteError or the preview's
// EImageError.
void WriteObjectFiles(TdtpShape& shape, const std::string& fileName, const std::function<void(int step)>& progress = {});

}  // namespace orv
