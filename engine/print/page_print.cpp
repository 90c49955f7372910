// Page output onto a device canvas: the page fitted into a device rectangle, rendered
// in tiles at the wanted resolution, turned and mirrored for the paper and stretched
// onto the device one tile at a time, so that no render bitmap holds the whole page.
#include "engine/page.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/raster/bitmap_utils.h"
#include "engine/brackets.h"
#include "engine/device_context.h"
#include "engine/document.h"
#include "engine/image_shape.h"
#include "engine/render_caches.h"
#include "engine/resources/bitmap_resource.h"
#include "engine/resources/resource_thread.h"
#include "platform/gfx/row_workers.h"
#include "platform/gfx/transfer.h"
#include "platform/rtl/scope.h"
#include "platform/ui/printer.h"

namespace orv {

namespace {

constexpr double DrawTileArea = 300000;     // per (device pixels per mm)^2
constexpr double ProgressTileLimit = 988000;
constexpr double PrintTileLimit = 9880000;  // about 40 MB of render bitmap
constexpr int32_t NoCardPlaceTag = 20121004;  // a child page with this tag is not a card position

bool FitsInt(double v) { return std::isfinite(v) && std::fabs(v) < 2.0e9; }
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Shapes whose visibility the output changes get it back when the output ends.
class TVisibilityKeeper {
public:
  TVisibilityKeeper() = default;
  TVisibilityKeeper(const TVisibilityKeeper&) = delete;
  TVisibilityKeeper& operator=(const TVisibilityKeeper&) = delete;
  ~TVisibilityKeeper() {
    for (auto it = FKept.rbegin(); it != FKept.rend(); ++it) it->first->SetVisible(it->second);
  }
  void Keep(TdtpShape* shape) { FKept.emplace_back(shape, shape->Visible()); }

private:
  std::vector<std::pair<TdtpShape*, bool>> FKept;
};

void Split(const TRect& d, const TRect& s, double limit, double lower, double upper,
           const TdtpPage::TTileAction& leaf) {
  const int32_t sw = s.Width(), sh = s.Height();
  // A single pixel cannot be cut: without this stop a limit below 1 (a tiny target)
  // would halve into empty tiles for ever.
  if (double(sw) * sh <= limit || std::max(sw, sh) <= 1) {
    leaf(d, s, static_cast<float>(upper));
    return;
  }
  const double middle = (lower + upper) / 2;
  TRect d1 = d, d2 = d, s1 = s, s2 = s;
  if (sh < sw) {
    d1.Right = d2.Left = d.Left + d.Width() / 2;
    s1.Right = s2.Left = s.Left + sw / 2;
  } else {
    d1.Bottom = d2.Top = d.Top + d.Height() / 2;
    s1.Bottom = s2.Top = s.Top + sh / 2;
  }
  Split(d1, s1, limit, lower, middle, leaf);
  Split(d2, s2, limit, middle, upper, leaf);
}

// One output of a page: the layout worked out from the device rectangle, the context
// the shapes render with, and the drawing of regions of the page onto the canvas.
class TPageOutput {
public:
  TPageOutput(TdtpPage& page, TCanvas& canvas, int orientation, bool mirrorHorizontal, bool mirrorVertical)
      : FPage(page), FCanvas(canvas), FOrientation(orientation >= 0 && orientation <= 3 ? orientation : 0),
        FMirrorHorizontal(mirrorHorizontal), FMirrorVertical(mirrorVertical) {}

  // The fit of the page into rect and the source at dpm (0: the fitted resolution);
  // false when there is nothing to draw (an empty rectangle or page, a resolution
  // that gives no pixels or more than the integers hold).
  bool SetUp(const TRect& rect, float dpm, bool exactResolution) {
    Target = rect;
    if (Turned()) {  // laid out in the unturned frame
      Target.Right = rect.Left + rect.Height();
      Target.Bottom = rect.Top + rect.Width();
    }
    const float w = FPage.PageWidth(), h = FPage.PageHeight();
    if (Target.IsEmpty() || !(w > 0) || !(h > 0)) return false;
    Scale = std::min(static_cast<float>(Target.Width()) / w, static_cast<float>(Target.Height()) / h);
    Dpm = dpm == 0 ? Scale : dpm;
    const float pw = Scale * w, ph = Scale * h, sw = Dpm * w, sh = Dpm * h;
    if (!FitsInt(pw) || !FitsInt(ph) || !FitsInt(sw) || !FitsInt(sh) || !(Dpm > 0)) return false;
    X0 = (Target.Width() - Round(pw)) / 2;
    Y0 = (Target.Height() - Round(ph)) / 2;
    Device = {Target.Left + X0, Target.Top + Y0, Target.Left + X0 + Round(pw), Target.Top + Y0 + Round(ph)};
    Source = {0, 0, Round(sw), Round(sh)};
    if (Source.IsEmpty()) return false;

    Context.DeviceType = dtPrinter;
    Context.BackColor = ColorToColor32(FPage.PageColor()) & 0x00FFFFFF;
    Context.Dpm = Context.OutputDpm = Dpm;
    Context.Quality = FPage.Document()->Quality();
    Context.FreeCacheAfter = false;
    Context.ExactResolution = exactResolution;
    Context.Printing = true;
    Context.Caches = &Caches;
    return true;
  }

  // A shape shown or hidden for the next region changes the picture of every cached
  // shape that holds it.
  void ShapeShownOrHidden(const TdtpShape& shape) {
    for (const TdtpShape* s = shape.Parent(); s; s = s->Parent()) Caches.Forget(s);
  }

  // The page's region source (render pixels) in a width x height bitmap, turned and
  // mirrored for the device.
  std::unique_ptr<TBitmap32> RenderRegion(const TRect& source, int32_t width, int32_t height) {
    // A tile lives only until it is placed: its pixels from the scratch arena, which an
    // earlier output has faulted in already.
    auto bitmap = std::make_unique<TBitmap32>();
    bitmap->SetSizeScratch(width, height);
    RenderInto(*bitmap, source);
    switch (FOrientation) {
      case 1: Rotate90CCW(*bitmap); break;
      case 2: Rotate180(*bitmap); break;
      case 3: Rotate90CW(*bitmap); break;
      default: break;
    }
    if (FMirrorHorizontal) FlipHorizontal(*bitmap);
    // The canvas transfer reads rows top-down, so only a top-to-bottom mirror flips
    // the rows. (A bottom-up device transfer needs the flip exactly when the mirror
    // is off; the page lands the same way round.)
    if (FMirrorVertical) FlipVertical(*bitmap);
    return bitmap;
  }

  // A turned and mirrored region onto the device at the place of tile (unturned frame).
  void Place(const TBitmap32& bitmap, const TRect& tile) {
    const TRect dest = TdtpPage::PlaceTile(tile, Target, FOrientation, FMirrorHorizontal, FMirrorVertical);
    if (dest.IsEmpty() || bitmap.Empty()) return;
    FCanvas.StretchCopy(dest, bitmap);
  }

  void DrawTile(const TRect& tile, const TRect& source) { DrawRegion(tile, source, source.Width(), source.Height()); }

  void DrawRegion(const TRect& tile, const TRect& source, int32_t width, int32_t height) {
    // A tile that covers no device pixel is not worth its render.
    if (tile.IsEmpty() || width <= 0 || height <= 0) return;
    if (TBitmap32* target = InPlace(tile, width, height)) {
      RenderInto(*target, source);
      target->Changed();
      return;
    }
    const std::unique_ptr<TBitmap32> bitmap = RenderRegion(source, width, height);
    Place(*bitmap, tile);
  }

  bool Turned() const { return FOrientation == 1 || FOrientation == 3; }

private:
  // The page's region source (render pixels) drawn into bitmap, which it fills, on a
  // transparent ground.
  void RenderInto(TBitmap32& bitmap, const TRect& source) {
    ForRows(bitmap.Height(), bitmap.PixelCount(),
            [&bitmap](int32_t y) { std::fill_n(bitmap.ScanLine(y), bitmap.Width(), TColor32(0)); });
    const TFloatRect mm{source.Left / Dpm, source.Top / Dpm, source.Right / Dpm, source.Bottom / Dpm};
    FPage.Render(bitmap, mm, Context, true);
  }

  // The canvas's own bitmap when a region of width x height, placed at tile, would be
  // copied onto the whole of it one to one (a page exported in one tile): then it is
  // drawn there and not in a page-sized tile first. Only a plain canvas over a bitmap,
  // not one that takes copies elsewhere.
  TBitmap32* InPlace(const TRect& tile, int32_t width, int32_t height) const {
    TBitmap32* target = FCanvas.Bitmap();
    if (!target || typeid(FCanvas) != typeid(TCanvas) || FOrientation != 0 || FMirrorHorizontal || FMirrorVertical)
      return nullptr;
    const TRect whole = target->BoundsRect();
    if (tile != whole || width != whole.Width() || height != whole.Height()) return nullptr;
    const TRect clip = FCanvas.ClipRect();
    return clip.Left <= 0 && clip.Top <= 0 && clip.Right >= whole.Right && clip.Bottom >= whole.Bottom ? target
                                                                                                     : nullptr;
  }

public:

  TRect Target;   // the device rectangle, its sides exchanged for a quarter turn
  TRect Device;   // the fitted page inside Target
  TRect Source;   // the page in render pixels
  float Scale = 0;  // device pixels per mm of the fit
  float Dpm = 0;    // render pixels per mm
  int32_t X0 = 0, Y0 = 0;
  // The output's own caches at its resolution, shared by its tiles and freed with it.
  TRenderCaches Caches;
  TDeviceContext Context;

private:
  TdtpPage& FPage;
  TCanvas& FCanvas;
  int FOrientation;
  bool FMirrorHorizontal, FMirrorVertical;
};

bool IsMarkName(const std::string& name) { return name == "cutmarks" || name == "margins"; }

// Pixel edges of a shape on a sheet stay below this, so that their sums and
// differences (offsets, the extra pixel, widths) stay inside the integers.
constexpr double MaxSheetPixel = 1.0e9;

// A shape's rectangle in pixels at dpm; false for a shape so far out (or so large) that
// its edges leave the integer range, as one from a damaged file may be: no sheet
// reaches it.
bool InPixels(const TdtpShape& shape, float dpm, TRect& r) {
  const double edges[4] = {dpm * shape.DocLeft(), dpm * shape.DocTop(), dpm * (shape.DocLeft() + shape.DocWidth()),
                           dpm * (shape.DocTop() + shape.DocHeight())};
  for (double e : edges)
    if (!(std::fabs(e) < MaxSheetPixel)) return false;
  r = {Round(edges[0]), Round(edges[1]), Round(edges[2]), Round(edges[3])};
  return true;
}

TRect Offset(TRect r, TPoint o) { return {r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y}; }

// The picture resources of the shapes shown under shape, every level down, with the
// scale each is drawn at at dpm.
void CollectPictures(TdtpShape& shape, float dpm, std::vector<TOutputPictures::TNeed>& found) {
  for (int i = 0; i < shape.GetShapeCount(); ++i) {
    TdtpShape* child = shape.GetShapes(i);
    if (!child->Visible()) continue;
    if (IImageShape* image = AsImageShape(child)) found.push_back({&image->ImageResource(), image->OutputPictureScale(dpm)});
    CollectPictures(*child, dpm, found);
  }
}

// The pictures of the shapes on the page, decoded together before the first tile needs
// them: one at a time, as each shape is drawn, the decoders of a page of photos ran
// one after another while the other processors waited. Those drawn smaller than they
// decode ordinarily are decoded at the scale they are drawn at, for this output only;
// the rest as they always are. At most two full loads of the resource thread's memory
// at once each; the rest decode as they are drawn.
struct TPagePictures {
  TPagePictures(TdtpPage& page, float dpm) : TPagePictures(Needs(page, dpm)) {}
  explicit TPagePictures(const std::vector<TOutputPictures::TNeed>& needs)
      : Small(needs, 2 * TdtpResourceThread::MaxLoadedMemory) {
    std::vector<TdtpResource*> ordinary;
    for (const TOutputPictures::TNeed& need : needs)
      if (!Small.Holds(need.Resource)) ordinary.push_back(need.Resource);
    Uses = DecodeTogether(ordinary, 2 * TdtpResourceThread::MaxLoadedMemory);
  }

  static std::vector<TOutputPictures::TNeed> Needs(TdtpPage& page, float dpm) {
    std::vector<TOutputPictures::TNeed> needs;
    const TFloatRect sheet{0, 0, page.PageWidth(), page.PageHeight()};
    for (int i = 0; i < page.GetShapeCount(); ++i) {
      TdtpShape* shape = page.GetShapes(i);
      if (!shape->Visible() || !Overlaps(shape->GetBoundsRect(true), sheet)) continue;
      if (IImageShape* image = AsImageShape(shape)) needs.push_back({&image->ImageResource(), image->OutputPictureScale(dpm)});
      CollectPictures(*shape, dpm, needs);
    }
    return needs;
  }

  TOutputPictures Small;
  std::vector<TdtpResourceUse> Uses;
};

// What every tiled output shares: the page read, the printing bracket held for the
// whole call, the page upright, the layout worked out and the page's pictures decoded;
// work runs only when there is something to draw.
template <class Work>
void RunOutput(TdtpPage& page, TCanvas& canvas, const TRect& rect, float dpm, int orientation, bool mirrorHorizontal,
               bool mirrorVertical, bool exactResolution, Work&& work) {
  page.CheckLoaded();
  TdtpDocument* document = page.Document();
  if (!document) return;
  // Left open to the destructor on every way out: EndPrinting raises only after someone
  // else ended the bracket, and then there is nothing to restore.
  TPrintingBracket printing(*document);
  // Drawn upright, and given its angle back afterwards: the output changes nothing the
  // user made, so it records no undo step either.
  const float angle = page.DocAngle();
  TUndoDisabled quiet(page);
  page.SetDocAngle(0);
  TScopeExit turnBack([&page, angle] { page.SetDocAngle(angle); });
  TPageOutput out(page, canvas, orientation, mirrorHorizontal, mirrorVertical);
  if (!out.SetUp(rect, dpm, exactResolution)) return;
  const TPagePictures pictures(page, out.Dpm);
  work(out);
}

}  // namespace

void TdtpPage::SplitTiles(const TRect& device, const TRect& source, double limit, const TTileAction& leaf) {
  if (device.IsEmpty() || source.IsEmpty() || !leaf) return;
  Split(device, source, limit, 0, 1, leaf);
}

TRect TdtpPage::PlaceTile(const TRect& tile, const TRect& t, int orientation, bool mirrorHorizontal,
                          bool mirrorVertical) {
  if (orientation < 0 || orientation > 3) orientation = 0;
  // After a quarter turn the device's horizontal runs along the page's vertical.
  if (orientation == 1 || orientation == 3) std::swap(mirrorHorizontal, mirrorVertical);
  TRect d = tile;
  if (mirrorHorizontal) {
    d.Left = t.Right + t.Left - tile.Right;
    d.Right = t.Right + t.Left - tile.Left;
  }
  if (mirrorVertical) {
    d.Top = t.Bottom + t.Top - tile.Bottom;
    d.Bottom = t.Bottom + t.Top - tile.Top;
  }
  const int32_t w = d.Width(), h = d.Height();
  int32_t x = d.Left, y = d.Top;
  switch (orientation) {
    case 1:
      x = t.Left + d.Top - t.Top;
      y = t.Top + t.Right - d.Left - w;
      return {x, y, x + h, y + w};
    case 2:
      x = t.Left + t.Right - d.Left - w;
      y = t.Top + t.Bottom - d.Top - h;
      return {x, y, x + w, y + h};
    case 3:
      x = t.Left + t.Bottom - d.Top - h;
      y = t.Top + d.Left - t.Left;
      return {x, y, x + h, y + w};
    default:
      return d;
  }
}

void TdtpPage::PrintWithMarks(TCanvas& canvas, const TRect& rect, float dpm, int orientation, bool mirrorHorizontal,
                              bool mirrorVertical) {
  RunOutput(*this, canvas, rect, dpm, orientation, mirrorHorizontal, mirrorVertical, true, [&](TPageOutput& out) {
    TdtpPage* sheet = FDocument->CurrentPage();
    if (!sheet) return;
    sheet->CheckLoaded();

    // Printing leaves the sheet as it was: the marks get their visibility back.
    TVisibilityKeeper keeper;
    std::vector<TdtpShape*> marks;
    for (int i = 0; i < sheet->GetShapeCount(); ++i)
      if (TdtpShape* s = sheet->GetShapes(i); IsMarkName(s->Name())) {
        keeper.Keep(s);
        marks.push_back(s);
      }
    auto showMarks = [&](bool v) {
      for (TdtpShape* s : marks)
        if (s->Visible() != v) {
          s->SetVisible(v);
          out.ShapeShownOrHidden(*s);
        }
    };
    showMarks(false);

    auto isCardPlace = [](TdtpShape* s) { return dynamic_cast<TdtpPage*>(s) && s->Tag() != NoCardPlaceTag; };

    TPoint offset{0, 0};
    TdtpShape* card = nullptr;
    for (int i = 0; i < sheet->GetShapeCount(); ++i)
      if (sheet->GetShapes(i)->Name() == "bcx1") card = sheet->GetShapes(i);
    TRect cardSource;
    if (card && card->GetShapeCount() > 0 && InPixels(*card, out.Dpm, cardSource)) {
      offset = {out.X0, out.Y0};
      std::unique_ptr<TBitmap32> picture;
      {
        TVisibilityKeeper cardShown;
        cardShown.Keep(card);
        card->SetVisible(true);
        out.ShapeShownOrHidden(*card);
        if (!cardSource.IsEmpty()) picture = out.RenderRegion(cardSource, cardSource.Width(), cardSource.Height());
      }
      out.ShapeShownOrHidden(*card);
      if (picture)
        for (int i = 0; i < sheet->GetShapeCount(); ++i) {
          TdtpShape* place = sheet->GetShapes(i);
          TRect at;
          if (isCardPlace(place) && place->Visible() && InPixels(*place, out.Dpm, at))
            out.Place(*picture, Offset(at, offset));
        }
    }

    for (int i = 0; i < sheet->GetShapeCount(); ++i) {
      TdtpShape* s = sheet->GetShapes(i);
      TRect source;
      if (isCardPlace(s) || !InPixels(*s, out.Dpm, source)) continue;
      TRect tile = Offset(source, offset);
      ++source.Right;
      ++source.Bottom;
      int32_t width = source.Width(), height = source.Height();
      if (IsMarkName(s->Name())) {
        // Marks print as 2-pixel lines whatever their drawn thickness.
        showMarks(true);
        (width < height ? width : height) = 2;
        if (tile.Width() < tile.Height()) tile.Right = tile.Left + 2;
        else tile.Bottom = tile.Top + 2;
      } else {
        showMarks(false);
      }
      out.DrawRegion(tile, source, width, height);
    }
  });
}

void TdtpPage::DrawToCanvas(TCanvas& canvas, const TRect& rect, float dpm, int orientation, bool mirrorHorizontal,
                            bool mirrorVertical, bool exactResolution) {
  RunOutput(*this, canvas, rect, dpm, orientation, mirrorHorizontal, mirrorVertical, exactResolution,
            [&](TPageOutput& out) {
    // The limit grows with the device resolution; past the largest bitmap there is no
    // tile to render into, so it stops there.
    const double limit = std::min(DrawTileArea * out.Scale * out.Scale, double(TBitmap32::MaxPixels));
    SplitTiles(out.Device, out.Source, limit,
               [&](const TRect& tile, const TRect& source, float) { out.DrawTile(tile, source); });
  });
}

void TdtpPage::DrawToCanvasWithProgress(TCanvas& canvas, const TRect& rect, float dpm, int orientation,
                                        bool mirrorHorizontal, bool mirrorVertical) {
  RunOutput(*this, canvas, rect, dpm, orientation, mirrorHorizontal, mirrorVertical, false, [&](TPageOutput& out) {
    const double area = std::min(double(out.Target.Width()) * out.Target.Height(),
                                 double(std::numeric_limits<int32_t>::max()));
    const int32_t total = Round(area);
    SplitTiles(out.Device, out.Source, ProgressTileLimit, [&](const TRect& tile, const TRect& source, float done) {
      out.DrawTile(tile, source);
      const int32_t count = Round(double(total) * done);
      FDocument->DoProgress(ptCreate, count, total, static_cast<float>(double(count) / total));
    });
  });
}

void TdtpPage::PrintToCanvas(TCanvas& canvas, const TRect& rect, float dpm, int orientation, bool mirrorHorizontal,
                             bool mirrorVertical) {
  RunOutput(*this, canvas, rect, dpm, orientation, mirrorHorizontal, mirrorVertical, true, [&](TPageOutput& out) {
    SplitTiles(out.Device, out.Source, PrintTileLimit, [&](const TRect& tile, const TRect& source, float done) {
      // Once the job is aborted the remaining tiles are skipped, their progress is not.
      const IPrinter* printer = FDocument->Printer();
      if (printer && printer->Printing() && !printer->Aborted()) out.DrawTile(tile, source);
      // Page C of T in the caller's loop: the fraction runs smoothly across the job.
      const int total = FDocument->ProgressTotal();
      if (total > 0) {
        const int count = FDocument->ProgressCount();
        const float fraction = (done + static_cast<float>(count) - 1) / static_cast<float>(total);
        FDocument->DoProgress(ptPrint, count, total, fraction);
      }
    });
  });
}

void TdtpPage::PrintToCanvasAt150(TCanvas& canvas, const TRect& rect, int orientation, bool mirrorHorizontal,
                                  bool mirrorVertical) {
  PrintToCanvas(canvas, rect, float(Dpm150), orientation, mirrorHorizontal, mirrorVertical);
}

void TdtpPage::PaintPreview(TCanvas& canvas, const TRect& rect, float dpm, bool fit) {
  CheckLoaded();
  if (!FDocument) return;
  TPrintingBracket printing(*FDocument);  // closed quietly, as above
  const float renderDpm = FDocument->RenderDpm();
  TDeviceContext device;
  device.DeviceType = dtPrinter;
  device.BackColor = ColorToColor32(PageColor()) & 0x00FFFFFF;
  device.Dpm = FDocument->ScreenDpm();
  // No resolution asked for (0) means no limit below the render resolution: caches
  // made at 0 dots per mm would hold nothing.
  device.OutputDpm = dpm > 0 ? std::min(dpm, renderDpm) : renderDpm;
  device.Quality = FDocument->Quality();
  device.FreeCacheAfter = false;
  device.ExactResolution = false;
  device.Printing = true;
  TRenderCaches caches;  // what the preview caches anew goes with it
  device.Caches = &caches;

  const float fw = renderDpm * PageWidth(), fh = renderDpm * PageHeight();
  if (!FitsInt(fw) || !FitsInt(fh)) return;
  const int32_t bw = Round(fw), bh = Round(fh);
  if (bw <= 0 || bh <= 0) return;
  int32_t tw = bw, th = bh;
  TRect dest{rect.Left, rect.Top, rect.Left + bw, rect.Top + bh};
  if (fit) {
    const float f = std::min(static_cast<float>(rect.Width()) / bw, static_cast<float>(rect.Height()) / bh);
    tw = Round(bw * f);
    th = Round(bh * f);
    if (tw <= 0 || th <= 0) return;
    const int32_t x = rect.Left + (rect.Width() - tw) / 2, y = rect.Top + (rect.Height() - th) / 2;
    dest = {x, y, x + tw, y + th};
  }

  auto bitmap = std::make_unique<TBitmap32>(bw, bh);
  Render(*bitmap, {0, 0, PageWidth(), PageHeight()}, device, true);
  if (int64_t(tw) * th < int64_t(bw) * bh) {
    TBitmap32 reduced(tw, th);
    StretchTransferWithDstResampler(reduced, reduced.BoundsRect(), reduced.BoundsRect(), *bitmap,
                                    bitmap->BoundsRect(), nullptr, dmOpaque);
    bitmap.reset();
    canvas.StretchCopy(dest, reduced);  // one to one
  } else {
    canvas.StretchCopy(dest, *bitmap);
  }
}

}  // namespace orv
