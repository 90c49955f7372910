#include "shapes/metafile_shape.h"

#include <algorithm>
#include <cmath>

#include "engine/device_context.h"
#include "engine/document.h"
#include "engine/io/xml_buffers.h"
#include "platform/rtl/stream.h"

namespace orv {

namespace {

constexpr float kMinimumMargin = 10;  // mm
// The widest side, in pixels, the player draws in (16.16 fixed point).
constexpr double kMaxPlayedSide = 32767;

// The factor, at most 1, that brings a new clipart of w x h mm to the largest size whose
// cache at 150 dpi, margins included, the bitmap's pixel limit allows and whose sides
// the player can draw: a header claiming kilometres would fail on every paint.
double DrawableScale(double w, double h) {
  const double dpm = Dpm150, margins = 2 * kMinimumMargin * dpm + 2;  // + 2: each side rounds up
  const double a = w * dpm, b = h * dpm;
  double s = std::min({1.0, (kMaxPlayedSide - margins) / a, (kMaxPlayedSide - margins) / b});
  // (a s + margins) (b s + margins) <= MaxPixels, the root of the quadratic in s.
  const double limit = double(TBitmap32::MaxPixels), sum = margins * (a + b);
  const double root = (-sum + std::sqrt(sum * sum - 4 * a * b * (margins * margins - limit))) / (2 * a * b);
  return std::max(0.0, std::min(s, root * 0.999));
}

// The window-system pen modes in the order the XML numbers them, as the binary raster
// operations the records number.
constexpr TMetafileRop2 kRop2OfMode[] = {
    TMetafileRop2::Black,       TMetafileRop2::White,       TMetafileRop2::Nop,        TMetafileRop2::Not,
    TMetafileRop2::CopyPen,     TMetafileRop2::NotCopyPen,  TMetafileRop2::MergePenNot, TMetafileRop2::MaskPenNot,
    TMetafileRop2::MergeNotPen, TMetafileRop2::MaskNotPen,  TMetafileRop2::MergePen,   TMetafileRop2::NotMergePen,
    TMetafileRop2::MaskPen,     TMetafileRop2::NotMaskPen,  TMetafileRop2::XorPen,     TMetafileRop2::NotXorPen};

// Stored numbers outside their enumerations fall back to the defaults.
TPenMode PenModeOf(int32_t v) { return v >= pmBlack && v <= pmNotXor ? TPenMode(v) : pmCopy; }
TPenStyle PenStyleOf(int32_t v) { return v >= psSolid && v <= psInsideFrame ? TPenStyle(v) : psSolid; }
TBrushStyle BrushStyleOf(int32_t v) {
  v &= 0x7F;
  return v <= bsDiagCross ? TBrushStyle(v) : bsSolid;
}

}  // namespace

TdtpExposedMetafile::TdtpExposedMetafile() : FResource(std::make_unique<TdtpResource>()) {
  FResource->OnLoadObject = [this](TdtpResource* sender, std::unique_ptr<TdtpResourceObject>& object) {
    LoadMetafile(sender, object);
  };
  FResource->OnLoaded = [this](TdtpResource* sender) { MetafileLoaded(sender); };
  // A new picture in the same shape must not show the old one's cache.
  FResource->OnChanged = [this](TdtpResource*) { UpdateShapeTree(); };
  SetAlwaysCache(true);
  UpdateCurbs();  // the 10 mm margins from the start
}

TdtpExposedMetafile::~TdtpExposedMetafile() = default;

void TdtpExposedMetafile::SetOverrideBrush(bool value) {
  if (value == FOverrideBrush) return;
  FOverrideBrush = value;
  UpdateShapeTree();
  Changed();
}

void TdtpExposedMetafile::SetOverridePen(bool value) {
  if (value == FOverridePen) return;
  FOverridePen = value;
  UpdateShapeTree();
  Changed();
}

void TdtpExposedMetafile::PenOrBrushChanged() {
  UpdateShapeTree();
  Changed();
}

void TdtpExposedMetafile::SetPen(const TPen& pen) {
  FPen = pen;
  PenOrBrushChanged();
}

void TdtpExposedMetafile::SetBrush(const TBrush& brush) {
  const TBitmap32* pattern = brush.Bitmap();
  if (pattern != FBrushBitmap.get()) {
    if (pattern && !pattern->Empty()) {
      auto copy = std::make_unique<TBitmap32>();
      copy->Assign(*pattern);
      FBrushBitmap = std::move(copy);
    } else {
      FBrushBitmap.reset();
    }
  }
  FBrush = brush;
  FBrush.SetBitmap(FBrushBitmap.get());
  PenOrBrushChanged();
}

const TMetafile* TdtpExposedMetafile::Metafile(TdtpResourceUse& use) const {
  return ResourceObjectAs<TMetafile>(FResource->GetDecodedObject(use));
}

void TdtpExposedMetafile::LoadMetafile(TdtpResource* sender, std::unique_ptr<TdtpResourceObject>& object) {
  TMapStream& stream = sender->Stream();
  const int64_t size = stream.Size() - stream.Position();
  std::vector<uint8_t> bytes(size_t(std::max<int64_t>(size, 0)));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), int64_t(bytes.size()));
  object = std::make_unique<TdtpResourceObjectOf<TMetafile>>(std::make_unique<TMetafile>(TMetafile::Decode(bytes)));
}

void TdtpExposedMetafile::MetafileLoaded(TdtpResource*) {
  if (FDocWidth != 0 || FDocHeight != 0) return;
  TdtpResourceUse use;
  const TMetafile* picture = Metafile(use);
  if (!picture) return;
  // The size the picture asks for as whole pixels at 96 dpi: the EMF frame, the
  // placeable WMF box, or a plain WMF's first window extent taken as such pixels.
  const TFloatPoint px = picture->SizeInPixels(96);
  const double w = std::nearbyint(std::fabs(double(px.X))), h = std::nearbyint(std::fabs(double(px.Y)));
  if (w <= 0 || h <= 0) return;  // a picture that says nothing keeps the size the caller gives
  const double mmW = w / Dpm150, mmH = h / Dpm150, scale = DrawableScale(mmW, mmH);
  SetDocWidth(float(mmW * scale));
  SetDocHeight(float(mmH * scale));
  LockAspectRatio();
}

TMetafilePen TdtpExposedMetafile::PlayerPen(const TPen& pen) {
  TMetafilePen p;
  p.Style = TMetafilePenStyle(std::clamp<int>(pen.Style(), psSolid, psInsideFrame));
  p.Width = pen.StoredWidth();
  p.Color = ColorToColor32(pen.Color());
  p.Mode = kRop2OfMode[std::clamp<int>(pen.Mode(), pmBlack, pmNotXor)];
  return p;
}

TMetafileBrush TdtpExposedMetafile::PlayerBrush(const TBrush& brush) {
  TMetafileBrush b;
  b.Color = ColorToColor32(brush.Color());
  if (brush.Bitmap() && !brush.Bitmap()->Empty()) {
    b.Style = TMetafileBrushStyle::Pattern;
    b.Pattern = brush.Bitmap();
  } else if (brush.Style() == bsClear) {
    b.Style = TMetafileBrushStyle::Null;
  } else if (brush.Style() >= bsHorizontal && brush.Style() <= bsDiagCross) {
    b.Style = TMetafileBrushStyle::Hatched;
    b.Hatch = THatch(brush.Style() - bsHorizontal);
  }
  return b;
}

int TdtpExposedMetafile::PlayRecord(TMetafilePlayer& player, size_t index) {
  const TMetafileSelection kept = player.CurrentSelection();
  if (FOverridePen) player.SelectPen(PlayerPen(FPen));
  if (FOverrideBrush) player.SelectBrush(PlayerBrush(FBrush));
  player.PlayRecord(index);
  if (FOverridePen) player.RestorePen(kept);
  if (FOverrideBrush) player.RestoreBrush(kept);
  return 1;
}

void TdtpExposedMetafile::PaintCanvas(TCanvas& canvas, TDeviceContext& device) {
  TBitmap32* target = canvas.Bitmap();
  if (!target || target->Empty()) return;
  TdtpResourceUse use;
  const TMetafile* picture = Metafile(use);
  if (!picture || picture->Empty()) return;
  // The shape's own rectangle in whole pixels of the paint; the picture's frame is
  // mapped onto it, its strays drawn into the margins.
  const TPoint a = device.MapToPaint({0, 0}), b = device.MapToPaint({FDocWidth, FDocHeight});
  const TRect dest{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
  if (dest.IsEmpty()) return;
  TMetafilePlayer player(*picture, *target, dest);
  for (size_t i = 0, n = player.RecordCount(); i < n && !player.Failed(); ++i) PlayRecord(player, i);
}

void TdtpExposedMetafile::AdjustMargins(float& left, float& top, float& right, float& bottom) const {
  left = std::max(left, kMinimumMargin);
  top = std::max(top, kMinimumMargin);
  right = std::max(right, kMinimumMargin);
  bottom = std::max(bottom, kMinimumMargin);
  TdtpEffectShape::AdjustMargins(left, top, right, bottom);
}

void TdtpExposedMetafile::SetDocument(TdtpDocument* document) {
  TdtpEffectShape::SetDocument(document);
  FResource->SetDocument(document);
}

void TdtpExposedMetafile::GetArchiveNames(std::vector<std::string>& list) const {
  TdtpEffectShape::GetArchiveNames(list);
  FResource->AddArchiveName(list);
}

// No rows here: the picture is a resource of its own, and the pen and the brush are
// nested elements read only when their override is on, into objects with setters.
void TdtpExposedMetafile::ReadShapeXml(TXmlNode node) {
  TdtpEffectShape::ReadShapeXml(node);
  if (!node) return;
  FResource->ReadResourceXml(node.NodeByName("Image"));

  SetOverridePen(node.ReadBool("OverridePen", false));
  if (FOverridePen) {
    TPen pen;  // black, copy, solid, 1
    if (TXmlNode p = node.NodeByName("Pen")) {
      pen.SetColor(TColorFromBits(p.ReadColor("Color", 0)));
      pen.SetMode(PenModeOf(p.ReadInteger("Mode", pmCopy)));
      pen.SetStyle(PenStyleOf(p.ReadInteger("Style", psSolid)));
      pen.SetWidth(p.ReadInteger("Width", 1));
    }
    SetPen(pen);
  }

  SetOverrideBrush(node.ReadBool("OverrideBrush", false));
  if (FOverrideBrush) {
    TBrush brush;  // white, solid, no pattern
    if (TXmlNode b = node.NodeByName("Brush")) {
      brush.SetColor(TColorFromBits(b.ReadColor("Color", 0xFFFFFF)));
      brush.SetStyle(BrushStyleOf(b.ReadInteger("Style", bsSolid)));
    }
    std::unique_ptr<TBitmap32> pattern;
    if (ReadXmlBitmap(node, "BrushBitmap", pattern) && pattern && !pattern->Empty()) brush.SetBitmap(pattern.get());
    SetBrush(brush);  // copies the pattern
  }
}

void TdtpExposedMetafile::WriteShapeXml(TXmlNode node) {
  TdtpEffectShape::WriteShapeXml(node);
  if (!node) return;
  FResource->WriteResourceXml(node.NodeNew("Image"));
  node.WriteBool("OverridePen", FOverridePen);
  if (FOverridePen) {
    // Every child each time, the width too: 0 is a hairline, not the default 1.
    TXmlNode p = node.NodeNew("Pen");
    p.WriteColor("Color", uint32_t(FPen.Color()));
    p.WriteInteger("Mode", FPen.Mode());
    p.WriteInteger("Style", FPen.Style());
    p.WriteInteger("Width", FPen.StoredWidth());
  }
  node.WriteBool("OverrideBrush", FOverrideBrush);
  if (FOverrideBrush) {
    TXmlNode b = node.NodeNew("Brush");
    b.WriteColor("Color", uint32_t(FBrush.Color()));
    b.WriteInteger("Style", FBrush.Style() & 0x7F);
    WriteXmlBitmap(node, "BrushBitmap", FBrushBitmap.get());
  }
}

}  // namespace orv
