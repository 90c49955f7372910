/*
 * Builds EMF, EMF+ and WMF streams byte by byte, together with the bitmaps they embed. A drawing
 * method lays out its parameters in a local vector and hands them to Record, which works out the
 * size and passes them to RecordWithSize to be appended to FBytes. Finish adds the closing record
 * and fills in the header totals left at zero by the constructor; a record after that raises. EMF
 * callers choose their own object indexes, while the WMF writer hands out slots itself. The
 * emfplus functions return loose records, which TEmfWriter::EmfPlus wraps in a comment record.
 */
#include "tests/support/metafile_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace orv::test {

namespace {

// Little-endian appends: both formats store every field that way.
void Put8(std::vector<uint8_t>& b, uint8_t v) { b.push_back(v); }
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
// The low byte goes first: 0x464D4520 becomes 20 45 4D 46, which reads " EMF" in the file.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// The conversion to unsigned keeps the two's complement bits, so -1 is stored as FF FF FF FF.
void PutI32(std::vector<uint8_t>& b, int32_t v) { Put32(b, uint32_t(v)); }
// Stores the float's bit pattern, not its rounded value: 1.0f is 0x3F800000 and goes out as 00 00
// 80 3F.
void PutF(std::vector<uint8_t>& b, float v) {
  uint32_t u;
  // memcpy reads the bits without breaking the aliasing rules, as a pointer cast would.
  std::memcpy(&u, &v, 4);
  Put32(b, u);
}
void PutRect(std::vector<uint8_t>& b, const TRect& r) {
  PutI32(b, r.Left);
  PutI32(b, r.Top);
  PutI32(b, r.Right);
  PutI32(b, r.Bottom);
}
// Overwrites four bytes already in the vector, for header fields known only at the end. The range
// at to at + 3 must exist, since nothing is appended or checked here.
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void Set16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
// Counts from the start of the vector, so it aligns a record only if the vector itself begins on a
// four-byte boundary. An EMF payload does, as it follows eight bytes of type and size.
void PadTo4(std::vector<uint8_t>& b) {
  while (b.size() % 4) b.push_back(0);
}

// The points as 16-bit or 32-bit pairs, the record padded to four bytes.
void PutPoints(std::vector<uint8_t>& b, const std::vector<TPoint>& pts, bool small) {
  for (const TPoint& q : pts) {
    if (small) {
      // Narrowing through int16_t keeps the sign for values in range: -2 becomes 0xFFFE. Larger
      // coordinates lose their high bits.
      Put16(b, uint16_t(int16_t(q.X)));
      Put16(b, uint16_t(int16_t(q.Y)));
    } else {
      PutI32(b, q.X);
      PutI32(b, q.Y);
    }
  }
  // A point takes four or eight bytes, so this adds nothing when b was aligned on entry.
  PadTo4(b);
}

}  // namespace

// Gives the inclusive box around the points: (3,7) and (10,2) yield left 3, top 2, right 10,
// bottom 7. For curves the control points count too, so the box may be larger than the curve.
TRect BoundsOf(const std::vector<TPoint>& pts) {
  // Right and bottom below left and top mark an empty box, the same value the records without
  // computed bounds use.
  if (pts.empty()) return {0, 0, -1, -1};
  TRect r{pts[0].X, pts[0].Y, pts[0].X, pts[0].Y};
  for (const TPoint& p : pts) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
  return r;
}

// ---------------------------------------------------------------------------------
// Bitmaps

std::vector<uint8_t> TDib::Info() const {
  // Builds the 40-byte BITMAPINFOHEADER and the colour table after it; the pixel bits are appended
  // by the caller. Bits must be filled beforehand, because its size goes into the header.
  std::vector<uint8_t> b;
  Put32(b, 40);
  PutI32(b, Width);
  PutI32(b, Height);  // positive: the bottom row first
  Put16(b, 1);
  Put16(b, BitCount);
  Put32(b, Compression);
  Put32(b, uint32_t(Bits.size()));
  PutI32(b, 3780);  // 96 dots per inch
  PutI32(b, 3780);
  // One count serves both kinds of table, so a bitmap should fill either Palette or
  // PaletteIndices, not both.
  Put32(b, uint32_t(PaletteIndices.empty() ? Palette.size() : PaletteIndices.size()));
  Put32(b, 0);
  // Table entries lie as blue, green, red and a reserved zero, which is what 0xRRGGBB gives in
  // little-endian order; the mask clears the reserved byte.
  for (uint32_t c : Palette) Put32(b, c & 0xFFFFFF);
  // Palette indices, two bytes each, padded to a whole number of words.
  for (uint16_t i : PaletteIndices) Put16(b, i);
  // Three indices take 6 bytes and are padded to 8; an odd count would otherwise leave the bits
  // off a word boundary.
  PadTo4(b);
  return b;
}

// Takes one byte per pixel with the top row first and stores the rows bottom-up. The pixel values
// select entries of indices, which in turn name entries of the palette selected at playback.
TDib MakePaletteIndexDib(int32_t w, int32_t h, const std::vector<uint8_t>& pixels, std::vector<uint16_t> indices) {
  if (pixels.size() != size_t(w) * size_t(h)) throw std::invalid_argument("MakePaletteIndexDib: pixel count");
  TDib dib;
  dib.Width = w;
  dib.Height = h;
  dib.BitCount = 8;
  dib.PaletteIndices = std::move(indices);
  const int32_t stride = TDib::Stride(w, 8);
  // Zeroing the whole block up front also settles the padding bytes at the end of the rows.
  dib.Bits.assign(size_t(stride) * size_t(h), 0);
  // The row is mirrored: with h = 2, row 0 goes to stored row 1 and row 1 to stored row 0.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) dib.Bits[size_t(h - 1 - y) * size_t(stride) + size_t(x)] = pixels[size_t(y) * size_t(w) + size_t(x)];
  return dib;
}

// The header is exactly 10 bytes long; CreatePatternBrush relies on that when it inserts room
// behind it.
std::vector<uint8_t> TBitmap16::Bytes() const {
  std::vector<uint8_t> b;
  Put16(b, 0);  // type
  Put16(b, uint16_t(Width));
  Put16(b, uint16_t(Height));
  Put16(b, uint16_t(WidthBytes));
  Put8(b, 1);  // planes
  Put8(b, BitsPixel);
  b.insert(b.end(), Bits.begin(), Bits.end());
  return b;
}

// Reads rows of text, top row first, where '1' sets a bit and other characters leave it clear. The
// first row fixes the width: longer rows are cut and shorter ones end in zero bits.
TBitmap16 MakeMonoBitmap16(const std::vector<std::string>& rows) {
  TBitmap16 bm;
  bm.Height = int16_t(rows.size());
  bm.Width = rows.empty() ? 0 : int16_t(rows[0].size());
  bm.BitsPixel = 1;
  // Rows of a 16-bit device bitmap are rounded up to two bytes, not four as in a DIB: 17 pixels
  // give (17 + 15) / 16 * 2 = 4 bytes.
  bm.WidthBytes = int16_t((bm.Width + 15) / 16 * 2);
  bm.Bits.assign(size_t(bm.WidthBytes) * rows.size(), 0);
  // The leftmost pixel is the highest bit: x = 10 falls in byte 1 under the mask 0x80 >> 2 = 0x20.
  // Rows stay top-down here, unlike those of the DIB makers.
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size() && x < size_t(bm.Width); ++x)
      if (rows[y][x] == '1') bm.Bits[y * size_t(bm.WidthBytes) + x / 8] |= uint8_t(0x80 >> (x % 8));
  return bm;
}

// Takes 0xRRGGBB pixels, top row first, and keeps that row order; the high byte of a pixel is
// dropped.
TBitmap16 MakeBitmap16(int16_t w, int16_t h, const std::vector<uint32_t>& rgb) {
  if (rgb.size() != size_t(w) * size_t(h)) throw std::invalid_argument("MakeBitmap16: pixel count");
  TBitmap16 bm;
  bm.Width = w;
  bm.Height = h;
  bm.BitsPixel = 24;
  // Three pixels need 72 bits, so (72 + 15) / 16 * 2 = 10 bytes, of which 9 hold pixels.
  bm.WidthBytes = int16_t((w * 24 + 15) / 16 * 2);
  bm.Bits.assign(size_t(bm.WidthBytes) * size_t(h), 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = rgb[size_t(y) * size_t(w) + size_t(x)];
      uint8_t* p = bm.Bits.data() + size_t(y) * size_t(bm.WidthBytes) + size_t(x) * 3;
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
    }
  return bm;
}

// Takes pixels as 0xAARRGGBB with the top row first and stores them bottom-up, in the row order
// that Info() announces with its positive height.
TDib MakeDib(int32_t w, int32_t h, const std::vector<uint32_t>& argb, uint16_t bitCount) {
  if (bitCount != 24 && bitCount != 32) throw std::invalid_argument("MakeDib: 24 or 32 bits");
  if (argb.size() != size_t(w) * size_t(h)) throw std::invalid_argument("MakeDib: pixel count");
  TDib dib;
  dib.Width = w;
  dib.Height = h;
  dib.BitCount = bitCount;
  const int32_t stride = TDib::Stride(w, bitCount);
  dib.Bits.assign(size_t(stride) * size_t(h), 0);
  for (int32_t y = 0; y < h; ++y) {
    // The first source row lands in the last stored row: with h = 3, y = 0 starts at 2 * stride.
    uint8_t* row = dib.Bits.data() + size_t(h - 1 - y) * size_t(stride);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = argb[size_t(y) * size_t(w) + size_t(x)];
      uint8_t* p = row + size_t(x) * (bitCount / 8);
      p[0] = uint8_t(c);        // blue
      p[1] = uint8_t(c >> 8);   // green
      p[2] = uint8_t(c >> 16);  // red
      // Alpha survives only at 32 bits; a 24-bit pixel has no fourth byte, and writing one would
      // spill into the next pixel.
      if (bitCount == 32) p[3] = uint8_t(c >> 24);
    }
  }
  return dib;
}

// Makes a two-colour DIB from rows of text, with '1' drawn in colour1 and the rest in colour0. As
// in MakeMonoBitmap16, the first row fixes the width, but rows are stored bottom-up and carry a
// palette.
TDib MakeMonoDib(const std::vector<std::string>& rows, uint32_t colour0, uint32_t colour1) {
  TDib dib;
  dib.Height = int32_t(rows.size());
  dib.Width = rows.empty() ? 0 : int32_t(rows[0].size());
  dib.BitCount = 1;
  dib.Palette = {colour0, colour1};
  const int32_t stride = TDib::Stride(dib.Width, 1);
  dib.Bits.assign(size_t(stride) * rows.size(), 0);
  for (size_t y = 0; y < rows.size(); ++y) {
    uint8_t* row = dib.Bits.data() + (rows.size() - 1 - y) * size_t(stride);
    for (size_t x = 0; x < rows[y].size() && x < size_t(dib.Width); ++x)
      if (rows[y][x] == '1') row[x / 8] |= uint8_t(0x80 >> (x % 8));
  }
  return dib;
}

// Stores the run-length data exactly as given, without checking that it decodes to w by h pixels.
// Its length need not be a multiple of four, so a record that embeds it has to pad.
TDib MakeRleDib(int32_t w, int32_t h, uint16_t bitCount, const std::vector<uint32_t>& palette,
                const std::vector<uint8_t>& runs) {
  if (bitCount != 8 && bitCount != 4) throw std::invalid_argument("MakeRleDib: 8 or 4 bits");
  TDib dib;
  dib.Width = w;
  dib.Height = h;
  dib.BitCount = bitCount;
  // 1 is BI_RLE8 and 2 is BI_RLE4, so the compression has to follow the bit count.
  dib.Compression = bitCount == 8 ? 1 : 2;
  dib.Palette = palette;
  dib.Bits = runs;
  return dib;
}

// ---------------------------------------------------------------------------------
// EMF+

namespace emfplus {

// Wraps data in the 12-byte EMF+ record header. Two sizes are stored: the whole record with
// padding and the data as passed in. Five bytes of data give 12 + 8 = 20 and 5.
std::vector<uint8_t> Record(uint16_t type, uint16_t flags, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b;
  Put16(b, type);
  Put16(b, flags);
  Put32(b, uint32_t(12 + (data.size() + 3) / 4 * 4));
  Put32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  PadTo4(b);
  return b;
}

// Has to be the first EMF+ record. The dual flag announces that the file also holds plain EMF
// records for the same drawing, so a player may use either set.
std::vector<uint8_t> Header(bool dual) {
  std::vector<uint8_t> d;
  Put32(d, 0xDBC01002);  // version
  Put32(d, 1);           // the reference device is a display
  // The horizontal and vertical resolution of the reference device, in dots per inch.
  Put32(d, 96);
  Put32(d, 96);
  return Record(0x4001, dual ? 1 : 0, d);
}
// Tells an EMF+ player that the plain EMF records that follow are part of the drawing.
std::vector<uint8_t> GetDC() { return Record(0x4004, 0, {}); }
std::vector<uint8_t> EndOfFile() { return Record(0x4002, 0, {}); }

// Points go out as float pairs after the colour and the count; three points make 8 + 24 = 32 bytes
// of data.
std::vector<uint8_t> FillPolygon(uint32_t argb, const std::vector<TFloatPoint>& pts) {
  std::vector<uint8_t> d;
  Put32(d, argb);
  Put32(d, uint32_t(pts.size()));
  for (const TFloatPoint& p : pts) PutF(d, p.X), PutF(d, p.Y);
  return Record(0x400C, 0x8000, d);  // the brush is the colour itself
}

std::vector<uint8_t> FillRects(uint32_t argb, const std::vector<TFloatRect>& rects) {
  std::vector<uint8_t> d;
  Put32(d, argb);
  Put32(d, uint32_t(rects.size()));
  // EMF+ rectangles are stored as position and size, unlike the edge coordinates of the EMF boxes.
  for (const TFloatRect& r : rects) PutF(d, r.Left), PutF(d, r.Top), PutF(d, r.Width()), PutF(d, r.Height());
  return Record(0x400A, 0x8000, d);
}

// A single box without a count in front, unlike FillRects.
std::vector<uint8_t> FillEllipse(uint32_t argb, const TFloatRect& box) {
  std::vector<uint8_t> d;
  Put32(d, argb);
  PutF(d, box.Left), PutF(d, box.Top), PutF(d, box.Width()), PutF(d, box.Height());
  return Record(0x400E, 0x8000, d);
}

std::vector<uint8_t> SolidBrushObject(uint8_t id, uint32_t argb) {
  std::vector<uint8_t> d;
  Put32(d, 0xDBC01002);
  Put32(d, 0);  // solid
  Put32(d, argb);
  // The flags join the object type in the high byte (1 for a brush) with its table index in the
  // low byte: id 3 gives 0x0103.
  return Record(0x4008, uint16_t(0x0100 | id), d);
}

// Defines one closed figure of straight lines and stores it under id, for a later FillPath to
// refer to.
std::vector<uint8_t> PathObject(uint8_t id, const std::vector<TFloatPoint>& pts) {
  std::vector<uint8_t> d;
  Put32(d, 0xDBC01002);
  Put32(d, uint32_t(pts.size()));
  Put32(d, 0);  // float points, plain types
  for (const TFloatPoint& p : pts) PutF(d, p.X), PutF(d, p.Y);
  // One type byte per point: 0 starts the figure, 1 draws a line, and 0x81 draws a line and closes
  // it. Three points give 0, 1, 0x81; a lone point is just a start.
  for (size_t i = 0; i < pts.size(); ++i) Put8(d, uint8_t(i == 0 ? 0 : i + 1 == pts.size() ? 0x81 : 1));
  // Padded before Record is called, so here the data size does include the padding.
  PadTo4(d);
  return Record(0x4008, uint16_t(0x0300 | id), d);
}

// The low byte of the flags names a path stored earlier by PathObject, and 0x8000 says that the
// data hold a colour instead of a brush index.
std::vector<uint8_t> FillPath(uint8_t pathId, uint32_t argb) {
  std::vector<uint8_t> d;
  Put32(d, argb);
  return Record(0x4014, uint16_t(0x8000 | pathId), d);
}

std::vector<uint8_t> SetWorldTransform(const TXForm& m) {
  std::vector<uint8_t> d;
  for (float v : {m.M11, m.M12, m.M21, m.M22, m.Dx, m.Dy}) PutF(d, v);
  return Record(0x402A, 0, d);
}

}  // namespace emfplus

// ---------------------------------------------------------------------------------
// EMF

TEmfWriter::TEmfWriter(const TEmfHeaderInfo& h) {
  // The header is written directly instead of through Record, so its size and the record count are
  // set by hand. The fields add up to 108 bytes, and their order fixes the offsets 48, 52 and 56
  // that Finish writes to; inserting a field before those would break it.
  Put32(FBytes, emr::HEADER);
  Put32(FBytes, 108);
  PutRect(FBytes, h.Bounds);
  PutRect(FBytes, h.Frame);
  Put32(FBytes, 0x464D4520);  // " EMF"
  Put32(FBytes, 0x10000);
  Put32(FBytes, 0);  // bytes, filled by Finish
  Put32(FBytes, 0);  // records
  Put16(FBytes, 0);  // handles
  Put16(FBytes, 0);
  Put32(FBytes, 0);  // no description
  Put32(FBytes, 0);
  Put32(FBytes, 0);  // no palette
  PutI32(FBytes, h.DevicePixels.X);
  PutI32(FBytes, h.DevicePixels.Y);
  PutI32(FBytes, h.DeviceMillimetres.X);
  PutI32(FBytes, h.DeviceMillimetres.Y);
  Put32(FBytes, 0);  // no pixel format
  Put32(FBytes, 0);
  Put32(FBytes, 0);  // no OpenGL
  PutI32(FBytes, h.DeviceMicrometres.X);
  PutI32(FBytes, h.DeviceMicrometres.Y);
  // The header itself counts as the first record.
  FRecords = 1;
}

// Writes the size as stated, without comparing it with the payload, so a caller can produce a
// record whose length is wrong. Record is the way in for well-formed ones.
void TEmfWriter::RecordWithSize(uint32_t type, uint32_t size, const std::vector<uint8_t>& payload) {
  // The totals are already in the header by then, and bytes behind the closing record would
  // contradict them.
  if (FFinished) throw std::logic_error("TEmfWriter: record after Finish");
  Put32(FBytes, type);
  Put32(FBytes, size);
  FBytes.insert(FBytes.end(), payload.begin(), payload.end());
  ++FRecords;
}

// The size takes in the eight bytes of type and size: a payload of 8 bytes gives 16. Nothing is
// padded here, so the payload must already be a multiple of four bytes.
void TEmfWriter::Record(uint32_t type, const std::vector<uint8_t>& payload) {
  RecordWithSize(type, uint32_t(8 + payload.size()), payload);
}

void TEmfWriter::Single(uint32_t type, uint32_t value) {
  std::vector<uint8_t> p;
  Put32(p, value);
  Record(type, p);
}

void TEmfWriter::Pair(uint32_t type, int32_t a, int32_t b) {
  std::vector<uint8_t> p;
  PutI32(p, a);
  PutI32(p, b);
  Record(type, p);
}

// Tracks the size of the handle table for the header. Index 3 needs a table of 4, since entry 0
// counts too; indexes with the high bit set name stock objects, which take no entry.
void TEmfWriter::Use(uint32_t index) {
  if (index < 0x80000000u) FHandles = std::max(FHandles, index + 1);
}

// Unlike the WMF writer, this leaves the choice of index to the caller, who passes the same number
// to SelectObject later.
void TEmfWriter::CreatePen(uint32_t index, uint32_t style, int32_t width, uint32_t colour) {
  Use(index);
  std::vector<uint8_t> p;
  Put32(p, index);
  Put32(p, style);
  PutI32(p, width);
  PutI32(p, 0);  // the width's unused y
  // The colour is stored as it comes, so the caller passes red in the low byte: pure red is
  // 0x0000FF. The palette and pixel lists use 0xRRGGBB instead.
  Put32(p, colour);
  Record(emr::CREATEPEN, p);
}

// Writes a pen with optional custom dashes and an optional bitmap pattern. The variable parts
// follow the fixed fields in the order dashes, bitmap header, bitmap bits.
void TEmfWriter::ExtCreatePen(uint32_t index, uint32_t style, uint32_t width, uint32_t colour,
                              uint32_t brushStyle, uint32_t hatch, const TDib* pattern,
                              const std::vector<uint32_t>& dashes) {
  Use(index);
  const std::vector<uint8_t> info = pattern ? pattern->Info() : std::vector<uint8_t>{};
  // The bitmap follows the fixed fields (52 bytes from the record's start) and the dashes.
  const uint32_t offBmi = uint32_t(52 + 4 * dashes.size());
  std::vector<uint8_t> p;
  Put32(p, index);
  // Offsets count from the start of the record, its type and size included. Two dashes put the
  // bitmap header at 52 + 8 = 60; without a pattern the offsets and sizes are zero.
  Put32(p, pattern ? offBmi : 0);
  Put32(p, uint32_t(info.size()));
  Put32(p, pattern ? uint32_t(offBmi + info.size()) : 0);
  Put32(p, pattern ? uint32_t(pattern->Bits.size()) : 0);
  Put32(p, style);
  Put32(p, width);
  Put32(p, brushStyle);
  Put32(p, colour);
  Put32(p, hatch);
  Put32(p, uint32_t(dashes.size()));
  for (uint32_t d : dashes) Put32(p, d);
  if (pattern) {
    p.insert(p.end(), info.begin(), info.end());
    p.insert(p.end(), pattern->Bits.begin(), pattern->Bits.end());
    // The bits may end off a word boundary, and the record's length has to be a multiple of four.
    PadTo4(p);
  }
  Record(emr::EXTCREATEPEN, p);
}

void TEmfWriter::CreateBrush(uint32_t index, uint32_t style, uint32_t colour, uint32_t hatch) {
  Use(index);
  std::vector<uint8_t> p;
  Put32(p, index);
  Put32(p, style);
  Put32(p, colour);
  Put32(p, hatch);
  Record(emr::CREATEBRUSHINDIRECT, p);
}

// Shared by the two bitmap brushes, whose records differ only in type. No padding is added, so the
// bitmap's bits must fill whole four-byte words, as uncompressed DIB rows do.
void TEmfWriter::DibBrush(uint32_t type, uint32_t index, const TDib& dib) {
  Use(index);
  const std::vector<uint8_t> info = dib.Info();
  std::vector<uint8_t> p;
  Put32(p, index);
  Put32(p, dib.Usage());
  // The fixed fields end at byte 32 of the record: 8 for type and size, then six fields of 4.
  Put32(p, 32);
  Put32(p, uint32_t(info.size()));
  Put32(p, uint32_t(32 + info.size()));
  Put32(p, uint32_t(dib.Bits.size()));
  p.insert(p.end(), info.begin(), info.end());
  p.insert(p.end(), dib.Bits.begin(), dib.Bits.end());
  Record(type, p);
}

void TEmfWriter::CreateDibPatternBrush(uint32_t index, const TDib& dib) {
  DibBrush(emr::CREATEDIBPATTERNBRUSHPT, index, dib);
}
void TEmfWriter::CreateMonoBrush(uint32_t index, const TDib& dib) { DibBrush(emr::CREATEMONOBRUSH, index, dib); }

// Writes the long font record: the index, a LOGFONTW, and a zero-filled remainder.
void TEmfWriter::CreateFont(uint32_t index, int32_t height, const std::u16string& face, int32_t weight, bool italic,
                            int32_t escapement, int32_t width, bool underline, bool strikeOut) {
  Use(index);
  std::vector<uint8_t> p;
  Put32(p, index);
  PutI32(p, height);
  PutI32(p, width);
  PutI32(p, escapement);
  // The second copy is the orientation of the characters, kept equal to the slope of the line.
  PutI32(p, escapement);
  PutI32(p, weight);
  Put8(p, italic ? 1 : 0);
  Put8(p, underline ? 1 : 0);
  Put8(p, strikeOut ? 1 : 0);
  Put8(p, 1);  // DEFAULT_CHARSET
  Put8(p, 0);
  Put8(p, 0);
  Put8(p, 0);
  Put8(p, 0);
  // The face name fills a fixed field of 32 characters. Names are cut at 31, so at least one
  // closing zero remains.
  for (size_t i = 0; i < 32; ++i) Put16(p, i < face.size() && i < 31 ? uint16_t(face[i]) : 0);
  // The rest of the panose form, left empty: full name, style, version and the rest.
  p.resize(p.size() + 228, 0);
  Record(emr::EXTCREATEFONTINDIRECTW, p);
}

// Does not call Use: the index is expected to come from an earlier create call, or to name a stock
// object.
void TEmfWriter::SelectObject(uint32_t index) { Single(emr::SELECTOBJECT, index); }
void TEmfWriter::DeleteObject(uint32_t index) { Single(emr::DELETEOBJECT, index); }

namespace {
// Palette entries as the device keeps them (PALETTEENTRY): red, green, blue, flags.
void PutEntries(std::vector<uint8_t>& p, const std::vector<uint32_t>& rgb) {
  // Red goes first here: 0x112233 is stored as 11 22 33 00, the reverse of a DIB colour table
  // entry.
  for (uint32_t c : rgb) {
    Put8(p, uint8_t(c >> 16));
    Put8(p, uint8_t(c >> 8));
    Put8(p, uint8_t(c));
    Put8(p, 0);
  }
}
}  // namespace

// Palettes share the handle table with pens, brushes and fonts, so their index has to be distinct
// from those in use.
void TEmfWriter::CreatePalette(uint32_t index, const std::vector<uint32_t>& rgb) {
  Use(index);
  std::vector<uint8_t> p;
  Put32(p, index);
  // The version number of a LOGPALETTE, followed by its 16-bit entry count.
  Put16(p, 0x0300);
  Put16(p, uint16_t(rgb.size()));
  PutEntries(p, rgb);
  Record(emr::CREATEPALETTE, p);
}

void TEmfWriter::SelectPalette(uint32_t index) { Single(emr::SELECTPALETTE, index); }

// Replaces entries from start onwards in a palette created earlier; the index is not counted
// again.
void TEmfWriter::SetPaletteEntries(uint32_t index, uint32_t start, const std::vector<uint32_t>& rgb) {
  std::vector<uint8_t> p;
  Put32(p, index);
  Put32(p, start);
  Put32(p, uint32_t(rgb.size()));
  PutEntries(p, rgb);
  Record(emr::SETPALETTEENTRIES, p);
}

void TEmfWriter::ResizePalette(uint32_t index, uint32_t entries) { Pair(emr::RESIZEPALETTE, int32_t(index), int32_t(entries)); }
void TEmfWriter::RealizePalette() { Record(emr::REALIZEPALETTE, {}); }

// This and the setters below it each write one fixed-size record, of 12 bytes through Single and
// 16 through Pair. Values go out unchecked, in the order in which they are passed.
void TEmfWriter::SetMapMode(uint32_t mode) { Single(emr::SETMAPMODE, mode); }
void TEmfWriter::SetWindowOrg(int32_t x, int32_t y) { Pair(emr::SETWINDOWORGEX, x, y); }
void TEmfWriter::SetWindowExt(int32_t cx, int32_t cy) { Pair(emr::SETWINDOWEXTEX, cx, cy); }
void TEmfWriter::SetViewportOrg(int32_t x, int32_t y) { Pair(emr::SETVIEWPORTORGEX, x, y); }
void TEmfWriter::SetViewportExt(int32_t cx, int32_t cy) { Pair(emr::SETVIEWPORTEXTEX, cx, cy); }

void TEmfWriter::SetWorldTransform(const TXForm& xf) { ModifyWorldTransform(xf, 0); }

// Mode 0 is not a mode of the format; it selects the set record, which has no mode field. Other
// values are written behind the six matrix numbers.
void TEmfWriter::ModifyWorldTransform(const TXForm& xf, uint32_t mode) {
  std::vector<uint8_t> p;
  for (float v : {xf.M11, xf.M12, xf.M21, xf.M22, xf.Dx, xf.Dy}) PutF(p, v);
  if (mode == 0) {
    Record(emr::SETWORLDTRANSFORM, p);
    return;
  }
  Put32(p, mode);
  Record(emr::MODIFYWORLDTRANSFORM, p);
}

void TEmfWriter::SaveDC() { Record(emr::SAVEDC, {}); }
// A negative number counts back from the latest SaveDC, so -1 undoes the last one; it is stored as
// 0xFFFFFFFF.
void TEmfWriter::RestoreDC(int32_t relative) { Single(emr::RESTOREDC, uint32_t(relative)); }
void TEmfWriter::SetPolyFillMode(uint32_t mode) { Single(emr::SETPOLYFILLMODE, mode); }
void TEmfWriter::SetBkMode(uint32_t mode) { Single(emr::SETBKMODE, mode); }
void TEmfWriter::SetBkColor(uint32_t colour) { Single(emr::SETBKCOLOR, colour); }
void TEmfWriter::SetTextColor(uint32_t colour) { Single(emr::SETTEXTCOLOR, colour); }
void TEmfWriter::SetTextAlign(uint32_t align) { Single(emr::SETTEXTALIGN, align); }
void TEmfWriter::SetRop2(uint32_t rop2) { Single(emr::SETROP2, rop2); }
void TEmfWriter::SetStretchBltMode(uint32_t mode) { Single(emr::SETSTRETCHBLTMODE, mode); }
void TEmfWriter::SetBrushOrg(int32_t x, int32_t y) { Pair(emr::SETBRUSHORGEX, x, y); }

// Writes a record whose payload is just a rectangle. It serves shapes and clip boxes, and also the
// path painting calls, where the rectangle is a bounding box.
void TEmfWriter::BoxRecord(uint32_t type, const TRect& box) {
  std::vector<uint8_t> p;
  PutRect(p, box);
  Record(type, p);
}

// The start and end points give the directions of the two radial lines from the centre of the box,
// so they need not lie on the ellipse.
void TEmfWriter::ArcRecord(uint32_t type, const TRect& box, TPoint start, TPoint end) {
  std::vector<uint8_t> p;
  PutRect(p, box);
  PutI32(p, start.X);
  PutI32(p, start.Y);
  PutI32(p, end.X);
  PutI32(p, end.Y);
  Record(type, p);
}

void TEmfWriter::Rectangle(const TRect& box) { BoxRecord(emr::RECTANGLE, box); }
void TEmfWriter::Ellipse(const TRect& box) { BoxRecord(emr::ELLIPSE, box); }

void TEmfWriter::RoundRect(const TRect& box, int32_t cornerW, int32_t cornerH) {
  std::vector<uint8_t> p;
  PutRect(p, box);
  // These are the full width and height of the corner ellipse, not its radii.
  PutI32(p, cornerW);
  PutI32(p, cornerH);
  Record(emr::ROUNDRECT, p);
}

void TEmfWriter::Arc(const TRect& box, TPoint s, TPoint e) { ArcRecord(emr::ARC, box, s, e); }
void TEmfWriter::Chord(const TRect& box, TPoint s, TPoint e) { ArcRecord(emr::CHORD, box, s, e); }
void TEmfWriter::Pie(const TRect& box, TPoint s, TPoint e) { ArcRecord(emr::PIE, box, s, e); }
void TEmfWriter::MoveTo(int32_t x, int32_t y) { Pair(emr::MOVETOEX, x, y); }
void TEmfWriter::LineTo(int32_t x, int32_t y) { Pair(emr::LINETO, x, y); }

void TEmfWriter::SetPixel(int32_t x, int32_t y, uint32_t colour) {
  std::vector<uint8_t> p;
  PutI32(p, x);
  PutI32(p, y);
  Put32(p, colour);
  Record(emr::SETPIXELV, p);
}

// Writes bounds, count and points. With three points the record is 8 + 16 + 4 + 12 = 40 bytes in
// the small form and 52 in the wide one.
void TEmfWriter::Points(uint32_t type, const std::vector<TPoint>& pts, bool small) {
  std::vector<uint8_t> p;
  PutRect(p, BoundsOf(pts));
  Put32(p, uint32_t(pts.size()));
  PutPoints(p, pts, small);
  Record(type, p);
}

// The points are joined into one list, and the lengths stored ahead of it tell a reader where to
// split. Polygons of 3 and 4 points give 2, 7, 3, 4 and then seven points.
void TEmfWriter::PolyPoints(uint32_t type, const std::vector<std::vector<TPoint>>& polys, bool small) {
  std::vector<TPoint> all;
  for (const auto& poly : polys) all.insert(all.end(), poly.begin(), poly.end());
  std::vector<uint8_t> p;
  PutRect(p, BoundsOf(all));
  Put32(p, uint32_t(polys.size()));
  Put32(p, uint32_t(all.size()));
  for (const auto& poly : polys) Put32(p, uint32_t(poly.size()));
  PutPoints(p, all, small);
  Record(type, p);
}

// A reader learns the width of the coordinates from the record type, so in these wrappers the flag
// has to agree with the type: true for the types ending in 16.
void TEmfWriter::Polygon(const std::vector<TPoint>& pts) { Points(emr::POLYGON, pts, false); }
void TEmfWriter::Polygon16(const std::vector<TPoint>& pts) { Points(emr::POLYGON16, pts, true); }
void TEmfWriter::Polyline(const std::vector<TPoint>& pts) { Points(emr::POLYLINE, pts, false); }
void TEmfWriter::Polyline16(const std::vector<TPoint>& pts) { Points(emr::POLYLINE16, pts, true); }
// The number of points is not checked. A Bezier line takes a starting point and three more per
// curve; the To forms start at the current position and take three per curve.
void TEmfWriter::PolyBezier(const std::vector<TPoint>& pts) { Points(emr::POLYBEZIER, pts, false); }
void TEmfWriter::PolyBezier16(const std::vector<TPoint>& pts) { Points(emr::POLYBEZIER16, pts, true); }
void TEmfWriter::PolyBezierTo(const std::vector<TPoint>& pts) { Points(emr::POLYBEZIERTO, pts, false); }
void TEmfWriter::PolyBezierTo16(const std::vector<TPoint>& pts) { Points(emr::POLYBEZIERTO16, pts, true); }
void TEmfWriter::PolylineTo(const std::vector<TPoint>& pts) { Points(emr::POLYLINETO, pts, false); }
void TEmfWriter::PolyPolygon(const std::vector<std::vector<TPoint>>& polys) {
  PolyPoints(emr::POLYPOLYGON, polys, false);
}
void TEmfWriter::PolyPolygon16(const std::vector<std::vector<TPoint>>& polys) {
  PolyPoints(emr::POLYPOLYGON16, polys, true);
}
void TEmfWriter::PolyPolyline16(const std::vector<std::vector<TPoint>>& polys) {
  PolyPoints(emr::POLYPOLYLINE16, polys, true);
}

// Path calls have an order: BeginPath, the figures, EndPath, and then one of the calls that paint
// the path or clip to it.
void TEmfWriter::BeginPath() { Record(emr::BEGINPATH, {}); }
void TEmfWriter::EndPath() { Record(emr::ENDPATH, {}); }
void TEmfWriter::CloseFigure() { Record(emr::CLOSEFIGURE, {}); }
void TEmfWriter::AbortPath() { Record(emr::ABORTPATH, {}); }
// The bounds are left empty, as the path's extent is not tracked here.
void TEmfWriter::FillPath() { BoxRecord(emr::FILLPATH, {0, 0, -1, -1}); }
void TEmfWriter::StrokePath() { BoxRecord(emr::STROKEPATH, {0, 0, -1, -1}); }
void TEmfWriter::StrokeAndFillPath() { BoxRecord(emr::STROKEANDFILLPATH, {0, 0, -1, -1}); }
void TEmfWriter::SelectClipPath(uint32_t mode) { Single(emr::SELECTCLIPPATH, mode); }

void TEmfWriter::IntersectClipRect(const TRect& r) { BoxRecord(emr::INTERSECTCLIPRECT, r); }
void TEmfWriter::ExcludeClipRect(const TRect& r) { BoxRecord(emr::EXCLUDECLIPRECT, r); }

// Replaces or combines the clip region according to mode. Region data follow the mode as a 32-byte
// header and 16 bytes per rectangle.
void TEmfWriter::ExtSelectClipRgn(const std::vector<TRect>& rects, uint32_t mode) {
  std::vector<uint8_t> p;
  if (rects.empty()) {
    // An empty list writes a data size of 0 and no region header, which differs from a region
    // holding no rectangles.
    Put32(p, 0);
    Put32(p, mode);
    Record(emr::EXTSELECTCLIPRGN, p);
    return;
  }
  // Starting from the first rectangle instead of an empty one keeps the origin from being drawn
  // into the bounds.
  TRect bound = rects[0];
  for (const TRect& r : rects) bound = UnionOf(bound, r);
  // The size covers header and rectangles, 32 + 32 = 64 for two of them, while the size inside the
  // header below counts the rectangles alone.
  Put32(p, uint32_t(32 + 16 * rects.size()));
  Put32(p, mode);
  Put32(p, 32);  // region header size
  Put32(p, 1);   // RDH_RECTANGLES
  Put32(p, uint32_t(rects.size()));
  Put32(p, uint32_t(16 * rects.size()));
  PutRect(p, bound);
  for (const TRect& r : rects) PutRect(p, r);
  Record(emr::EXTSELECTCLIPRGN, p);
}

// Appends region data for the four region drawing records. The caller writes the matching size of
// 32 + 16 bytes per rectangle first, so a change of layout here has to be carried over to them. An
// empty list still gets its header.
void TEmfWriter::Region(std::vector<uint8_t>& p, const std::vector<TRect>& rects) {
  TRect bound = rects.empty() ? TRect{} : rects[0];
  for (const TRect& r : rects) bound = UnionOf(bound, r);
  Put32(p, 32);  // region header size
  Put32(p, 1);   // RDH_RECTANGLES
  Put32(p, uint32_t(rects.size()));
  Put32(p, uint32_t(16 * rects.size()));
  PutRect(p, bound);
  for (const TRect& r : rects) PutRect(p, r);
}

// The mode decides what colour means: the border at which the fill stops, or the surface over
// which it spreads.
void TEmfWriter::ExtFloodFill(int32_t x, int32_t y, uint32_t colour, uint32_t mode) {
  std::vector<uint8_t> p;
  PutI32(p, x);
  PutI32(p, y);
  Put32(p, colour);
  Put32(p, mode);
  Record(emr::EXTFLOODFILL, p);
}

// Here brush is an index from a create call; the region itself travels inside the record and needs
// no handle.
void TEmfWriter::FillRgn(const std::vector<TRect>& rects, uint32_t brush) {
  std::vector<uint8_t> p;
  PutRect(p, {0, 0, -1, -1});
  Put32(p, uint32_t(32 + 16 * rects.size()));
  Put32(p, brush);
  Region(p, rects);
  Record(emr::FILLRGN, p);
}

void TEmfWriter::FrameRgn(const std::vector<TRect>& rects, uint32_t brush, int32_t width, int32_t height) {
  std::vector<uint8_t> p;
  PutRect(p, {0, 0, -1, -1});
  Put32(p, uint32_t(32 + 16 * rects.size()));
  Put32(p, brush);
  // The thickness of the frame's vertical and horizontal strips.
  PutI32(p, width);
  PutI32(p, height);
  Region(p, rects);
  Record(emr::FRAMERGN, p);
}

void TEmfWriter::InvertRgn(const std::vector<TRect>& rects) {
  std::vector<uint8_t> p;
  PutRect(p, {0, 0, -1, -1});
  Put32(p, uint32_t(32 + 16 * rects.size()));
  Region(p, rects);
  Record(emr::INVERTRGN, p);
}

void TEmfWriter::PaintRgn(const std::vector<TRect>& rects) {
  std::vector<uint8_t> p;
  PutRect(p, {0, 0, -1, -1});
  Put32(p, uint32_t(32 + 16 * rects.size()));
  Region(p, rects);
  Record(emr::PAINTRGN, p);
}

// Writes a shared list of vertices, then pieces that refer to them by position. A piece has two
// indexes for a rectangle or three for a triangle, and mode has to agree with that.
void TEmfWriter::GradientFill(const std::vector<TGradientVertex>& vertices,
                              const std::vector<std::vector<uint32_t>>& pieces, uint32_t mode) {
  std::vector<uint8_t> p;
  PutRect(p, {0, 0, -1, -1});
  Put32(p, uint32_t(vertices.size()));
  Put32(p, uint32_t(pieces.size()));
  Put32(p, mode);
  for (const TGradientVertex& v : vertices) {
    PutI32(p, v.X);
    PutI32(p, v.Y);
    // Channels are 16 bits wide with the 8-bit value in the high byte: 0x336699 becomes 0x3300,
    // 0x6600, 0x9900. The zero after them is the alpha.
    for (int shift : {16, 8, 0}) Put16(p, uint16_t(((v.Rgb >> shift) & 255) << 8));
    Put16(p, 0);
  }
  for (const auto& piece : pieces)
    for (uint32_t i : piece) Put32(p, i);
  Record(emr::GRADIENTFILL, p);
}

namespace {
// The identity transform and white background of a source device context, then the
// source bitmap's usage and where its header and bits lie.
void PutSource(std::vector<uint8_t>& p, uint32_t usage, uint32_t offBmi, size_t cbBmi, size_t cbBits) {
  // Takes 48 bytes in all, a length built into the fixed offsets that the callers pass as offBmi.
  for (float v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) PutF(p, v);
  Put32(p, 0xFFFFFF);
  Put32(p, usage);
  // Without a bitmap header both offsets are zero, so that a reader does not look for one.
  Put32(p, cbBmi ? offBmi : 0);
  Put32(p, uint32_t(cbBmi));
  Put32(p, cbBmi ? uint32_t(offBmi + cbBmi) : 0);
  Put32(p, uint32_t(cbBits));
}
void PutDib(std::vector<uint8_t>& p, const std::vector<uint8_t>& info, const TDib& dib) {
  p.insert(p.end(), info.begin(), info.end());
  p.insert(p.end(), dib.Bits.begin(), dib.Bits.end());
  // Padding here matches PaddedSize, which callers use beforehand to work out where a second
  // bitmap will start.
  PadTo4(p);
}
uint32_t PaddedSize(size_t n) { return uint32_t((n + 3) / 4 * 4); }
}  // namespace

// Draws a bitmap through a monochrome mask, using one raster operation where the mask is set and
// another where it is clear; rop4 packs the two.
void TEmfWriter::MaskBlt(const TRect& dest, TPoint src, const TDib& dib, TPoint maskAt, const TDib& mask,
                         uint32_t rop4) {
  const std::vector<uint8_t> info = dib.Info(), maskInfo = mask.Info();
  // The mask follows the padded source bitmap: a 40-byte header with 16 bytes of bits puts it at
  // 128 + 56 = 184. The 128 is the length of the fixed fields.
  const uint32_t offMask = 128 + PaddedSize(info.size() + dib.Bits.size());
  std::vector<uint8_t> p;
  // The bounds include their last pixel, while the right and bottom of dest lie one past it: 10 to
  // 20 is stored as 10 to 19.
  PutRect(p, {dest.Left, dest.Top, dest.Right - 1, dest.Bottom - 1});
  PutI32(p, dest.Left);
  PutI32(p, dest.Top);
  PutI32(p, dest.Width());
  PutI32(p, dest.Height());
  Put32(p, rop4);
  PutI32(p, src.X);
  PutI32(p, src.Y);
  PutSource(p, dib.Usage(), 128, info.size(), dib.Bits.size());
  PutI32(p, maskAt.X);
  PutI32(p, maskAt.Y);
  Put32(p, mask.Usage());
  Put32(p, offMask);
  Put32(p, uint32_t(maskInfo.size()));
  Put32(p, uint32_t(offMask + maskInfo.size()));
  Put32(p, uint32_t(mask.Bits.size()));
  PutDib(p, info, dib);
  PutDib(p, maskInfo, mask);
  Record(emr::MASKBLT, p);
}

// Maps a rectangle of the bitmap onto a parallelogram given by its top left, top right and bottom
// left corners.
void TEmfWriter::PlgBlt(const std::array<TPoint, 3>& corners, const TRect& src, const TDib& dib, TPoint maskAt,
                        const TDib& mask) {
  const std::vector<uint8_t> info = dib.Info();
  // A mask of height 0 means no mask; its offsets, sizes and usage are then written as zero.
  const bool masked = mask.Height != 0;
  const std::vector<uint8_t> maskInfo = masked ? mask.Info() : std::vector<uint8_t>{};
  const uint32_t offMask = 140 + PaddedSize(info.size() + dib.Bits.size());
  // The last corner completes the parallelogram: (0,0), (10,0) and (0,5) give (10,5). It is used
  // for the bounds and not stored as a corner.
  const TPoint fourth{corners[1].X + corners[2].X - corners[0].X, corners[1].Y + corners[2].Y - corners[0].Y};
  std::vector<uint8_t> p;
  PutRect(p, BoundsOf({corners[0], corners[1], corners[2], fourth}));
  for (const TPoint& c : corners) PutI32(p, c.X), PutI32(p, c.Y);
  PutI32(p, src.Left);
  PutI32(p, src.Top);
  PutI32(p, src.Width());
  PutI32(p, src.Height());
  PutSource(p, dib.Usage(), 140, info.size(), dib.Bits.size());
  PutI32(p, maskAt.X);
  PutI32(p, maskAt.Y);
  Put32(p, masked ? mask.Usage() : 0);
  Put32(p, masked ? offMask : 0);
  Put32(p, uint32_t(maskInfo.size()));
  Put32(p, masked ? uint32_t(offMask + maskInfo.size()) : 0);
  Put32(p, masked ? uint32_t(mask.Bits.size()) : 0);
  PutDib(p, info, dib);
  if (masked) PutDib(p, maskInfo, mask);
  Record(emr::PLGBLT, p);
}

namespace {
// AlphaBlend and TransparentBlt share StretchBlt's layout, a field of their own in
// place of its raster operation.
std::vector<uint8_t> StretchLike(const TRect& dest, const TRect& src, const TDib& dib, uint32_t field) {
  // Returns the payload alone, leaving the record type to the caller. The fixed fields end at byte
  // 108, counted from the start of the record.
  const std::vector<uint8_t> info = dib.Info();
  std::vector<uint8_t> p;
  PutRect(p, {dest.Left, dest.Top, dest.Right - 1, dest.Bottom - 1});
  PutI32(p, dest.Left);
  PutI32(p, dest.Top);
  PutI32(p, dest.Width());
  PutI32(p, dest.Height());
  Put32(p, field);
  PutI32(p, src.Left);
  PutI32(p, src.Top);
  PutSource(p, dib.Usage(), 108, info.size(), dib.Bits.size());
  // The source size comes after the bitmap's offsets, apart from the source position written
  // earlier.
  PutI32(p, src.Width());
  PutI32(p, src.Height());
  PutDib(p, info, dib);
  return p;
}
}  // namespace

// The four blend bytes are packed into one number with the operation lowest: constant alpha 128
// and alpha format 1 give 0x01800000.
void TEmfWriter::AlphaBlend(const TRect& dest, const TRect& src, const TDib& dib, uint8_t constantAlpha,
                            uint8_t alphaFormat) {
  // BLENDFUNCTION: AC_SRC_OVER, no flags, the constant alpha, the alpha format.
  Record(emr::ALPHABLEND, StretchLike(dest, src, dib, (uint32_t(alphaFormat) << 24) | (uint32_t(constantAlpha) << 16)));
}

// The key is the colour left undrawn. It is stored as passed, so red belongs in the low byte.
void TEmfWriter::TransparentBlt(const TRect& dest, const TRect& src, const TDib& dib, uint32_t key) {
  Record(emr::TRANSPARENTBLT, StretchLike(dest, src, dib, key));
}

void TEmfWriter::StretchDIBits(const TRect& dest, const TRect& src, const TDib& dib, uint32_t rop) {
  const std::vector<uint8_t> info = dib.Info();
  std::vector<uint8_t> p;
  PutRect(p, {dest.Left, dest.Top, dest.Right - 1, dest.Bottom - 1});
  PutI32(p, dest.Left);
  PutI32(p, dest.Top);
  // The source's y counts from the DIB's bottom row, as the bottom-up rows lie.
  PutI32(p, src.Left);
  // In a bitmap 10 rows high, rows 2 to 5 counted from the top start at 10 - 5 = 5 counted from
  // the bottom.
  PutI32(p, dib.Height - src.Bottom);
  PutI32(p, src.Width());
  PutI32(p, src.Height());
  // The fixed fields end at byte 80. The destination size is part of them although it is written
  // after the raster operation.
  Put32(p, 80);
  Put32(p, uint32_t(info.size()));
  Put32(p, uint32_t(80 + info.size()));
  Put32(p, uint32_t(dib.Bits.size()));
  Put32(p, dib.Usage());
  Put32(p, rop);
  PutI32(p, dest.Width());
  PutI32(p, dest.Height());
  p.insert(p.end(), info.begin(), info.end());
  p.insert(p.end(), dib.Bits.begin(), dib.Bits.end());
  PadTo4(p);  // run-length bits need not fill whole words
  Record(emr::STRETCHDIBITS, p);
}

// Copies without scaling, so the record has no source size: the destination's width and height
// apply to both.
void TEmfWriter::BitBlt(const TRect& dest, const TDib& dib, uint32_t rop) {
  const std::vector<uint8_t> info = dib.Info();
  std::vector<uint8_t> p;
  PutRect(p, {dest.Left, dest.Top, dest.Right - 1, dest.Bottom - 1});
  PutI32(p, dest.Left);
  PutI32(p, dest.Top);
  PutI32(p, dest.Width());
  PutI32(p, dest.Height());
  Put32(p, rop);
  PutI32(p, 0);  // the source from its top left
  PutI32(p, 0);
  // An identity transform for the source, in the same field order as PutSource.
  for (float v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) PutF(p, v);
  Put32(p, 0xFFFFFF);  // the source's background
  Put32(p, dib.Usage());
  Put32(p, 100);
  Put32(p, uint32_t(info.size()));
  Put32(p, uint32_t(100 + info.size()));
  Put32(p, uint32_t(dib.Bits.size()));
  p.insert(p.end(), info.begin(), info.end());
  p.insert(p.end(), dib.Bits.begin(), dib.Bits.end());
  PadTo4(p);
  Record(emr::BITBLT, p);
}

// Writes UTF-16 text with optional advances per character. The string starts at byte 76, and the
// advances follow it after padding.
void TEmfWriter::ExtTextOutW(TPoint ref, const std::u16string& text, uint32_t options, const TRect& clip,
                             const std::vector<int32_t>& dx, uint32_t graphicsMode) {
  std::vector<uint8_t> p;
  PutRect(p, {0, 0, -1, -1});
  Put32(p, graphicsMode);
  PutF(p, 0);
  PutF(p, 0);
  PutI32(p, ref.X);
  PutI32(p, ref.Y);
  Put32(p, uint32_t(text.size()));
  const uint32_t offString = 76;
  // Three characters take 6 bytes, padded to 8, so their advances start at 76 + 8 = 84. This has
  // to agree with the PadTo4 call after the characters.
  const uint32_t stringBytes = uint32_t((text.size() * 2 + 3) / 4 * 4);
  Put32(p, offString);
  Put32(p, options);
  PutRect(p, clip);
  // Offset 0 says that no advances are given. Otherwise dx should hold one per character, which is
  // not checked.
  Put32(p, dx.empty() ? 0 : offString + stringBytes);
  for (char16_t c : text) Put16(p, uint16_t(c));
  PadTo4(p);
  for (int32_t d : dx) PutI32(p, d);
  Record(emr::EXTTEXTOUTW, p);
}

// A compact text record with one byte per character; the options tell the reader that no rectangle
// precedes the text.
void TEmfWriter::SmallTextOut(TPoint ref, const std::string& text) {
  std::vector<uint8_t> p;
  PutI32(p, ref.X);
  PutI32(p, ref.Y);
  Put32(p, uint32_t(text.size()));
  Put32(p, 0x300);  // ETO_NO_RECT | ETO_SMALL_CHARS
  Put32(p, mf::GM_COMPATIBLE);
  PutF(p, 0);
  PutF(p, 0);
  p.insert(p.end(), text.begin(), text.end());
  PadTo4(p);
  Record(emr::SMALLTEXTOUT, p);
}

// The stored length is that of the data alone; the padding shows up only in the record size.
void TEmfWriter::Comment(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> p;
  Put32(p, uint32_t(data.size()));
  p.insert(p.end(), data.begin(), data.end());
  PadTo4(p);
  Record(emr::GDICOMMENT, p);
}

// Joins the records into one comment. The identifier ahead of them is part of the data length and
// is how a player recognises EMF+ content.
void TEmfWriter::EmfPlus(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> data;
  Put32(data, 0x2B464D45);  // "EMF+"
  for (const auto& r : records) data.insert(data.end(), r.begin(), r.end());
  Comment(data);
}

// Closes the file once and returns a copy of the bytes; a second call returns the same bytes
// without adding another closing record.
std::vector<uint8_t> TEmfWriter::Finish() {
  if (!FFinished) {
    std::vector<uint8_t> p;
    Put32(p, 0);   // no palette entries
    Put32(p, 16);  // where they would start
    Put32(p, 20);  // this record's size, again
    // Written before FFinished is set, since RecordWithSize refuses records afterwards, and before
    // the totals are taken, so that they include it.
    Record(emr::EOF_, p);
    FFinished = true;
    Set32(FBytes, 48, uint32_t(FBytes.size()));
    Set32(FBytes, 52, FRecords);
    // The header has 16 bits for the number of handles, so larger tables are stored as 0xFFFF.
    Set16(FBytes, 56, uint16_t(std::min<uint32_t>(FHandles, 0xFFFF)));
  }
  return FBytes;
}

// ---------------------------------------------------------------------------------
// WMF

namespace {
// The low word goes first. With red in the low byte, 0x332211 becomes 0x2211, 0x0033.
void PutColour(std::vector<uint16_t>& w, uint32_t c) {
  w.push_back(uint16_t(c));
  w.push_back(uint16_t(c >> 16));
}
// Narrows a coordinate to a signed 16-bit word: -1 becomes 0xFFFF. Values outside that range wrap
// around.
uint16_t S(int32_t v) { return uint16_t(int16_t(v)); }
// Bytes as 16-bit words, little-endian pairs, the last padded with a zero.
void PutBytes(std::vector<uint16_t>& w, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); i += 2)
    w.push_back(uint16_t(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0)));
}
}  // namespace

// Writes the 18-byte header. The fields at offsets 6, 10 and 12 are placeholders that Finish
// overwrites, so their positions must not shift.
TWmfWriter::TWmfWriter() {
  Put16(FBytes, 1);  // a memory metafile
  Put16(FBytes, 9);  // header words
  Put16(FBytes, 0x0300);
  Put32(FBytes, 0);  // size in words, filled by Finish
  Put16(FBytes, 0);  // objects
  Put32(FBytes, 0);  // largest record
  Put16(FBytes, 0);
}

// Adds a 22-byte placeable header, which gives the picture a bounding box and a scale. It is kept
// apart from FBytes because the sizes in the ordinary header do not count it.
TWmfWriter::TWmfWriter(const TRect& box, uint16_t unitsPerInch) : TWmfWriter() {
  Put32(FPlaceable, 0x9AC6CDD7);
  Put16(FPlaceable, 0);
  Put16(FPlaceable, S(box.Left));
  Put16(FPlaceable, S(box.Top));
  Put16(FPlaceable, S(box.Right));
  Put16(FPlaceable, S(box.Bottom));
  Put16(FPlaceable, unitsPerInch);
  Put32(FPlaceable, 0);
  uint16_t sum = 0;
  // The checksum is the XOR of the ten 16-bit words before it, so it has to be computed after the
  // other fields are in place.
  for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(FPlaceable[i] | (FPlaceable[i + 1] << 8));
  Put16(FPlaceable, sum);
}

// A WMF record puts its size first and its function second, the reverse of EMF. The size is
// written as stated, even when it does not fit the parameters.
void TWmfWriter::RecordWithSize(uint16_t function, uint32_t sizeWords, const std::vector<uint16_t>& params) {
  if (FFinished) throw std::logic_error("TWmfWriter: record after Finish");
  Put32(FBytes, sizeWords);
  Put16(FBytes, function);
  for (uint16_t w : params) Put16(FBytes, w);
  // Tracks the true length, not the stated one, so a wrong sizeWords does not reach the header.
  FMaxRecord = std::max<uint32_t>(FMaxRecord, uint32_t(3 + params.size()));
}

// Sizes are in 16-bit words: two for the size, one for the function, then the parameters. A record
// without parameters has size 3.
void TWmfWriter::Record(uint16_t function, const std::vector<uint16_t>& params) {
  RecordWithSize(function, uint32_t(3 + params.size()), params);
}

// WMF create records carry no index; a player puts the object in the lowest free slot, and this
// repeats that rule to tell the caller the number. After slots 0, 1 and 2 are taken and 1 is
// deleted, the next object gets 1.
uint16_t TWmfWriter::TakeSlot() {
  for (size_t i = 0; i < FSlots.size(); ++i)
    if (!FSlots[i]) {
      FSlots[i] = true;
      return uint16_t(i);
    }
  // The list grows only when no slot is free and does not shrink, so its final length is the
  // largest number of objects held at once.
  FSlots.push_back(true);
  return uint16_t(FSlots.size() - 1);
}

// The return value is the slot to pass to SelectObject and DeleteObject, as with the other create
// calls. The zero after the width is its unused y part.
uint16_t TWmfWriter::CreatePen(uint16_t style, int16_t width, uint32_t colour) {
  std::vector<uint16_t> w{style, S(width), 0};
  PutColour(w, colour);
  Record(meta::CREATEPENINDIRECT, w);
  return TakeSlot();
}

uint16_t TWmfWriter::CreateBrush(uint16_t style, uint32_t colour, uint16_t hatch) {
  std::vector<uint16_t> w{style};
  PutColour(w, colour);
  w.push_back(hatch);
  Record(meta::CREATEBRUSHINDIRECT, w);
  return TakeSlot();
}

// Embeds the DIB behind a style and a usage word. The overload below stores a 16-bit device bitmap
// under the same function with the style BS_PATTERN.
uint16_t TWmfWriter::CreateDibPatternBrush(const TDib& dib) {
  std::vector<uint16_t> w{uint16_t(mf::BS_DIBPATTERN), uint16_t(dib.Usage())};
  std::vector<uint8_t> bytes = dib.Info();
  bytes.insert(bytes.end(), dib.Bits.begin(), dib.Bits.end());
  PutBytes(w, bytes);
  Record(meta::DIBCREATEPATTERNBRUSH, w);
  return TakeSlot();
}

uint16_t TWmfWriter::CreateDibPatternBrush(const TBitmap16& bitmap) {
  std::vector<uint16_t> w{uint16_t(mf::BS_PATTERN), uint16_t(mf::DIB_RGB_COLORS)};
  PutBytes(w, bitmap.Bytes());
  Record(meta::DIBCREATEPATTERNBRUSH, w);
  return TakeSlot();
}

uint16_t TWmfWriter::CreatePatternBrush(const TBitmap16& bitmap) {
  // The header with a pointer's room for its bits, 18 bytes unused, then the bits.
  std::vector<uint8_t> bytes = bitmap.Bytes();
  // Inserting 22 zeros behind the 10-byte header puts the bits at byte 32 of the parameters.
  bytes.insert(bytes.begin() + 10, 4 + 18, 0);
  std::vector<uint16_t> w;
  PutBytes(w, bytes);
  Record(meta::CREATEPATTERNBRUSH, w);
  return TakeSlot();
}

uint16_t TWmfWriter::CreatePalette(const std::vector<uint32_t>& rgb) {
  std::vector<uint16_t> w{0x0300, uint16_t(rgb.size())};
  for (uint32_t c : rgb) {  // red, green, blue, flags
    // Packs red into the low byte and green into the high one, so 0x112233 becomes 0x2211, 0x0033
    // and reads 11 22 33 00 in the file.
    w.push_back(uint16_t(((c >> 16) & 255) | (c & 0xFF00)));
    w.push_back(uint16_t(c & 255));
  }
  Record(meta::CREATEPALETTE, w);
  return TakeSlot();
}

// Turns each rectangle into a scan of its own, in the order given; they are neither sorted nor
// merged. The region takes an object slot like a pen or brush.
uint16_t TWmfWriter::CreateRegion(const std::vector<TRect>& rects) {
  TRect bound = rects.empty() ? TRect{} : rects[0];
  for (const TRect& r : rects) bound = UnionOf(bound, r);
  // nextInChain, the region type (6), an object count of two words, the size, the
  // number of scans, the most points in one, the bounds, then the scans.
  std::vector<uint16_t> w{0, 6, 0, 0, 0, uint16_t(rects.size()), 2, S(bound.Left), S(bound.Top), S(bound.Right),
                          S(bound.Bottom)};
  // A scan is its count of x values (2), top, bottom, left, right, and the count again.
  for (const TRect& r : rects) w.insert(w.end(), {2, S(r.Top), S(r.Bottom), S(r.Left), S(r.Right), 2});
  // Filled in last, once the length is known, and in bytes: one rectangle makes 11 + 6 = 17 words,
  // so 34.
  w[4] = uint16_t(2 * w.size());
  Record(meta::CREATEREGION, w);
  return TakeSlot();
}

// Palettes have a select record of their own, though their index comes from the same slots as
// other objects.
void TWmfWriter::SelectPalette(uint16_t index) { Record(meta::SELECTPALETTE, {index}); }

namespace {
// Packs entries as CreatePalette does, with the first entry to change where the version number
// would be. The records name no palette and act on the selected one.
std::vector<uint16_t> PaletteWords(uint16_t start, const std::vector<uint32_t>& rgb) {
  std::vector<uint16_t> w{start, uint16_t(rgb.size())};
  for (uint32_t c : rgb) {
    w.push_back(uint16_t(((c >> 16) & 255) | (c & 0xFF00)));
    w.push_back(uint16_t(c & 255));
  }
  return w;
}
}  // namespace

void TWmfWriter::SetPalEntries(uint16_t start, const std::vector<uint32_t>& rgb) {
  Record(meta::SETPALENTRIES, PaletteWords(start, rgb));
}
void TWmfWriter::AnimatePalette(uint16_t start, const std::vector<uint32_t>& rgb) {
  Record(meta::ANIMATEPALETTE, PaletteWords(start, rgb));
}
void TWmfWriter::ResizePalette(uint16_t entries) { Record(meta::RESIZEPALETTE, {entries}); }
void TWmfWriter::RealizePalette() { Record(meta::REALIZEPALETTE, {}); }

uint16_t TWmfWriter::CreateFont(int16_t height, const std::string& face, int16_t weight, bool italic,
                                int16_t escapement, bool underline, bool strikeOut) {
  // The zero is the width, which leaves it to the font mapper; the escapement is repeated as the
  // orientation.
  std::vector<uint16_t> w{S(height), 0, S(escapement), S(escapement), S(weight)};
  std::vector<uint8_t> bytes{uint8_t(italic ? 1 : 0), uint8_t(underline ? 1 : 0), uint8_t(strikeOut ? 1 : 0), 1, 0, 0, 0, 0};
  // The face field has 32 one-byte characters, and names are cut at 31 to keep a closing zero.
  for (size_t i = 0; i < 32; ++i) bytes.push_back(i < face.size() && i < 31 ? uint8_t(face[i]) : 0);
  PutBytes(w, bytes);
  Record(meta::CREATEFONTINDIRECT, w);
  return TakeSlot();
}

void TWmfWriter::SelectObject(uint16_t index) { Record(meta::SELECTOBJECT, {index}); }

// Frees the slot as a player would, so the next create call may return this index again. An index
// outside the table is still written but changes nothing here.
void TWmfWriter::DeleteObject(uint16_t index) {
  Record(meta::DELETEOBJECT, {index});
  if (index < FSlots.size()) FSlots[index] = false;
}

void TWmfWriter::SetMapMode(uint16_t mode) { Record(meta::SETMAPMODE, {mode}); }
// WMF stores parameters from the last to the first, so y goes ahead of x; the calls keep the usual
// x, y order and swap when writing.
void TWmfWriter::SetWindowOrg(int16_t x, int16_t y) { Record(meta::SETWINDOWORG, {S(y), S(x)}); }
void TWmfWriter::SetWindowExt(int16_t cx, int16_t cy) { Record(meta::SETWINDOWEXT, {S(cy), S(cx)}); }
void TWmfWriter::SetViewportOrg(int16_t x, int16_t y) { Record(meta::SETVIEWPORTORG, {S(y), S(x)}); }
void TWmfWriter::SetViewportExt(int16_t cx, int16_t cy) { Record(meta::SETVIEWPORTEXT, {S(cy), S(cx)}); }
void TWmfWriter::SaveDC() { Record(meta::SAVEDC, {}); }
void TWmfWriter::RestoreDC(int16_t relative) { Record(meta::RESTOREDC, {S(relative)}); }
void TWmfWriter::SetPolyFillMode(uint16_t mode) { Record(meta::SETPOLYFILLMODE, {mode}); }
void TWmfWriter::SetBkMode(uint16_t mode) { Record(meta::SETBKMODE, {mode}); }

void TWmfWriter::SetBkColor(uint32_t colour) {
  std::vector<uint16_t> w;
  PutColour(w, colour);
  Record(meta::SETBKCOLOR, w);
}

void TWmfWriter::SetTextColor(uint32_t colour) {
  std::vector<uint16_t> w;
  PutColour(w, colour);
  Record(meta::SETTEXTCOLOR, w);
}

void TWmfWriter::SetTextAlign(uint16_t align) { Record(meta::SETTEXTALIGN, {align}); }
void TWmfWriter::SetRop2(uint16_t rop2) { Record(meta::SETROP2, {rop2}); }
void TWmfWriter::SetStretchBltMode(uint16_t mode) { Record(meta::SETSTRETCHBLTMODE, {mode}); }

// The box records list their words from the last to the first: bottom, right, top, left.
void TWmfWriter::BoxRecord(uint16_t function, const TRect& box, std::vector<uint16_t> before) {
  // Values passed in before belong behind the box in the call and so come ahead of it in the file.
  // RoundRect thus gives corner height, corner width, bottom, right, top, left.
  for (int32_t v : {box.Bottom, box.Right, box.Top, box.Left}) before.push_back(S(v));
  Record(function, before);
}

void TWmfWriter::Rectangle(const TRect& box) { BoxRecord(meta::RECTANGLE, box); }
void TWmfWriter::Ellipse(const TRect& box) { BoxRecord(meta::ELLIPSE, box); }
void TWmfWriter::RoundRect(const TRect& box, int16_t cornerW, int16_t cornerH) {
  BoxRecord(meta::ROUNDRECT, box, {S(cornerH), S(cornerW)});
}
void TWmfWriter::Arc(const TRect& box, TPoint s, TPoint e) {
  // The end point precedes the start point, with y ahead of x in both, by the same reversal.
  BoxRecord(meta::ARC, box, {S(e.Y), S(e.X), S(s.Y), S(s.X)});
}
void TWmfWriter::Chord(const TRect& box, TPoint s, TPoint e) {
  BoxRecord(meta::CHORD, box, {S(e.Y), S(e.X), S(s.Y), S(s.X)});
}
void TWmfWriter::Pie(const TRect& box, TPoint s, TPoint e) {
  BoxRecord(meta::PIE, box, {S(e.Y), S(e.X), S(s.Y), S(s.X)});
}
void TWmfWriter::MoveTo(int16_t x, int16_t y) { Record(meta::MOVETO, {S(y), S(x)}); }
void TWmfWriter::LineTo(int16_t x, int16_t y) { Record(meta::LINETO, {S(y), S(x)}); }

// Point lists are an exception to the reversed order: the count comes first, and the points follow
// as x, y.
void TWmfWriter::Polygon(const std::vector<TPoint>& pts) {
  std::vector<uint16_t> w{uint16_t(pts.size())};
  for (const TPoint& p : pts) {
    w.push_back(S(p.X));
    w.push_back(S(p.Y));
  }
  Record(meta::POLYGON, w);
}

void TWmfWriter::Polyline(const std::vector<TPoint>& pts) {
  std::vector<uint16_t> w{uint16_t(pts.size())};
  for (const TPoint& p : pts) {
    w.push_back(S(p.X));
    w.push_back(S(p.Y));
  }
  Record(meta::POLYLINE, w);
}

// Writes the number of polygons, their lengths, and then the points in one run. Unlike the EMF
// record, it has neither a total count nor bounds.
void TWmfWriter::PolyPolygon(const std::vector<std::vector<TPoint>>& polys) {
  std::vector<uint16_t> w{uint16_t(polys.size())};
  for (const auto& poly : polys) w.push_back(uint16_t(poly.size()));
  for (const auto& poly : polys)
    for (const TPoint& p : poly) {
      w.push_back(S(p.X));
      w.push_back(S(p.Y));
    }
  Record(meta::POLYPOLYGON, w);
}

void TWmfWriter::IntersectClipRect(const TRect& r) { BoxRecord(meta::INTERSECTCLIPRECT, r); }
void TWmfWriter::ExcludeClipRect(const TRect& r) { BoxRecord(meta::EXCLUDECLIPRECT, r); }

// Colour first, then y and x, the reverse of the argument order; ExtFloodFill puts its mode ahead
// of these.
void TWmfWriter::FloodFill(int16_t x, int16_t y, uint32_t colour) {
  std::vector<uint16_t> w;
  PutColour(w, colour);
  w.push_back(S(y));
  w.push_back(S(x));
  Record(meta::FLOODFILL, w);
}

void TWmfWriter::ExtFloodFill(int16_t x, int16_t y, uint32_t colour, uint16_t mode) {
  std::vector<uint16_t> w{mode};
  PutColour(w, colour);
  w.push_back(S(y));
  w.push_back(S(x));
  Record(meta::EXTFLOODFILL, w);
}

// Region and brush are slots returned by CreateRegion and a brush call. In EMF the region's data
// go into the drawing record instead.
void TWmfWriter::FillRegion(uint16_t region, uint16_t brush) { Record(meta::FILLREGION, {region, brush}); }
void TWmfWriter::FrameRegion(uint16_t region, uint16_t brush, int16_t width, int16_t height) {
  Record(meta::FRAMEREGION, {region, brush, S(height), S(width)});
}
void TWmfWriter::InvertRegion(uint16_t region) { Record(meta::INVERTREGION, {region}); }
void TWmfWriter::PaintRegion(uint16_t region) { Record(meta::PAINTREGION, {region}); }

void TWmfWriter::SetDIBitsToDevice(TPoint dest, const TDib& dib) {
  // Copies the whole bitmap unscaled. The words are the usage, the number of rows, the first row,
  // the source y and x, then height, width and the destination y and x.
  std::vector<uint16_t> w{uint16_t(dib.Usage()), S(dib.Height), 0, 0, 0, S(dib.Height), S(dib.Width), S(dest.Y),
                          S(dest.X)};
  std::vector<uint8_t> bytes = dib.Info();
  bytes.insert(bytes.end(), dib.Bits.begin(), dib.Bits.end());
  PutBytes(w, bytes);
  Record(meta::SETDIBTODEV, w);
}

// The raster operation is split with its low word first: 0x00CC0020 gives 0x0020, 0x00CC. Source
// and destination share one size.
void TWmfWriter::BitBlt(const TRect& dest, TPoint src, const TBitmap16& bitmap, uint32_t rop) {
  std::vector<uint16_t> w{uint16_t(rop), uint16_t(rop >> 16), S(src.Y), S(src.X), S(dest.Height()), S(dest.Width()),
                          S(dest.Top), S(dest.Left)};
  PutBytes(w, bitmap.Bytes());
  Record(meta::BITBLT, w);
}

// Differs from BitBlt by carrying a source size of its own, placed ahead of the source position.
void TWmfWriter::StretchBlt(const TRect& dest, const TRect& src, const TBitmap16& bitmap, uint32_t rop) {
  std::vector<uint16_t> w{uint16_t(rop), uint16_t(rop >> 16), S(src.Height()), S(src.Width()), S(src.Top), S(src.Left),
                          S(dest.Height()), S(dest.Width()), S(dest.Top), S(dest.Left)};
  PutBytes(w, bitmap.Bytes());
  Record(meta::STRETCHBLT, w);
}

// Uses the BitBlt function without a bitmap, for operations that need just the brush and the
// destination.
void TWmfWriter::PatternBlt(const TRect& dest, uint32_t rop) {
  // The source's place, then a word the format leaves unused.
  Record(meta::BITBLT, {uint16_t(rop), uint16_t(rop >> 16), 0, 0, 0, S(dest.Height()), S(dest.Width()), S(dest.Top),
                        S(dest.Left)});
}

// The DIB's header and bits follow the parameters directly, with no offsets, so a reader finds the
// bits from the header and colour table. A source of rows 2 to 5 in a bitmap 10 high is stored
// with y = 5.
void TWmfWriter::StretchDIB(const TRect& dest, const TRect& src, const TDib& dib, uint32_t rop) {
  // The source's y counts from the DIB's bottom row, as the bottom-up rows lie.
  std::vector<uint16_t> w{uint16_t(rop), uint16_t(rop >> 16), uint16_t(dib.Usage()),
                          S(src.Height()), S(src.Width()), S(dib.Height - src.Bottom), S(src.Left),
                          S(dest.Height()), S(dest.Width()), S(dest.Top), S(dest.Left)};
  std::vector<uint8_t> bytes = dib.Info();
  bytes.insert(bytes.end(), dib.Bits.begin(), dib.Bits.end());
  PutBytes(w, bytes);
  Record(meta::STRETCHDIB, w);
}

// Has no usage word, unlike StretchDIB.
void TWmfWriter::DibStretchBlt(const TRect& dest, const TRect& src, const TDib& dib, uint32_t rop) {
  // The source's y counts from the top, as a device bitmap's rows lie.
  std::vector<uint16_t> w{uint16_t(rop), uint16_t(rop >> 16), S(src.Height()), S(src.Width()), S(src.Top), S(src.Left),
                          S(dest.Height()), S(dest.Width()), S(dest.Top), S(dest.Left)};
  std::vector<uint8_t> bytes = dib.Info();
  bytes.insert(bytes.end(), dib.Bits.begin(), dib.Bits.end());
  PutBytes(w, bytes);
  Record(meta::DIBSTRETCHBLT, w);
}

void TWmfWriter::Escape(uint16_t function, const std::vector<uint8_t>& data) {
  // The count is in bytes and leaves out the padding: 5 bytes of data are announced as 5 but fill
  // three words.
  std::vector<uint16_t> w{function, uint16_t(data.size())};
  PutBytes(w, data);
  Record(meta::ESCAPE, w);
}

// Cuts an EMF into comment payloads, to be written one after another with Escape. chunkSize must
// not be zero, and with the 34-byte chunk header added it has to fit the 16-bit length that Escape
// stores.
std::vector<std::vector<uint8_t>> EmbeddedEmfChunks(const std::vector<uint8_t>& emf, size_t chunkSize) {
  uint16_t x = 0;
  for (size_t i = 0; i + 1 < emf.size(); i += 2) x ^= uint16_t(emf[i] | (emf[i + 1] << 8));
  // Rounds up, and gives one chunk even for an empty EMF. 20000 bytes cut at 8192 make three
  // chunks of 8192, 8192 and 3616.
  const size_t count = std::max<size_t>(1, (emf.size() + chunkSize - 1) / chunkSize);
  std::vector<std::vector<uint8_t>> out;
  for (size_t at = 0, i = 0; i < count; ++i, at += chunkSize) {
    const size_t n = std::min(chunkSize, emf.size() - at);
    std::vector<uint8_t> d;
    Put32(d, 0x43464D57);  // "WMFC"
    Put32(d, 1);
    Put32(d, 0x00010000);
    Put16(d, i == 0 ? uint16_t(~x + 1) : 0);
    Put32(d, 0);
    Put32(d, uint32_t(count));
    Put32(d, uint32_t(n));
    // The bytes still to come after this chunk: 11808, 3616 and 0 in that example. A reader can
    // tell the last chunk by the zero.
    Put32(d, uint32_t(emf.size() - at - n));
    Put32(d, uint32_t(emf.size()));
    d.insert(d.end(), emf.begin() + at, emf.begin() + at + n);
    out.push_back(std::move(d));
  }
  return out;
}

void TWmfWriter::ExtTextOut(TPoint ref, const std::string& text, uint16_t options, const TRect& clip,
                            const std::vector<int16_t>& dx) {
  std::vector<uint16_t> w{S(ref.Y), S(ref.X), uint16_t(text.size()), options};
  // The rectangle is present only under these two options, since a reader decides from them
  // whether the text starts here or four words later. Its edges are not reversed.
  if (options & (mf::ETO_OPAQUE | mf::ETO_CLIPPED))
    for (int32_t v : {clip.Left, clip.Top, clip.Right, clip.Bottom}) w.push_back(S(v));
  // Text of odd length gets a zero byte that the character count leaves out, so the advances start
  // on a word.
  PutBytes(w, std::vector<uint8_t>(text.begin(), text.end()));
  for (int16_t d : dx) w.push_back(S(d));
  Record(meta::EXTTEXTOUT, w);
}

// The text stands between its length and the position, so a reader must round the length up to
// whole words to find y and x.
void TWmfWriter::TextOut(TPoint ref, const std::string& text) {
  std::vector<uint16_t> w{uint16_t(text.size())};
  PutBytes(w, std::vector<uint8_t>(text.begin(), text.end()));
  w.push_back(S(ref.Y));
  w.push_back(S(ref.X));
  Record(meta::TEXTOUT, w);
}

// Closes the metafile on the first call; later calls just assemble the same bytes again.
std::vector<uint8_t> TWmfWriter::Finish() {
  if (!FFinished) {
    Record(meta::EOF_, {});
    FFinished = true;
    // The size is in words and covers the ordinary header and the records, the closing one
    // included, but not the placeable header.
    Set32(FBytes, 6, uint32_t(FBytes.size() / 2));
    Set16(FBytes, 10, uint16_t(FSlots.size()));
    Set32(FBytes, 12, FMaxRecord);
  }
  // FPlaceable is empty unless the writer was made with a box, and the result then starts with the
  // ordinary header.
  std::vector<uint8_t> out = FPlaceable;
  out.insert(out.end(), FBytes.begin(), FBytes.end());
  return out;
}

}  // namespace orv::test
