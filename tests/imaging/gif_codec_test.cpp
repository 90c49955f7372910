/*
 * Builds small GIFs in memory with giflib, decodes them with DecodeImage and checks the bitmap's
 * pixels. WriteGif turns a list of TFrame into file bytes, with Append gathering what giflib
 * writes, and each test works out the expected colours from the frames it passed in. The cases are
 * interlaced rows, a transparent index, a frame smaller than the screen, and one that reaches past
 * its right edge.
 */
#include "platform/imaging/gif_codec.h"

#include <gtest/gtest.h>

#include <gif_lib.h>


namespace orv {

namespace {

// giflib's write callback. UserData is the vector given to EGifOpen, and giflib takes any return
// value other than n as a failed write.
int Append(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

struct TFrame {
  int Left, Top, Width, Height;
  bool Interlace;
  int Transparent;  // -1: none
  std::vector<GifByteType> Rows;  // in display order
};

// A GIF of several frames, palette red, green, blue, white.
std::vector<uint8_t> WriteGif(int w, int h, const std::vector<TFrame>& frames) {
  std::vector<uint8_t> out;
  int error = 0;
  // giflib keeps the pointer to out and writes through it until EGifCloseFile, so the vector has
  // to stay in place until then.
  GifFileType* gif = EGifOpen(&out, Append, &error);
  GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // Has to come before the screen descriptor, since that call writes the version stamp at the head
  // of the file.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, w, h, 2, 0, map);
  for (const TFrame& f : frames) {
    if (f.Transparent >= 0) {
      // Bit 0 of the first byte marks the last byte as a valid transparent index. The block
      // applies to the image that follows, so it is written before the image descriptor.
      const GifByteType control[4] = {1, 0, 0, GifByteType(f.Transparent)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc(gif, f.Left, f.Top, f.Width, f.Height, f.Interlace, nullptr);
    if (f.Interlace) {
      // The four interlace passes. Ten rows are written in the order 0, 8, then 4, then 2, 6, then
      // 1, 3, 5, 7, 9.
      static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int row = start[pass]; row < f.Height; row += step[pass])
          EGifPutLine(gif, const_cast<GifByteType*>(&f.Rows[size_t(row * f.Width)]), f.Width);
    } else {
      for (int row = 0; row < f.Height; ++row)
        EGifPutLine(gif, const_cast<GifByteType*>(&f.Rows[size_t(row * f.Width)]), f.Width);
    }
  }
  // Closing writes the trailer, so out is a whole file only after this call.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

}  // namespace

TEST(GifCodec, FirstFrameOnTheScreenWithInterlacedRowsInPlace) {
  const int fw = 3, fh = 10;
  std::vector<GifByteType> rows;
  for (int y = 0; y < fh; ++y)
    for (int x = 0; x < fw; ++x) rows.push_back(GifByteType(y % 3));  // rows red, green, blue, red...
  TFrame first{2, 1, fw, fh, true, 3, rows};
  first.Rows[0] = 3;  // the transparent index
  // A white frame over the whole screen: if the decoder drew it too, every pixel checked below
  // would differ.
  TFrame second{0, 0, 6, 12, false, -1, std::vector<GifByteType>(72, 3)};
  TBitmap32 b;
  DecodeImage(WriteGif(6, 12, {first, second}), b);
  ASSERT_EQ(b.Width(), 6);
  ASSERT_EQ(b.Height(), 12);
  const TColor32 palette[] = {Color32(255, 0, 0), Color32(0, 255, 0), Color32(0, 0, 255)};
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 2 && x < 2 + fw && y >= 1 && y < 1 + fh;
      TColor32 expected = inside ? palette[(y - 1) % 3] : clTransparent32;  // outside the frame: clear
      // Row 0, column 0 of the frame lands at (2, 1) on the screen, and its index 3 is the
      // transparent one.
      if (x == 2 && y == 1) expected = clTransparent32;
      EXPECT_EQ(b.Pixel(x, y), expected) << x << "," << y;
    }
}

TEST(GifCodec, FrameReachingPastTheScreenIsClipped) {
  // Columns 4 to 11 on a screen six wide: columns 4 and 5 remain, and a frame row that wrapped
  // would show up at the left of the next one.
  TFrame wide{4, 0, 8, 2, false, -1, std::vector<GifByteType>(16, 2)};
  TBitmap32 b;
  DecodeImage(WriteGif(6, 3, {wide}), b);
  EXPECT_EQ(b.Pixel(5, 1), Color32(0, 0, 255));
  EXPECT_EQ(b.Pixel(3, 1), clTransparent32);
  EXPECT_EQ(b.Pixel(5, 2), clTransparent32);
}

}  // namespace orv
