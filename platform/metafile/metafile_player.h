// Plays a metafile onto a TBitmap32: the device context the records assume (object
// table, stock objects, map modes, world transform, saved states, pens, brushes, fonts,
// paths, clipping), drawn anti-aliased with the gfx rasteriser. The picture's frame is
// mapped onto a pixel rectangle of the target.
//
// Records play one at a time, so that a caller can select a pen and a brush of its own
// before a record and put the picture's selection back after it: a clipart recoloured
// without changing its file. A record that is damaged (a count past its size, an object
// index out of the table, DIB bits past the record) plays as false; playback ends there
// and what was drawn stays.
//
// Playback works within a budget of drawn pixel area, MetafileAreaBudget times the
// target's (or a 512 x 512 target's when the target is smaller): every fill, blit and
// decoded bitmap counts the pixels it covers or walks, a fill each row its edges cross
// as thirty-two, every character that shows its box, every dash of a wide pen a
// thousand pixels (a thin dashed line the pixels it steps) and every clip mask four
// times the target. At most sixteen clip masks live at once. Real cliparts draw one to
// three times over their target, a radial gradient of a hundred steps over
// the whole picture some forty times; a picture that reaches the budget (thousands of
// fills of its whole frame) stops there as at a damaged record, keeping what it drew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/color32.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/hatch.h"
#include "platform/metafile/metafile.h"

namespace orv {

// Pen styles as the records number them.
enum class TMetafilePenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Null, InsideFrame };

// Binary raster operations of pens and brushes (1..16 as the records number them).
enum class TMetafileRop2 : uint8_t {
  Black = 1, NotMergePen, MaskNotPen, NotCopyPen, MaskPenNot, Not, XorPen, NotMaskPen,
  MaskPen, NotXorPen, Nop, MergeNotPen, CopyPen, MergePenNot, MergePen, White
};

// A pen of the caller's. Width is in the picture's logical units; 0 is one device pixel
// wide whatever the scale. Colour alpha is ignored (pens are opaque).
struct TMetafilePen {
  TMetafilePenStyle Style = TMetafilePenStyle::Solid;
  int32_t Width = 1;
  TColor32 Color = clBlack32;
  TMetafileRop2 Mode = TMetafileRop2::CopyPen;
};

enum class TMetafileBrushStyle : uint8_t { Solid, Null, Hatched, Pattern };

// A brush of the caller's. A pattern brush tiles Pattern from the device origin; the
// caller keeps the bitmap alive while the brush is selected (and until the player goes).
// A hatched brush draws Hatch in Color over the background colour and mode.
struct TMetafileBrush {
  TMetafileBrushStyle Style = TMetafileBrushStyle::Solid;
  TColor32 Color = clWhite32;
  THatch Hatch = THatch::Horizontal;
  const TBitmap32* Pattern = nullptr;
};

// The pen and brush selected at one moment; opaque, handed back to RestoreSelection.
class TMetafileSelection {
public:
  TMetafileSelection() = default;

private:
  friend class TMetafilePlayer;
  std::shared_ptr<const void> FPen, FBrush;
};

// Drawn pixel area a playback may spend, in multiples of its target's area.
constexpr int64_t MetafileAreaBudget = 256;
// The smallest area the budget is reckoned from: small targets keep room for the
// records that cost pixels whatever they draw into.
constexpr int64_t MetafileMinimumBudgetArea = int64_t(512) * 512;

class TMetafilePlayer {
public:
  // Plays picture onto target, the picture's frame (TMetafile::PlayFrame) mapped onto
  // dest (target pixels; may reach past the bitmap, which clips). The picture must
  // outlive the player.
  TMetafilePlayer(const TMetafile& picture, TBitmap32& target, const TRect& dest);
  ~TMetafilePlayer();
  TMetafilePlayer(const TMetafilePlayer&) = delete;
  TMetafilePlayer& operator=(const TMetafilePlayer&) = delete;

  size_t RecordCount() const;
  // Plays one record. False when it is damaged: playback has then ended, and every later
  // call returns false too. Records after the end-of-file record do nothing.
  bool PlayRecord(size_t index);
  // Plays every record in order; false when one was damaged (the ones before it drew).
  bool Play();
  bool Failed() const;
  // The pixel area drawn so far, and the most the budget allows.
  int64_t DrawnArea() const;
  int64_t AreaBudget() const;

  // The caller's own objects, selected into the context as a record's SelectObject
  // would select one of the picture's. A SaveDC/RestoreDC pair keeps them as it keeps
  // any selection.
  TMetafileSelection CurrentSelection() const;
  void SelectPen(const TMetafilePen& pen);
  void SelectBrush(const TMetafileBrush& brush);
  // Puts back the pen and the brush of an earlier CurrentSelection.
  void RestoreSelection(const TMetafileSelection& selection);
  void RestorePen(const TMetafileSelection& selection);
  void RestoreBrush(const TMetafileSelection& selection);

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// Plays the whole picture onto target into dest, with the caller's pen and brush (when
// given) selected before every record and the picture's own put back after it. False
// when a record was damaged.
bool PlayMetafile(const TMetafile& picture, TBitmap32& target, const TRect& dest,
                  const TMetafilePen* overridePen = nullptr, const TMetafileBrush* overrideBrush = nullptr);

}  // namespace orv
