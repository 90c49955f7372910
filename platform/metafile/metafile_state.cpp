// State and objects: the mapping of logical units onto the target, saved states, the
// object table (pens, brushes, fonts, regions, palettes), colours and clipping.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gfx/blend.h"
#include "platform/metafile/metafile_context.h"

namespace orv {

using namespace metafile;

namespace metafile {

// Three levels of bits find the lowest free slot without a scan: a set leaf bit is a free slot, a
// set middle bit a leaf word with a free slot, a set top bit a middle word with one. The single
// top word covers 64 * 64 * 64 = 262144 slots, which count must not exceed.
void TFreeSlots::Reset(uint32_t count) {
  FLeaf.assign((count + 63) / 64, 0);
  FMid.assign((FLeaf.size() + 63) / 64, 0);
  FTop = 0;
  for (uint32_t i = 0; i < count; ++i) Release(i);
}

// Follows the lowest set bit down the levels. If slot 70 is the lowest free one, the top gives m =
// 0, the middle word gives l = 1 and the leaf bit 6, so i = 64 + 6 = 70. Returns -1 when nothing
// is free.
int64_t TFreeSlots::TakeLowest() {
  if (!FTop) return -1;
  const size_t m = size_t(std::countr_zero(FTop));
  const size_t l = m * 64 + size_t(std::countr_zero(FMid[m]));
  const size_t i = l * 64 + size_t(std::countr_zero(FLeaf[l]));
  FLeaf[l] &= ~(uint64_t(1) << (i % 64));
  // A summary bit is cleared only when the word below it has run empty; clearing it sooner would
  // hide free slots, and leaving it set would send countr_zero to an empty word.
  if (!FLeaf[l]) {
    FMid[m] &= ~(uint64_t(1) << (l % 64));
    if (!FMid[m]) FTop &= ~(uint64_t(1) << m);
  }
  return int64_t(i);
}

// Sets the bit on all three levels whatever they held, so releasing a free slot again changes
// nothing. The caller must have checked the index.
void TFreeSlots::Release(uint32_t i) {
  FLeaf[i / 64] |= uint64_t(1) << (i % 64);
  FMid[i / 4096] |= uint64_t(1) << ((i / 64) % 64);
  FTop |= uint64_t(1) << (i / 4096);
}

namespace {

TObjectPtr MakePen(TMetafilePenStyle style, TColor32 color) {
  auto p = std::make_shared<TPenObject>();
  p->Style = style;
  p->Color = color;
  return p;
}
TObjectPtr MakeBrush(TMetafileBrushStyle style, TColor32 color) {
  auto b = std::make_shared<TBrushObject>();
  b->Style = style;
  b->Color = color;
  return b;
}

// The twenty colours a device context's palette holds before a picture selects its own.
TObjectPtr DefaultPalette() {
  auto p = std::make_shared<TPaletteObject>();
  const uint32_t rgb[20] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                            0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
                            0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (uint32_t c : rgb) p->Entries.push_back(0xFF000000 | c);
  return p;
}

// A palette may hold at most this many entries; resizing past it is held to it.
constexpr uint32_t MaxPaletteEntries = 65536;

}  // namespace

// Built once on first use and shared by all playbacks, so these objects must not be modified. An
// index without an object, or past 19, gives null, which the selecting methods report as a damaged
// record.
TObjectPtr StockObject(uint32_t index) {
  static const std::array<TObjectPtr, 20> stock = [] {
    std::array<TObjectPtr, 20> s;
    s[0] = MakeBrush(TMetafileBrushStyle::Solid, clWhite32);
    s[1] = MakeBrush(TMetafileBrushStyle::Solid, Color32(0xC0, 0xC0, 0xC0));
    s[2] = MakeBrush(TMetafileBrushStyle::Solid, Color32(0x80, 0x80, 0x80));
    s[3] = MakeBrush(TMetafileBrushStyle::Solid, Color32(0x40, 0x40, 0x40));
    s[4] = MakeBrush(TMetafileBrushStyle::Solid, clBlack32);
    s[5] = MakeBrush(TMetafileBrushStyle::Null, clBlack32);
    s[6] = MakePen(TMetafilePenStyle::Solid, clWhite32);
    s[7] = MakePen(TMetafilePenStyle::Solid, clBlack32);
    s[8] = MakePen(TMetafilePenStyle::Null, clBlack32);
    for (uint32_t i : {10u, 11u, 12u, 13u, 14u, 16u, 17u}) s[i] = std::make_shared<TFontObject>();
    s[DefaultPaletteStock] = DefaultPalette();
    s[18] = MakeBrush(TMetafileBrushStyle::Solid, clWhite32);
    s[19] = MakePen(TMetafilePenStyle::Solid, clBlack32);
    return s;
  }();
  return index < stock.size() ? stock[index] : nullptr;
}

}  // namespace metafile

// ---- coordinates ---------------------------------------------------------------------

void TMetafilePlayer::TImpl::UpdateTransform() {
  double kx = S.VEx / S.WEx, ky = S.VEy / S.WEy;
  if (S.MapMode == 7) {  // isotropic: one logical unit is as long on both axes
    // The smaller scale wins on both axes and each keeps its sign: 2 and -0.5 become 0.5 and -0.5.
    // The extents in S stay as they were set, so a change of one extent is judged against the true
    // value of the other.
    const double m = std::min(std::abs(kx), std::abs(ky));
    kx = std::copysign(m, kx), ky = std::copysign(m, ky);
  }
  const double* w = S.World;
  M.A = Bsx * kx * w[0];
  M.C = Bsx * kx * w[2];
  M.E = Bsx * (kx * (w[4] - S.WOx) + S.VOx) + Bdx;
  M.B = Bsy * ky * w[1];
  M.D = Bsy * ky * w[3];
  M.F = Bsy * (ky * (w[5] - S.WOy) + S.VOy) + Bdy;
}

// Fixed map modes give their extents from the reference device.
void TMetafilePlayer::TImpl::SetMapMode(int32_t mode) {
  if (mode < 1 || mode > 8) return;
  S.MapMode = mode;
  if (!Emf) {
    if (mode != 7) S.MapMode = 8;  // a Windows metafile plays into the frame whatever it asks
    UpdateTransform();
    return;
  }
  const TPoint px = Picture.DevicePixels();
  const double mmX = Picture.DeviceWidthMm(), mmY = Picture.DeviceHeightMm();
  double units = 0;  // logical units per millimetre
  switch (mode) {
    case 2: units = 10; break;
    case 3: units = 100; break;
    case 4: units = 100 / 25.4; break;
    case 5: units = 1000 / 25.4; break;
    case 6: units = 1440 / 25.4; break;
  }
  if (mode == 1) {
    S.WEx = S.WEy = S.VEx = S.VEy = 1;
  } else if (units > 0) {
    // The negative viewport height makes y grow upwards in the metric and English modes.
    S.WEx = mmX * units, S.WEy = mmY * units, S.VEx = px.X, S.VEy = -px.Y;
  }
  UpdateTransform();
}

void TMetafilePlayer::TImpl::SetWorld(const TReader& r, uint64_t at, uint32_t mode) {
  double x[6];
  for (int i = 0; i < 6; ++i) x[i] = r.F32(at + 4 * i);
  if (mode == 1) {
    // Mode 1 resets to the identity, so the six values read from the record play no part.
    const double id[6] = {1, 0, 0, 1, 0, 0};
    std::copy(id, id + 6, S.World);
    UpdateTransform();
    return;
  }
  for (double v : x)
    if (!std::isfinite(v)) return;
  if (x[0] * x[3] - x[1] * x[2] == 0) return;  // a singular transform is refused
  double* w = S.World;
  double out[6];
  // Mode 2 applies the new transform before the current one, mode 3 after it. With a current scale
  // of 2 and a new shift of 10, x = 1 becomes (1 + 10) * 2 = 22 in mode 2 and 1 * 2 + 10 = 12 in
  // mode 3. Modes 4 and 0 replace the current transform.
  if (mode == 2) MultiplyAffine(x, w, out);
  else if (mode == 3) MultiplyAffine(w, x, out);
  else if (mode == 4 || mode == 0) std::copy(x, x + 6, out);
  else return;
  // Checked again on the result: the product of two invertible transforms can still underflow to a
  // singular one or overflow. The world transform is written only after this, so a refused record
  // leaves it untouched.
  const double det = out[0] * out[3] - out[1] * out[2];
  if (det == 0 || !std::isfinite(det)) return;
  std::copy(out, out + 6, w);
  UpdateTransform();
}

// A zero extent is refused because UpdateTransform divides by the window extent and a zero
// viewport would flatten the picture to a line. The fixed map modes keep the extents SetMapMode
// gave them.
void TMetafilePlayer::TImpl::SetExtent(bool window, double x, double y) {
  if (x == 0 || y == 0 || !std::isfinite(x) || !std::isfinite(y)) return;  // refused
  if (S.MapMode != 7 && S.MapMode != 8) return;
  if (window) S.WEx = x, S.WEy = y;
  else S.VEx = x, S.VEy = y;
  UpdateTransform();
}

// Multiplies before dividing: an extent of 200 scaled by 3 / 2 becomes 300. A zero numerator
// yields a zero extent, which SetExtent refuses.
void TMetafilePlayer::TImpl::ScaleExtent(bool window, double xn, double xd, double yn, double yd) {
  if (xd == 0 || yd == 0) return;
  const double ex = (window ? S.WEx : S.VEx) * xn / xd, ey = (window ? S.WEy : S.VEy) * yn / yd;
  SetExtent(window, ex, ey);
}

void TMetafilePlayer::TImpl::SaveDC() {
  if (Saved.size() >= MaxSaveDepth) return;  // deeper nesting is refused
  // The copy shares pens, brushes, palette and clip mask with the running state. That holds
  // because CurrentClipMap hands out a fresh map for each change instead of editing the shared
  // one.
  Saved.push_back(S);
}

// A negative n counts back from the latest save, a positive one counts from the first. With three
// states saved, -1 restores index 2 and 2 restores index 1. The restored state and those saved
// after it are dropped; zero or a level that does not exist is ignored.
void TMetafilePlayer::TImpl::RestoreDC(int32_t n) {
  int64_t target;
  if (n < 0) target = int64_t(Saved.size()) + n;
  else target = n - 1;
  if (n == 0 || target < 0 || target >= int64_t(Saved.size())) return;
  S = Saved[size_t(target)];
  Saved.resize(size_t(target));
  UpdateTransform();
}

// ---- colours and palettes -------------------------------------------------------------

const std::vector<TColor32>& TMetafilePlayer::TImpl::PaletteEntries() const {
  return static_cast<const TPaletteObject&>(*S.Palette).Entries;
}

// PALETTEINDEX(i) (high byte 1) names an entry of the selected palette, as an index past
// its end names the first; every other form gives its RGB value (PALETTERGB, high byte
// 2, asks for the entry nearest to it, which on a true-colour target is that colour).
TColor32 TMetafilePlayer::TImpl::ColorOf(uint32_t colorRef) const {
  if ((colorRef >> 24) != 1) return FromColorRef(colorRef);
  const auto& entries = PaletteEntries();
  const uint32_t i = colorRef & 0xFFFF;
  return entries.empty() ? clBlack32 : i < entries.size() ? entries[i] : entries[0];
}

// Null means there is no palette that may be changed; SetPaletteEntries and the resize record both
// accept that.
TPaletteObject* TMetafilePlayer::TImpl::SelectedPalette() {
  // The stock palette is shared by every playback and never changes.
  if (S.Palette == StockObject(DefaultPaletteStock)) return nullptr;
  return static_cast<TPaletteObject*>(S.Palette.get());
}

// Entries as both formats store them, PALETTEENTRY: red, green, blue and a flags byte.
TObjectPtr TMetafilePlayer::TImpl::ReadPalette(const TReader& r, uint64_t at, uint32_t count) {
  auto palette = std::make_shared<TPaletteObject>();
  // Sized before the entries are copied, because SetPaletteEntries writes only within the existing
  // size.
  palette->Entries.resize(std::min(count, MaxPaletteEntries), clBlack32);
  SetPaletteEntries(palette.get(), r, at, 0, count);
  return palette;
}

void TMetafilePlayer::TImpl::SetPaletteEntries(TPaletteObject* palette, const TReader& r, uint64_t at,
                                              uint32_t start, uint32_t count) {
  // Taken before the null test, so that the record's count is held against its size even when
  // there is no palette to change.
  const uint8_t* p = r.Block(at, count, 4);
  if (!palette) return;
  // Entries past the palette's size are left out: only resizing grows it.
  auto& e = palette->Entries;
  if (start >= e.size()) return;
  // Cut to what is left after start: 20 entries from index 10 into a palette of 16 change 6. The
  // test above keeps the subtraction from wrapping. The flags byte of an entry is not used.
  count = std::min<uint32_t>(count, uint32_t(e.size()) - start);
  for (uint32_t i = 0; i < count; ++i) e[start + i] = Color32(p[4 * i], p[4 * i + 1], p[4 * i + 2]);
}

void TMetafilePlayer::TImpl::SelectPalette(uint32_t index) {
  // The high bit marks a stock object in an EMF only. obj is a copy of the pointer, so the move
  // below does not empty the table's slot.
  TObjectPtr obj = Emf && (index & 0x80000000u) ? StockObject(index & 0x7FFFFFFFu) : Slot(index);
  if (!obj) throw TBadRecord{};
  // An object of another kind is ignored, whereas an empty slot counts as a damaged record.
  if (obj->Kind == TObject::kPalette) S.Palette = std::move(obj);
}

// ---- objects -------------------------------------------------------------------------

TObjectPtr& TMetafilePlayer::TImpl::Slot(uint32_t index) {
  if (index >= Objects.size()) throw TBadRecord{};
  return Objects[index];
}

// An EMF names the slot it creates into. Replacing an object that is still selected is harmless to
// the selection, since S holds its own share.
void TMetafilePlayer::TImpl::Store(uint32_t index, TObjectPtr object) {
  if (Emf && index == 0) throw TBadRecord{};  // the picture's own handle
  Slot(index) = std::move(object);
}

// A WMF record does not name a slot: the new object takes the lowest free one, and later records
// count on that. After three creations in slots 0 to 2 and a deletion of 1, the next object goes
// into 1. A creating record must therefore take exactly one slot, or the indices after it would
// shift.
void TMetafilePlayer::TImpl::StoreFree(TObjectPtr object) {
  const int64_t slot = FreeSlots.TakeLowest();
  if (slot < 0) throw TBadRecord{};
  Objects[size_t(slot)] = std::move(object);
}

void TMetafilePlayer::TImpl::DeleteWmfObject(uint32_t index) {
  // Slot comes first because it throws on an index out of range, which Release does not check. A
  // deleted object that is still selected stays alive through S.
  Slot(index).reset();
  FreeSlots.Release(index);
}

// The object's kind decides which selection it replaces, so one record serves for all of them. A
// null object, stock or from the table, is a damaged record.
void TMetafilePlayer::TImpl::Select(uint32_t index) {
  TObjectPtr obj;
  if (Emf && (index & 0x80000000u)) {
    obj = StockObject(index & 0x7FFFFFFFu);
    if (!obj) throw TBadRecord{};
  } else {
    obj = Slot(index);
    if (!obj) throw TBadRecord{};
  }
  switch (obj->Kind) {
    case TObject::kPen: S.Pen = obj; break;
    case TObject::kBrush: S.Brush = obj; break;
    case TObject::kFont: S.Font = obj; break;
    case TObject::kRegion: {  // selecting a region sets the clip (Windows metafiles)
      const auto& rg = static_cast<const TRegionObject&>(*obj);
      // The region is turned into coverage here, under the mapping in force at this moment, and
      // replaces the clip. Changing the mapping later does not move it, and selecting it again
      // builds and charges a new mask.
      CombineClip(RegionCoverage(rg.Rects), 5);
      break;
    }
    case TObject::kPalette: S.Palette = obj; break;
    default: break;
  }
}

TObjectPtr TMetafilePlayer::TImpl::ReadLogBrush(uint32_t style, uint32_t color, uint32_t hatch) {
  auto b = std::make_shared<TBrushObject>();
  b->Color = ColorOf(color);
  switch (style) {
    case 0: b->Style = TMetafileBrushStyle::Solid; break;
    case 1: b->Style = TMetafileBrushStyle::Null; break;
    case 2:
      b->Style = TMetafileBrushStyle::Hatched;
      // Hatches run from 0 to 5; a larger number is held to 5 so that the cast stays within them.
      b->Hatch = THatch(std::min<uint32_t>(hatch, 5));
      break;
    default: b->Style = TMetafileBrushStyle::Solid; break;
  }
  return b;
}

// The style word packs several fields: 0x12201 is a dash (1) with butt caps (0x200), mitre joins
// (0x2000) and the geometric bit (0x10000). Caps, joins and that bit are read for extended pens
// only; others keep the defaults of TPenObject. Kinds above 6 become solid here, and ExtPen then
// works out its own two, 7 and 8.
TObjectPtr TMetafilePlayer::TImpl::MakePenObject(uint32_t style, double width, uint32_t color, bool extended) {
  auto p = std::make_shared<TPenObject>();
  const uint32_t kind = style & 0xF;
  p->Style = kind <= 6 ? TMetafilePenStyle(kind) : TMetafilePenStyle::Solid;
  if (p->Style == TMetafilePenStyle::InsideFrame) p->Style = TMetafilePenStyle::Solid;
  p->Width = std::abs(width);
  p->Color = ColorOf(color);
  if (extended) {
    p->Cosmetic = !(style & 0x10000);
    switch (style & 0xF00) {
      case 0x100: p->Cap = lcSquare; break;
      case 0x200: p->Cap = lcButt; break;
      default: p->Cap = lcRound; break;
    }
    switch (style & 0xF000) {
      case 0x1000: p->Join = ljBevel; break;
      case 0x2000: p->Join = ljMiter; break;
      default: p->Join = ljRound; break;
    }
  }
  return p;
}

// An extended pen: its style, width and colour, the brush its lines are painted with
// (a hatch, or a pattern bitmap the record carries) and the dashes of a style of its own.
TObjectPtr TMetafilePlayer::TImpl::ExtPen(const TReader& r) {
  constexpr uint32_t PS_USERSTYLE = 7, PS_ALTERNATE = 8;
  constexpr uint32_t BS_NULL = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERN = 5, BS_DIBPATTERNPT = 6;
  const uint32_t style = r.U32(28), brushStyle = r.U32(36), hatch = r.U32(44);
  auto obj = MakePenObject(style, r.S32(32), r.U32(40), true);
  auto& pen = static_cast<TPenObject&>(*obj);
  switch (brushStyle) {
    case BS_NULL: pen.Style = TMetafilePenStyle::Null; break;
    case BS_HATCHED:
      pen.Paint = TMetafileBrushStyle::Hatched;
      pen.Hatch = THatch(std::min<uint32_t>(hatch, 5));
      break;
    case BS_PATTERN: case BS_DIBPATTERN: case BS_DIBPATTERNPT: {
      const uint32_t offBmi = r.U32(12), cbBmi = r.U32(16), offBits = r.U32(20), cbBits = r.U32(24);
      if (cbBmi == 0) break;  // no bitmap: the pen's colour
      // The colour usage of a DIB pattern rides in the hatch field.
      auto bitmap = ReadDib(r, offBmi, cbBmi, offBits, cbBits, nullptr, brushStyle == BS_PATTERN ? 0 : hatch);
      // The bit count is at offset 14 only in headers of 16 bytes or more, so both the block's
      // size and the header's own size are tested before it is read. ReadDib has already gone
      // through the same block by then.
      const bool mono = brushStyle == BS_PATTERN && cbBmi >= 16 && Le32(r.P + offBmi) >= 16 && Le16(r.P + offBmi + 14) == 1;
      // The brush is only a go-between: PatternBrush prepares the bitmap and the pen takes it
      // over.
      auto brush = std::static_pointer_cast<TBrushObject>(PatternBrush(std::move(bitmap), mono));
      pen.Paint = TMetafileBrushStyle::Pattern;
      pen.Pattern = brush->OwnPattern;
      break;
    }
    default: break;
  }
  const uint32_t kind = style & 0xF;
  if (kind == PS_ALTERNATE) {
    pen.Style = TMetafilePenStyle::Dot;
    pen.Cosmetic = true;
    // One unit on, one unit off; the dashes are given here because the record carries none for
    // this style.
    pen.UserDashes = {1, 1};
  } else if (kind == PS_USERSTYLE) {
    // At most sixteen entries, as the device takes them; an odd count repeats once more
    // so that dashes and gaps swap on the second round.
    const uint32_t n = std::min<uint32_t>(r.U32(48), 16);
    const uint8_t* p = r.Block(52, n, 4);
    double sum = 0;
    for (uint32_t i = 0; i < n; ++i) sum += Le32(p + 4 * i);
    // Added up as a double, so sixteen large entries cannot wrap. Without entries, or with nothing
    // but zeros, there is no pattern to step through and the pen keeps the style it has.
    if (n && sum > 0) {
      for (uint32_t i = 0; i < n; ++i) pen.UserDashes.push_back(float(std::min<uint32_t>(Le32(p + 4 * i), 1u << 20)));
      if (n % 2) pen.UserDashes.insert(pen.UserDashes.end(), pen.UserDashes.begin(), pen.UserDashes.end());
      pen.Style = TMetafilePenStyle::Dash;
    }
  }
  return obj;
}

TObjectPtr TMetafilePlayer::TImpl::MakeFont(double height, double width, double escapement, int32_t weight,
                                            bool italic, bool underline, bool strikeOut, std::string face) {
  auto f = std::make_shared<TFontObject>();
  f->Height = height;
  f->Width = std::abs(width);
  f->Escapement = escapement;
  // Weight is reduced to a yes or no: 400 is regular, 700 is bold. The height keeps its sign,
  // while the width loses it.
  f->Bold = weight >= 600;
  f->Italic = italic;
  f->Underline = underline;
  f->StrikeOut = strikeOut;
  f->Face = std::move(face);
  return f;
}

namespace {

// Stops at the zero byte, at max or at the end of the record, so a record may end with its name.
// Bytes from 0x80 up are dropped, as their meaning depends on a character set that is not
// consulted here.
std::string AnsiName(const TReader& r, uint64_t at, size_t max) {
  std::string s;
  for (size_t i = 0; i < max && at + i < r.Size; ++i) {
    const uint8_t c = r.P[at + i];
    if (!c) break;
    if (c < 0x80) s.push_back(char(c));
  }
  return s;
}

// Converts up to 32 UTF-16 units to UTF-8; a name that fills the field needs no terminating zero.
// U+00E9 takes the two-byte branch and becomes C3 A9.
std::string WideName(const TReader& r, uint64_t at) {
  std::string face;
  for (int i = 0; i < 32; ++i) {
    const char16_t c = r.U16(at + 2 * i);
    if (!c) break;
    if (c < 0x80) face.push_back(char(c));
    else if (c < 0x800) face.push_back(char(0xC0 | (c >> 6))), face.push_back(char(0x80 | (c & 0x3F)));
    else face.push_back(char(0xE0 | (c >> 12))), face.push_back(char(0x80 | ((c >> 6) & 0x3F))),
        face.push_back(char(0x80 | (c & 0x3F)));
  }
  return face;
}

}  // namespace

// ---- clipping ------------------------------------------------------------------------

// Room for sixteen masks of the target (of a 512 x 512 one when it is smaller): a
// picture holding more clips of its own at once than that fails there.
int64_t TMetafilePlayer::TImpl::MaskRoom() const { return 16 * std::max(TargetArea(), MetafileMinimumBudgetArea); }

std::shared_ptr<TByteMap> TMetafilePlayer::TImpl::NewMask() {
  const int64_t bytes = TargetArea();
  // Room and budget are both tested before the map is allocated, and MaskBytes grows only once it
  // exists, so a failure at any of these steps leaves the count right.
  if (MaskBytes + bytes > MaskRoom()) throw TBadRecord{};
  // Taking, clearing and copying a mask of the whole target costs as much as filling
  // it a few times over.
  Charge(MaskCost * bytes);
  auto map = std::make_unique<TByteMap>(Target.Width(), Target.Height());
  MaskBytes += bytes;
  int64_t* held = &MaskBytes;  // declared before every holder of a mask, so it outlives them
  // The deleter gives the bytes back when the last holder lets go, be it the current state, a
  // saved one or a local. Masks shared between saved states are thus counted once.
  return std::shared_ptr<TByteMap>(map.release(), [held, bytes](TByteMap* m) {
    *held -= bytes;
    delete m;
  });
}

// Coverage of contours over the whole target.
std::shared_ptr<TByteMap> TMetafilePlayer::TImpl::CoverageOf(const TArrayOfArrayOfFloatPoint& contours,
                                                             TPolyFillMode mode) {
  auto map = NewMask();
  // BoundsOf limits its box to S.ClipRect, so the clip is widened to the whole target for this
  // call. Otherwise an area joined to the clip or replacing it would lack the parts outside the
  // present one.
  const TRect keep = S.ClipRect;
  S.ClipRect = Target.BoundsRect();
  const TRect box = BoundsOf(contours);
  S.ClipRect = keep;
  // A shape with no pixels on the target gives a clear map, so intersecting with it or copying it
  // clips everything away.
  if (box.IsEmpty()) return map;
  Charge(AreaOf(box));
  TBitmap32 layer;
  CoverLayer(layer, contours, box, mode);
  for (int32_t y = 0; y < box.Height(); ++y) {
    uint8_t* row = map->ScanLine(box.Top + y) + box.Left;
    const TColor32* src = layer.ScanLine(y);
    // The layer is only as large as the box, hence the shifted row and column; the alpha it was
    // drawn with is the coverage.
    for (int32_t x = 0; x < box.Width(); ++x) row[x] = uint8_t(src[x] >> 24);
  }
  return map;
}

// The clip as a coverage map (materialising a rectangle clip).
std::shared_ptr<TByteMap> TMetafilePlayer::TImpl::CurrentClipMap() {
  auto map = NewMask();
  if (S.ClipMask) std::copy_n(S.ClipMask->Bits(), int64_t(map->Width()) * map->Height(), map->Bits());
  if (!S.ClipMask) {
    for (int32_t y = S.ClipRect.Top; y < S.ClipRect.Bottom; ++y)
      std::fill_n(map->ScanLine(y) + S.ClipRect.Left, S.ClipRect.Width(), uint8_t(255));
  } else {  // the mask, cleared outside the rectangle
    const int32_t w = map->Width(), h = map->Height();
    // The right edge is clamped to no less than the left, so both fill counts below stay at zero
    // or more; an empty rectangle clears the whole row.
    const int32_t l = std::clamp(S.ClipRect.Left, 0, w), r = std::clamp(S.ClipRect.Right, l, w);
    const int32_t t = std::clamp(S.ClipRect.Top, 0, h), b = std::clamp(S.ClipRect.Bottom, t, h);
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = map->ScanLine(y);
      if (y < t || y >= b) {
        std::fill_n(row, w, uint8_t(0));
        continue;
      }
      std::fill_n(row, l, uint8_t(0));
      std::fill_n(row + r, w - r, uint8_t(0));
    }
  }
  return map;
}

// Combines the clip with a new area: 1 and, 2 or, 3 xor, 4 diff, 5 copy.
void TMetafilePlayer::TImpl::CombineClip(const std::shared_ptr<TByteMap>& area, uint32_t mode) {
  if (mode < 1 || mode > 5) return;
  if (mode == 5) {
    // The area is shared, not copied, and must not be written to afterwards. The rectangle opens
    // to the whole target because the mask now describes the clip by itself.
    S.ClipMask = area;
    S.ClipRect = Target.BoundsRect();
    return;
  }
  auto clip = CurrentClipMap();
  const int64_t n = int64_t(clip->Width()) * clip->Height();
  uint8_t* c = clip->Bits();
  const uint8_t* a = area->Bits();
  // Both maps come from NewMask and so have the same size, which lets one flat loop do. Coverage
  // is combined as a fraction of 255 to keep soft edges: clip 255 and area 64 give 64 for and, 255
  // for or, 191 for xor and 191 for diff.
  auto each = [&](auto op) {
    for (int64_t i = 0; i < n; ++i) c[i] = uint8_t(op(uint32_t(c[i]), uint32_t(a[i])));
  };
  switch (mode) {
    case 1: each([](uint32_t x, uint32_t y) { return MulDiv255(x, y); }); break;
    case 2: each([](uint32_t x, uint32_t y) { return std::max(x, y); }); break;
    case 3: each([](uint32_t x, uint32_t y) { return x > y ? x - y : y - x; }); break;
    case 4: each([](uint32_t x, uint32_t y) { return MulDiv255(x, 255 - y); }); break;
  }
  S.ClipMask = std::move(clip);
  S.ClipRect = Target.BoundsRect();
}

void TMetafilePlayer::TImpl::IntersectClip(double l, double t, double r, double b, bool exclude) {
  // Without rotation or shear the rectangle stays upright in the target and can be handled in
  // whole pixels.
  if (M.B == 0 && M.C == 0) {
    const TFloatPoint p = Map(l, t), q = Map(r, b);
    // A mirrored axis swaps the corners, so they are sorted again after mapping.
    const TRect rect{RoundPixel(std::min(p.X, q.X)), RoundPixel(std::min(p.Y, q.Y)), RoundPixel(std::max(p.X, q.X)),
                     RoundPixel(std::max(p.Y, q.Y))};
    if (!exclude) {  // an upright rectangle stays a rectangle clip
      S.ClipRect = IntersectOf(S.ClipRect, rect);
      return;
    }
    // Cut out of the clip as a map: its pixels cleared.
    auto clip = CurrentClipMap();
    // The rectangle may reach past the bitmap, and the fill below writes straight into the rows,
    // so it is cut to the target first.
    const TRect cut = IntersectOf(rect, Target.BoundsRect());
    for (int32_t y = cut.Top; y < cut.Bottom; ++y) std::fill_n(clip->ScanLine(y) + cut.Left, cut.Width(), uint8_t(0));
    S.ClipMask = std::move(clip);
    S.ClipRect = Target.BoundsRect();
    return;
  }
  // A turned rectangle is no longer upright, so its four corners go through coverage: 4 takes it
  // out of the clip, 1 keeps what lies inside.
  CombineClip(CoverageOf({{Map(l, t), Map(r, t), Map(r, b), Map(l, b)}}, pfWinding), exclude ? 4 : 1);
}

TArrayOfArrayOfFloatPoint TMetafilePlayer::TImpl::RegionContours(const std::vector<TFloatRect>& rects) const {
  TArrayOfArrayOfFloatPoint contours;
  contours.reserve(rects.size());
  for (const TFloatRect& q : rects)
    contours.push_back({Map(q.Left, q.Top), Map(q.Right, q.Top), Map(q.Right, q.Bottom), Map(q.Left, q.Bottom)});
  return contours;
}

std::shared_ptr<TByteMap> TMetafilePlayer::TImpl::RegionCoverage(const std::vector<TFloatRect>& rects, bool device) {
  if (!device) return CoverageOf(RegionContours(rects), pfWinding);  // region rectangles do not overlap
  TArrayOfArrayOfFloatPoint contours;
  // Device units have already been through the picture's own mapping, so only the placement on the
  // target applies: with scale 0.5 and offset 10, x = 100 lands on 60. The clamp keeps far-off
  // coordinates within the range used for contours.
  auto dev = [&](double x, double y) {
    return TFloatPoint{float(std::clamp(x * Bsx + Bdx, -MaxCoord, MaxCoord)),
                       float(std::clamp(y * Bsy + Bdy, -MaxCoord, MaxCoord))};
  };
  for (const TFloatRect& r : rects)
    contours.push_back({dev(r.Left, r.Top), dev(r.Right, r.Top), dev(r.Right, r.Bottom), dev(r.Left, r.Bottom)});
  return CoverageOf(contours, pfWinding);
}

// An EMF region (RGNDATA) at at of cb bytes: its rectangles.
std::vector<TFloatRect> TMetafilePlayer::TImpl::ReadRegion(const TReader& r, uint64_t at, uint64_t cb) {
  if (cb < 32) throw TBadRecord{};
  r.Need(at + cb);
  const uint32_t count = r.U32(at + 8);
  // Reckoned in 64 bits so that a huge count cannot wrap, and tested before the vector is sized by
  // it. A block of 64 bytes holds at most two rectangles after its 32-byte header.
  if (uint64_t(count) * 16 + 32 > cb) throw TBadRecord{};
  const uint8_t* p = r.Block(at + 32, count, 16);
  std::vector<TFloatRect> rects(count);
  for (uint32_t i = 0; i < count; ++i)
    rects[i] = {float(LeS32(p + 16 * i)), float(LeS32(p + 16 * i + 4)), float(LeS32(p + 16 * i + 8)),
                float(LeS32(p + 16 * i + 12))};
  return rects;
}

// Null for an empty slot or an object of another kind; an index outside the table still throws
// from Slot.
TRegionObject* TMetafilePlayer::TImpl::RegionAt(uint32_t index) {
  const TObjectPtr& obj = Slot(index);
  return obj && obj->Kind == TObject::kRegion ? static_cast<TRegionObject*>(obj.get()) : nullptr;
}

TObjectPtr TMetafilePlayer::TImpl::WmfRegion(const TReader& r) {
  constexpr uint64_t P = 6;
  auto region = std::make_shared<TRegionObject>();
  // The header: the chain link, the object type, the object count, the size, the number
  // of scans, the most points in one scan, the bounds.
  const uint16_t scans = r.U16(P + 10);
  uint64_t at = P + 22;
  for (uint16_t i = 0; i < scans; ++i) {
    const uint16_t count = r.U16(at);
    const double top = r.S16(at + 2), bottom = r.S16(at + 4);
    // The count is of x coordinates, taken as left and right pairs, so an odd one cannot be right.
    if (count % 2) throw TBadRecord{};
    const uint8_t* p = r.Block(at + 6, count, 2);
    for (uint16_t k = 0; k + 1 < count; k += 2)
      region->Rects.push_back({float(LeS16(p + 2 * k)), float(top), float(LeS16(p + 2 * k + 2)), float(bottom)});
    // A scan is its count, top and bottom (6 bytes), the x values, and the count once more (2
    // bytes): two values make 6 + 4 + 2 = 12.
    at += 6 + 2 * uint64_t(count) + 2;
  }
  if (region->Rects.empty() && r.Size >= P + 22) {  // no scans: the bounding box
    region->Rects.push_back({float(r.S16(P + 14)), float(r.S16(P + 16)), float(r.S16(P + 18)), float(r.S16(P + 20))});
  }
  return region;
}

// ---- records -------------------------------------------------------------------------

bool TMetafilePlayer::TImpl::EmfState(uint32_t type, const TReader& r) {
  switch (type) {
    case EMR_SETWINDOWEXTEX: SetExtent(true, r.S32(8), r.S32(12)); break;
    case EMR_SETVIEWPORTEXTEX: SetExtent(false, r.S32(8), r.S32(12)); break;
    case EMR_SETWINDOWORGEX: S.WOx = r.S32(8), S.WOy = r.S32(12), UpdateTransform(); break;
    case EMR_SETVIEWPORTORGEX: S.VOx = r.S32(8), S.VOy = r.S32(12), UpdateTransform(); break;
    case EMR_SCALEVIEWPORTEXTEX: ScaleExtent(false, r.S32(8), r.S32(12), r.S32(16), r.S32(20)); break;
    case EMR_SCALEWINDOWEXTEX: ScaleExtent(true, r.S32(8), r.S32(12), r.S32(16), r.S32(20)); break;
    case EMR_SETMAPMODE: SetMapMode(r.S32(8)); break;
    case EMR_SETBKMODE: S.BkMode = r.U32(8); break;
    case EMR_SETPOLYFILLMODE: S.FillMode = r.U32(8) == 2 ? pfWinding : pfAlternate; break;
    case EMR_SETROP2: {
      const uint32_t rop = r.U32(8);
      if (rop >= 1 && rop <= 16) S.Rop2 = rop;
      break;
    }
    case EMR_SETTEXTALIGN: S.TextAlign = r.U32(8); break;
    case EMR_SETTEXTCOLOR: S.TextColor = ColorOf(r.U32(8)); break;
    case EMR_SETBKCOLOR: S.BkColor = ColorOf(r.U32(8)); break;
    case EMR_SETARCDIRECTION: S.Clockwise = r.U32(8) == 2; break;
    case EMR_SAVEDC: SaveDC(); break;
    case EMR_RESTOREDC: RestoreDC(r.S32(8)); break;
    case EMR_SETWORLDTRANSFORM: SetWorld(r, 8, 4); break;
    // The mode follows the six floats: 8 + 24 = 32.
    case EMR_MODIFYWORLDTRANSFORM: SetWorld(r, 8, r.U32(32)); break;
    case EMR_SELECTOBJECT: Select(r.U32(8)); break;
    case EMR_DELETEOBJECT: {
      const uint32_t index = r.U32(8);
      if (index & 0x80000000u) break;  // stock objects stay
      // The slot is emptied, but an object still selected lives on in S and goes on drawing.
      Slot(index).reset();
      break;
    }
    case EMR_CREATEPEN: Store(r.U32(8), MakePenObject(r.U32(12), r.S32(16), r.U32(24), false)); break;
    case EMR_EXTCREATEPEN: Store(r.U32(8), ExtPen(r)); break;
    case EMR_CREATEBRUSHINDIRECT: Store(r.U32(8), ReadLogBrush(r.U32(12), r.U32(16), r.U32(20))); break;
    case EMR_CREATEDIBPATTERNBRUSHPT: case EMR_CREATEMONOBRUSH: {
      const bool mono = type == EMR_CREATEMONOBRUSH;
      // A monochrome brush takes the text and background colours whatever its table says.
      const uint32_t usage = mono ? 0 : r.U32(12);
      Store(r.U32(8), PatternBrush(ReadDib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28), nullptr, usage), mono));
      break;
    }
    case EMR_EXTCREATEFONTINDIRECTW:
      // The style bytes are read straight from the record, so its length is tested first; 104 is
      // the end of the face name, 40 + 64 bytes.
      r.Need(104);
      Store(r.U32(8), MakeFont(r.S32(12), r.S32(16), r.S32(20), r.S32(28), r.P[32] != 0, r.P[33] != 0, r.P[34] != 0,
                               WideName(r, 40)));
      break;
    case EMR_CREATEPALETTE: Store(r.U32(8), ReadPalette(r, 16, r.U16(14))); break;
    case EMR_SELECTPALETTE: SelectPalette(r.U32(8)); break;
    case EMR_SETPALETTEENTRIES: case EMR_RESIZEPALETTE: {
      const TObjectPtr& obj = Slot(r.U32(8));
      if (!obj || obj->Kind != TObject::kPalette) throw TBadRecord{};
      // Here the record names the palette by its slot, selected or not. Stock objects are not in
      // the table, so they cannot be reached this way.
      auto* palette = static_cast<TPaletteObject*>(obj.get());
      if (type == EMR_SETPALETTEENTRIES) SetPaletteEntries(palette, r, 20, r.U32(12), r.U32(16));
      else palette->Entries.resize(std::min(r.U32(12), MaxPaletteEntries), clBlack32);
      break;
    }
    case EMR_REALIZEPALETTE: break;  // the target holds true colour: nothing to map
    case EMR_EXCLUDECLIPRECT: case EMR_INTERSECTCLIPRECT:
      IntersectClip(r.S32(8), r.S32(12), r.S32(16), r.S32(20), type == EMR_EXCLUDECLIPRECT);
      break;
    case EMR_SELECTCLIPPATH: {
      const uint32_t mode = r.U32(8);
      // A path still being built cannot be a clip yet. A finished one is used up: it is cleared
      // once combined.
      if (InPath) break;
      TArrayOfArrayOfFloatPoint all;
      // The points go to CoverageOf as they stand, so the path already holds target coordinates
      // and is not mapped again.
      for (const TFigure& f : Path) all.push_back(f.Points);
      CombineClip(CoverageOf(all, S.FillMode), mode);
      Path.clear();
      break;
    }
    case EMR_EXTSELECTCLIPRGN: {
      const uint32_t cb = r.U32(8), mode = r.U32(12);
      if (cb == 0) {
        // With no region given, copy mode removes the clip altogether; other modes change nothing.
        if (mode == 5) S.ClipMask.reset(), S.ClipRect = Target.BoundsRect();
        break;
      }
      // The rectangles are in device units, so the world transform and the window mapping must not
      // be applied to them.
      CombineClip(RegionCoverage(ReadRegion(r, 16, cb), true), mode);
      break;
    }
    default: return false;
  }
  return true;
}

// Windows metafile parameters are stored last argument first, so y comes before x: the origin's y
// is at P and its x at P + 2. All coordinates here are signed 16-bit values.
bool TMetafilePlayer::TImpl::WmfState(uint16_t fn, const TReader& r) {
  constexpr uint64_t P = 6;  // the parameters follow the size and the function
  switch (fn) {
    case META_SAVEDC: SaveDC(); break;
    case META_RESTOREDC: RestoreDC(r.S16(P)); break;
    case META_SETBKMODE: S.BkMode = r.U16(P); break;
    case META_SETMAPMODE: SetMapMode(r.S16(P)); break;
    case META_SETROP2: {
      const uint16_t rop = r.U16(P);
      if (rop >= 1 && rop <= 16) S.Rop2 = rop;
      break;
    }
    case META_SETPOLYFILLMODE: S.FillMode = r.U16(P) == 2 ? pfWinding : pfAlternate; break;
    case META_SETTEXTALIGN: S.TextAlign = r.U16(P); break;
    case META_SETBKCOLOR: S.BkColor = ColorOf(r.U32(P)); break;
    case META_SETTEXTCOLOR: S.TextColor = ColorOf(r.U32(P)); break;
    case META_SETWINDOWORG: S.WOx = r.S16(P + 2), S.WOy = r.S16(P), UpdateTransform(); break;
    case META_SETWINDOWEXT: SetExtent(true, r.S16(P + 2), r.S16(P)); break;
    case META_SETVIEWPORTORG: S.VOx = r.S16(P + 2), S.VOy = r.S16(P), UpdateTransform(); break;
    case META_SETVIEWPORTEXT: SetExtent(false, r.S16(P + 2), r.S16(P)); break;
    case META_OFFSETWINDOWORG: S.WOx += r.S16(P + 2), S.WOy += r.S16(P), UpdateTransform(); break;
    case META_OFFSETVIEWPORTORG: S.VOx += r.S16(P + 2), S.VOy += r.S16(P), UpdateTransform(); break;
    // In reverse order again: y denominator at P, y numerator at P + 2, then the x pair.
    case META_SCALEWINDOWEXT: ScaleExtent(true, r.S16(P + 6), r.S16(P + 4), r.S16(P + 2), r.S16(P)); break;
    case META_SCALEVIEWPORTEXT: ScaleExtent(false, r.S16(P + 6), r.S16(P + 4), r.S16(P + 2), r.S16(P)); break;
    case META_EXCLUDECLIPRECT: case META_INTERSECTCLIPRECT:
      IntersectClip(r.S16(P + 6), r.S16(P + 4), r.S16(P + 2), r.S16(P), fn == META_EXCLUDECLIPRECT);
      break;
    case META_SELECTOBJECT: Select(r.U16(P)); break;
    case META_DELETEOBJECT: DeleteWmfObject(r.U16(P)); break;
    // The width is stored as a point, whose unused y fills P + 4, so the colour follows at P + 6.
    case META_CREATEPENINDIRECT: StoreFree(MakePenObject(r.U16(P), r.S16(P + 2), r.U32(P + 6), false)); break;
    case META_CREATEBRUSHINDIRECT: StoreFree(ReadLogBrush(r.U16(P), r.U32(P + 2), r.U16(P + 6))); break;
    case META_DIBCREATEPATTERNBRUSH: case META_CREATEPATTERNBRUSH: StoreFree(WmfPatternBrush(fn, r)); break;
    case META_CREATEFONTINDIRECT:
      // Only the fixed 18 bytes are required; AnsiName minds the record's end itself, so a
      // shortened name is accepted.
      r.Need(P + 18);
      StoreFree(MakeFont(r.S16(P), r.S16(P + 2), r.S16(P + 4), r.S16(P + 8), r.P[P + 10] != 0, r.P[P + 11] != 0,
                         r.P[P + 12] != 0, AnsiName(r, P + 18, 32)));
      break;
    case META_CREATEPALETTE: StoreFree(ReadPalette(r, P + 4, r.U16(P + 2))); break;
    case META_SELECTPALETTE: SelectPalette(r.U16(P)); break;
    // These change the selected palette.
    case META_SETPALENTRIES: case META_ANIMATEPALETTE:
      // Null for the stock palette: the record is still read, but nothing changes.
      SetPaletteEntries(SelectedPalette(), r, P + 4, r.U16(P), r.U16(P + 2));
      break;
    case META_RESIZEPALETTE:
      // A 16-bit size cannot exceed MaxPaletteEntries, so it needs no limit here.
      if (TPaletteObject* palette = SelectedPalette()) palette->Entries.resize(r.U16(P), clBlack32);
      break;
    case META_REALIZEPALETTE: break;
    case META_CREATEREGION: StoreFree(WmfRegion(r)); break;
    // Goes through Select, which sets the clip when the slot holds a region.
    case META_SELECTCLIPREGION: Select(r.U16(P)); break;
    default: return false;
  }
  return true;
}

}  // namespace orv
