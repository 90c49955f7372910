#include "platform/ui/clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {

namespace {

void Pattern(TBitmap32& b, int32_t w, int32_t h, uint32_t seed) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, Color32(uint8_t(x * 7 + seed), uint8_t(y * 3), uint8_t(seed), uint8_t(x + y)));
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

}  // namespace

// Each step acts on one clipboard in turn; after it, the clipboard holds exactly what
// the step expects, whatever it held before.
TEST(MemoryClipboard, EachSetReplacesWhatItHeld) {
  TBitmap32 first, second;
  Pattern(first, 5, 3, 1);
  Pattern(second, 2, 7, 90);
  enum TAction { aText, aPicture, aEmptyPicture, aClear };
  struct Step {
    TAction action;
    std::string text;
    const TBitmap32* picture;
    bool hasText, hasPicture;
  } steps[] = {
      {aPicture, "", &first, false, true},     // a fresh clipboard takes a picture
      {aText, "hello", nullptr, true, false},  // text replaces the picture
      {aPicture, "", &second, false, true},    // and a picture the text
      {aPicture, "", &first, false, true},     // a second picture the first
      {aText, "", nullptr, true, false},       // empty text is still text
      {aClear, "", nullptr, false, false},
      {aPicture, "", &second, false, true},
      {aEmptyPicture, "", nullptr, false, false},  // an empty picture leaves nothing
  };
  TMemoryClipboard clip;
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    TBitmap32 empty;
    switch (s.action) {
      case aText: clip.SetText(s.text); break;
      case aPicture: clip.SetPicture(*s.picture); break;
      case aEmptyPicture: clip.SetPicture(empty); break;
      case aClear: clip.Clear(); break;
    }
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(clip.HasText(), s.hasText);
    EXPECT_EQ(clip.HasPicture(), s.hasPicture);
    EXPECT_EQ(clip.GetText(), s.hasText ? s.text : std::string());
    TBitmap32 out;
    Pattern(out, 1, 1, 200);  // what a failed read must leave alone
    EXPECT_EQ(clip.GetPicture(out), s.hasPicture);
    if (s.hasPicture) {
      EXPECT_TRUE(SamePixels(out, *s.picture));
    } else {
      EXPECT_EQ(out.Width(), 1);
      EXPECT_EQ(out.Pixel(0, 0), Color32(200, 0, 200, 0));
    }
  }
}

// The clipboard keeps its own copy: changing the source afterwards changes nothing.
TEST(MemoryClipboard, KeepsACopyOfThePicture) {
  TBitmap32 source;
  Pattern(source, 4, 4, 3);
  TMemoryClipboard clip;
  clip.SetPicture(source);
  TBitmap32 kept;
  ASSERT_TRUE(clip.GetPicture(kept));
  source.Clear(clWhite32);
  TBitmap32 again;
  ASSERT_TRUE(clip.GetPicture(again));
  EXPECT_TRUE(SamePixels(kept, again));
  EXPECT_NE(again.Pixel(0, 0), clWhite32);
}

}  // namespace orv
