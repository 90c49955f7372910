// The device context's state and objects: logical palettes created, selected, realized,
// changed and resized, and the colours that name their entries (a colour's palette
// index, a DIB's palette colours, a device bitmap's pixels), in both formats.
#include <gtest/gtest.h>

#include <functional>

#include "platform/metafile/metafile_player.h"
#include "tests/metafile/scene.h"
#include "tests/support/metafile_writer.h"

namespace orv {
namespace {

using namespace test;

// The logical palette the scenes create, and colours they set into it.
constexpr uint32_t kPalA = 0x3050A0, kPalB = 0xA03050, kPalC = 0x50A030, kPalD = 0xF0C020, kPalE = 0x20F0F0;
// A handle with the high bit set names a stock object instead of a table slot, and 15 is the stock
// default palette.
constexpr uint32_t kDefaultPaletteStock = 0x80000000 | 15;

// Cell i of a 4 x 1 scene filled with a brush of the colour given; played ten times
// enlarged, each cell is probed at its middle.
void EmfCell(TEmfWriter& w, int i, uint32_t colorRef) {
  // Without an outline the fill ends at the cell's edges, so a cell does not paint over its
  // neighbour.
  w.SelectObject(mf::NULL_PEN);
  w.CreateBrush(9, mf::BS_SOLID, colorRef);
  w.SelectObject(9);
  w.Rectangle({i, 0, i + 1, 1});
  // The brush is let go before its slot is freed, so the next cell can create its own in slot 9
  // again.
  w.SelectObject(mf::WHITE_BRUSH);
  w.DeleteObject(9);
}
// The pen is left as it is, so scenes that call this select a null pen first; the brush's slot
// number comes from the writer.
void WmfCell(TWmfWriter& w, int i, uint32_t colorRef) {
  const uint16_t brush = w.CreateBrush(uint16_t(mf::BS_SOLID), colorRef);
  w.SelectObject(brush);
  w.Rectangle({i, 0, i + 1, 1});
  w.DeleteObject(brush);
}

// One scene in one format: the runner takes Emf if it is set and calls Wmf otherwise, so exactly
// one is given and the other is nullptr.
struct TPaletteCase {
  const char* Name;
  std::function<void(TEmfWriter&)> Emf;
  std::function<void(TWmfWriter&)> Wmf;  // either one
  std::vector<uint32_t> Cells;           // 0xRRGGBB of cells 0.., each opaque
};

// Plays a 4 x 1 scene into 40 x 10 pixels, so cell i spans x from 10i to 10i + 9; cell 2 is read
// at (25, 5), well clear of its edges.
void CheckCells(const std::vector<uint8_t>& bytes, const TPaletteCase& c) {
  bool ok = false;
  const auto b = Played(bytes, 40, 10, nullptr, nullptr, &ok);
  EXPECT_TRUE(ok);
  for (size_t i = 0; i < c.Cells.size(); ++i)
    EXPECT_EQ(b->Pixel(int(i) * 10 + 5, 5), 0xFF000000 | c.Cells[i])
        << "cell " << i << std::hex << " got " << b->Pixel(int(i) * 10 + 5, 5);
}

TEST(MetafilePalettes, IndicesNameTheSelectedPalettesEntries) {
  auto ours = [](TEmfWriter& w) {
    w.CreatePalette(1, {kPalA, kPalB, kPalC});
    w.SelectPalette(1);
    w.RealizePalette();
  };
  const TPaletteCase cases[] = {
      {"brush and pen colours by index",
       [&](TEmfWriter& w) {
         ours(w);
         EmfCell(w, 0, mf::PaletteIndex(2));
         // Two units wide and centred on x = 2, the pen covers x from 1 to 3; the line starts and
         // ends outside the frame, so its ends do not show.
         w.CreatePen(2, mf::PS_SOLID, 2, mf::PaletteIndex(1));
         w.SelectObject(2);
         w.MoveTo(2, -1);  // a pen over cells 1 and 2
         w.LineTo(2, 2);
         // Cell 2 holds the pen's colour by now, so kPalA shows there only if the hatch's gaps are
         // really painted with the background colour.
         w.SetBkMode(mf::OPAQUE);
         w.SetBkColor(mf::PaletteIndex(0));
         w.SelectObject(mf::NULL_PEN);
         w.CreateBrush(3, mf::BS_HATCHED, mf::PaletteIndex(1), mf::HS_HORIZONTAL);
         w.SelectObject(3);
         w.Rectangle({2, 0, 3, 1});  // cell 2 again, between the hatch's lines: the background's index
       },
       nullptr, {kPalC, kPalB, kPalA}},
      {"an index past the end names the first entry",
       [&](TEmfWriter& w) { ours(w), EmfCell(w, 0, mf::PaletteIndex(7)); }, nullptr, {kPalA}},
      {"entries set and the palette resized",
       [&](TEmfWriter& w) {
         ours(w);
         w.SetPaletteEntries(1, 1, {kPalD});
         w.SetPaletteEntries(1, 4, {kPalE});  // past the end: left out
         // Entry 1 is now kPalD; index 4 is still past the three entries and falls back to entry
         // 0, kPalA.
         EmfCell(w, 0, mf::PaletteIndex(1));
         EmfCell(w, 1, mf::PaletteIndex(4));
         w.ResizePalette(1, 5);
         w.SetPaletteEntries(1, 4, {kPalE});
         EmfCell(w, 2, mf::PaletteIndex(4));
         EmfCell(w, 3, mf::PaletteIndex(3));  // grown: black
       },
       nullptr, {kPalD, kPalA, kPalE, 0x000000}},
      {"the default palette, before any and selected again",
       [&](TEmfWriter& w) {
         EmfCell(w, 0, mf::PaletteIndex(13));
         EmfCell(w, 1, mf::PaletteIndex(9));
         ours(w);
         w.SelectPalette(kDefaultPaletteStock);
         EmfCell(w, 2, mf::PaletteIndex(2));
       },
       nullptr, {0xFF0000, 0xA6CAF0, 0x008000}},
      {"the selection restored with the state",
       [&](TEmfWriter& w) {
         // Created but not selected before the save, so the saved state still holds the default
         // palette: index 1 gives kPalB inside and 0x800000 after the restore.
         w.CreatePalette(1, {kPalA, kPalB, kPalC});
         w.SaveDC();
         w.SelectPalette(1);
         EmfCell(w, 0, mf::PaletteIndex(1));
         w.RestoreDC(-1);
         EmfCell(w, 1, mf::PaletteIndex(1));
       },
       nullptr, {kPalB, 0x800000}},
      {"a DIB's colours as indices into the palette",
       [&](TEmfWriter& w) {
         ours(w);
         // Two lookups: a pixel picks an entry of the DIB's table {2, 0, 1}, and that entry picks
         // the palette's colour. Pixel 0 gives 2, then kPalC; pixel 1 gives 0, then kPalA.
         w.StretchDIBits({0, 0, 4, 1}, {0, 0, 4, 1}, MakePaletteIndexDib(4, 1, {0, 1, 2, 0}, {2, 0, 1}));
       },
       nullptr, {kPalC, kPalA, kPalB, kPalC}},
      {"a DIB's colours as indices into the default palette",
       [&](TEmfWriter& w) { w.StretchDIBits({0, 0, 2, 1}, {0, 0, 2, 1}, MakePaletteIndexDib(2, 1, {0, 1}, {16, 14})); },
       nullptr, {0x0000FF, 0x00FF00}},
      {"windows: created, selected, realized",
       nullptr,
       [](TWmfWriter& w) {
         w.SelectObject(w.CreatePen(uint16_t(mf::PS_NULL), 0, 0));
         w.SelectPalette(w.CreatePalette({kPalA, kPalB, kPalC}));
         w.RealizePalette();
         WmfCell(w, 0, mf::PaletteIndex(2));
         WmfCell(w, 1, mf::PaletteIndex(0));
       },
       {kPalC, kPalA}},
      {"windows: entries set, animated and resized",
       nullptr,
       [](TWmfWriter& w) {
         w.SelectObject(w.CreatePen(uint16_t(mf::PS_NULL), 0, 0));
         w.SelectPalette(w.CreatePalette({kPalA, kPalB, kPalC}));
         // These records name no palette and act on the selected one, so it must be selected
         // before them.
         w.SetPalEntries(0, {kPalD});
         w.AnimatePalette(1, {kPalE});
         WmfCell(w, 0, mf::PaletteIndex(0));
         WmfCell(w, 1, mf::PaletteIndex(1));
         w.ResizePalette(6);
         w.SetPalEntries(5, {kPalB});
         WmfCell(w, 2, mf::PaletteIndex(5));
       },
       {kPalD, kPalE, kPalB}},
      {"windows: a DIB's colours and a device bitmap's pixels as palette indices",
       nullptr,
       [](TWmfWriter& w) {
         w.SelectPalette(w.CreatePalette({kPalA, kPalB, kPalC}));
         w.StretchDIB({0, 0, 2, 1}, {0, 0, 2, 1}, MakePaletteIndexDib(2, 1, {1, 0}, {2, 1}));
         // No colour table lies between here: the bytes 0 and 2 are palette indices themselves and
         // give kPalA and kPalC in cells 2 and 3.
         TBitmap16 eight;
         eight.Width = 2, eight.Height = 1, eight.WidthBytes = 2, eight.BitsPixel = 8;
         eight.Bits = {0, 2};
         w.BitBlt({2, 0, 4, 1}, {0, 0}, eight);
       },
       {kPalB, kPalC, kPalA, kPalC}},
  };
  for (const TPaletteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Emf) {
      TEmfWriter w(PixelFrame(4, 1));
      c.Emf(w);
      CheckCells(w.Finish(), c);
    } else {
      TWmfWriter w({0, 0, 4, 1}, 96);
      c.Wmf(w);
      CheckCells(w.Finish(), c);
    }
  }
}

}  // namespace
}  // namespace orv
