/*
 * Reads the first picture of a GIF held in memory and writes a bitmap as a GIF of one picture,
 * with giflib doing the parsing and the compression. giflib reaches the bytes through ReadFunc and
 * WriteFunc, which find their state in UserData. Decode serves both the info call and the full
 * read, stopping after the header when it gets no bitmap. EncodeGif first settles a palette and an
 * index for each pixel, then writes screen, transparency, image descriptor and lines in the order
 * the format needs.
 */
#include "platform/imaging/gif_codec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include <gif_lib.h>

#include "platform/imaging/codec_common.h"

namespace orv::imaging {

namespace {

// Borrows the caller's bytes. Position never passes Size, so the subtraction in ReadFunc cannot
// wrap.
struct TSource {
  const uint8_t* Data;
  size_t Size;
  size_t Position;
};

int ReadFunc(GifFileType* gif, GifByteType* buffer, int count) {
  auto* s = static_cast<TSource*>(gif->UserData);
  // Near the end this returns fewer bytes than asked for, which giflib takes as a failed read. A
  // negative count reads nothing.
  const size_t n = std::min<size_t>(count < 0 ? 0 : size_t(count), s->Size - s->Position);
  std::memcpy(buffer, s->Data + s->Position, n);
  s->Position += n;
  return int(n);
}

// Closes the giflib handle on every way out of Decode, the exceptions included.
struct TGifReader {
  GifFileType* Gif = nullptr;
  ~TGifReader() {
    int error = 0;
    if (Gif) DGifCloseFile(Gif, &error);
  }
};

[[noreturn]] void RaiseGif(GifFileType* gif, int code = 0) {
  // When opening fails there is no handle to hold the error, so the code comes in separately.
  // GifErrorString gives null for codes it does not know.
  const char* text = GifErrorString(gif ? gif->Error : code);
  RaiseDamaged("GIF", text ? text : "unreadable data");
}

TImageInfo Decode(const uint8_t* data, size_t size, TBitmap32* bitmap, const TDecodeOptions& options) {
  TSource source{data, size, 0};
  TGifReader reader;
  int error = 0;
  reader.Gif = DGifOpen(&source, ReadFunc, &error);
  if (!reader.Gif) RaiseGif(nullptr, error);
  GifFileType* gif = reader.Gif;
  TImageInfo info{ifGif, gif->SWidth, gif->SHeight, 1};
  // Without a bitmap the size is the header's as it stands; the frame's extent and the alpha flag
  // are worked out only in a full read.
  if (!bitmap) return info;

  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) RaiseGif(gif);
    if (type == TERMINATE_RECORD_TYPE) RaiseDamaged("GIF", "the file holds no picture");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) RaiseGif(gif);
      // ext[0] is the block's length, bit 0 of ext[1] says whether a transparent index is present,
      // and ext[4] is that index. A later control block without the bit cancels an earlier index.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) transparent = (ext[1] & 1) ? ext[4] : -1;
      // The remaining sub-blocks must be read until giflib returns null, or the next record would
      // be looked for inside the extension.
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) RaiseGif(gif);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) RaiseGif(gif);
    const GifImageDesc& desc = gif->Image;
    // A screen of 0 x 0 (seen in the wild) takes the frame's extent.
    int32_t width = gif->SWidth, height = gif->SHeight;
    if (width <= 0 || height <= 0) {
      width = desc.Left + desc.Width;
      height = desc.Top + desc.Height;
    }
    CheckDecodeSize(width, height, options, "GIF");
    // The frame is checked apart from the screen because its width sizes the line buffer and may
    // be larger. Both checks come before either buffer is allocated.
    if (desc.Width > 0 && desc.Height > 0) CheckDecodeSize(desc.Width, desc.Height, options, "GIF");
    info.Width = width;
    info.Height = height;
    // A frame's own colour table goes before the one shared by the file.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    TColor32 palette[256];
    // All 256 entries are filled, since a pixel byte may name an index past the end of the table.
    for (int i = 0; i < 256; ++i) {
      if (map && i < map->ColorCount)
        palette[i] = Color32(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
      else if (map)
        palette[i] = clBlack32;
      else
        palette[i] = Color32(uint8_t(i), uint8_t(i), uint8_t(i));  // no colour table: a grey ramp
    }
    // Comes after the fill so that it replaces the table's colour. The index came from a byte and
    // so fits the array.
    if (transparent >= 0) palette[transparent] = clTransparent32;
    info.HasAlpha = transparent >= 0;
    bitmap->SetSize(width, height);
    std::vector<GifPixelType> line(size_t(std::max(desc.Width, 1)));
    // A frame may reach beyond the screen; rows and pixels that fall outside are dropped.
    auto putRow = [&](int32_t row) {
      const int32_t y = desc.Top + row;
      if (y < 0 || y >= height) return;
      TColor32* out = bitmap->ScanLine(y);
      for (int32_t x = 0; x < desc.Width; ++x) {
        const int32_t px = desc.Left + x;
        if (px >= 0 && px < width) out[px] = palette[line[size_t(x)]];
      }
    };
    if (desc.Width > 0 && desc.Height > 0) {
      if (desc.Interlace) {
        // For a height of 10 the passes deliver rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
          for (int32_t row = start[pass]; row < desc.Height; row += step[pass]) {
            // Lines come as one compressed sequence, so even a row that putRow drops has to be
            // read.
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) RaiseGif(gif);
            putRow(row);
          }
      } else {
        for (int32_t row = 0; row < desc.Height; ++row) {
          if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) RaiseGif(gif);
          putRow(row);
        }
      }
    }
    return info;
  }
}

struct TSink {
  std::vector<uint8_t>* Out;
  bool Failed = false;
};

int WriteFunc(GifFileType* gif, const GifByteType* data, int count) {
  auto* sink = static_cast<TSink*>(gif->UserData);
  // giflib is C code, so no exception may pass through it. The short count reports the failure to
  // giflib and Failed keeps it for EncodeGif.
  try {
    sink->Out->insert(sink->Out->end(), data, data + count);
  } catch (...) {
    sink->Failed = true;
    return 0;
  }
  return count;
}

struct TColorMapPtr {
  ColorMapObject* Map = nullptr;
  ~TColorMapPtr() { GifFreeMapObject(Map); }
};

// Pixels with alpha below 128 become the transparent index.
constexpr uint8_t AlphaThreshold = 128;

}  // namespace

TImageInfo ReadGifInfo(const uint8_t* data, size_t size) { return Decode(data, size, nullptr, {}); }

TImageInfo DecodeGif(const uint8_t* data, size_t size, TBitmap32& bitmap, const TDecodeOptions& options) {
  return Decode(data, size, &bitmap, options);
}

void EncodeGif(const TBitmap32& bitmap, std::vector<uint8_t>& out) {
  if (bitmap.Empty()) throw EImageError("Cannot write an empty picture as GIF");
  // GIF stores width and height in 16 bits.
  if (bitmap.Width() > 65535 || bitmap.Height() > 65535) throw EImageError("Picture too large for GIF");
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const size_t n = size_t(bitmap.PixelCount());
  const TColor32* px = bitmap.Bits();
  bool transparent = false;
  for (size_t i = 0; i < n && !transparent; ++i) transparent = AlphaComponent(px[i]) < AlphaThreshold;
  // Index 255 is set aside when any pixel is transparent.
  const int capacity = transparent ? 255 : 256;

  // Up to 256 colours: an exact table; more: median cut over the opaque colours.
  std::vector<GifByteType> indices(n);
  GifColorType colors[256];
  std::memset(colors, 0, sizeof colors);
  int colorCount = 0;
  {
    std::unordered_map<uint32_t, int> table;
    bool exact = true;
    for (size_t i = 0; i < n && exact; ++i) {
      if (AlphaComponent(px[i]) < AlphaThreshold) continue;
      const uint32_t rgb = px[i] & 0xFFFFFF;
      auto it = table.find(rgb);
      if (it == table.end()) {
        // Tested before a new colour goes in, so an exact fit still passes: 256 colours are kept
        // as they are in an opaque picture, while the 257th, or the 256th beside transparency,
        // ends the exact table.
        if (int(table.size()) == capacity) {
          exact = false;
          break;
        }
        const int index = int(table.size());
        table.emplace(rgb, index);
        colors[index] = {RedComponent(rgb), GreenComponent(rgb), BlueComponent(rgb)};
        indices[i] = GifByteType(index);
      } else {
        indices[i] = GifByteType(it->second);
      }
    }
    if (exact) {
      colorCount = int(table.size());
    } else {
      std::vector<GifByteType> r(n), g(n), b(n);
      for (size_t i = 0; i < n; ++i) {
        r[i] = RedComponent(px[i]);
        g[i] = GreenComponent(px[i]);
        b[i] = BlueComponent(px[i]);
      }
      int size = capacity;
      // Takes separate colour planes and writes an index for every pixel, replacing what the exact
      // pass left. size goes in as the limit and comes back as the number of colours made.
      if (GifQuantizeBuffer(unsigned(w), unsigned(h), &size, r.data(), g.data(), b.data(), indices.data(), colors) ==
          GIF_ERROR)
        throw EImageError("Cannot write GIF: colour reduction failed");
      colorCount = size;
    }
  }
  const int transparentIndex = transparent ? 255 : -1;
  // Must follow the colour reduction, which gives these pixels an ordinary index.
  if (transparent)
    for (size_t i = 0; i < n; ++i)
      if (AlphaComponent(px[i]) < AlphaThreshold) indices[i] = GifByteType(transparentIndex);
  (void)colorCount;

  TColorMapPtr map;
  // giflib accepts only a power of two as the map's size, so the full 256 entries are passed
  // however few are used.
  map.Map = GifMakeMapObject(256, colors);
  if (!map.Map) throw EImageError("Cannot write GIF: out of memory");
  out.clear();
  TSink sink{&out};
  int error = 0;
  GifFileType* gif = EGifOpen(&sink, WriteFunc, &error);
  if (!gif) throw EImageError(std::string("Cannot write GIF: ") + GifErrorString(error));
  bool ok = true;
  // Asks for GIF89a, the version that has the transparency extension.
  EGifSetGifVersion(gif, true);
  ok = EGifPutScreenDesc(gif, w, h, 8, 0, map.Map) != GIF_ERROR;
  if (ok && transparent) {
    // The transparency bit, a delay of zero in two bytes, then the index.
    const GifByteType control[4] = {1, 0, 0, GifByteType(transparentIndex)};
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR;
  }
  // With a null map the image uses the screen's colours.
  ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_ERROR;
  for (int32_t y = 0; ok && y < h; ++y) ok = EGifPutLine(gif, indices.data() + size_t(y) * w, w) != GIF_ERROR;
  // Read before the close, which frees gif. The close runs even after a failure, to release the
  // handle, and its own error is used only when there was none earlier.
  const int lastError = gif->Error;
  if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
  if (!ok || sink.Failed) {
    out.clear();
    const char* text = GifErrorString(lastError ? lastError : error);
    throw EImageError(std::string("Cannot write GIF: ") + (text ? text : "write failed"));
  }
}

}  // namespace orv::imaging
