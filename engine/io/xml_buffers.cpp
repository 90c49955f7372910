/*
 * Packs byte streams and bitmaps into child elements of an XML node and unpacks them again. A
 * bitmap goes through EncodeImage and SplitPlanes into a memory stream, which WriteXmlBuffer
 * compresses; the bitmap readers run the steps backwards through ReadXmlBuffer, MergePlanes and
 * DecodeImage. The number of planes is not stored, so the reader called must match the way the
 * data was split.
 */
#include "engine/io/xml_buffers.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/io/compressor.h"
#include "platform/imaging/image_codec.h"

namespace orv {

namespace {

// Leaves bitmap alone until the buffer has been read, so every false return keeps the caller's
// picture.
bool ReadPlanes(TXmlNode node, const std::string& name, int planes, std::unique_ptr<TBitmap32>& bitmap) {
  if (node.IsNull() || name.empty()) return false;
  TMemoryStream stream;
  if (!ReadXmlBuffer(node, name, &stream)) return false;
  // Source and destination are the same memory: the planes are merged in place.
  MergePlanes(stream.Memory(), stream.Memory(), stream.Size(), planes);
  if (!bitmap) bitmap = std::make_unique<TBitmap32>();
  DecodeImage(stream.Bytes(), *bitmap);
  return true;
}

}  // namespace

bool WriteXmlBuffer(TXmlNode node, const std::string& name, TStream* stream) {
  if (node.IsNull() || name.empty() || !stream) return false;
  const int64_t size = stream->Size();
  if (size <= 0) return false;
  stream->SetPosition(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  stream->ReadBuffer(bytes.data(), size);
  // Compressed before the child is made, so an exception here leaves no half-filled element
  // behind.
  const std::vector<uint8_t> block = Compress(bytes.data(), bytes.size());
  TXmlNode child = node.NodeNew(name);
  child.WriteInteger("SourceSize", size);
  child.WriteInteger("CompressedSize", static_cast<int64_t>(block.size()));
  child.NodeNew("Buffer").BufferWrite(block);
  return true;
}

bool ReadXmlBuffer(TXmlNode node, const std::string& name, TStream* stream) {
  if (node.IsNull() || name.empty() || !stream) return false;
  const TXmlNode child = node.NodeByName(name);
  if (child.IsNull()) return false;
  const int64_t compressedSize = child.ReadInteger("CompressedSize", 0);
  const int64_t sourceSize = child.ReadInteger("SourceSize", 0);
  // A missing size reads as 0 and fails here, as a zero or negative one does.
  if (compressedSize <= 0 || sourceSize <= 0) return false;
  const TXmlNode buffer = child.NodeByName("Buffer");
  if (buffer.IsNull()) return false;
  // The reader is given a pointer into block, so block is declared first and destroyed last.
  std::vector<uint8_t> block;
  std::unique_ptr<TDecompressReader> reader;
  try {
    block = buffer.BufferRead();
    if (static_cast<int64_t>(block.size()) != compressedSize) return false;
    reader = std::make_unique<TDecompressReader>(block.data(), block.size(), static_cast<size_t>(sourceSize));
  } catch (const Exception&) {
    return false;
  }
  // The block is known good: the bytes go into the stream as they are decoded, with
  // no second copy of them on the way.
  stream->SetSize(sourceSize);
  stream->SetPosition(0);
  if (auto* memory = dynamic_cast<TMemoryStream*>(stream)) {
    reader->Read(memory->Memory(), static_cast<size_t>(sourceSize));
  } else {
    // Other streams are fed through a piece of at most 65536 bytes: a source of 150000 goes out as
    // 65536, 65536 and 18928.
    std::vector<uint8_t> piece(std::min<size_t>(size_t(sourceSize), size_t(1) << 16));
    for (size_t left = size_t(sourceSize); left > 0;) {
      const size_t n = std::min(left, piece.size());
      reader->Read(piece.data(), n);
      stream->WriteBuffer(piece.data(), int64_t(n));
      left -= n;
    }
  }
  stream->SetPosition(0);
  return true;
}

bool WriteXmlBitmap(TXmlNode node, const std::string& name, const TBitmap32* bitmap) {
  if (!bitmap || node.IsNull() || name.empty() || bitmap->Empty()) return false;
  TEncodeOptions options;
  options.BmpBitCount = 24;
  TMemoryStream stream(EncodeImage(*bitmap, ifBmp, options));
  SplitPlanes(stream.Memory(), stream.Memory(), stream.Size(), 3);
  return WriteXmlBuffer(node, name, &stream);
}

bool ReadXmlBitmap(TXmlNode node, const std::string& name, std::unique_ptr<TBitmap32>& bitmap) {
  return ReadPlanes(node, name, 3, bitmap);
}

bool ReadXmlBitmap32(TXmlNode node, const std::string& name, std::unique_ptr<TBitmap32>& bitmap) {
  return ReadPlanes(node, name, 4, bitmap);
}

}  // namespace orv
