// The document's own cursor pictures: each of the eleven drawn, black strokes inside a
// white edge on a transparent ground, its hot spot on the picture; other numbers have none.
#include "platform/ui/cursor_shapes.h"

#include <gtest/gtest.h>

#include "tests/support/golden.h"

namespace orv {
namespace {

TEST(CursorPictures, ElevenDrawnWithAWhiteEdgeAllRound) {
  TBitmap32 sheet(11 * 34, 34);
  sheet.Clear(0xFF808080);
  for (TCursor c = crDtpRotation; c >= crDtpVertGuide; --c) {
    TBitmap32 picture;
    TCursorPicture info;
    ASSERT_TRUE(DrawDocumentCursor(c, picture, info)) << c;
    ASSERT_EQ((TPoint{picture.Width(), picture.Height()}), (TPoint{32, 32}));
    int ink = 0;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        const TColor32 p = picture.Pixel(x, y);
        ASSERT_TRUE(p == 0 || p == clBlack32 || p == clWhite32) << c;
        if (p != clBlack32) continue;
        ++ink;
        // Black never touches the transparent ground: the edge is all round.
        for (int32_t j = -1; j <= 1; ++j)
          for (int32_t i = -1; i <= 1; ++i) {
            if (x + i >= 0 && y + j >= 0 && x + i < 32 && y + j < 32) {
              ASSERT_NE(picture.Pixel(x + i, y + j), 0u) << c;
            }
          }
      }
    EXPECT_GT(ink, 20) << c;
    EXPECT_TRUE(info.HotSpot.X >= 0 && info.HotSpot.Y >= 0 && info.HotSpot.X < 32 && info.HotSpot.Y < 32) << c;
    picture.SetDrawMode(dmBlend);
    sheet.Draw(1 + (crDtpRotation - c) * 34, 1, picture);
  }
  test::WriteTestPng(sheet, "ui/document_cursors");
  TBitmap32 none;
  TCursorPicture info;
  for (TCursor c : {crDefault, crCross, TCursor(-29), TCursor(-41), crZoomIn}) EXPECT_FALSE(DrawDocumentCursor(c, none, info)) << c;
}

}  // namespace
}  // namespace orv
