/*
 * Plays a picture's records one after another onto a bitmap and lets a caller put its own pen and
 * brush around a record. The constructor fixes the mapping from the picture's frame to the
 * destination and the pixel budget; playing a record then hands it to the EMF or WMF dispatcher,
 * which tries one family of records after another until one takes it. The drawing state, the
 * object table and the Failed and Ended flags carry over from record to record, so records must be
 * played in ascending order. Once Failed is set nothing more plays, while Ended turns later
 * records into successful no-ops.
 */
#include "platform/metafile/metafile_player.h"

#include <algorithm>
#include <new>

#include "platform/gfx/blend.h"
#include "platform/metafile/metafile_context.h"

namespace orv {

using namespace metafile;

namespace metafile {

// Row-vector product: the result applies a first and b second, with elements 4 and 5 as the
// translation. o must be a separate array, since it is written while a and b are still being read.
void MultiplyAffine(const double* a, const double* b, double* o) {
  o[0] = a[0] * b[0] + a[1] * b[2];
  o[1] = a[0] * b[1] + a[1] * b[3];
  o[2] = a[2] * b[0] + a[3] * b[2];
  o[3] = a[2] * b[1] + a[3] * b[3];
  o[4] = a[4] * b[0] + a[5] * b[2] + b[4];
  o[5] = a[4] * b[1] + a[5] * b[3] + b[5];
}

// Lays a straight-alpha colour over white and returns it opaque. A channel of 200 at alpha 128
// gives 100 + 127 = 227, and alpha 0 gives plain white.
TColor32 OnPaper(TColor32 d) {
  const uint32_t a = d >> 24;
  if (a == 255) return d;
  const uint32_t w = 255 - a;
  return 0xFF000000 | ((MulDiv255((d >> 16) & 255, a) + w) << 16) | ((MulDiv255((d >> 8) & 255, a) + w) << 8) |
         (MulDiv255(d & 255, a) + w);
}

}  // namespace metafile

// A Windows metafile that carries a sound copy of its enhanced original plays that.
TMetafilePlayer::TImpl::TImpl(const TMetafile& picture, TBitmap32& target, const TRect& dest)
    : Picture(picture.Embedded() ? *picture.Embedded() : picture), Target(target), Dest(dest),
      Emf(Picture.IsEmf()) {
  const TFloatRect frame = Picture.PlayFrame();
  S.ClipRect = target.BoundsRect();
  // At least one slot, so that the table is not empty even when the picture declares no objects.
  Objects.resize(std::max<uint32_t>(Picture.ObjectCount(), 1));
  if (!Emf) FreeSlots.Reset(uint32_t(Objects.size()));
  Budget = MetafileAreaBudget * std::max(TargetArea(), MetafileMinimumBudgetArea);
  if (Emf) {
    if (frame.Width() != 0 && frame.Height() != 0) {
      // An EMF keeps its own device units in S; this second scale and offset take them to the
      // target. An empty frame has no scale to derive, so the members keep their initial values.
      Bsx = dest.Width() / double(frame.Width());
      Bsy = dest.Height() / double(frame.Height());
      Bdx = dest.Left - frame.Left * Bsx;
      Bdy = dest.Top - frame.Top * Bsy;
    }
  } else {
    // A WMF needs no second mapping: the window starts as the frame and the viewport as the
    // destination, so S alone does the work. Extents are kept at 1 or more because UpdateTransform
    // divides by the window's.
    S.MapMode = 8;
    if (frame.Width() != 0 && frame.Height() != 0) {
      S.WOx = frame.Left, S.WOy = frame.Top, S.WEx = frame.Width(), S.WEy = frame.Height();
    } else {
      S.WEx = std::max(dest.Width(), 1), S.WEy = std::max(dest.Height(), 1);
    }
    S.VOx = dest.Left, S.VOy = dest.Top, S.VEx = std::max(dest.Width(), 1), S.VEy = std::max(dest.Height(), 1);
  }
  UpdateTransform();
}

namespace {

// Sums the height of the edges, closing edge included, after clamping both ends to the box. A
// rectangle from row 10 to row 30 inside the box counts 40, and an edge wholly above or below it
// counts nothing.
double ContourRows(const TFloatPoint* c, size_t n, float top, float bottom) {
  double rows = 0;
  for (size_t i = 0; i < n; ++i) {
    const float a = std::clamp(c[i].Y, top, bottom), b = std::clamp(c[(i + 1) % n].Y, top, bottom);
    rows += std::abs(a - b);
  }
  return rows;
}

}  // namespace

int64_t TMetafilePlayer::TImpl::EdgeRows(const TArrayOfArrayOfFloatPoint& contours, const TRect& box) {
  double rows = 0;
  for (const auto& c : contours) rows += ContourRows(c.data(), c.size(), float(box.Top), float(box.Bottom));
  return int64_t(rows);
}

int64_t TMetafilePlayer::TImpl::EdgeRows(const TFlatContours& contours, const TRect& box) {
  double rows = 0;
  for (size_t i = 0; i < contours.Count(); ++i)
    rows += ContourRows(contours.Points.data() + contours.Begin(i), contours.End(i) - contours.Begin(i),
                        float(box.Top), float(box.Bottom));
  return int64_t(rows);
}

// Each family plays the records it knows; the rest (colour adjustment, escapes,
// unknown records) are skipped by their size.
bool TMetafilePlayer::TImpl::EmfRecord(uint32_t type, const TReader& r) {
  switch (type) {
    case EMR_HEADER: return true;
    case EMR_EOF:
      // Held-back EMF+ drawing goes out before Ended is set, as Play passes over the records that
      // follow.
      FlushPlus();
      Ended = true;
      return true;
    case EMR_GDICOMMENT: {
      const uint32_t size = r.U32(8);
      // The size counts the four-byte identifier at 12, so the EMF+ data starts at 16 and is size
      // - 4 bytes long.
      if (size >= 4 && r.Size >= 16 && r.U32(12) == 0x2B464D45) PlusComment(r, 16, size - 4);  // "EMF+"
      return true;
    }
    default:
      return EmfLines(type, r) || EmfState(type, r) || EmfFills(type, r) || EmfBitmaps(type, r) || EmfText(type, r);
  }
}

bool TMetafilePlayer::TImpl::WmfRecord(uint16_t fn, const TReader& r) {
  if (fn == META_EOF) {
    Ended = true;
    return true;
  }
  return WmfLines(fn, r) || WmfState(fn, r) || WmfFills(fn, r) || WmfBitmaps(fn, r) || WmfText(fn, r);
}

bool TMetafilePlayer::TImpl::Play(size_t index) {
  // An index past the end returns false without setting Failed, so playback can still go on with a
  // valid index.
  if (Failed || index >= Picture.RecordCount()) return !Failed && index < Picture.RecordCount();
  if (Ended || index == Skip) return true;
  Current = index;
  const TMetafileRecord& rec = Picture.Records()[index];
  const TReader r{Picture.RecordData(index), rec.Size};
  // Records draw with merging and no clip on the target itself, since clipping is done through S.
  // The caller's settings are put back below after a caught failure too.
  const TCombineMode combine = Target.CombineMode();
  const TRect clip = Target.ClipRect();
  Target.SetCombineMode(cmMerge);
  Target.ResetClipRect();
  try {
    if (Emf) EmfRecord(rec.Type, r);
    else WmfRecord(uint16_t(rec.Type), r);
    // What waits for its fallback is drawn by the last record at the latest.
    if (index + 1 == Picture.RecordCount()) FlushPlus();
  } catch (const TBadRecord&) {
    Failed = true;
  } catch (const Exception&) {  // a bitmap too large for memory, a font that would not load
    Failed = true;
  } catch (const std::bad_alloc&) {
    Failed = true;
  }
  Target.SetCombineMode(combine);
  Target.SetClipRect(clip);
  return !Failed;
}

TMetafilePlayer::TMetafilePlayer(const TMetafile& picture, TBitmap32& target, const TRect& dest)
    : FImpl(std::make_unique<TImpl>(picture, target, dest)) {}
TMetafilePlayer::~TMetafilePlayer() = default;

size_t TMetafilePlayer::RecordCount() const { return FImpl->Picture.RecordCount(); }
bool TMetafilePlayer::PlayRecord(size_t index) { return FImpl->Play(index); }
bool TMetafilePlayer::Play() {
  for (size_t i = 0, n = RecordCount(); i < n; ++i)
    if (!PlayRecord(i)) return false;
  return true;
}
bool TMetafilePlayer::Failed() const { return FImpl->Failed; }
int64_t TMetafilePlayer::DrawnArea() const { return FImpl->Drawn; }
int64_t TMetafilePlayer::AreaBudget() const { return FImpl->Budget; }

TMetafileSelection TMetafilePlayer::CurrentSelection() const {
  TMetafileSelection s;
  // The selection shares ownership, so these objects live on even if a record deletes them from
  // the table in the meantime.
  s.FPen = FImpl->S.Pen;
  s.FBrush = FImpl->S.Brush;
  return s;
}

void TMetafilePlayer::SelectPen(const TMetafilePen& pen) {
  auto p = std::make_shared<TPenObject>();
  // Same reduction as in MakePenObject: an inside-frame pen is drawn as a solid one.
  p->Style = pen.Style == TMetafilePenStyle::InsideFrame ? TMetafilePenStyle::Solid : pen.Style;
  p->Width = std::max(0, pen.Width);
  p->Color = pen.Color | 0xFF000000;
  p->HasMode = true;
  p->Mode = pen.Mode;
  FImpl->S.Pen = std::move(p);
}

void TMetafilePlayer::SelectBrush(const TMetafileBrush& brush) {
  auto b = std::make_shared<TBrushObject>();
  b->Style = brush.Style;
  b->Color = brush.Color | 0xFF000000;
  b->Hatch = brush.Hatch;
  b->Pattern = brush.Pattern;
  b->Caller = true;
  FImpl->S.Brush = std::move(b);
}

void TMetafilePlayer::RestoreSelection(const TMetafileSelection& selection) {
  RestorePen(selection);
  RestoreBrush(selection);
}
void TMetafilePlayer::RestorePen(const TMetafileSelection& selection) {
  // The selection holds the pointer as const void, made from a TObject pointer, so it must be cast
  // back to exactly that type. An empty selection leaves the current pen alone.
  if (selection.FPen) FImpl->S.Pen = std::const_pointer_cast<TObject>(std::static_pointer_cast<const TObject>(selection.FPen));
}
void TMetafilePlayer::RestoreBrush(const TMetafileSelection& selection) {
  if (selection.FBrush)
    FImpl->S.Brush = std::const_pointer_cast<TObject>(std::static_pointer_cast<const TObject>(selection.FBrush));
}

bool PlayMetafile(const TMetafile& picture, TBitmap32& target, const TRect& dest, const TMetafilePen* overridePen,
                  const TMetafileBrush* overrideBrush) {
  TMetafilePlayer player(picture, target, dest);
  for (size_t i = 0, n = player.RecordCount(); i < n; ++i) {
    // Taken afresh before each record. Only the kind that is overridden is put back, so without an
    // override a pen or brush the record selects stays selected for the next one.
    const TMetafileSelection before = player.CurrentSelection();
    if (overridePen) player.SelectPen(*overridePen);
    if (overrideBrush) player.SelectBrush(*overrideBrush);
    const bool ok = player.PlayRecord(i);
    if (overridePen) player.RestorePen(before);
    if (overrideBrush) player.RestoreBrush(before);
    if (!ok) return false;
  }
  return true;
}

}  // namespace orv
