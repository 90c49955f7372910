// Library items and files on the page. A thumbnail from the library strip or the style
// view, as the library judged it, becomes a shape, replaces a shape's picture, becomes
// a mask or frame effect of a shape, or applies a text effect, style or saved object;
// files from the file manager become photos, cliparts or a memo.
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>

#include "app/common/message_dialog.h"
#include "app/common/qt_helpers.h"
#include "app/io/dropped_text.h"
#include "app/library/library_drops.h"
#include "app/shell/add_shapes.h"
#include "app/shell/document_events.h"
#include "app/shell/style_view.h"
#include "effects/effect_registry.h"
#include "effects/effect_shape.h"
#include "effects/frame_effect.h"
#include "effects/mask_effect.h"
#include "engine/brackets.h"
#include "engine/edit/z_order.h"
#include "engine/handles.h"
#include "engine/page.h"
#include "engine/resources/bitmap_resource.h"
#include "engine/shape_roles.h"
#include "panels/frames/text_default_style.h"
#include "platform/rtl/scope.h"
#include "qtbridge/control_widget.h"
#include "shapes/crop_bitmap.h"
#include "shapes/metafile_shape.h"
#include "shapes/outline_text.h"
#include "shapes/shape_conversion.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {

// Marks a freshly inserted shape so that it can be found among the page's shapes; the mark is set
// back to 0 after use.
constexpr int kInsertedTag = 1450;

// Every bracket a drop opened is closed when it ends, however it ends.
class TDropBrackets {
public:
  explicit TDropBrackets(TdtpDocument& doc) : FDoc(doc) { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TDropBrackets() {
    while (FOpen > 0) Close();
    QApplication::restoreOverrideCursor();
  }
  void Open() {
    FDoc.BeginUndo();
    ++FOpen;
  }
  // With no bracket open this does nothing, so an early Close and the destructor's loop cannot end
  // a bracket twice.
  void Close() {
    if (FOpen == 0) return;
    --FOpen;
    FDoc.EndUndo();
  }

private:
  TdtpDocument& FDoc;
  int FOpen = 0;
};

}  // namespace

// An empty reason stays silent, which callers use: they may pass on a refusal that was not filled
// in.
void TDocumentEvents::SayPictureRefused(const QString& file, const std::string& reason) {
  if (!reason.empty()) SayInStatusBar(PictureRefusal(file, reason));
}

void TDocumentEvents::ConnectDocumentDrops() {
  FEditPopupMenu = Document.PopupMenu();
  Document.OnStartDrag = [this](TControl*) { DocumentStartDrag(); };
  Document.OnDragOver = [this](TControl*, const TDragInfo& info, TDragState state, bool& accept) {
    // Leaving asks for no verdict, so accept stays as it came.
    if (state == dsDragLeave) return;
    if (info.Record) {
      accept = info.Record->Kind == dikThumbnail &&
               DocumentDragOver(QString::fromStdString(info.Record->Source), QString::fromStdString(info.Record->File),
                                info.Point);
    } else {
      accept = !info.Files.empty() && InsideDocument(Document, info.Point);
    }
  };
  Document.OnDragDrop = [this](TControl*, const TDragInfo& info) {
    if (info.Record) {
      if (info.Record->Kind != dikThumbnail) return;
      DropLibraryItem(QString::fromStdString(info.Record->Source), QString::fromStdString(info.Record->File),
                      info.Point, false);
    } else if (!info.Files.empty()) {
      // Has to be set before WMDropFiles, which reads it to choose between a clipart and a photo.
      FDropAsClipart = info.Shift.Contains(ssShift);
      WMDropFiles(info.Files, info.Point);
    }
  };
}

bool TDocumentEvents::DocumentDragOver(const QString& sourceName, const QString& file, TPoint at) {
  return Library.DragOver(sourceName, file, at, FReplaceMode);
}

// The library decides what the item becomes and over which shape, with the same replace mode that
// DocumentDragOver passes; PlaceLibraryItem then carries out the verdict.
void TDocumentEvents::DropLibraryItem(const QString& sourceName, const QString& file, TPoint at, bool doubleClick) {
  PlaceLibraryItem(Library.Resolve(sourceName, file, at, doubleClick, FReplaceMode));
}

// Loads the picture into the shape's first bitmap mask, or adds a mask effect with a new one, and
// keeps the frame effect behind the mask in the effect order. Returns false, after saying why,
// when the file cannot be read.
bool TDocumentEvents::PutMask(TdtpEffectShape& target, const QString& file, const TPictureSize& size) {
  TdtpEffectShape* const shape = &target;
  const std::string picture = file.toStdString();
  std::string refusal;
  int frameIndex = -1, maskIndex = -1;
  // With several effects of a kind the last one's index stays.
  for (int i = 0; i < shape->EffectCount(); ++i) {
    if (dynamic_cast<TdtpFrameEffect*>(shape->GetEffects(i))) frameIndex = i;
    if (dynamic_cast<TdtpMaskEffect*>(shape->GetEffects(i))) maskIndex = i;
  }
  // The static_cast holds because the index was set by a successful dynamic_cast to the same
  // class. A mask effect whose first mask is no bitmap mask counts as having none, and a new
  // effect is added below.
  auto* maskEffect = maskIndex >= 0 ? static_cast<TdtpMaskEffect*>(shape->GetEffects(maskIndex)) : nullptr;
  auto* firstMask = maskEffect ? dynamic_cast<TdtpBitmapMask*>(maskEffect->GetMasks(0)) : nullptr;
  // An existing mask keeps its own storage; a new one follows the program's setting.
  const TdtpResourceStorage storage = firstMask          ? firstMask->Image().Storage()
                                      : Settings().Storage ? TdtpResourceStorage::rsExternal
                                                           : TdtpResourceStorage::rsEmbedded;
  // The mask picture is read before any effect is made for it: one that gives no
  // picture leaves the shape as it was.
  TdtpBitmapResource read;
  if (!ReadPictureFile(read, storage, picture, size.Width, size.Height, size.DPI, refusal)) {
    SayPictureRefused(QString::fromStdString(picture), refusal);
    return false;
  }
  if (firstMask) {
    firstMask->Image().TakeLoadedFile(read);
    // With the frame at 0 and the mask at 1 the two change places; a frame already after the mask
    // stays where it is.
    if (frameIndex >= 0 && frameIndex < maskIndex) shape->ExchangeEffects(frameIndex, maskIndex);
  } else {
    auto* added = dynamic_cast<TdtpMaskEffect*>(shape->AddEffectOfClass(FindEffectClass("TdtpMaskEffect"), true));
    auto* mask = added ? dynamic_cast<TdtpBitmapMask*>(added->AddMaskOfClass("TdtpBitmapMask", true)) : nullptr;
    if (mask) {
      mask->Image().SetStorage(storage);
      mask->Image().TakeLoadedFile(read);
    }
    // The new mask effect is expected at the end. With a frame at 1 of two effects the mask
    // arrives at 2, last is 2, and the exchange leaves the mask at 1 and the frame at 2.
    const int last = shape->EffectCount() - 1;
    if (frameIndex >= 0 && frameIndex != last) shape->ExchangeEffects(frameIndex, last);
  }
  shape->Rerender();
  return true;
}

// Loads the picture into the shape's frame effect, adding one if there is none. As in PutMask, the
// file is read first, so a refused picture leaves the shape unchanged and returns false.
bool TDocumentEvents::PutFrame(TdtpEffectShape& target, const QString& file, const TPictureSize& size) {
  TdtpEffectShape* const shape = &target;
  std::string refusal;
  TdtpFrameEffect* frame = nullptr;
  for (int i = 0; i < shape->EffectCount(); ++i)
    if (auto* f = dynamic_cast<TdtpFrameEffect*>(shape->GetEffects(i))) frame = f;
  TdtpBitmapResource read;
  const TdtpResourceStorage storage = frame ? frame->Frame().Storage() : TdtpResourceStorage::rsEmbedded;
  if (!ReadPictureFile(read, storage, file.toStdString(), size.Width, size.Height, size.DPI, refusal)) {
    SayPictureRefused(file, refusal);
    return false;
  }
  if (!frame) {
    frame = dynamic_cast<TdtpFrameEffect*>(shape->AddEffectOfClass(FindEffectClass("TdtpFrameEffect"), true));
    if (!frame) return false;
    frame->Frame().TakeLoadedFile(read);
    // Set for a new effect; an existing frame keeps the fill method it has.
    frame->SetFillMethod(fmPictureFrame);
  } else {
    frame->Frame().TakeLoadedFile(read);
  }
  shape->Rerender();
  return true;
}

// Carries out the library's verdict in a fixed order: saved objects and styles end at the switch,
// then text effects and refusals are dealt with, then a picture goes first to the mask target and
// after that to its placement. The early returns rely on the scope objects to close the undo
// brackets and start the fade.
void TDocumentEvents::PlaceLibraryItem(const TLibraryItem& item) {
  using enum TLibraryItemKind;
  using enum TPicturePlacement;
  // A double-click hands over the item the view last took, over no shape of a drag.
  if (item.DoubleClick) FReplaceMode = false;
  // A drop that changed the page shows it through the fade, once its brackets are closed.
  bool changed = false;
  // Declared before the brackets, so destroyed after them; swapping the two declarations would
  // start the fade with a bracket still open. It reads changed by reference, at the end.
  TScopeExit fade([this, &changed] {
    if (changed) FadeDocumentIn();
  });
  TDropBrackets brackets(Document);
  brackets.Open();
  const QString& file = item.File;
  switch (item.Kind) {
    case likSavedObject: Styles.LoadObjectFile(file); return;
    case likStyle: changed = item.Target && Styles.ApplyStyleFile(file); return;
    default: break;
  }
  Shapes.FJustAdded = true;
  if (item.Kind == likTextEffect) changed = item.Target && Styles.ApplyTextEffectFile(file);
  if (item.Kind == likRefused) SayPictureRefused(file, item.Refusal);
  if (item.Kind != likPicture) return;

  const TdtpPage* page = Document.CurrentPage();
  if (!page) return;
  // The reading resolution falls as the divisor grows: a render DPI of 96 gives 96 with divisor 2
  // and 48 with divisor 4.
  const TPictureSize size{page->DocWidth(), page->DocHeight(),
                          Document.RenderDPI() * 2 / float(Settings().ResampleDivisor())};
  std::string refusal;

  if (auto* shape = dynamic_cast<TdtpEffectShape*>(item.MaskTarget)) {
    if (!PutMask(*shape, item.MaskPicture, size)) return;
    changed = true;
    // Ends the mask's bracket here, so that a placement after it goes into a bracket of its own.
    brackets.Close();
    if (item.MaskOnly) return;
    brackets.Open();
  }

  // ---- placement
  if (item.Placement == ppNone) return;
  // The insertion takes screen coordinates, while the metafile branch converts the client point to
  // the page itself.
  const TPoint at = item.At, screen = Document.ClientToScreen(at);
  const std::string& kind = item.ShapeKind;
  // The frame or background the new one takes the place of goes only once the new
  // picture is in, so that a file that gives none leaves the page as it was; the
  // insertion may have taken it away itself.
  auto removeSuperseded = [this, superseded = item.Superseded] {
    // The pointer may be stale by now, so it is compared with the shapes still on the page and not
    // followed until found there.
    for (int i = 0; superseded && i < Document.ShapeCount(); ++i)
      if (Document.GetShapes(i) == superseded) {
        Document.ShapeRemove(superseded);
        return;
      }
  };

  // The shape tagged by the insertion becomes the selected, focused one.
  auto takeInserted = [this] {
    TdtpShape* inserted = nullptr;
    for (int i = 0; i < Document.ShapeCount(); ++i)
      if (Document.GetShapes(i)->Tag() == kInsertedTag) inserted = Document.GetShapes(i);
    // Without a tagged shape the one at index 0 is taken instead.
    if (!inserted && Document.ShapeCount() > 0) inserted = Document.GetShapes(0);
    if (!inserted) return;
    Document.ClearSelection();
    inserted->SetSelected(true);
    Document.SetFocusedShape(inserted);
    // Cleared so that the next insertion's search does not find this shape again.
    inserted->SetTag(0);
  };
  const int divisor = Settings().ResampleDivisor();

  if (item.Placement == ppMetafile) {
    auto shape = std::make_unique<TdtpExposedMetafile>();
    shape->Resource().LoadFromFile(file.toStdString(), 0, 0, 600);
    const TFloatPoint p = page->ScreenToLocal({float(at.X), float(at.Y)});
    // A drop left of or above the page's origin is moved to 0, so -12, 30 becomes 0, 30; the far
    // edges are not limited.
    shape->SetBoundsLeft(std::max(0.0f, p.X));
    shape->SetBoundsTop(std::max(0.0f, p.Y));
    Document.ShapeAdd(std::move(shape));
    removeSuperseded();
    changed = true;
  } else if (item.Placement == ppReplace) {
    TdtpShape* focused = item.Target;
    auto* image = dynamic_cast<TdtpCropBitmap*>(focused);
    // A picture already loaded goes only as the user said, asked now or before; an
    // empty photo takes the new one at once.
    const bool loaded = image && !image->HasNoImage();
    // Replace mode ends at the first loaded picture it meets, whatever the answer to the question.
    if (loaded) FReplaceMode = false;
    const int answer = loaded ? Shell.ReplaceImageAnswer() : mrYes;
    if (answer == mrYes) {
      changed = Document.InsertImageOfKind(file.toStdString(), screen, kind, true, divisor, &refusal);
      // The target is made the sole selected and focused shape again, whether or not the insertion
      // succeeded.
      Document.ClearSelection();
      if (focused) {
        Document.SetFocusedShape(focused);
        focused->SetSelected(true);
      }
    } else if (answer == mrNo) {
      changed = Document.InsertImageOfKind(file.toStdString(), screen, kind, false, divisor, &refusal);
      if (changed) takeInserted();
    }
    // An answer other than yes or no also ends here with changed false; refusal is then empty and
    // nothing is said.
    if (!changed) SayPictureRefused(file, refusal);
  } else if (item.Placement == ppFrameEffect) {
    // The cast is unchecked: a ppFrameEffect item must carry a target that is an effect shape.
    changed = PutFrame(*static_cast<TdtpEffectShape*>(item.Target), file, size);
    return;
  } else {
    if (!Document.InsertImageOfKind(file.toStdString(), screen, kind, false, divisor, &refusal)) {
      SayPictureRefused(file, refusal);
      return;
    }
    removeSuperseded();
    changed = true;
    takeInserted();
  }

  // Frames and backgrounds show their whole picture.
  if (kind == "Frame" || kind == kBackgroundName)
    for (int i = 0; i < Document.ShapeCount(); ++i) {
      // Goes by Name over the whole page, not just the new shape. An image without a picture is
      // passed over, as it has no size to take a crop from.
      TdtpShape* shape = Document.GetShapes(i);
      auto* image = dynamic_cast<TdtpCropBitmap*>(shape);
      if (image && shape->Name() == kind && !image->HasNoImage())
        image->SetCropRect({0, 0, image->ImageWidth(), image->ImageHeight()});
    }
  DocumentWidget()->update();
}

// Takes the first file of the drop and ignores the rest. The point is in the document's client
// coordinates. FDropAsClipart must already hold the state of the Shift key for this drop.
void TDocumentEvents::WMDropFiles(const std::vector<std::string>& files, TPoint at) {
  Document.ClearSelection();
  if (files.empty()) return;
  const QString file = QString::fromStdString(files.front());
  uint8_t k = hkNone;
  // Tested before the insertion, so that hit is the shape that lay under the pointer.
  TdtpShape* hit = Document.HitTest(at, k);
  const int divisor = Settings().ResampleDivisor();
  const TPoint screen = Document.ClientToScreen(at);
  std::string refusal;
  const bool picture = RecognisedPicture(file, &refusal);
  const bool text = QFileInfo(file).suffix().compare("txt", Qt::CaseInsensitive) == 0;
  // A file that is neither a picture nor a .txt gets its refusal said when dropped inside the
  // document; elsewhere it is passed over in silence.
  if (!picture && !text && InsideDocument(Document, at)) {
    SayPictureRefused(file, refusal);
    return;
  }
  if (picture && !IsMetafileName(file) && InsideDocument(Document, at)) {
    const std::string kind = FDropAsClipart ? "Clipart" : "Photo";
    const bool overSame = k == hkBody && hit && hit->Name() == kind;
    // The insertion and the conversion after it are one undo step, recorded, so that
    // undo never names shapes the conversion replaced.
    TUndoGroup group(Document);
    bool replace = false;
    if (overSame) {
      auto* image = dynamic_cast<TdtpCropBitmap*>(hit);
      // A hit that is no crop bitmap counts as loaded, so the user is asked; an empty crop bitmap
      // is filled without a question.
      const bool loaded = !image || !image->HasNoImage();
      replace = !loaded || Shell.ReplaceImageAnswer() == mrYes;
    }
    if (!Document.InsertImageOfKind(file.toStdString(), screen, kind, replace, divisor, &refusal)) {
      SayPictureRefused(file, refusal);
      return;
    }
    if (kind == "Photo") {
      ConvertBitmapShapesToCropBitmaps(Document);
      // The shape is looked up anew because the conversion replaces shape objects; hit and other
      // pointers from before it must not be used from here on.
      if (Document.ShapeCount() > 0) Document.GetShapes(Document.ShapeCount() - 1)->Rerender();
    }
    for (int i = 0; i < Document.ShapeCount(); ++i)
      if (Document.GetShapes(i)->Tag() == kInsertedTag) Document.GetShapes(i)->SetTag(0);
    // Closed by hand before the insert handler runs, so that what the handler does stays out of
    // this undo step.
    group.Close();
    if (Document.ShapeCount() > 0) Shapes.DocumentShapeInsertClosed(Document.GetShapes(Document.ShapeCount() - 1));
    DocumentWidget()->update();
    return;
  }
  if (text && !picture) {
    const std::u16string text = ReadDroppedTextFile(file.toStdString());
    // An empty result, from an empty file for instance, adds no memo.
    if (text.empty()) return;
    auto memo = std::make_unique<TdtpPolygonMemo>();
    memo->SetText(text);
    memo->SetShowHint(true);
    ApplyDefaultTextStyle(memo.get());
    // Taken before the move, since ShapeAdd receives the ownership and memo is null afterwards.
    TdtpShape* raw = memo.get();
    Document.ShapeAdd(std::move(memo));
    raw->Rerender();
    Shapes.DocumentShapeInsertClosed(raw);
    DocumentWidget()->update();
  }
}

}  // namespace orv
