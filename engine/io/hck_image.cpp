#include "engine/io/hck_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/raster/bitmap_utils.h"
#include "engine/io/compressor.h"

namespace orv {

namespace {

const char* const kCorrupted = "Image file is corrupted";
const char* const kUnassigned = "Stream to read/write is unassigned";
const char* const kNoDecompress = "Unable to decompress";

uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t ReadI32(TStream& s, const char* message) {
  uint8_t b[4];
  if (s.Read(b, 4) != 4) throw ERasterError(message);
  return GetI32(b);
}

bool ValidBits(int bits, bool oneBitAllowed) { return bits == 0 || bits == 8 || (oneBitAllowed && bits == 1); }

}  // namespace

int64_t HckPlaneSize(int bits, int64_t width, int64_t height) {
  if (bits == 8) return width * height;
  if (bits == 1) return (width * height + 7) / 8;
  return 0;
}

int64_t HckDataSize(const THckHeader& h) {
  if (!ValidBits(h.AlphaBits, true) || !ValidBits(h.RedBits, false) || !ValidBits(h.GreenBits, false) ||
      !ValidBits(h.BlueBits, false) || !ValidBits(h.GrayBits, true))
    return -1;
  const int64_t w = h.Width, ht = h.Height;
  return HckPlaneSize(h.AlphaBits, w, ht) + HckPlaneSize(h.RedBits, w, ht) + HckPlaneSize(h.GreenBits, w, ht) +
         HckPlaneSize(h.BlueBits, w, ht) + HckPlaneSize(h.GrayBits, w, ht);
}

bool THckImage::CanLoadStream(TStream* stream) {
  if (!stream) return false;
  uint8_t head[THckHeader::Size];
  try {
    const int64_t pos = stream->Position();
    const int64_t got = stream->Read(head, THckHeader::Size);
    stream->SetPosition(pos);
    if (got != THckHeader::Size) return false;
  } catch (const Exception&) {
    return false;
  }
  // The magic is read as text up to its first zero byte.
  const size_t len = static_cast<size_t>(std::find(head, head + 4, 0) - head);
  return std::string(reinterpret_cast<const char*>(head), len) == "HCK";
}

void THckImage::LoadFromStream(TStream* stream, TBitmap32* bitmap, TPoint maxSize, int32_t pageIndex, float, float,
                               float) {
  if (!stream) throw ERasterError(kUnassigned);
  if (!bitmap) throw ERasterError("Input bitmap not assigned");
  uint8_t head[THckHeader::Size];
  if (stream->Read(head, THckHeader::Size) != THckHeader::Size) throw ERasterError(kCorrupted);
  if (std::memcmp(head, "HCK\0", 4) != 0) throw ERasterError(kCorrupted);
  THckHeader h;
  h.Width = GetU32(head + 4);
  h.Height = GetI32(head + 8);
  h.PageCount = GetI32(head + 12);
  h.AlphaBits = head[16];
  h.RedBits = head[17];
  h.GreenBits = head[18];
  h.BlueBits = head[19];
  h.GrayBits = head[20];
  h.Compression = head[21];
  FHeader = h;
  if (h.Width == 0 || h.Height == 0) return;
  // Sizes in 64 bits from dimensions a bitmap can hold; the width is unsigned on
  // disk, the height signed.
  if (h.Height < 0 || h.Width > 0x7FFFFFFFu) throw ERasterError(kCorrupted);
  if (int64_t(h.Width) * h.Height > TBitmap32::MaxPixels)
    throw ERasterError("Image is too large (" + std::to_string(h.Width) + " x " + std::to_string(h.Height) + ")");
  const int64_t dataSize = HckDataSize(h);
  if (dataSize < 0) throw ERasterError(kCorrupted);
  FWidth = static_cast<int32_t>(h.Width);
  FHeight = h.Height;
  if (dataSize == 0) return;

  const int64_t streamSize = stream->Size();
  auto remaining = [&] { return streamSize - stream->Position(); };
  if (h.PageCount > 1) {
    if (pageIndex < 0 || pageIndex >= h.PageCount) throw ERasterError("Requested non-existing page");
    for (int32_t i = 0; i < pageIndex; ++i) {
      const int32_t length = ReadI32(*stream, kCorrupted);
      if (length < 0 || length > remaining()) throw ERasterError(kCorrupted);
      stream->Seek(length, soCurrent);
    }
    const int32_t length = ReadI32(*stream, kCorrupted);
    if (length < 0 || length > remaining()) throw ERasterError(kCorrupted);
  } else if (pageIndex != 0) {
    throw ERasterError("Requested non-existing page");
  }

  std::vector<uint8_t> planes;
  if (h.Compression == 0) {
    if (dataSize > remaining()) throw ERasterError(kCorrupted);
    planes.resize(static_cast<size_t>(dataSize));
    stream->ReadBuffer(planes.data(), dataSize);
  } else if (h.Compression == 1) {
    const int32_t sourceSize = ReadI32(*stream, kNoDecompress);
    const int32_t blockLength = ReadI32(*stream, kNoDecompress);
    if (sourceSize != dataSize || blockLength < 0 || blockLength > remaining()) throw ERasterError(kNoDecompress);
    std::vector<uint8_t> block(static_cast<size_t>(blockLength));
    stream->ReadBuffer(block.data(), blockLength);
    try {
      planes = Decompress(block.data(), block.size(), static_cast<size_t>(dataSize));
    } catch (const Exception&) {
      throw ERasterError(kNoDecompress);
    }
  } else {
    DecodeCodec(h.Compression, *stream, planes, dataSize);
  }

  const float scale = std::min(static_cast<float>(maxSize.Y) / static_cast<float>(h.Height),
                               static_cast<float>(maxSize.X) / static_cast<float>(h.Width));
  if (!(scale > 0 && scale < 1)) {
    bitmap->SetSize(FWidth, FHeight);
    PlanesToBitmap(planes.data(), *bitmap);
    return;
  }
  TBitmap32 full(FWidth, FHeight);
  PlanesToBitmap(planes.data(), full);
  // A reduced side never shrinks to nothing.
  const auto w = static_cast<int32_t>(std::max(1.0, std::nearbyint(double(FWidth) * scale)));
  const auto ht = static_cast<int32_t>(std::max(1.0, std::nearbyint(double(FHeight) * scale)));
  bitmap->SetSize(w, ht);
  BoxDownsample(*bitmap, bitmap->BoundsRect(), full, full.BoundsRect());
}

void THckImage::DecodeCodec(int, TStream&, std::vector<uint8_t>&, int64_t) { throw ERasterError("No suitable codec found"); }

void THckImage::PlanesToBitmap(const uint8_t* planes, TBitmap32& bitmap) {
  const THckHeader& h = FHeader;
  const int64_t count = int64_t(h.Width) * h.Height;
  if (bitmap.PixelCount() != count) throw ERasterError(kCorrupted);
  TColor32* px = bitmap.Bits();
  const uint8_t* p = planes;
  auto bit = [](const uint8_t* plane, int64_t i) { return (plane[i >> 3] >> (7 - (i & 7))) & 1; };

  switch (h.AlphaBits) {
    case 0: std::fill(px, px + count, clBlack32); break;
    case 1:
      for (int64_t i = 0; i < count; ++i) px[i] = bit(p, i) ? clBlack32 : 0;
      break;
    case 8:
      for (int64_t i = 0; i < count; ++i) px[i] = TColor32(p[i]) << 24;
      break;
    default: throw ERasterError(kCorrupted);
  }
  p += HckPlaneSize(h.AlphaBits, h.Width, h.Height);
  const uint8_t channelBits[3] = {h.RedBits, h.GreenBits, h.BlueBits};
  for (int c = 0; c < 3; ++c) {
    if (channelBits[c] == 0) continue;
    if (channelBits[c] != 8) throw ERasterError(kCorrupted);
    const int shift = 16 - 8 * c;
    for (int64_t i = 0; i < count; ++i) px[i] |= TColor32(p[i]) << shift;
    p += count;
  }
  switch (h.GrayBits) {
    case 0: break;
    case 1:
      for (int64_t i = 0; i < count; ++i) px[i] = (px[i] & 0xFF000000u) | (bit(p, i) ? 0x00FFFFFFu : 0);
      break;
    case 8:
      for (int64_t i = 0; i < count; ++i) px[i] = (px[i] & 0xFF000000u) | TColor32(p[i]) * 0x010101u;
      break;
    default: throw ERasterError(kCorrupted);
  }
}

void THckImage::SaveToStream(TStream* stream, const TBitmap32* bitmap) {
  if (!stream) throw ERasterError(kUnassigned);
  if (!bitmap) throw ERasterError("Input bitmap not assigned");
  THckHeader h;
  h.Width = static_cast<uint32_t>(bitmap->Width());
  h.Height = bitmap->Height();
  FHeader = h;
  FWidth = bitmap->Width();
  FHeight = bitmap->Height();
  uint8_t head[THckHeader::Size] = {'H', 'C', 'K', 0};
  PutU32(head + 4, h.Width);
  PutU32(head + 8, static_cast<uint32_t>(h.Height));
  PutU32(head + 12, 1);
  head[16] = head[17] = head[18] = head[19] = 8;
  head[21] = 1;
  stream->WriteBuffer(head, THckHeader::Size);
  const int64_t count = bitmap->PixelCount();
  if (count == 0) return;

  std::vector<uint8_t> block;
  try {
    std::vector<uint8_t> planes(static_cast<size_t>(count * 4));
    const TColor32* px = bitmap->Bits();
    for (int64_t i = 0; i < count; ++i) {
      planes[size_t(i)] = AlphaComponent(px[i]);
      planes[size_t(count + i)] = RedComponent(px[i]);
      planes[size_t(2 * count + i)] = GreenComponent(px[i]);
      planes[size_t(3 * count + i)] = BlueComponent(px[i]);
    }
    block = Compress(planes.data(), planes.size());
  } catch (const std::exception&) {
    throw ERasterError("Unable to compress");
  }
  uint8_t sizes[8];
  PutU32(sizes, static_cast<uint32_t>(count * 4));
  PutU32(sizes + 4, static_cast<uint32_t>(block.size()));
  stream->WriteBuffer(sizes, 8);
  stream->WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
}

}  // namespace orv
