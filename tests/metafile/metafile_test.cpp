/*
 * Checks how metafiles in the enhanced and the Windows format are decoded and played, by writing
 * small pictures in memory and reading what comes out. The decoding tests hand a writer's bytes to
 * TMetafile::Decode and look at kind, sizes and records, or expect EMetafileError. The playing
 * tests draw the bytes into a bitmap, through Played or a TMetafilePlayer, and probe single pixels
 * or count inked ones. Broken structure raises on decoding, while a bad field inside a record
 * makes playing stop there and keeps what was drawn. The tables of played cases start a fresh
 * writer for each case, so no state carries over.
 */
#include "platform/metafile/metafile.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/metafile/metafile_player.h"
#include "tests/metafile/scene.h"
#include "tests/support/metafile_writer.h"

namespace orv {
namespace {

using namespace test;

// Writes words low byte first, the order metafiles use, so a test can give a record's fields as
// numbers: 0x01F40300 becomes 00 03 F4 01.
std::vector<uint8_t> Le32Bytes(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
  return out;
}

// The bytes after the type and size of the one record write() makes, with the 32-bit
// field at the record's offset at (type and size counted) set to value.
std::vector<uint8_t> PatchedPayload(const std::function<void(TEmfWriter&)>& write, uint32_t at, uint32_t value) {
  // A scratch picture holds just this record, so it starts right after the header, whose own size
  // is read from offset 4.
  TEmfWriter tmp(PixelFrame(8, 8));
  write(tmp);
  const auto bytes = tmp.Finish();
  const size_t header = bytes[4] | (bytes[5] << 8);
  const size_t size = bytes[header + 4] | (bytes[header + 5] << 8) | (bytes[header + 6] << 16);
  std::vector<uint8_t> payload(bytes.begin() + std::ptrdiff_t(header + 8), bytes.begin() + std::ptrdiff_t(header + size));
  // The payload lacks the 8 bytes of type and size, so a field at 48 in the record is at 40 here;
  // at must be 8 or more and its four bytes must fit in the record.
  for (int i = 0; i < 4; ++i) payload[at - 8 + size_t(i)] = uint8_t(value >> (8 * i));
  return payload;
}

TEST(MetafileDecode, KindsBoxesAndRecords) {
  TEmfWriter emf(PixelFrame(100, 50));
  emf.Rectangle({10, 10, 20, 20});
  const TMetafile e = TMetafile::Decode(emf.Finish());
  EXPECT_EQ(e.Kind(), TMetafileKind::Emf);
  ASSERT_EQ(e.RecordCount(), 3u);  // header, rectangle, end
  EXPECT_EQ(e.Records()[1].Type, uint32_t(emr::RECTANGLE));
  // The first record starts where the 108-byte header ends, and its 24 bytes are 8 for type and
  // size and 16 for the box.
  EXPECT_EQ(e.Records()[1].Offset, 108u);
  EXPECT_EQ(e.Records()[1].Size, 24u);
  // The header keeps its frame in hundredths of a millimetre, so a size in pixels need not come
  // back exact.
  EXPECT_NEAR(e.PlayFrame().Width(), 100, 0.1);
  EXPECT_NEAR(e.SizeInPixels(96).X, 100, 0.1);

  // 1440 x 720 units at 1440 to the inch make 1 x 0.5 inches, which is 96 x 48 pixels at 96 dots
  // per inch.
  TWmfWriter placeable({0, 0, 1440, 720}, 1440);
  placeable.Rectangle({0, 0, 10, 10});
  const TMetafile p = TMetafile::Decode(placeable.Finish());
  EXPECT_EQ(p.Kind(), TMetafileKind::PlaceableWmf);
  EXPECT_EQ(p.UnitsPerInch(), 1440);
  EXPECT_EQ(p.PlaceableBox(), (TRect{0, 0, 1440, 720}));
  EXPECT_FLOAT_EQ(p.SizeInPixels(96).X, 96);
  EXPECT_FLOAT_EQ(p.SizeInPixels(96).Y, 48);

  // Without the placeable header the first window gives the size.
  TWmfWriter plain;
  plain.SetWindowOrg(5, 5);
  plain.SetWindowExt(200, 100);
  plain.Rectangle({0, 0, 10, 10});
  const TMetafile w = TMetafile::Decode(plain.Finish());
  EXPECT_EQ(w.Kind(), TMetafileKind::Wmf);
  EXPECT_EQ(w.PlayFrame(), (TFloatRect{5, 5, 205, 105}));
  // With no units per inch given, a unit counts as 1/96 inch: 200 units at 192 dots per inch give
  // 200 * 192 / 96 = 400 pixels.
  EXPECT_FLOAT_EQ(w.SizeInPixels(192).X, 400);
  EXPECT_EQ(w.Records().back().Type, 0u);  // the end record
}

// Headers and record lists that cannot be trusted are refused on decoding.
TEST(MetafileDecode, DamagedFilesRaise) {
  auto emfWith = [](const std::function<void(TEmfWriter&)>& build) {
    TEmfWriter w(PixelFrame(10, 10));
    build(w);
    return w.Finish();
  };
  // Takes the bytes by value, so a call damages its own copy and leaves good whole for the next
  // case.
  auto patched = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
    return bytes;
  };
  const std::vector<uint8_t> good = emfWith([](TEmfWriter& w) { w.Rectangle({0, 0, 5, 5}); });
  TWmfWriter wmf;
  wmf.Rectangle({0, 0, 5, 5});
  const std::vector<uint8_t> goodWmf = wmf.Finish();
  TWmfWriter zeroInch({0, 0, 10, 10}, 1440);
  std::vector<uint8_t> badInch = zeroInch.Finish();
  // The units per inch are a 16-bit field at offset 14, after the 4-byte key, the 2-byte handle
  // and the 8-byte box.
  badInch[14] = badInch[15] = 0;

  // In the enhanced header offset 4 holds its size and 72 the reference device's width. The cut
  // Windows file keeps the 18-byte header and 10 of the rectangle record's 14 bytes; the cut
  // enhanced one loses the last 4 bytes of its end record.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not a metafile", std::vector<uint8_t>(64, 'x')},
      {"header size below 88", patched(good, 4, 80)},
      {"header size past the file", patched(good, 4, 100000)},
      {"no reference device", patched(good, 72, 0)},
      {"record size not a multiple of 4", emfWith([](TEmfWriter& w) { w.RecordWithSize(emr::RECTANGLE, 26, std::vector<uint8_t>(18)); })},
      {"record size below 8", emfWith([](TEmfWriter& w) { w.RecordWithSize(emr::SAVEDC, 4, {}); })},
      {"record past the file", std::vector<uint8_t>(good.begin(), good.end() - 4)},
      {"truncated record", emfWith([](TEmfWriter& w) { w.RecordWithSize(emr::RECTANGLE, 0x7FFFFFF0, {}); })},
      {"wmf record past the file", std::vector<uint8_t>(goodWmf.begin(), goodWmf.begin() + 18 + 10)},
      {"wmf record of size 0", [&] {
         auto b = goodWmf;
         // The first record's 32-bit size follows the 18-byte header; a size of 0 would leave a
         // reader stepping through records on the same spot.
         b[18] = b[19] = b[20] = b[21] = 0;
         return b;
       }()},
      {"placeable with 0 units per inch", badInch},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(TMetafile::Decode(c.bytes), EMetafileError) << c.name;
  }
}

// One record of each family played on its own: each must play and leave ink, so a
// family that silently draws nothing shows up here.
TEST(MetafileRecords, EachFamilyDraws) {
  const TDib dib = MakeDib(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  struct Case {
    const char* name;
    std::function<void(TEmfWriter&)> build;
  } cases[] = {
      {"rectangle", [](TEmfWriter& w) { w.Rectangle({10, 10, 50, 50}); }},
      {"ellipse", [](TEmfWriter& w) { w.Ellipse({10, 10, 50, 50}); }},
      {"round rect", [](TEmfWriter& w) { w.RoundRect({10, 10, 50, 50}, 10, 10); }},
      {"arc", [](TEmfWriter& w) { w.Arc({10, 10, 50, 50}, {50, 30}, {10, 30}); }},
      {"chord", [](TEmfWriter& w) { w.Chord({10, 10, 50, 50}, {50, 30}, {10, 30}); }},
      {"pie", [](TEmfWriter& w) { w.Pie({10, 10, 50, 50}, {50, 30}, {30, 10}); }},
      {"line", [](TEmfWriter& w) { w.MoveTo(5, 5), w.LineTo(50, 40); }},
      {"polygon", [](TEmfWriter& w) { w.Polygon({{10, 10}, {50, 10}, {30, 50}}); }},
      {"polygon16", [](TEmfWriter& w) { w.Polygon16({{10, 10}, {50, 10}, {30, 50}}); }},
      {"polyline16", [](TEmfWriter& w) { w.Polyline16({{10, 10}, {50, 10}, {30, 50}}); }},
      {"polybezier", [](TEmfWriter& w) { w.PolyBezier({{10, 10}, {60, 10}, {0, 50}, {50, 50}}); }},
      {"polybezier16", [](TEmfWriter& w) { w.PolyBezier16({{10, 10}, {60, 10}, {0, 50}, {50, 50}}); }},
      {"polybezierto", [](TEmfWriter& w) { w.MoveTo(10, 10), w.PolyBezierTo({{60, 10}, {0, 50}, {50, 50}}); }},
      {"polylineto", [](TEmfWriter& w) { w.MoveTo(10, 10), w.PolylineTo({{60, 10}, {0, 50}}); }},
      {"polypolygon16", [](TEmfWriter& w) { w.PolyPolygon16({{{10, 10}, {30, 10}, {20, 30}}, {{40, 40}, {55, 40}, {50, 55}}}); }},
      {"polypolyline16", [](TEmfWriter& w) { w.PolyPolyline16({{{10, 10}, {30, 10}}, {{40, 40}, {55, 40}}}); }},
      {"path", [](TEmfWriter& w) {
         w.BeginPath(), w.MoveTo(10, 10), w.LineTo(50, 10), w.LineTo(30, 50), w.CloseFigure(), w.EndPath();
         w.StrokeAndFillPath();
       }},
      {"pixel", [](TEmfWriter& w) { w.SetPixel(20, 20, ColorRef(0, 0, 255)); }},
      {"stretched dib", [&](TEmfWriter& w) { w.StretchDIBits({10, 10, 50, 50}, {0, 0, 2, 2}, dib); }},
      {"text", [](TEmfWriter& w) { w.CreateFont(1, -30, u"Liberation Sans"), w.SelectObject(1), w.ExtTextOutW({5, 5}, u"Ab"); }},
      {"small text", [](TEmfWriter& w) { w.CreateFont(1, -30, u"Liberation Sans"), w.SelectObject(1), w.SmallTextOut({5, 5}, "Ab"); }},
      {"masked blit", [&](TEmfWriter& w) { w.MaskBlt({10, 10, 12, 12}, {0, 0}, dib, {0, 0}, MakeMonoDib({"10", "01"}), mf::MakeRop4(mf::SRCCOPY, mf::PATCOPY)); }},
      {"parallelogram blit", [&](TEmfWriter& w) { w.PlgBlt({{{30, 5}, {55, 30}, {5, 30}}}, {0, 0, 2, 2}, dib); }},
      {"alpha blend", [&](TEmfWriter& w) { w.AlphaBlend({10, 10, 50, 50}, {0, 0, 2, 2}, dib, 128, 0); }},
      {"transparent blit", [&](TEmfWriter& w) { w.TransparentBlt({10, 10, 50, 50}, {0, 0, 2, 2}, dib, ColorRef(255, 0, 0)); }},
      {"flood fill", [](TEmfWriter& w) { w.ExtFloodFill(20, 20, 0, mf::FLOODFILLBORDER); }},
      {"gradient", [](TEmfWriter& w) { w.GradientFill({{10, 10, 0xFF0000}, {50, 50, 0x0000FF}}, {{0, 1}}, mf::GRADIENT_FILL_RECT_H); }},
      {"region filled", [](TEmfWriter& w) { w.FillRgn({{10, 10, 50, 50}}, 2); }},
      {"region painted", [](TEmfWriter& w) { w.PaintRgn({{10, 10, 50, 50}}); }},
      {"region framed", [](TEmfWriter& w) { w.FrameRgn({{10, 10, 50, 50}}, 2, 2, 2); }},
      {"region inverted", [](TEmfWriter& w) { w.InvertRgn({{10, 10, 50, 50}}); }},
  };
  for (const Case& c : cases) {
    TEmfWriter w(PixelFrame(64, 64));
    // The brush sits in slot 2 because the region cases name 2 as their brush, while the text
    // cases create their font in slot 1 and so do not replace it.
    w.CreateBrush(2, mf::BS_SOLID, ColorRef(255, 0, 0));
    w.SelectObject(2);
    c.build(w);
    bool ok = false;
    const auto bitmap = Played(w.Finish(), 64, 64, nullptr, nullptr, &ok);
    EXPECT_TRUE(ok) << c.name;
    int ink = 0;
    // A pixel has ink if its alpha is not 0. Black counts too, which matters for lines and text
    // drawn in the default black.
    for (int64_t i = 0; i < bitmap->PixelCount(); ++i) ink += bitmap->Bits()[i] >> 24 != 0;
    EXPECT_GT(ink, 0) << c.name;
  }
}

// The Windows records carry their parameters last to first: each family drawn into a
// 1:1 placeable frame must land where its coordinates say.
TEST(MetafileRecords, WindowsFamiliesLandInPlace) {
  const TDib dib = MakeDib(1, 1, {0xFF0000FF});
  struct Case {
    const char* name;
    std::function<void(TWmfWriter&)> build;
    // A pixel the shape must cover and one it must leave empty, picked so that mixed-up parameters
    // miss. With x and y swapped the rectangle would span x from 20 to 40 and lose (45, 25), and
    // the polygon would cover its clear point (15, 45).
    TPoint inked, clear;
  } cases[] = {
      {"rectangle", [](TWmfWriter& w) { w.Rectangle({10, 20, 50, 40}); }, {45, 25}, {45, 45}},
      {"ellipse", [](TWmfWriter& w) { w.Ellipse({10, 20, 50, 40}); }, {30, 30}, {11, 21}},
      {"round rect", [](TWmfWriter& w) { w.RoundRect({10, 20, 50, 40}, 4, 4); }, {30, 30}, {30, 45}},
      {"pie", [](TWmfWriter& w) { w.Pie({10, 10, 50, 50}, {50, 30}, {30, 10}); }, {38, 22}, {22, 38}},
      {"chord", [](TWmfWriter& w) { w.Chord({10, 10, 50, 50}, {50, 30}, {10, 30}); }, {30, 15}, {30, 45}},
      {"polygon", [](TWmfWriter& w) { w.Polygon({{10, 10}, {50, 10}, {50, 50}}); }, {45, 20}, {15, 45}},
      {"polypolygon", [](TWmfWriter& w) { w.PolyPolygon({{{10, 10}, {30, 10}, {30, 30}}, {{40, 40}, {60, 40}, {60, 60}}}); }, {55, 45}, {45, 55}},
      {"line", [](TWmfWriter& w) { w.MoveTo(5, 50), w.LineTo(60, 50); }, {30, 50}, {30, 40}},
      {"dib", [&](TWmfWriter& w) { w.StretchDIB({40, 0, 64, 20}, {0, 0, 1, 1}, dib); }, {50, 10}, {30, 10}},
      {"clipped", [](TWmfWriter& w) { w.IntersectClipRect({0, 0, 32, 64}), w.Rectangle({0, 0, 64, 64}); }, {20, 20}, {40, 20}},
      {"text", [](TWmfWriter& w) {
         w.SelectObject(w.CreateFont(-30, "Liberation Sans"));
         // The reference point then lies on the baseline, so the letter stands above y = 40 and
         // leaves (8, 45) empty.
         w.SetTextAlign(mf::TA_BASELINE);
         w.TextOut({5, 40}, "l");  // a bar from the baseline up
       }, {8, 35}, {8, 45}},
      {"device bitmap", [](TWmfWriter& w) { w.BitBlt({40, 0, 42, 2}, {0, 0}, MakeBitmap16(2, 2, {1, 2, 3, 4})); }, {41, 1}, {30, 1}},
      {"device bitmap stretched", [](TWmfWriter& w) { w.StretchBlt({40, 0, 64, 20}, {0, 0, 1, 1}, MakeBitmap16(1, 1, {0x0000FF})); }, {50, 10}, {30, 10}},
      {"flood fill", [](TWmfWriter& w) { w.IntersectClipRect({0, 0, 32, 64}), w.FloodFill(10, 10, 0); }, {20, 20}, {40, 20}},
      {"region", [](TWmfWriter& w) { w.PaintRegion(w.CreateRegion({{10, 20, 50, 40}})); }, {45, 25}, {45, 45}},
      {"device bitmap brush", [](TWmfWriter& w) {
         w.SelectObject(w.CreateDibPatternBrush(MakeBitmap16(1, 1, {0x00FF00})));
         w.Rectangle({10, 20, 50, 40});
       }, {45, 25}, {45, 45}},
  };
  for (const Case& c : cases) {
    TWmfWriter w({0, 0, 64, 64}, 96);
    w.SelectObject(w.CreateBrush(mf::BS_SOLID, ColorRef(255, 0, 0)));
    // Three units wide, the pen fully covers the pixel row at y = 50 that the line case probes.
    w.SelectObject(w.CreatePen(mf::PS_SOLID, 3, ColorRef(255, 0, 0)));
    c.build(w);
    bool ok = false;
    const auto b = Played(w.Finish(), 64, 64, nullptr, nullptr, &ok);
    EXPECT_TRUE(ok) << c.name;
    EXPECT_GT(b->Pixel(c.inked.X, c.inked.Y) >> 24, 200u) << c.name;
    EXPECT_EQ(b->Pixel(c.clear.X, c.clear.Y), 0u) << c.name;
  }
}

// A record whose fields do not fit ends playback there; what came before stays drawn.
TEST(MetafileRecords, DamagedRecordsEndPlayback) {
  const TDib dib = MakeDib(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  struct Case {
    const char* name;
    std::function<void(TEmfWriter&)> bad;
  } cases[] = {
      {"point count past the record", [](TEmfWriter& w) { w.Record(emr::POLYGON16, Le32Bytes({0, 0, 0, 0, 1000, 0})); }},
      {"huge point count", [](TEmfWriter& w) { w.Record(emr::POLYLINE, Le32Bytes({0, 0, 0, 0, 0x40000000})); }},
      {"poly counts not adding up", [](TEmfWriter& w) { w.Record(emr::POLYPOLYGON16, Le32Bytes({0, 0, 0, 0, 1, 5, 3, 0, 0})); }},
      {"object index out of range", [](TEmfWriter& w) { w.SelectObject(5000); }},
      {"selecting a deleted object", [](TEmfWriter& w) { w.DeleteObject(2), w.SelectObject(2); }},
      {"creating into the picture's own slot", [](TEmfWriter& w) { w.Record(emr::CREATEPEN, Le32Bytes({0, 0, 1, 1, 0})); }},
      {"unknown stock object", [](TEmfWriter& w) { w.SelectObject(0x80000040); }},
      {"field past the record", [](TEmfWriter& w) { w.Record(emr::SELECTOBJECT, {}); }},
      {"dib bits past the record", [&](TEmfWriter& w) {
         TEmfWriter tmp(PixelFrame(8, 8));
         tmp.StretchDIBits({0, 0, 8, 8}, {0, 0, 2, 2}, dib);
         auto bytes = tmp.Finish();
         // The record follows the 108-byte header; its cbBitsSrc (at 60) is raised.
         const uint32_t size = bytes[112] | (bytes[113] << 8);
         std::vector<uint8_t> payload(bytes.begin() + 116, bytes.begin() + 108 + size);
         // Offset 60 in the record is 52 in the payload. Its two low bytes become 0xFFFF, so the
         // record claims at least 65535 bytes of pixels for a 2 x 2 picture.
         payload[60 - 8] = 0xFF, payload[61 - 8] = 0xFF;
         w.Record(emr::STRETCHDIBITS, payload);
       }},
      {"region count past its data", [](TEmfWriter& w) { w.Record(emr::EXTSELECTCLIPRGN, Le32Bytes({48, 1, 32, 1, 50, 0, 0, 0, 0, 0, 0, 0})); }},
      {"mask bits past the record", [&](TEmfWriter& w) {
         // Offset 124 is the size of the mask's bits, so the source still fits and the mask alone
         // runs past the record.
         w.Record(emr::MASKBLT, PatchedPayload([&](TEmfWriter& t) {
           t.MaskBlt({0, 0, 2, 2}, {0, 0}, dib, {0, 0}, MakeMonoDib({"10", "01"}), mf::MakeRop4(mf::SRCCOPY, mf::PATCOPY));
         }, 124, 0xFFFF));
       }},
      {"parallelogram source past the record", [&](TEmfWriter& w) {
         w.Record(emr::PLGBLT, PatchedPayload([&](TEmfWriter& t) { t.PlgBlt({{{0, 0}, {2, 0}, {0, 2}}}, {0, 0, 2, 2}, dib); }, 108, 0xFFFF));
       }},
      {"alpha blend header past the record", [&](TEmfWriter& w) {
         // Offset 88 is the size of the bitmap header, not of the bits: the picture's own
         // description already runs past the record.
         w.Record(emr::ALPHABLEND, PatchedPayload([&](TEmfWriter& t) { t.AlphaBlend({0, 0, 2, 2}, {0, 0, 2, 2}, dib, 255, 0); }, 88, 0xFFFFFF));
       }},
      {"key-colour blit bits far past the record", [&](TEmfWriter& w) {
         // Offset 92 is where the bits begin. This near the top of 32 bits, adding a length of 16
         // or more wraps to a small number, so a plain 32-bit sum would seem to be in range.
         w.Record(emr::TRANSPARENTBLT, PatchedPayload([&](TEmfWriter& t) { t.TransparentBlt({0, 0, 2, 2}, {0, 0, 2, 2}, dib, 0); }, 92, 0xFFFFFFF0));
       }},
      {"flood fill without its fields", [](TEmfWriter& w) { w.Record(emr::EXTFLOODFILL, Le32Bytes({5})); }},
      {"gradient vertices past the record", [](TEmfWriter& w) { w.Record(emr::GRADIENTFILL, Le32Bytes({0, 0, 0, 0, 1000, 1, 0})); }},
      {"gradient naming a vertex it lacks", [](TEmfWriter& w) { w.GradientFill({{0, 0, 0}, {10, 10, 0}}, {{0, 7}}, mf::GRADIENT_FILL_RECT_H); }},
      {"palette entries past the record", [](TEmfWriter& w) { w.Record(emr::CREATEPALETTE, Le32Bytes({3, 0x01F40300})); }},
      {"pen dashes past the record", [](TEmfWriter& w) {
         // Offset 48 is the number of dashes: 1000 are claimed and two are there.
         w.Record(emr::EXTCREATEPEN, PatchedPayload([](TEmfWriter& t) { t.ExtCreatePen(3, mf::PS_USERSTYLE, 1, 0, mf::BS_SOLID, 0, nullptr, {2, 2}); }, 48, 1000));
       }},
      {"short text past the record", [](TEmfWriter& w) {
         // Offset 16 is the number of characters: 5000 are claimed for the two of "Ab".
         w.Record(emr::SMALLTEXTOUT, PatchedPayload([](TEmfWriter& t) { t.SmallTextOut({0, 0}, "Ab"); }, 16, 5000));
       }},
  };
  for (const Case& c : cases) {
    TEmfWriter w(PixelFrame(64, 64));
    w.CreateBrush(2, mf::BS_SOLID, ColorRef(255, 0, 0));
    w.SelectObject(2);
    // One rectangle goes before the damaged record and one after it, so the two probes tell
    // whether playing stopped between them.
    w.Rectangle({0, 0, 20, 20});
    c.bad(w);
    w.Rectangle({30, 30, 60, 60});
    const TMetafile mf = TMetafile::Decode(w.Finish());
    TBitmap32 bitmap(64, 64);
    TMetafilePlayer player(mf, bitmap, {0, 0, 64, 64});
    EXPECT_FALSE(player.Play()) << c.name;
    EXPECT_TRUE(player.Failed()) << c.name;
    // The last record is the end and the one before it the second rectangle; asking for it by
    // number after the failure must not draw it either.
    EXPECT_FALSE(player.PlayRecord(mf.RecordCount() - 2)) << c.name;  // the end stays the end
    EXPECT_EQ(Rgb(bitmap.Pixel(10, 10)), 0xFF0000u) << c.name;         // drawn before it
    EXPECT_EQ(bitmap.Pixel(45, 45), 0u) << c.name;                     // never drawn
  }
}

// The same in the older format: a record whose fields do not fit ends playback there.
TEST(MetafileRecords, WindowsDamagedRecordsEndPlayback) {
  struct Case {
    // Parameters are given as 16-bit words, so a 32-bit value takes two, low word first: 0x20,
    // 0xCC is the raster operation 0x00CC0020, SRCCOPY.
    const char* name;
    std::function<void(TWmfWriter&)> bad;
  } cases[] = {
      // rop, source y and x, height, width, y, x; a bitmap of 8 x 100 pixels, one row there.
      {"bitmap rows past the record", [](TWmfWriter& w) { w.Record(meta::BITBLT, {0x20, 0xCC, 0, 0, 8, 8, 0, 0, 0, 8, 100, 24, 0x1801, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }},
      {"region scans past the record", [](TWmfWriter& w) { w.Record(meta::CREATEREGION, {0, 6, 0, 0, 40, 50, 2, 0, 0, 10, 10}); }},
      {"palette entries past the record", [](TWmfWriter& w) { w.Record(meta::CREATEPALETTE, {0x300, 100, 0, 0}); }},
      {"pattern bitmap past the record", [](TWmfWriter& w) { w.Record(meta::DIBCREATEPATTERNBRUSH, {3, 0, 0, 8, 8, 24, 0x1801}); }},
      {"flood fill without its fields", [](TWmfWriter& w) { w.Record(meta::EXTFLOODFILL, {1}); }},
      {"palette entries set past the record", [](TWmfWriter& w) {
         // A palette is selected first so that the record has one to change; it then claims 40
         // entries from index 0 and carries a single word.
         w.SelectPalette(w.CreatePalette({0, 0}));
         w.Record(meta::SETPALENTRIES, {0, 40, 0});
       }},
  };
  for (const Case& c : cases) {
    TWmfWriter w({0, 0, 64, 64}, 96);
    w.SelectObject(w.CreateBrush(mf::BS_SOLID, ColorRef(255, 0, 0)));
    w.Rectangle({0, 0, 20, 20});
    c.bad(w);
    w.Rectangle({30, 30, 60, 60});
    // Starts as true, so the test passes only if Played reports the failure.
    bool ok = true;
    const auto b = Played(w.Finish(), 64, 64, nullptr, nullptr, &ok);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(Rgb(b->Pixel(10, 10)), 0xFF0000u) << c.name;
    EXPECT_EQ(b->Pixel(45, 45), 0u) << c.name;
  }
}

// Extents of 0 and singular transforms would divide by zero: such records do nothing.
TEST(MetafileRecords, DegenerateMappingsAreRefused) {
  TEmfWriter w(PixelFrame(64, 64));
  w.SetMapMode(mf::MM_ANISOTROPIC);
  // A good 1:1 mapping comes first; the refused records below must leave it as it is, so the
  // rectangles land at their own coordinates.
  w.SetWindowExt(64, 64);
  w.SetViewportExt(64, 64);
  // One extent of 0 refuses the whole pair: had the 10 been taken, the picture would be stretched
  // in y.
  w.SetWindowExt(0, 10);
  w.SetViewportExt(10, 0);
  // Taken as given, this would send every point to (5, 5).
  w.SetWorldTransform({0, 0, 0, 0, 5, 5});
  // The determinant is 1 * 4 - 2 * 2 = 0, so the matrix flattens the plane onto a line although
  // none of its four factors is 0.
  w.ModifyWorldTransform({1, 2, 2, 4, 0, 0}, mf::MWT_LEFTMULTIPLY);
  w.CreateBrush(1, mf::BS_SOLID, ColorRef(0, 0, 255));
  w.SelectObject(1);
  w.Rectangle({10, 10, 30, 30});
  // Coordinates far past any target saturate instead of overflowing.
  w.Rectangle({40, 40, 2000000000, 2000000000});
  bool ok = false;
  const auto b = Played(w.Finish(), 64, 64, nullptr, nullptr, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Rgb(b->Pixel(20, 20)), 0x0000FFu);
  // The first rectangle ends at x = 30 and the second starts at 40, so ink here would mean a
  // changed mapping.
  EXPECT_EQ(b->Pixel(35, 20), 0u);
  EXPECT_EQ(Rgb(b->Pixel(60, 60)), 0x0000FFu);
}

TEST(MetafileRecords, CommentsAndUnknownRecordsAreSkipped) {
  TEmfWriter w(PixelFrame(32, 32));
  w.Comment({'E', 'M', 'F', '+', 1, 2, 3, 4});
  // No known type, but 8 + 12 = 20 bytes is a proper record size, so decoding takes it and playing
  // steps over it.
  w.Record(0x7777, std::vector<uint8_t>(12, 0xEE));
  w.CreateBrush(1, mf::BS_SOLID, ColorRef(0, 255, 0));
  w.SelectObject(1);
  w.Rectangle({0, 0, 32, 32});
  bool ok = false;
  const auto b = Played(w.Finish(), 32, 32, nullptr, nullptr, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Rgb(b->Pixel(16, 16)), 0x00FF00u);
}

// The table and the saved states are held to their caps.
TEST(MetafileRecords, DeepSaveNestingIsCapped) {
  TEmfWriter w(PixelFrame(32, 32));
  // Green is selected before the saves and black after them, so every kept state holds green and
  // whichever is restored gives the expected colour.
  w.CreateBrush(1, mf::BS_SOLID, ColorRef(0, 255, 0));
  w.SelectObject(1);
  for (int i = 0; i < 5000; ++i) w.SaveDC();
  w.SelectObject(mf::BLACK_BRUSH);
  w.RestoreDC(-1);
  w.Rectangle({0, 0, 32, 32});
  bool ok = false;
  const auto b = Played(w.Finish(), 32, 32, nullptr, nullptr, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Rgb(b->Pixel(16, 16)), 0x00FF00u);  // the innermost kept state
}

}  // namespace
}  // namespace orv
