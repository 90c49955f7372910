// Raw bytes kept inside the engine's XML: a buffer packed with the engine's byte
// compressor and written as Base64 ("SourceSize", "CompressedSize", "Buffer"), and
// pictures whose bitmap-file bytes are split into byte planes before packing. The
// metafile shape keeps its brush pattern this way; older documents their default
// page background.
//
// Reading never raises on missing or damaged buffer data: the routines return false
// and leave the target as it was. Decoding errors of the picture itself propagate.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/bitmap32.h"
#include "platform/rtl/stream.h"
#include "platform/xml/xml.h"

namespace orv {

// Adds a child element name to node holding all of stream's bytes (read from
// position 0; the stream is not changed). Nothing is written, and false returned,
// for a null node, an empty name, no stream or an empty stream.
bool WriteXmlBuffer(TXmlNode node, const std::string& name, TStream* stream);
// Fills stream from the first child element name: its size becomes "SourceSize" and
// it is left at position 0. False, with stream untouched, when the element, either
// size or "Buffer" is missing, or when the data does not match its sizes.
bool ReadXmlBuffer(TXmlNode node, const std::string& name, TStream* stream);

// The bitmap as a 24-bit bitmap file (no alpha), split into 3 planes.
bool WriteXmlBitmap(TXmlNode node, const std::string& name, const TBitmap32* bitmap);
// The reverse of WriteXmlBitmap; creates the bitmap when none is passed, else reuses it.
bool ReadXmlBitmap(TXmlNode node, const std::string& name, std::unique_ptr<TBitmap32>& bitmap);
// The same for bitmap-file bytes split into 4 planes (32-bit pictures).
bool ReadXmlBitmap32(TXmlNode node, const std::string& name, std::unique_ptr<TBitmap32>& bitmap);

}  // namespace orv
