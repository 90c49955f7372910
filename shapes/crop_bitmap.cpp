#include "shapes/crop_bitmap.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "effects/frame_effect.h"
#include "effects/mask_effect.h"
#include "engine/app_services.h"
#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/shape_properties.h"
#include "engine/raster/bitmap_utils.h"
#include "engine/raster/graphics.h"
#include "engine/undo.h"
#include "platform/imaging/orientation.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/scope.h"
#include "platform/rtl/strings.h"
#include "platform/ui/picture_dialogs.h"
#include "platform/xml/xml.h"

namespace orv {

namespace {

int32_t ClampToInt(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                                         double(std::numeric_limits<int32_t>::max())));
}

int64_t RoundWide(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int64_t>(std::clamp(std::nearbyint(v), -9e18, 9e18));
}

}  // namespace

TRect FitCropRect(int32_t pictureWidth, int32_t pictureHeight, float docWidth, float docHeight) {
  double k = 1;
  if (docWidth != 0 && docHeight != 0)
    k = std::min(double(pictureWidth) / docWidth, double(pictureHeight) / docHeight);
  const int32_t w = RoundPixel(k * docWidth), h = RoundPixel(k * docHeight);
  const int32_t left = ClampToInt(std::floor((double(pictureWidth) - w) / 2));
  const int32_t top = ClampToInt(std::floor((double(pictureHeight) - h) / 2));
  return {left, top, ClampToInt(double(left) + w), ClampToInt(double(top) + h)};
}

void DrawCropped(const TBitmap32& picture, TBitmap32& target, const TRect& crop, const TRect& paintRect,
                 int32_t outputWidth) {
  const int32_t pw = picture.Width(), ph = picture.Height();
  const TRect src{std::max(crop.Left, 0), std::max(crop.Top, 0), std::min(crop.Right, pw), std::min(crop.Bottom, ph)};
  if (src.IsEmpty()) return;
  // Sides of a crop from a file may lie anywhere in the integer range: the arithmetic
  // runs wide and the result is held in range.
  const int64_t cropWidth = int64_t(crop.Right) - crop.Left;
  const double s = outputWidth == 0 || cropWidth == 0 ? 1.0 : double(outputWidth) / double(cropWidth);
  int64_t left = paintRect.Left, top = paintRect.Top, right = paintRect.Right, bottom = paintRect.Bottom;
  if (crop.Left < 0) left += RoundWide(-double(crop.Left) * s);
  if (crop.Top < 0) top += RoundWide(-double(crop.Top) * s);
  if (crop.Right > pw) right -= RoundWide((double(crop.Right) - pw) * s);
  if (crop.Bottom > ph) bottom -= RoundWide((double(crop.Bottom) - ph) * s);
  const TRect dst{ClampToInt(double(left)), ClampToInt(double(top)), ClampToInt(double(right)),
                  ClampToInt(double(bottom))};
  if (dst.IsEmpty()) return;
  StretchTransferWithDstResampler(target, dst, target.BoundsRect(), picture, src, nullptr, dmOpaque);
}

// ---- TdtpCropBitmap -----------------------------------------------------------------------

TdtpCropBitmap::TdtpCropBitmap() {
  Resource().Clear();
  Resource().SetStorage(AppServices().StorageExternal() ? TdtpResourceStorage::rsExternal
                                                         : TdtpResourceStorage::rsEmbedded);
  SetBHandleEdgeColor(TColorFromBits(0xFFFFFF));
  SetAlwaysCache(true);
}

bool TdtpCropBitmap::HasNoImage() {
  int32_t w, h;
  return !PictureSize(w, h);
}

int32_t TdtpCropBitmap::ImageWidth() {
  int32_t w, h;
  return PictureSize(w, h) ? w : 0;
}

int32_t TdtpCropBitmap::ImageHeight() {
  int32_t w, h;
  return PictureSize(w, h) ? h : 0;
}

bool TdtpCropBitmap::LoadImageFile(const std::string& fileName, float widthMM, float heightMM, float dpi) {
  // The file is tried on a scratch resource so that one that does not decode changes
  // nothing; one that does hands its bytes and its picture over, read and decoded once.
  TdtpBitmapResource scratch;
  if (!ReadPictureFile(scratch, Resource().Storage(), fileName, widthMM, heightMM, dpi, FLoadError)) return false;
  const std::vector<uint8_t> bytes = scratch.Stream().Bytes();
  const int orientation = ExifOrientationOf(bytes.data(), bytes.size());
  // The picture is put upright as it arrives, so that the load event sizes and crops
  // the shape for the picture as it is meant to be seen.
  FLoadOrientation = orientation;
  TScopeExit consumed([this] { FLoadOrientation.reset(); });
  Resource().TakeLoadedFile(scratch);
  // A mirror has no quarter turn to be told by: the pixels are the picture from now on.
  if (OrientationMirrors(orientation)) {
    TUndoDisabled undoOff(*this);
    Resource().SetStorage(TdtpResourceStorage::rsEmbedded);
  }
  return !HasNoImage();
}

void TdtpCropBitmap::UprightLoadedPicture(int orientation) {
  if (orientation != 1) {
    TdtpBitmapAccess picture = Resource().Bitmap();
    if (!picture || picture->Empty()) return;
    OrientBitmap(*picture, orientation);
    picture.Release();
    Resource().Changed();
  }
  // What the file says, not what the last picture had: a linked picture is turned by
  // ImageRotate each time it is read again.
  switch (orientation) {
    case 3: FImageRotate = 180; break;
    case 6: FImageRotate = 90; break;
    case 8: FImageRotate = 270; break;
    default: FImageRotate = 0; break;
  }
  FModifiedEditor = OrientationMirrors(orientation);
}

void TdtpCropBitmap::StoreCropRect(const TRect& rect, bool rerender) {
  if (rect == FCropRect) return;
  const TRect old = FCropRect;
  BeginUndo();
  try {
    AddIntegerUndo(ckPropertyValue, "CropRectLeft", old.Left);
    AddIntegerUndo(ckPropertyValue, "CropRectTop", old.Top);
    AddIntegerUndo(ckPropertyValue, "CropRectRight", old.Right);
    AddIntegerUndo(ckPropertyValue, "CropRectBottom", old.Bottom);
    FCropRect = rect;
    if (rerender) Rerender();
    else UpdateShapeTree();
    Changed();
  } catch (...) {
    // The photo must not vanish behind an empty crop: the old one stays, and the
    // caller learns why the new one did not take.
    FCropRect = old;
    try {
      EndUndo();
    } catch (const Exception&) {
      // the first error is the one worth reporting
    }
    throw;
  }
  EndUndo();
}

void TdtpCropBitmap::SetCropRect(const TRect& rect) { StoreCropRect(rect, false); }

void TdtpCropBitmap::MoveCropRect(const TRect& rect) { StoreCropRect(rect, true); }

TRect TdtpCropBitmap::FitCropRect() {
  int32_t w, h;
  if (!PictureSize(w, h)) return {};
  return orv::FitCropRect(w, h, DocWidth(), DocHeight());
}

void TdtpCropBitmap::SetImageRotate(int32_t value) {
  if (value == FImageRotate) return;
  AddRowUndo(&FImageRotate);
  FImageRotate = value;
  Changed();
}

void TdtpCropBitmap::TurnPicture() {
  if (HasNoImage()) return;
  // One bracket over the whole turn: the resource thread must not unload the pixels
  // between the turn and the crop that is fitted to them.
  Resource().BeginAccess();
  TScopeExit end([this] { Resource().EndAccess(); });
  TUndoGroup group(*this);
  SetImageRotate(((FImageRotate + 90) % 360 + 360) % 360);
  TurnPixels(1);
  SetCropRect(FitCropRect());
  Changed();
  group.Close();
}

void TdtpCropBitmap::TurnPixels(int direction) {
  {
    TdtpBitmapAccess picture = Resource().Bitmap();
    if (!picture || picture->Empty()) return;
    AddPropertyUndo(ckPictureTurned, "TurnPicture", IntToStr(direction));
    if (direction > 0) Rotate90CW(*picture);
    else Rotate90CCW(*picture);
  }
  Resource().Changed();
}

bool TdtpCropBitmap::ExecuteCommand(const TdtpCommand& command) {
  if (command.Kind != ckPictureTurned || command.ShapeId != ShapeId()) return TdtpSnapBitmap::ExecuteCommand(command);
  Resource().BeginAccess();
  TScopeExit end([this] { Resource().EndAccess(); });
  TurnPixels(StrToIntDef(command.PropValue, 1) > 0 ? -1 : 1);
  return true;
}

void TdtpCropBitmap::ImageLoaded(TdtpResource*) {
  DisableUndo();
  TScopeExit enable([this] { EnableUndo(); });
  if (FLoadOrientation) UprightLoadedPicture(*std::exchange(FLoadOrientation, std::nullopt));
  int32_t w, h;
  const bool has = PictureSize(w, h);
  ShowPlaceholder(!has);
  if (!has) return;
  SetCropRect({0, 0, w, h});
  if (FAdaptAspectToImage) {
    if (float(w) * float(h) == 0 || DocWidth() * DocHeight() == 0) return;
    TakeProportions(w, h);
  } else {
    SetCropRect(FitCropRect());
  }
  if (PreserveAspect()) LockAspectRatio();
}

double TdtpCropBitmap::OutputPictureScale(float dpm) const {
  const int64_t cropWidth = int64_t(FCropRect.Right) - FCropRect.Left;
  if (cropWidth <= 0 || !(dpm > 0)) return 0;
  return double(RoundPixel(double(DocWidth()) * dpm)) / double(cropWidth);
}

namespace {

// The crop in the pixels of a picture decoded for the output, which stands for the
// ordinary decode's coordinates at its own scale.
TRect CropInOutputPicture(const TRect& crop, const TOutputPicture& picture) {
  const double sx = double(picture.Bitmap.Width()) / picture.Width, sy = double(picture.Bitmap.Height()) / picture.Height;
  auto edge = [](double v) { return ClampToInt(std::nearbyint(v)); };
  return {edge(crop.Left * sx), edge(crop.Top * sy), edge(crop.Right * sx), edge(crop.Bottom * sy)};
}

}  // namespace

void TdtpCropBitmap::Paint(TBitmap32& bitmap, TDeviceContext& device) {
  const bool printing = device.DeviceType == dtPrinter || device.Printing;
  const int32_t outputWidth = RoundPixel(double(DocWidth()) * device.Dpm);
  // An output that decoded the picture at the scale it is drawn at: drawn from that,
  // unless this drawing needs more of it than it has.
  if (const TOutputPicture* small = Resource().OutputPicture();
      small && small->Bitmap.Width() >= OutputPictureScale(device.Dpm) * small->Width) {
    SetResamplerQuality(bitmap, CropResamplerQuality(Adjusting(), printing, small->Bitmap.PixelCount()));
    DrawCropped(small->Bitmap, bitmap, CropInOutputPicture(FCropRect, *small), GetPaintRect(device), outputWidth);
    return;
  }
  if (HasNoImage()) return;
  Resource().BeginAccess();
  TScopeExit end([this] { Resource().EndAccess(); });
  const TdtpBitmapAccess picture = Resource().Bitmap();
  if (!picture || picture->Empty()) return;
  SetResamplerQuality(bitmap, CropResamplerQuality(Adjusting(), printing, picture->PixelCount()));
  DrawCropped(*picture, bitmap, FCropRect, GetPaintRect(device), outputWidth);
}

const TShapeTable& TdtpCropBitmap::Properties() const { return ClassProperties(); }

template <int32_t TRect::*Side>
TShapeRow TdtpCropBitmap::CropSideRow(const char* name) {
  TShapeRow row{name, pkInt, [](const TdtpShape& s) { return TPropertyValue(static_cast<const TdtpCropBitmap&>(s).FCropRect.*Side); },
                [](TdtpShape& s, TPropertyValue v) { static_cast<TdtpCropBitmap&>(s).FCropRect.*Side = static_cast<int32_t>(v); }};
  row.Flags = pfUndo;
  row.Set = [](TdtpShape& s, TPropertyValue v) {
    auto& crop = static_cast<TdtpCropBitmap&>(s);
    TRect r = crop.FCropRect;
    r.*Side = static_cast<int32_t>(v);
    if (r != crop.FCropRect) crop.SetCropRect(r);
  };
  return row;
}

const TShapeTable& TdtpCropBitmap::ClassProperties() {
  using R = TShapeRows;
  using P = TdtpCropBitmap;
  static const TShapeRow rows[] = {
      CropSideRow<&TRect::Left>("CropRectLeft"),
      CropSideRow<&TRect::Top>("CropRectTop"),
      CropSideRow<&TRect::Right>("CropRectRight"),
      CropSideRow<&TRect::Bottom>("CropRectBottom"),
      SetBy<&P::SetAdaptAspectToImage>(R::Field<&P::FAdaptAspectToImage>("AdaptAspectToImage", pkBool, 0, pfNoSet)),
      SetBy<&P::SetModifiedEditor>(R::Field<&P::FModifiedEditor>("ModifiedEditor", pkBool, 0, pfNoSet)),
      // Read with every storage: a photo turned, saved embedded and later switched to
      // an external link must still know its turn, since the linked file holds it unturned.
      SetBy<&P::SetImageRotate>(R::Field<&P::FImageRotate>("ImageRotate", pkInt, 0, pfUndo)),
  };
  static const TShapeTable table{"TdtpCropBitmap", &TdtpSnapBitmap::ClassProperties(), rows};
  return table;
}

void TdtpCropBitmap::BeginEdit() {
  if (OnDblClick) {
    TdtpSnapBitmap::BeginEdit();
    return;
  }
  EditCrop();
  if (FDocument) {
    FDocument->DoEditClose(false);
    // The modal dialog took the button's release: the gesture that opened it ends here.
    FDocument->CancelMouseOperation();
  }
}

std::string TdtpCropBitmap::InitialFolder(bool replacing) const {
  IAppServices& app = AppServices();
  const std::string name = GetName();
  if (name == "Photo" && !replacing && !app.LastCropPhotoFolder().empty()) return app.LastCropPhotoFolder();
  return app.FolderForRole(name);
}

void TdtpCropBitmap::LoadPictureFile(const std::string& fileName) {
  IAppServices& app = AppServices();
  int divisor = app.ImageLoadDivisor();
  if (divisor < 1 || divisor > 4) divisor = 1;  // a setting from a file may say anything
  const float pageW = FDocument ? FDocument->PageWidth() : 0, pageH = FDocument ? FDocument->PageHeight() : 0;
  const float dpi = FDocument ? FDocument->RenderDPI() * 2 / float(divisor) : 600;
  const bool adapt = FAdaptAspectToImage;
  FAdaptAspectToImage = false;
  app.SetBusy(true);
  TScopeExit restore([this, adapt, &app] {
    FAdaptAspectToImage = adapt;
    app.SetBusy(false);
  });
  // A file that does not decode must not cost the shape the picture it has.
  if (!LoadImageFile(fileName, pageW, pageH, dpi))
    throw EResourceError("Cannot read the picture \"" + fileName + "\": " + FLoadError);
  if (GetName() == "Photo") app.SetLastCropPhotoFolder(std::filesystem::path(fileName).parent_path().string());
}

TCropArea TdtpCropBitmap::CropAreaFor(const TBitmap32& picture) const {
  TCropArea area;
  area.PictureWidth = picture.Width();
  area.PictureHeight = picture.Height();
  area.Margin = CropMargin(picture.Width(), picture.Height(), DocWidth(), DocHeight());
  area.MaskEffect = FindEffectOfClass<TdtpMaskEffect>();
  area.FrameEffect = FindEffectOfClass<TdtpFrameEffect>();
  return area;
}

void TdtpCropBitmap::ReplaceImage(ICropDialog& dialog, TCropArea& area) {
  const std::optional<std::string> file = AppServices().OpenPicture(InitialFolder(true));
  if (!file) return;
  LoadPictureFile(*file);
  const TdtpBitmapAccess picture = Resource().Bitmap();
  if (!picture) return;
  const TCropArea fresh = CropAreaFor(*picture);
  area.PictureWidth = fresh.PictureWidth;
  area.PictureHeight = fresh.PictureHeight;
  area.Margin = fresh.Margin;
  dialog.SetImage(*picture, {float(FCropRect.Left), float(FCropRect.Top), float(FCropRect.Right),
                             float(FCropRect.Bottom)});
  SetCropRect(area.GetCropRect(dialog.Location()));
}

void TdtpCropBitmap::EditCrop() {
  IAppServices& app = AppServices();
  if (HasNoImage()) {
    const std::optional<std::string> file = app.OpenPicture(InitialFolder(false));
    if (!file) return;
    LoadPictureFile(*file);
    if (HasNoImage()) return;
  }
  // The picture may still have to be read for the dialog: busy until it shows.
  app.SetBusy(true);
  TScopeExit idle([&app] { app.SetBusy(false); });
  if (FCropRect.Right == 0) SetCropRect(FitCropRect());
  std::unique_ptr<ICropDialog> dialog = PictureDialogs().CreateCropDialog();
  if (!dialog) return;
  const auto text = [&app](const char* name, const char* builtIn) {
    const std::string own = app.Constant(name);
    return own.empty() ? std::string(builtIn) : own;
  };
  dialog->SetOkCaption(text("dlgok", "OK"));
  dialog->SetCaption(text("strselcrop", "Select Crop Area"));
  dialog->SetReplaceCaption(app.LoadFromFileCaption());
  dialog->SetReplaceVisible(true);
  TCropArea area;
  {
    const TdtpBitmapAccess picture = Resource().Bitmap();
    if (!picture) return;
    area = CropAreaFor(*picture);
    dialog->SetImage(*picture, {float(FCropRect.Left), float(FCropRect.Top), float(FCropRect.Right),
                                float(FCropRect.Bottom)});
  }
  idle.Close();
  dialog->OnPaintOverlay = [&area](TBitmap32& buffer, const TFloatRect& band) { area.PaintOverlay(buffer, band); };
  dialog->OnResizing = [&area](const TFloatRect& old, TFloatRect& now) { area.ConstrainCrop(old, now); };
  ICropDialog& view = *dialog;
  dialog->OnReplaceImage = [this, &view, &area] { ReplaceImage(view, area); };
  if (!dialog->Execute()) return;
  SetCropRect(area.GetCropRect(dialog->Location()));
  SetAdjusting(false);
  UpdateShapeTree();
}

void TdtpCropBitmap::ReadShapeXml(TXmlNode node) {
  TdtpSnapBitmap::ReadShapeXml(node);
  if (!node) return;
  if (FDocument && node.NodeByName("TempImage")) FDocument->ForceFullSave();
  ReadOwnRows(ClassProperties(), *this, node);
  if (Resource().Storage() == TdtpResourceStorage::rsExternal &&
      (FImageRotate == 90 || FImageRotate == 180 || FImageRotate == 270)) {
    try {
      TdtpBitmapAccess picture = Resource().Bitmap();
      if (picture && !picture->Empty()) {
        if (FImageRotate == 90) Rotate90CW(*picture);
        else if (FImageRotate == 180) Rotate180(*picture);
        else Rotate90CCW(*picture);
        picture.Release();
        // Kept as changed, so that unloading keeps the turned pixels rather than
        // reading the file again.
        Resource().Changed();
      }
    } catch (const Exception&) {
      // A linked file that does not decode: the error comes up where it is drawn.
    }
  }
  ShowPlaceholder(Resource().IsEmpty());
}

void TdtpCropBitmap::WriteShapeXml(TXmlNode node) {
  TdtpSnapBitmap::WriteShapeXml(node);
  if (!node) return;
  WriteOwnRows(ClassProperties(), *this, node);
}

}  // namespace orv
