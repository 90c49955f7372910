// Library items and files on the page. A thumbnail from the library strip or the style
// view, dragged onto the page or double-clicked, becomes a shape, replaces a shape's
// picture, becomes a mask or frame effect of a shape, or applies a text effect, style
// or saved object; files from the file manager become photos, cliparts or a memo.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <fstream>

#include "app/common/message_dialog.h"
#include "app/common/qt_helpers.h"
#include "app/index/index_controller.h"
#include "app/io/dropped_text.h"
#include "app/library/library_controller.h"
#include "app/shell/add_shapes.h"
#include "app/shell/document_events.h"
#include "app/shell/main_window.h"
#include "app/shell/settings_tab.h"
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
#include "platform/imaging/image_codec.h"
#include "platform/imaging/image_format.h"
#include "platform/rtl/scope.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/crop_bitmap.h"
#include "shapes/metafile_shape.h"
#include "shapes/outline_text.h"
#include "shapes/shape_conversion.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {

constexpr int kFocusedTarget = 1000, kNoTarget = -1, kInsertedTag = 1450;
constexpr const char* kStyleView = "ImageEnMView2";

bool IsMetafile(const QString& file) {
  const QString ext = QFileInfo(file).suffix().toLower();
  return ext == "wmf" || ext == "emf";
}

// Whether the picture library reads the file: by its first bytes, or a metafile. When
// it does not, why is the reader's to say, in its own words.
bool RecognisedPicture(const QString& file, std::string* why = nullptr) {
  if (!QFileInfo(file).isFile()) return false;
  if (IsMetafile(file)) return true;
  std::ifstream in(file.toStdString(), std::ios::binary);
  uint8_t head[SniffBytes] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const size_t read = size_t(in.gcount());
  if (SniffImageFormat(head, read).Format != ifUnknown) return true;
  if (why) {
    *why = "Unknown picture format";
    if (read == 0) *why = EmptyPictureFileText;
    else try {
      ReadImageInfo(head, read);
    } catch (const Exception& e) {
      *why = e.Message();
    }
  }
  return false;
}

bool Inside(const TdtpDocument& doc, TPoint p) {
  const TRect r = doc.ClientRect();
  return p.X >= r.Left && p.Y >= r.Top && p.X < r.Right && p.Y < r.Bottom;
}

bool HasName(const TdtpShape* shape, std::initializer_list<const char*> names) {
  if (!shape) return false;
  for (const char* n : names)
    if (shape->Name() == n) return true;
  return false;
}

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

void TDocumentEvents::SayPictureRefused(const QString& file, const std::string& reason) {
  if (!reason.empty()) SetStatusText(PictureRefusal(file, reason));
}

QString TDocumentEvents::ThumbnailFile(const QString& sourceName, int index) const {
  if (sourceName == "ImageEnMView1") return Main.Library().StripItemFile(index);
  const auto* view = Window().findChild<TThumbnailView*>(sourceName);
  if (!view || index < 0 || index >= view->Count()) return {};
  const QString file = view->FileName(index);
  return file.isEmpty() ? view->InfoText(index) : file;
}

void TDocumentEvents::ConnectDocumentDrops() {
  FEditPopupMenu = Document.PopupMenu();
  Document.OnStartDrag = [this](TControl*) { DocumentStartDrag(); };
  Document.OnDragOver = [this](TControl*, const TDragInfo& info, TDragState state, bool& accept) {
    if (state == dsDragLeave) return;
    if (info.Record) {
      accept = info.Record->Kind == dikThumbnail &&
               DocumentDragOver(QString::fromStdString(info.Record->Source), QString::fromStdString(info.Record->File),
                                info.Point);
    } else {
      accept = !info.Files.empty() && Inside(Document, info.Point);
    }
  };
  Document.OnDragDrop = [this](TControl*, const TDragInfo& info) {
    if (info.Record) {
      if (info.Record->Kind != dikThumbnail) return;
      DropLibraryItem(QString::fromStdString(info.Record->Source), QString::fromStdString(info.Record->File),
                      info.Point, false);
    } else if (!info.Files.empty()) {
      FDropAsClipart = info.Shift.Contains(ssShift);
      WMDropFiles(info.Files, info.Point);
    }
  };
}

bool TDocumentEvents::DocumentDragOver(const QString& sourceName, const QString& file, TPoint at) {
  FReplaceMode = false;
  uint8_t k = hkNone;
  TdtpShape* s = Document.HitTest(at, k);
  // None until a shape is found: shape 0 is a shape like any other.
  Drag.FDropTarget = kNoTarget;
  if (file.isEmpty()) return false;
  const QString tab = Main.Index().ActiveLibrarySheet();
  const bool styleView = sourceName == kStyleView, library = !styleView;
  // A library file the picture library does not read is taken all the same: its drop
  // says why nothing comes of it, where a refused drag would leave the user guessing.
  bool accept = library ? QFileInfo(file).isFile() : RecognisedPicture(file);
  const bool photos = tab == "sTabSheet1", frames = tab == "sTabSheet3", backgrounds = tab == "sTabSheet4",
             masks = tab == "sTabSheet5", cliparts = tab == "sTabSheet6", textFx = tab == "sTabSheet8";
  const auto* combo = Window().findChild<QComboBox*>("sComboEF1");
  const bool objects = styleView && combo && combo->currentText() == "objects";
  const bool body = k == hkBody;
  if (Inside(Document, at)) {
    const bool free = body && !s->Selected() && dynamic_cast<TdtpCropBitmap*>(s);
    bool target = false, clear = false;
    if (free && library && cliparts && HasName(s, {"Clipart"})) target = true;
    else if (free && library && photos && HasName(s, {"Photo"})) target = true;
    else if (free && library && frames && HasName(s, {"Frame", "Photo", "Clipart"})) target = true;
    else if (free && library && backgrounds && IsBackground(*s)) target = true;
    else if (body && !s->Selected() && masks) target = true;
    else if (k == hkNone) clear = true;
    else if (body && textFx && !dynamic_cast<TdtpPolygonText*>(s)) clear = true;
    else if (body && photos && !HasName(s, {"Photo"})) clear = true;
    else if (body && frames && !HasName(s, {"Frame", "Clipart", "Photo"})) clear = true;
    else if (body && backgrounds && !IsBackground(*s)) clear = true;
    else if (body && cliparts && !HasName(s, {"Clipart"})) clear = true;
    if (target) {
      Document.ClearSelection();
      Document.SetFocusedShape(s);
      s->SetSelected(true);
    } else if (clear) {
      Document.ClearSelection();
    }
    if (body && ((cliparts && HasName(s, {"Clipart"})) || (photos && HasName(s, {"Photo"})))) FReplaceMode = true;
    if (body && (frames || masks || styleView)) {
      Drag.FDropTarget = s->GetIndex();
      accept = true;
    }
  }
  if (body && textFx) {
    accept = dynamic_cast<TdtpTextBaseShape*>(s) != nullptr;
    if (accept) Drag.FDropTarget = s->GetIndex();
  }
  // A mask, a text effect or a style needs a shape to go to: over empty space or a
  // handle there is none, and the drop is refused rather than given to shape 0.
  if ((masks || textFx || styleView) && !objects && Drag.FDropTarget == kNoTarget) accept = false;
  return accept;
}

void TDocumentEvents::DocumentDragDrop(QObject* source, const QPoint& at) {
  if (!source) return;
  const QString name = source->objectName();
  // A double-click hands over the item the view last took, over no shape of a drag.
  FReplaceMode = false;
  DropLibraryItem(name, ThumbnailFile(name, Drag.FDragIndex), {at.x(), at.y()}, true);
}

void TDocumentEvents::DropLibraryItem(const QString& sourceName, const QString& file, TPoint at, bool doubleClick) {
  // A drop that changed the page shows it through the fade, once its brackets are closed.
  bool changed = false;
  TScopeExit fade([this, &changed] {
    if (changed) FadeDocumentIn();
  });
  TDropBrackets brackets(Document);
  brackets.Open();
  const bool styleView = sourceName == kStyleView;
  auto* combo = Window().findChild<QComboBox*>("sComboEF1");
  // The shape a style, mask or text effect goes to, or nullptr.
  auto target = [this]() -> TdtpShape* {
    if (Drag.FDropTarget == kFocusedTarget) return Document.SelectedCount() > 0 ? Document.FocusedShape() : nullptr;
    return Drag.FDropTarget >= 0 ? Document.GetShapes(Drag.FDropTarget) : nullptr;
  };
  if (styleView) {
    if (combo && combo->currentText() == "objects") {
      Main.Styles().LoadObjectFile(file);
      return;
    }
    changed = target() && Main.Styles().ApplyStyleFile(file);
    return;
  }
  Main.Shapes().FJustAdded = true;
  if (file.isEmpty() || !QFileInfo(file).isFile()) return;
  const QString maskFile = QFileInfo(file).path() + "/" + QFileInfo(file).completeBaseName() + ".msk";
  const bool hasMaskFile = QFileInfo(maskFile).isFile();
  const QString tab = Main.Index().ActiveLibrarySheet();
  const bool photos = tab == "sTabSheet1", frames = tab == "sTabSheet3", backgrounds = tab == "sTabSheet4",
             masks = tab == "sTabSheet5", cliparts = tab == "sTabSheet6", textFx = tab == "sTabSheet8";
  if (textFx) {
    changed = target() && Main.Styles().ApplyTextEffectFile(file);
    return;
  }
  std::string refusal;
  if (!RecognisedPicture(file, &refusal)) {
    SayPictureRefused(file, refusal);
    return;
  }

  const TdtpPage* page = Document.CurrentPage();
  if (!page) return;
  const float pageWidth = page->DocWidth(), pageHeight = page->DocHeight();
  const float dpi = Document.RenderDPI() * 2 / float(Settings().ResampleDivisor());

  if (masks || (frames && Document.SelectedCount() > 0 && hasMaskFile)) {
    auto* shape = dynamic_cast<TdtpEffectShape*>(target());
    if (!shape) return;
    const std::string picture = (hasMaskFile ? maskFile : file).toStdString();
    int frameIndex = -1, maskIndex = -1;
    for (int i = 0; i < shape->EffectCount(); ++i) {
      if (dynamic_cast<TdtpFrameEffect*>(shape->GetEffects(i))) frameIndex = i;
      if (dynamic_cast<TdtpMaskEffect*>(shape->GetEffects(i))) maskIndex = i;
    }
    auto* maskEffect = maskIndex >= 0 ? static_cast<TdtpMaskEffect*>(shape->GetEffects(maskIndex)) : nullptr;
    auto* firstMask = maskEffect ? dynamic_cast<TdtpBitmapMask*>(maskEffect->GetMasks(0)) : nullptr;
    const TdtpResourceStorage storage =
        firstMask ? firstMask->Image().Storage()
                  : Main.SettingsTab().storage1 && Main.SettingsTab().storage1->isChecked() ? TdtpResourceStorage::rsExternal
                                                                                            : TdtpResourceStorage::rsEmbedded;
    // The mask picture is read before any effect is made for it: one that gives no
    // picture leaves the shape as it was.
    TdtpBitmapResource read;
    if (!ReadPictureFile(read, storage, picture, pageWidth, pageHeight, dpi, refusal)) {
      SayPictureRefused(QString::fromStdString(picture), refusal);
      return;
    }
    if (firstMask) {
      firstMask->Image().TakeLoadedFile(read);
      if (frameIndex >= 0 && frameIndex < maskIndex) shape->ExchangeEffects(frameIndex, maskIndex);
    } else {
      auto* added = dynamic_cast<TdtpMaskEffect*>(shape->AddEffectOfClass(FindEffectClass("TdtpMaskEffect"), true));
      auto* mask = added ? dynamic_cast<TdtpBitmapMask*>(added->AddMaskOfClass("TdtpBitmapMask", true)) : nullptr;
      if (mask) {
        mask->Image().SetStorage(storage);
        mask->Image().TakeLoadedFile(read);
      }
      const int last = shape->EffectCount() - 1;
      if (frameIndex >= 0 && frameIndex != last) shape->ExchangeEffects(frameIndex, last);
    }
    shape->Rerender();
    changed = true;
    brackets.Close();
    if (masks) return;
    brackets.Open();
  }

  // ---- placement
  if (!Inside(Document, at)) return;
  const TPoint screen = Document.ClientToScreen(at);
  std::string kind;
  TdtpShape* focused = Document.FocusedShape();
  // The frame or background the new one takes the place of; it goes only once the new
  // picture is in, so that a file that gives none leaves the page as it was.
  TdtpShape* superseded = nullptr;
  if (frames) {
    if (Document.SelectedCount() == 0 || !HasName(focused, {"Photo", "Clipart"})) {
      const int n = Document.ShapeCount();
      if (n > 0 && Document.GetShapes(n - 1)->Name() == "Frame") superseded = Document.GetShapes(n - 1);
      kind = "Frame";
    }
  } else if (cliparts) {
    kind = "Clipart";
  } else if (photos) {
    kind = "Photo";
  } else if (backgrounds) {
    if (Document.ShapeCount() > 0 && IsBackground(*Document.GetShapes(0))) superseded = Document.GetShapes(0);
    kind = kBackgroundName;
  }
  // The insertion may have taken the old frame away itself.
  auto removeSuperseded = [this, superseded] {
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
    if (!inserted && Document.ShapeCount() > 0) inserted = Document.GetShapes(0);
    if (!inserted) return;
    Document.ClearSelection();
    inserted->SetSelected(true);
    Document.SetFocusedShape(inserted);
    inserted->SetTag(0);
  };
  const int divisor = Settings().ResampleDivisor();

  if (IsMetafile(file)) {
    auto shape = std::make_unique<TdtpExposedMetafile>();
    shape->Resource().LoadFromFile(file.toStdString(), 0, 0, 600);
    const TFloatPoint p = page->ScreenToLocal({float(at.X), float(at.Y)});
    shape->SetBoundsLeft(std::max(0.0f, p.X));
    shape->SetBoundsTop(std::max(0.0f, p.Y));
    Document.ShapeAdd(std::move(shape));
    removeSuperseded();
    changed = true;
  } else if ((photos || cliparts) && FReplaceMode && !doubleClick) {
    auto* image = dynamic_cast<TdtpCropBitmap*>(focused);
    // A picture already loaded goes only as the user said, asked now or before; an
    // empty photo takes the new one at once.
    const bool loaded = image && !image->HasNoImage();
    if (loaded) FReplaceMode = false;
    const int answer = loaded ? Main.ReplaceImageAnswer() : mrYes;
    if (answer == mrYes) {
      changed = Document.InsertImageOfKind(file.toStdString(), screen, kind, true, divisor, &refusal);
      Document.ClearSelection();
      if (focused) {
        Document.SetFocusedShape(focused);
        focused->SetSelected(true);
      }
    } else if (answer == mrNo) {
      changed = Document.InsertImageOfKind(file.toStdString(), screen, kind, false, divisor, &refusal);
      if (changed) takeInserted();
    }
    if (!changed) SayPictureRefused(file, refusal);
  } else if (frames && Document.SelectedCount() == 1 && HasName(Document.GetSelection(0), {"Photo", "Clipart"})) {
    auto* shape = dynamic_cast<TdtpEffectShape*>(Document.GetSelection(0));
    if (!shape) return;
    TdtpFrameEffect* frame = nullptr;
    for (int i = 0; i < shape->EffectCount(); ++i)
      if (auto* f = dynamic_cast<TdtpFrameEffect*>(shape->GetEffects(i))) frame = f;
    TdtpBitmapResource read;
    const TdtpResourceStorage storage = frame ? frame->Frame().Storage() : TdtpResourceStorage::rsEmbedded;
    if (!ReadPictureFile(read, storage, file.toStdString(), pageWidth, pageHeight, dpi, refusal)) {
      SayPictureRefused(file, refusal);
      return;
    }
    if (!frame) {
      frame = dynamic_cast<TdtpFrameEffect*>(shape->AddEffectOfClass(FindEffectClass("TdtpFrameEffect"), true));
      if (!frame) return;
      frame->Frame().TakeLoadedFile(read);
      frame->SetFillMethod(fmPictureFrame);
    } else {
      frame->Frame().TakeLoadedFile(read);
    }
    shape->Rerender();
    changed = true;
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
      TdtpShape* shape = Document.GetShapes(i);
      auto* image = dynamic_cast<TdtpCropBitmap*>(shape);
      if (image && shape->Name() == kind && !image->HasNoImage())
        image->SetCropRect({0, 0, image->ImageWidth(), image->ImageHeight()});
    }
  DocumentWidget()->update();
}

void TDocumentEvents::WMDropFiles(const std::vector<std::string>& files, TPoint at) {
  Document.ClearSelection();
  if (files.empty()) return;
  const QString file = QString::fromStdString(files.front());
  uint8_t k = hkNone;
  TdtpShape* hit = Document.HitTest(at, k);
  const int divisor = Settings().ResampleDivisor();
  const TPoint screen = Document.ClientToScreen(at);
  std::string refusal;
  const bool picture = RecognisedPicture(file, &refusal);
  const bool text = QFileInfo(file).suffix().compare("txt", Qt::CaseInsensitive) == 0;
  if (!picture && !text && Inside(Document, at)) {
    SayPictureRefused(file, refusal);
    return;
  }
  if (picture && !IsMetafile(file) && Inside(Document, at)) {
    const std::string kind = FDropAsClipart ? "Clipart" : "Photo";
    const bool overSame = k == hkBody && hit && hit->Name() == kind;
    // The insertion and the conversion after it are one undo step, recorded, so that
    // undo never names shapes the conversion replaced.
    TUndoGroup group(Document);
    bool replace = false;
    if (overSame) {
      auto* image = dynamic_cast<TdtpCropBitmap*>(hit);
      const bool loaded = !image || !image->HasNoImage();
      replace = !loaded || Main.ReplaceImageAnswer() == mrYes;
    }
    if (!Document.InsertImageOfKind(file.toStdString(), screen, kind, replace, divisor, &refusal)) {
      SayPictureRefused(file, refusal);
      return;
    }
    if (kind == "Photo") {
      ConvertBitmapShapesToCropBitmaps(Document);
      if (Document.ShapeCount() > 0) Document.GetShapes(Document.ShapeCount() - 1)->Rerender();
    }
    for (int i = 0; i < Document.ShapeCount(); ++i)
      if (Document.GetShapes(i)->Tag() == kInsertedTag) Document.GetShapes(i)->SetTag(0);
    group.Close();
    if (Document.ShapeCount() > 0) Main.Shapes().DocumentShapeInsertClosed(Document.GetShapes(Document.ShapeCount() - 1));
    DocumentWidget()->update();
    return;
  }
  if (text && !picture) {
    const std::u16string text = ReadDroppedTextFile(file.toStdString());
    if (text.empty()) return;
    auto memo = std::make_unique<TdtpPolygonMemo>();
    memo->SetText(text);
    memo->SetShowHint(true);
    ApplyDefaultTextStyle(memo.get());
    TdtpShape* raw = memo.get();
    Document.ShapeAdd(std::move(memo));
    raw->Rerender();
    Main.Shapes().DocumentShapeInsertClosed(raw);
    DocumentWidget()->update();
  }
}

}  // namespace orv
