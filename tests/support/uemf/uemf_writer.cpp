/*
 * Turns drawing calls into EMF and WMF records and hands the finished file back as bytes. A call
 * builds its record with a libuemf function, and Append checks it and passes it to the library's
 * track, which frees it. Objects are numbered by a handle table: the EMF writer compares that
 * number with the one the scene asked for, the WMF writer returns it to the caller. The
 * constructors write the header, so it comes first. Finish adds the end record, completes the
 * scratch file and reads it back, after which no more records may be added; the destructors remove
 * the file.
 */
#include "tests/support/uemf/uemf_writer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/files.h"

extern "C" {
#include <uemf.h>
#include <uwmf.h>
}

namespace orv::test {

namespace {

// The library writes its files through a FILE; the bytes come back from a scratch file.
std::string ScratchName(const char* ext) {
  // The process id keeps test programs running side by side apart, and the counter keeps the
  // writers within one program apart: process 4321 gets orvelle-uemf-4321-0.emf, then
  // orvelle-uemf-4321-1.wmf.
  static std::atomic<int> counter{0};
  return (std::filesystem::temp_directory_path() /
          ("orvelle-uemf-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ext))
      .string();
}

// Colours arrive as a COLORREF, red in the lowest byte: 0x336699 splits into red 0x99, green 0x66
// and blue 0x33. The top byte is dropped.
U_COLORREF Colour(uint32_t c) { return colorref3_set(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)); }
U_RECTL RectL(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
// WMF coordinates are 16 bits wide, and the casts do not check the range: 40000 would turn into
// -25536, so scenes must stay within -32768 to 32767.
U_RECT16 Rect16(const TRect& r) { return {int16_t(r.Left), int16_t(r.Top), int16_t(r.Right), int16_t(r.Bottom)}; }

// Taken from the full 32-bit points, before Points16 narrows them.
U_RECTL BoundsL(const std::vector<TPoint>& pts) { return RectL(BoundsOf(pts)); }

// Narrows without a range check, as Rect16 does.
std::vector<U_POINT16> Points16(const std::vector<TPoint>& pts) {
  std::vector<U_POINT16> out;
  for (const TPoint& p : pts) out.push_back(point16_set(int16_t(p.X), int16_t(p.Y)));
  return out;
}

U_POINTL PointL(int32_t x, int32_t y) { return point32_set(x, y); }
// Leaves points as they are; the bitmap records use it as the source's transform.
U_XFORM Identity() { return xform_set(1, 0, 0, 1, 0, 0); }

// Our DIB's header and colours as the library's BITMAPINFO: the same bytes.
struct TBmi {
  // Copies, because the library wants pointers it could write through and the caller's DIB is
  // const. Header() and Data() point into these vectors, so the object must live until the record
  // is built.
  std::vector<uint8_t> Info;
  std::vector<char> Bits;
  explicit TBmi(const TDib& dib) : Info(dib.Info()), Bits(dib.Bits.begin(), dib.Bits.end()) {}
  PU_BITMAPINFO Header() { return reinterpret_cast<PU_BITMAPINFO>(Info.data()); }
  uint32_t Size() const { return uint32_t(Bits.size()); }
  char* Data() { return Bits.data(); }
};

// A device bitmap as the library builds it: its header, then its rows.
struct TBm16 {
  // Owned here and allocated by the library with malloc, hence std::free in the destructor.
  // Copying is deleted because two owners would free the same block.
  U_BITMAP16* Bitmap;
  explicit TBm16(const TBitmap16& b)
      : Bitmap(U_BITMAP16_set(0, b.Width, b.Height, 2, b.BitsPixel, reinterpret_cast<const char*>(b.Bits.data()))) {
    // A throw here skips the destructor, which loses nothing as the pointer is null.
    if (!Bitmap) throw std::runtime_error("libuemf: U_BITMAP16_set built no bitmap");
  }
  ~TBm16() { std::free(Bitmap); }
  TBm16(const TBm16&) = delete;
  TBm16& operator=(const TBm16&) = delete;
};

// The library's file and table functions return 0 for success and another number for a failure.
void Check(int status, const char* what) {
  if (status) throw std::runtime_error(std::string("libuemf: ") + what + " failed");
}
// The record builders report failure by a null pointer instead; the argument's type picks between
// the two overloads.
void Check(const char* record, const char* what) {
  if (!record) throw std::runtime_error(std::string("libuemf: ") + what + " built no record");
}

}  // namespace

// ---------------------------------------------------------------------------------

struct TUemfEmfWriter::TImpl {
  std::string Name = ScratchName(".emf");
  // Null until emf_start and again after Finish, since emf_free clears the pointer it is given the
  // address of. The destructor relies on that to avoid freeing the track twice.
  EMFTRACK* Track = nullptr;
  EMFHANDLES* Handles = nullptr;
  // Set as the last step of Finish, so that later calls return the kept Bytes instead of ending
  // the file again.
  bool Finished = false;
  std::vector<uint8_t> Bytes;

  // Takes ownership of the record: with U_REC_FREE the library frees it once its bytes are in the
  // track, so a caller must neither free it nor use it afterwards. The null check comes first
  // because a builder's result is passed straight in. The text in what only names the record in
  // the exception.
  void Append(char* record, const char* what) {
    Check(record, what);
    Check(emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), Track, U_REC_FREE), what);
  }
  // The library gives the lowest free slot; the scene must have asked for that one.
  void Expect(uint32_t got, uint32_t wanted) {
    // With slots 1 and 2 taken, the library gives 3; a scene that asked for 4 fails here, rather
    // than leaving later selections to refer to another object.
    if (got != wanted)
      throw std::logic_error("libuemf gave object index " + std::to_string(got) + ", the scene asked for " +
                             std::to_string(wanted));
  }
};

// The track's buffer starts at 64 KiB and grows by 64 KiB, the handle table starts at 128 slots
// and grows by 128. The header record must be the first one appended; it carries no pixel format,
// no description and no OpenGL flag.
TUemfEmfWriter::TUemfEmfWriter(const TEmfHeaderInfo& h) : FImpl(std::make_unique<TImpl>()) {
  Check(emf_start(FImpl->Name.c_str(), 1 << 16, 1 << 16, &FImpl->Track), "emf_start");
  Check(emf_htable_create(128, 128, &FImpl->Handles), "emf_htable_create");
  FImpl->Append(U_EMRHEADER_set(RectL(h.Bounds), RectL(h.Frame), nullptr, 0, nullptr,
                                sizel_set(h.DevicePixels.X, h.DevicePixels.Y),
                                sizel_set(h.DeviceMillimetres.X, h.DeviceMillimetres.Y), 0),
                "header");
}

// Also serves a writer that was never finished, whose track is still there. The handle table is
// freed only here, as Finish leaves it. Removal takes an error code so that a file that cannot be
// removed does not throw out of a destructor.
TUemfEmfWriter::~TUemfEmfWriter() {
  if (FImpl->Track) emf_free(&FImpl->Track);
  if (FImpl->Handles) emf_htable_free(&FImpl->Handles);
  std::error_code ignored;
  std::filesystem::remove(FImpl->Name, ignored);
}

// The library picks the slot, writes it into both ih and the record, and Expect compares it with
// the scene's index before the record joins the file. A LOGPEN keeps its width in the point's x; y
// is not used.
void TUemfEmfWriter::CreatePen(uint32_t index, uint32_t style, int32_t width, uint32_t colour) {
  uint32_t ih = 0;
  char* rec = createpen_set(&ih, FImpl->Handles, logpen_set(style, U_POINT{width, 0}, Colour(colour)));
  FImpl->Expect(ih, index);
  FImpl->Append(rec, "createpen");
}

// The hatch only has a meaning for a hatched style; a solid brush ignores it.
void TUemfEmfWriter::CreateBrush(uint32_t index, uint32_t style, uint32_t colour, uint32_t hatch) {
  uint32_t ih = 0;
  char* rec = createbrushindirect_set(&ih, FImpl->Handles, logbrush_set(style, Colour(colour), int32_t(hatch)));
  FImpl->Expect(ih, index);
  FImpl->Append(rec, "createbrushindirect");
}

void TUemfEmfWriter::ExtCreatePen(uint32_t index, uint32_t style, uint32_t width, uint32_t colour,
                                  uint32_t brushStyle, uint32_t hatch) {
  // The final 0 and null say that the pen has no dash lengths of its own.
  PU_EXTLOGPEN elp = extlogpen_set(style, width, brushStyle, Colour(colour), int32_t(hatch), 0, nullptr);
  Check(reinterpret_cast<char*>(elp), "extlogpen");
  uint32_t ih = 0;
  // The nulls and the 0 stand for the bitmap of a patterned pen, which these pens do not have. The
  // record gets its own copy of elp, so elp can be freed before the record is appended.
  char* rec = extcreatepen_set(&ih, FImpl->Handles, nullptr, 0, nullptr, elp);
  std::free(elp);
  FImpl->Expect(ih, index);
  FImpl->Append(rec, "extcreatepen");
}

void TUemfEmfWriter::CreateFont(uint32_t index, int32_t height, const std::u16string& face, int32_t weight,
                                bool italic, int32_t escapement, int32_t width, bool underline, bool strikeOut) {
  // A LOGFONT holds 32 UTF-16 units including the terminating zero. At most 31 are copied, so the
  // last stays zero: a 40-unit name is cut to its first 31.
  std::vector<uint16_t> name(32, 0);
  for (size_t i = 0; i < face.size() && i < 31; ++i) name[i] = uint16_t(face[i]);
  // The escapement is passed twice, the second time as the orientation, so the characters turn
  // with their baseline. Both are in tenths of a degree: 900 makes text run upwards.
  U_LOGFONT lf = logfont_set(height, width, escapement, escapement, weight, italic, underline, strikeOut, U_DEFAULT_CHARSET,
                             U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH,
                             name.data());
  uint32_t ih = 0;
  char* rec = extcreatefontindirectw_set(&ih, FImpl->Handles, reinterpret_cast<const char*>(&lf), nullptr);
  FImpl->Expect(ih, index);
  FImpl->Append(rec, "extcreatefontindirectw");
}

void TUemfEmfWriter::SetTextColor(uint32_t colour) {
  FImpl->Append(U_EMRSETTEXTCOLOR_set(Colour(colour)), "settextcolor");
}
void TUemfEmfWriter::SetTextAlign(uint32_t align) { FImpl->Append(U_EMRSETTEXTALIGN_set(align), "settextalign"); }

void TUemfEmfWriter::SelectObject(uint32_t index) {
  FImpl->Append(selectobject_set(index, FImpl->Handles), "selectobject");
}

// The library takes the index by address, hence the local copy. Deleting frees the slot for reuse:
// with 1, 2 and 3 live, deleting 2 makes the next object number 2, and a scene's own numbering
// must follow that.
void TUemfEmfWriter::DeleteObject(uint32_t index) {
  uint32_t ih = index;
  FImpl->Append(deleteobject_set(&ih, FImpl->Handles), "deleteobject");
}

// Belongs before the extents: GDI ignores window and viewport extents unless the mode is isotropic
// or anisotropic.
void TUemfEmfWriter::SetMapMode(uint32_t mode) { FImpl->Append(U_EMRSETMAPMODE_set(mode), "setmapmode"); }
void TUemfEmfWriter::SetWindowOrg(int32_t x, int32_t y) {
  FImpl->Append(U_EMRSETWINDOWORGEX_set(point32_set(x, y)), "setwindoworg");
}
// In the isotropic mode GDI expects this before the viewport extent, which it then adjusts to keep
// both axes at one scale.
void TUemfEmfWriter::SetWindowExt(int32_t cx, int32_t cy) {
  FImpl->Append(U_EMRSETWINDOWEXTEX_set(sizel_set(cx, cy)), "setwindowext");
}
void TUemfEmfWriter::SetViewportOrg(int32_t x, int32_t y) {
  FImpl->Append(U_EMRSETVIEWPORTORGEX_set(point32_set(x, y)), "setviewportorg");
}
void TUemfEmfWriter::SetViewportExt(int32_t cx, int32_t cy) {
  FImpl->Append(U_EMRSETVIEWPORTEXTEX_set(sizel_set(cx, cy)), "setviewportext");
}
// Replaces the current transform rather than combining with it. A point maps to x' = M11*x + M21*y
// + Dx and y' = M12*x + M22*y + Dy: with (0, 1, -1, 0, 100, 0) the point (10, 20) lands on (80,
// 10).
void TUemfEmfWriter::SetWorldTransform(const TXForm& xf) {
  FImpl->Append(U_EMRSETWORLDTRANSFORM_set(xform_set(xf.M11, xf.M12, xf.M21, xf.M22, xf.Dx, xf.Dy)),
                "setworldtransform");
}
void TUemfEmfWriter::SaveDC() { FImpl->Append(U_EMRSAVEDC_set(), "savedc"); }
// A negative number counts back from the latest SaveDC, so -1 undoes just the last one.
void TUemfEmfWriter::RestoreDC(int32_t relative) { FImpl->Append(U_EMRRESTOREDC_set(relative), "restoredc"); }
void TUemfEmfWriter::SetPolyFillMode(uint32_t mode) {
  FImpl->Append(U_EMRSETPOLYFILLMODE_set(mode), "setpolyfillmode");
}
void TUemfEmfWriter::SetBkMode(uint32_t mode) { FImpl->Append(U_EMRSETBKMODE_set(mode), "setbkmode"); }
void TUemfEmfWriter::Rectangle(const TRect& box) { FImpl->Append(U_EMRRECTANGLE_set(RectL(box)), "rectangle"); }
void TUemfEmfWriter::Ellipse(const TRect& box) { FImpl->Append(U_EMRELLIPSE_set(RectL(box)), "ellipse"); }

// The points are stored in 16 bits, but the record's bounds stay 32-bit.
void TUemfEmfWriter::Polygon16(const std::vector<TPoint>& pts) {
  const std::vector<U_POINT16> p = Points16(pts);
  FImpl->Append(U_EMRPOLYGON16_set(BoundsL(pts), uint32_t(p.size()), p.data()), "polygon16");
}

// The first point starts the curve and each further segment takes three more, two controls and an
// end: 4 points make one segment, 7 make two. The count is not checked here.
void TUemfEmfWriter::PolyBezier16(const std::vector<TPoint>& pts) {
  const std::vector<U_POINT16> p = Points16(pts);
  FImpl->Append(U_EMRPOLYBEZIER16_set(BoundsL(pts), uint32_t(p.size()), p.data()), "polybezier16");
}

void TUemfEmfWriter::MoveTo(int32_t x, int32_t y) { FImpl->Append(U_EMRMOVETOEX_set(point32_set(x, y)), "moveto"); }
// Draws from the current position, which MoveTo or the previous LineTo left behind.
void TUemfEmfWriter::LineTo(int32_t x, int32_t y) { FImpl->Append(U_EMRLINETO_set(point32_set(x, y)), "lineto"); }
void TUemfEmfWriter::IntersectClipRect(const TRect& r) {
  FImpl->Append(U_EMRINTERSECTCLIPRECT_set(RectL(r)), "intersectcliprect");
}

// The mode decides what the colour means: either the border at which the fill stops, or the
// surface that it replaces.
void TUemfEmfWriter::ExtFloodFill(int32_t x, int32_t y, uint32_t colour, uint32_t mode) {
  FImpl->Append(U_EMREXTFLOODFILL_set(PointL(x, y), Colour(colour), mode), "extfloodfill");
}

void TUemfEmfWriter::PlgBlt(const std::array<TPoint, 3>& corners, const TRect& src, const TDib& dib) {
  TBmi image(dib);
  U_POINTL at[3];
  for (int i = 0; i < 3; ++i) at[i] = PointL(corners[size_t(i)].X, corners[size_t(i)].Y);
  // The three corners are where the source's top left, top right and bottom left go; the fourth
  // completes the parallelogram. For (0, 0), (10, 2) and (3, 8) it is (13, 10), and bounds taken
  // from three corners alone would end at 10 instead of 13.
  const TPoint fourth{corners[1].X + corners[2].X - corners[0].X, corners[1].Y + corners[2].Y - corners[0].Y};
  // White is the source's background colour, and the trailing nulls and 0 mean that there is no
  // mask bitmap.
  FImpl->Append(U_EMRPLGBLT_set(BoundsL({corners[0], corners[1], corners[2], fourth}), at,
                                PointL(src.Left, src.Top), PointL(src.Width(), src.Height()), Identity(),
                                Colour(0xFFFFFF), dib.Usage(), PointL(0, 0), 0, image.Header(), image.Size(),
                                image.Data(), nullptr, 0, nullptr),
                "plgblt");
}

void TUemfEmfWriter::AlphaBlend(const TRect& dest, const TRect& src, const TDib& dib, uint8_t constantAlpha,
                                uint8_t alphaFormat) {
  TBmi image(dib);
  // Zeroed first, which leaves the operation at source-over and the flags at 0. The library's
  // field for the alpha format is called Op.
  U_BLEND blend{};
  blend.Global = constantAlpha;
  blend.Op = alphaFormat;
  // Record bounds include their right and bottom edges, while our rectangles end one past them: a
  // destination from 10 to 30 has the bounds 10 to 29 but the width 20.
  FImpl->Append(U_EMRALPHABLEND_set(RectL({dest.Left, dest.Top, dest.Right - 1, dest.Bottom - 1}),
                                    PointL(dest.Left, dest.Top), PointL(dest.Width(), dest.Height()),
                                    PointL(src.Left, src.Top), PointL(src.Width(), src.Height()), Identity(),
                                    Colour(0xFFFFFF), dib.Usage(), blend, image.Header(), image.Size(), image.Data()),
                "alphablend");
}

void TUemfEmfWriter::TransparentBlt(const TRect& dest, const TRect& src, const TDib& dib, uint32_t key) {
  TBmi image(dib);
  // The key goes in as a plain number, not through Colour, in the same red-lowest layout; source
  // pixels of that colour are left undrawn. The bounds are inclusive, as in AlphaBlend.
  FImpl->Append(U_EMRTRANSPARENTBLT_set(RectL({dest.Left, dest.Top, dest.Right - 1, dest.Bottom - 1}),
                                        PointL(dest.Left, dest.Top), PointL(dest.Width(), dest.Height()),
                                        PointL(src.Left, src.Top), PointL(src.Width(), src.Height()), Identity(),
                                        Colour(0xFFFFFF), dib.Usage(), key, image.Header(), image.Size(),
                                        image.Data()),
                "transparentblt");
}

void TUemfEmfWriter::ExtTextOutW(TPoint ref, const std::u16string& text, uint32_t options, const TRect& clip,
                                 const std::vector<int32_t>& dx) {
  // Advances are counted per UTF-16 unit, so a character written as a surrogate pair needs two.
  // The check also keeps the library from reading past the end of dx.
  if (dx.size() != text.size()) throw std::invalid_argument("TUemfEmfWriter::ExtTextOutW: one advance a character");
  std::vector<uint16_t> chars(text.begin(), text.end());
  // A negative advance keeps its bit pattern: -3 becomes 0xFFFFFFFD.
  std::vector<uint32_t> advances(dx.begin(), dx.end());
  // The 2 is the size of a character in bytes.
  char* emrtext = emrtext_set(PointL(ref.X, ref.Y), uint32_t(chars.size()), 2, chars.data(), options, RectL(clip),
                              advances.data());
  Check(emrtext, "emrtext");
  // The bounds (0, 0, -1, -1) are an empty rectangle, right before left. The text block is copied
  // into the record, so it is freed here, apart from the record that Append hands over.
  char* rec = U_EMREXTTEXTOUTW_set(RectL({0, 0, -1, -1}), mf::GM_COMPATIBLE, 0, 0,
                                   reinterpret_cast<PU_EMRTEXT>(emrtext));
  std::free(emrtext);
  FImpl->Append(rec, "exttextoutw");
}

// Can be called again and returns the same bytes.
std::vector<uint8_t> TUemfEmfWriter::Finish() {
  if (!FImpl->Finished) {
    FImpl->Append(U_EMREOF_set(0, nullptr, FImpl->Track), "eof");
    // Must come before the file is read, which is complete only after this. The handle table goes
    // along because the EMF header states the number of handles.
    Check(emf_finish(FImpl->Track, FImpl->Handles), "emf_finish");
    emf_free(&FImpl->Track);
    FImpl->Bytes = ReadFile(FImpl->Name);
    FImpl->Finished = true;
  }
  return FImpl->Bytes;
}

// ---------------------------------------------------------------------------------

struct TUemfWmfWriter::TImpl {
  std::string Name = ScratchName(".wmf");
  WMFTRACK* Track = nullptr;
  WMFHANDLES* Handles = nullptr;
  bool Finished = false;
  std::vector<uint8_t> Bytes;

  // A size in inches adds a placeable header; null leaves it out. The header has an append
  // function of its own and must go in before any other record.
  void Start(U_PAIRF* size, unsigned dpi) {
    Check(wmf_start(Name.c_str(), 1 << 16, 1 << 16, &Track), "wmf_start");
    Check(wmf_htable_create(128, 128, &Handles), "wmf_htable_create");
    char* rec = U_WMRHEADER_set(size, dpi);
    Check(rec, "header");
    Check(wmf_header_append(reinterpret_cast<U_METARECORD*>(rec), Track, U_REC_FREE), "header");
  }
  // Takes ownership of the record, like its EMF counterpart.
  void Append(char* record, const char* what) {
    Check(record, what);
    Check(wmf_append(reinterpret_cast<U_METARECORD*>(record), Track, U_REC_FREE), what);
  }
  // A WMF creation record does not hold its index: a reader gives each new object the lowest free
  // slot. The caller therefore has to keep the number returned here for SelectObject and
  // DeleteObject.
  uint16_t Created(char* record, uint32_t ih, const char* what) {
    Append(record, what);
    return uint16_t(ih);
  }
};

TUemfWmfWriter::TUemfWmfWriter() : FImpl(std::make_unique<TImpl>()) { FImpl->Start(nullptr, 0); }

TUemfWmfWriter::TUemfWmfWriter(const TRect& box, uint16_t unitsPerInch) : FImpl(std::make_unique<TImpl>()) {
  // The check is needed because the library is given only a size, which could not carry another
  // origin.
  if (box.Left != 0 || box.Top != 0) throw std::invalid_argument("TUemfWmfWriter: the box must start at (0, 0)");
  // The library wants inches: a box 2880 by 1440 at 1440 units per inch is 2 by 1. The casts make
  // the division one of floats, so fractions survive.
  U_PAIRF size{float(box.Right) / unitsPerInch, float(box.Bottom) / unitsPerInch};
  FImpl->Start(&size, unitsPerInch);
}

TUemfWmfWriter::~TUemfWmfWriter() {
  if (FImpl->Track) wmf_free(&FImpl->Track);
  if (FImpl->Handles) wmf_htable_free(&FImpl->Handles);
  std::error_code ignored;
  std::filesystem::remove(FImpl->Name, ignored);
}

uint16_t TUemfWmfWriter::CreatePen(uint16_t style, int16_t width, uint32_t colour) {
  uint32_t ih = 0;
  // Built in its own statement so that ih is filled in before it is passed to Created; within one
  // argument list it could be read too early.
  char* rec = wcreatepenindirect_set(&ih, FImpl->Handles, U_PEN_set(style, uint16_t(width), Colour(colour)));
  return FImpl->Created(rec, ih, "createpenindirect");
}

uint16_t TUemfWmfWriter::CreateBrush(uint16_t style, uint32_t colour, uint16_t hatch) {
  uint32_t ih = 0;
  char* rec = wcreatebrushindirect_set(&ih, FImpl->Handles, U_WLOGBRUSH_set(style, Colour(colour), hatch));
  return FImpl->Created(rec, ih, "createbrushindirect");
}

uint16_t TUemfWmfWriter::CreateDibPatternBrush(const TBitmap16& bitmap) {
  // Kept in a local so that the bitmap outlives the builder call; its destructor frees it on
  // return, also when Created throws.
  TBm16 bm(bitmap);
  uint32_t ih = 0;
  char* rec = wcreatedibpatternbrush_srcbm16_set(&ih, FImpl->Handles, mf::DIB_RGB_COLORS, bm.Bitmap);
  return FImpl->Created(rec, ih, "dibcreatepatternbrush");
}

uint16_t TUemfWmfWriter::CreateFont(int16_t height, const std::string& face, int16_t weight, bool italic,
                                    int16_t escapement, bool underline, bool strikeOut) {
  // A copy, as the library takes a pointer to non-const characters. The face name is in 8-bit
  // characters here, not UTF-16 as in an EMF.
  std::string name = face;
  U_FONT* font = U_FONT_set(height, 0, escapement, escapement, weight, italic, underline, strikeOut, U_DEFAULT_CHARSET,
                            U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH,
                            name.data());
  Check(reinterpret_cast<char*>(font), "font");
  uint32_t ih = 0;
  char* rec = wcreatefontindirect_set(&ih, FImpl->Handles, font);
  std::free(font);
  return FImpl->Created(rec, ih, "createfontindirect");
}

void TUemfWmfWriter::SetTextColor(uint32_t colour) {
  FImpl->Append(U_WMRSETTEXTCOLOR_set(Colour(colour)), "settextcolor");
}

void TUemfWmfWriter::SetTextAlign(uint16_t align) { FImpl->Append(U_WMRSETTEXTALIGN_set(align), "settextalign"); }

void TUemfWmfWriter::SelectObject(uint16_t index) {
  FImpl->Append(wselectobject_set(index, FImpl->Handles), "selectobject");
}

// Frees the slot, so the next object created may get the same number again.
void TUemfWmfWriter::DeleteObject(uint16_t index) {
  uint32_t ih = index;
  FImpl->Append(wdeleteobject_set(&ih, FImpl->Handles), "deleteobject");
}

void TUemfWmfWriter::SetMapMode(uint16_t mode) { FImpl->Append(U_WMRSETMAPMODE_set(mode), "setmapmode"); }
void TUemfWmfWriter::SetWindowOrg(int16_t x, int16_t y) {
  FImpl->Append(U_WMRSETWINDOWORG_set(point16_set(x, y)), "setwindoworg");
}
void TUemfWmfWriter::SetWindowExt(int16_t cx, int16_t cy) {
  FImpl->Append(U_WMRSETWINDOWEXT_set(point16_set(cx, cy)), "setwindowext");
}
void TUemfWmfWriter::SetViewportOrg(int16_t x, int16_t y) {
  FImpl->Append(U_WMRSETVIEWPORTORG_set(point16_set(x, y)), "setviewportorg");
}
void TUemfWmfWriter::SetViewportExt(int16_t cx, int16_t cy) {
  FImpl->Append(U_WMRSETVIEWPORTEXT_set(point16_set(cx, cy)), "setviewportext");
}
void TUemfWmfWriter::SaveDC() { FImpl->Append(U_WMRSAVEDC_set(), "savedc"); }
void TUemfWmfWriter::RestoreDC(int16_t relative) { FImpl->Append(U_WMRRESTOREDC_set(relative), "restoredc"); }
void TUemfWmfWriter::SetPolyFillMode(uint16_t mode) {
  FImpl->Append(U_WMRSETPOLYFILLMODE_set(mode), "setpolyfillmode");
}
void TUemfWmfWriter::SetBkMode(uint16_t mode) { FImpl->Append(U_WMRSETBKMODE_set(mode), "setbkmode"); }
void TUemfWmfWriter::Rectangle(const TRect& box) { FImpl->Append(U_WMRRECTANGLE_set(Rect16(box)), "rectangle"); }
void TUemfWmfWriter::Ellipse(const TRect& box) { FImpl->Append(U_WMRELLIPSE_set(Rect16(box)), "ellipse"); }

// Unlike the EMF record this one has no bounds. The count is cut to 16 bits.
void TUemfWmfWriter::Polygon(const std::vector<TPoint>& pts) {
  const std::vector<U_POINT16> p = Points16(pts);
  FImpl->Append(U_WMRPOLYGON_set(uint16_t(p.size()), p.data()), "polygon");
}

void TUemfWmfWriter::MoveTo(int16_t x, int16_t y) { FImpl->Append(U_WMRMOVETO_set(point16_set(x, y)), "moveto"); }
void TUemfWmfWriter::LineTo(int16_t x, int16_t y) { FImpl->Append(U_WMRLINETO_set(point16_set(x, y)), "lineto"); }
void TUemfWmfWriter::IntersectClipRect(const TRect& r) {
  FImpl->Append(U_WMRINTERSECTCLIPRECT_set(Rect16(r)), "intersectcliprect");
}

void TUemfWmfWriter::ExtFloodFill(int16_t x, int16_t y, uint32_t colour, uint16_t mode) {
  // The library's WMF builder takes the mode first, the EMF one last.
  FImpl->Append(U_WMREXTFLOODFILL_set(mode, Colour(colour), point16_set(x, y)), "extfloodfill");
}

// Copies without scaling: the size comes from the destination, and the source gives only its top
// left corner.
void TUemfWmfWriter::BitBlt(const TRect& dest, TPoint src, const TBitmap16& bitmap, uint32_t rop) {
  TBm16 bm(bitmap);
  FImpl->Append(U_WMRBITBLT_set(point16_set(int16_t(dest.Left), int16_t(dest.Top)),
                                point16_set(int16_t(dest.Width()), int16_t(dest.Height())),
                                point16_set(int16_t(src.X), int16_t(src.Y)), rop, bm.Bitmap),
                "bitblt");
}

// Scales when the two sizes differ: a source of 8 by 8 drawn into 16 by 16 doubles each pixel both
// ways.
void TUemfWmfWriter::StretchBlt(const TRect& dest, const TRect& src, const TBitmap16& bitmap, uint32_t rop) {
  TBm16 bm(bitmap);
  FImpl->Append(U_WMRSTRETCHBLT_set(point16_set(int16_t(dest.Left), int16_t(dest.Top)),
                                    point16_set(int16_t(dest.Width()), int16_t(dest.Height())),
                                    point16_set(int16_t(src.Left), int16_t(src.Top)),
                                    point16_set(int16_t(src.Width()), int16_t(src.Height())), rop, bm.Bitmap),
                "stretchblt");
}

void TUemfWmfWriter::ExtTextOut(TPoint ref, const std::string& text, uint16_t options, const TRect& clip,
                                const std::vector<int16_t>& dx) {
  // The text is in 8-bit characters, so there is one advance for each byte.
  if (dx.size() != text.size()) throw std::invalid_argument("TUemfWmfWriter::ExtTextOut: one advance a character");
  // Copied because the library takes a pointer to non-const advances.
  std::vector<int16_t> advances = dx;
  FImpl->Append(U_WMREXTTEXTOUT_set(point16_set(int16_t(ref.X), int16_t(ref.Y)), int16_t(text.size()), options,
                                    text.c_str(), advances.data(), Rect16(clip)),
                "exttextout");
}

// Follows the same steps as the EMF writer's: end record, complete the file, free the track, then
// read the bytes and keep them for later calls.
std::vector<uint8_t> TUemfWmfWriter::Finish() {
  if (!FImpl->Finished) {
    FImpl->Append(U_WMREOF_set(), "eof");
    Check(wmf_finish(FImpl->Track), "wmf_finish");
    wmf_free(&FImpl->Track);
    FImpl->Bytes = ReadFile(FImpl->Name);
    FImpl->Finished = true;
  }
  return FImpl->Bytes;
}

}  // namespace orv::test
