#include "platform/gfx/bitmap32.h"
#include "platform/rtl/exception.h"

#include <gtest/gtest.h>

namespace orv {

TEST(Bitmap32, SizeAndLimits) {
  TBitmap32 b(3, 2);
  EXPECT_EQ(b.Pixel(2, 1), 0u);
  EXPECT_THROW(b.SetSize(-1, 5), EOutOfMemory);
  EXPECT_THROW(b.SetSize(70000, 70000), EOutOfMemory);
  EXPECT_EQ(b.Width(), 3);  // a refused size leaves the bitmap as it was
  b.SetSize(0, 7);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Height(), 0);
}

TEST(Bitmap32, ChangeNotificationWaitsForUpdateBracket) {
  TBitmap32 b(2, 2);
  int changes = 0;
  b.OnChange = [&](TBitmap32&) { ++changes; };
  b.BeginUpdate();
  b.Clear(clWhite32);
  EXPECT_EQ(changes, 0);
  b.EndUpdate();
  b.Changed();
  EXPECT_EQ(changes, 1);
}

TEST(Bitmap32, MemoryMappedPixelsStartTransparent) {
  TBitmap32 b;
  b.SetMemoryMapped(true);
  b.SetSize(64, 64);
  EXPECT_TRUE(b.IsMemoryMapped());
  EXPECT_EQ(b.Pixel(63, 63), 0u);
  b.SetPixel(5, 5, clWhite32);
  EXPECT_EQ(b.Pixel(5, 5), clWhite32);
}

// Past 8 MB the pixels live in a mapping of their own: they start transparent, every
// size change gives fresh ones, and the bitmap is not taken for a file-backed one.
TEST(Bitmap32, LargePixelsStartTransparentThroughEverySizeChange) {
  TBitmap32 b(2048, 1100);
  EXPECT_FALSE(b.IsMemoryMapped());
  EXPECT_EQ(b.Pixel(0, 0), 0u);
  EXPECT_EQ(b.Pixel(2047, 1099), 0u);
  b.Clear(clWhite32);
  b.SetSize(16, 16);
  EXPECT_EQ(b.Pixel(15, 15), 0u);
  b.SetSize(3000, 1000);
  EXPECT_EQ(b.Pixel(2999, 999), 0u);
  TBitmap32 copy;
  copy.Assign(b);
  EXPECT_EQ(copy.Width(), 3000);
  b.Delete();
  EXPECT_TRUE(b.Empty());
}

// Scratch pixels are the arena's block while the bitmap holds them and go back at every
// way the bitmap lets go of them: a plain size change, a delete, the end of its life.
TEST(Bitmap32, ScratchPixelsGoBackToTheArena) {
  TScratchArena& arena = ScratchArena();
  const int64_t taken = arena.TakenBytes();
  const int64_t bytes = int64_t(512) * 512 * 4;
  {
    TBitmap32 b;
    b.SetSizeScratch(512, 512);
    EXPECT_EQ(b.Width(), 512);
    EXPECT_EQ(b.ClipRect(), (TRect{0, 0, 512, 512}));
    EXPECT_GE(arena.TakenBytes(), taken + bytes);
    b.SetPixel(511, 511, clWhite32);  // the whole block is writable
    b.SetSizeScratch(512, 512);       // the same size keeps the pixels
    EXPECT_EQ(b.Pixel(511, 511), clWhite32);
    b.SetSize(600, 400);  // plain pixels, cleared; the block goes back
    EXPECT_EQ(arena.TakenBytes(), taken);
    EXPECT_EQ(b.Pixel(599, 399), 0u);
    b.SetSizeScratch(512, 512);
    b.Delete();
    EXPECT_EQ(arena.TakenBytes(), taken);
    b.SetSizeScratch(512, 512);
    EXPECT_THROW(b.SetSizeScratch(70000, 70000), EOutOfMemory);
    EXPECT_EQ(b.Width(), 512);  // refused: the bitmap keeps its block
    b.SetSizeScratch(0, 3);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(arena.TakenBytes(), taken);
    b.SetSizeScratch(512, 512);
  }
  EXPECT_EQ(arena.TakenBytes(), taken);
}

// A swap moves the pixels with whatever holds them (an arena block, a mapping of their
// own, the heap), so each is freed once, by the bitmap that ends up with it.
TEST(Bitmap32, SwappedPixelsGoWithTheirMemory) {
  TScratchArena& arena = ScratchArena();
  const int64_t taken = arena.TakenBytes();
  {
    TBitmap32 scratch, large(2048, 1100), small(3, 2);
    scratch.SetSizeScratch(512, 256);
    scratch.SetPixel(511, 255, clWhite32);
    large.SetPixel(2047, 1099, clBlack32);
    scratch.SetClipRect({1, 1, 2, 2});
    scratch.SwapPixels(large);
    EXPECT_EQ(scratch.Width(), 2048);
    EXPECT_EQ(scratch.Pixel(2047, 1099), clBlack32);
    EXPECT_EQ(scratch.ClipRect(), (TRect{0, 0, 2048, 1100}));
    EXPECT_EQ(large.Height(), 256);
    EXPECT_EQ(large.Pixel(511, 255), clWhite32);
    large.SwapPixels(small);
    EXPECT_EQ(small.Width(), 512);
    EXPECT_EQ(large.Width(), 3);
    EXPECT_GT(arena.TakenBytes(), taken);  // small holds the block now
    small.Delete();
    EXPECT_EQ(arena.TakenBytes(), taken);
  }
  EXPECT_EQ(arena.TakenBytes(), taken);
}

TEST(Blend, MergeIsOverAndBlendKeepsBackgroundAlpha) {
  EXPECT_EQ(MergeColor32(0x80FF0000, 0x00000000), 0x80FF0000u);
  EXPECT_EQ(MergeColor32(0xFF00FF00, 0x800000FF), 0xFF00FF00u);
  EXPECT_EQ(AlphaComponent(MergeColor32(0x80FFFFFF, 0x80000000)), 0xC0);
  EXPECT_EQ(BlendColor32(0x80FFFFFF, 0xFF000000), 0xFF808080u);
  EXPECT_EQ(CombineColor32(0xFFFFFFFF, 0x00000000, 255), 0xFFFFFFFFu);
}

}  // namespace orv
