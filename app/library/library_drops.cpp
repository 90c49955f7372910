// The library's judgement of an item over or on the page. A thumbnail from the library
// strip or the style view becomes a shape, replaces a shape's picture, becomes a mask
// or frame effect of a shape, or applies a text effect, style or saved object; which
// one follows the tab it comes from and the shape under it.
#include "app/library/library_drops.h"

#include <QComboBox>
#include <QFileInfo>
#include <QMainWindow>

#include <fstream>

#include "app/index/index_controller.h"
#include "app/library/library_controller.h"
#include "effects/effect_shape.h"
#include "engine/document.h"
#include "engine/edit/z_order.h"
#include "engine/handles.h"
#include "engine/page.h"
#include "engine/resources/bitmap_resource.h"
#include "engine/shape_roles.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/image_format.h"
#include "qtbridge/thumbnail_view.h"
#include "shapes/crop_bitmap.h"
#include "shapes/outline_text.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {

constexpr int kFocusedTarget = 1000, kNoTarget = -1;
constexpr const char* kStyleView = "ImageEnMView2";

bool HasName(const TdtpShape* shape, std::initializer_list<const char*> names) {
  if (!shape) return false;
  for (const char* n : names)
    if (shape->Name() == n) return true;
  return false;
}

// The library tab an item comes from, by its sheet's name.
struct TSourceTab {
  explicit TSourceTab(const QString& tab)
      : Photos(tab == "sTabSheet1"), Frames(tab == "sTabSheet3"), Backgrounds(tab == "sTabSheet4"),
        Masks(tab == "sTabSheet5"), Cliparts(tab == "sTabSheet6"), TextEffects(tab == "sTabSheet8") {}
  bool Photos, Frames, Backgrounds, Masks, Cliparts, TextEffects;
};

// Whether the style view shows its saved objects rather than styles.
bool ShowsObjects(const QMainWindow& window) {
  const auto* combo = window.findChild<QComboBox*>("sComboEF1");
  return combo && combo->currentText() == "objects";
}

}  // namespace

bool IsMetafileName(const QString& file) {
  const QString ext = QFileInfo(file).suffix().toLower();
  return ext == "wmf" || ext == "emf";
}

bool RecognisedPicture(const QString& file, std::string* why) {
  if (!QFileInfo(file).isFile()) return false;
  if (IsMetafileName(file)) return true;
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

bool InsideDocument(const TdtpDocument& doc, TPoint p) {
  const TRect r = doc.ClientRect();
  return p.X >= r.Left && p.Y >= r.Top && p.X < r.Right && p.Y < r.Bottom;
}

QString TLibraryDrops::ThumbnailFile(const QString& sourceName, int index) const {
  if (sourceName == "ImageEnMView1") return FLibrary.StripItemFile(index);
  const auto* view = FLibrary.Window().findChild<TThumbnailView*>(sourceName);
  if (!view || index < 0 || index >= view->Count()) return {};
  const QString file = view->FileName(index);
  return file.isEmpty() ? view->InfoText(index) : file;
}

bool TLibraryDrops::DragOver(const QString& sourceName, const QString& file, TPoint at, bool& replaceMode) {
  TdtpDocument& doc = FLibrary.Document;
  TDragSource& drag = FLibrary.Drag;
  replaceMode = false;
  uint8_t k = hkNone;
  TdtpShape* s = doc.HitTest(at, k);
  // None until a shape is found: shape 0 is a shape like any other.
  drag.FDropTarget = kNoTarget;
  if (file.isEmpty()) return false;
  const TSourceTab tab(FLibrary.Index.ActiveLibrarySheet());
  const bool styleView = sourceName == kStyleView, library = !styleView;
  // A library file the picture library does not read is taken all the same: its drop
  // says why nothing comes of it, where a refused drag would leave the user guessing.
  bool accept = library ? QFileInfo(file).isFile() : RecognisedPicture(file);
  const bool objects = styleView && ShowsObjects(FLibrary.Window());
  const bool body = k == hkBody;
  if (InsideDocument(doc, at)) {
    const bool free = body && !s->Selected() && dynamic_cast<TdtpCropBitmap*>(s);
    bool target = false, clear = false;
    if (free && library && tab.Cliparts && HasName(s, {"Clipart"})) target = true;
    else if (free && library && tab.Photos && HasName(s, {"Photo"})) target = true;
    else if (free && library && tab.Frames && HasName(s, {"Frame", "Photo", "Clipart"})) target = true;
    else if (free && library && tab.Backgrounds && IsBackground(*s)) target = true;
    else if (body && !s->Selected() && tab.Masks) target = true;
    else if (k == hkNone) clear = true;
    else if (body && tab.TextEffects && !dynamic_cast<TdtpPolygonText*>(s)) clear = true;
    else if (body && tab.Photos && !HasName(s, {"Photo"})) clear = true;
    else if (body && tab.Frames && !HasName(s, {"Frame", "Clipart", "Photo"})) clear = true;
    else if (body && tab.Backgrounds && !IsBackground(*s)) clear = true;
    else if (body && tab.Cliparts && !HasName(s, {"Clipart"})) clear = true;
    if (target) {
      doc.ClearSelection();
      doc.SetFocusedShape(s);
      s->SetSelected(true);
    } else if (clear) {
      doc.ClearSelection();
    }
    if (body && ((tab.Cliparts && HasName(s, {"Clipart"})) || (tab.Photos && HasName(s, {"Photo"}))))
      replaceMode = true;
    if (body && (tab.Frames || tab.Masks || styleView)) {
      drag.FDropTarget = s->GetIndex();
      accept = true;
    }
  }
  if (body && tab.TextEffects) {
    accept = dynamic_cast<TdtpTextBaseShape*>(s) != nullptr;
    if (accept) drag.FDropTarget = s->GetIndex();
  }
  // A mask, a text effect or a style needs a shape to go to: over empty space or a
  // handle there is none, and the drop is refused rather than given to shape 0.
  if ((tab.Masks || tab.TextEffects || styleView) && !objects && drag.FDropTarget == kNoTarget) accept = false;
  return accept;
}

TLibraryItem TLibraryDrops::DoubleClicked(QObject* source) const {
  const QString name = source->objectName();
  TLibraryItem item = Resolve(name, ThumbnailFile(name, FLibrary.Drag.FDragIndex), {0, 0}, true, false);
  item.Source = source;
  return item;
}

TLibraryItem TLibraryDrops::Resolve(const QString& sourceName, const QString& file, TPoint at, bool doubleClick,
                                    bool replaceMode) const {
  TdtpDocument& doc = FLibrary.Document;
  const int dropTarget = FLibrary.Drag.FDropTarget;
  TLibraryItem item;
  item.SourceName = sourceName;
  item.File = file;
  item.At = at;
  item.DoubleClick = doubleClick;
  // The shape a style, mask or text effect goes to, or nullptr.
  auto target = [&]() -> TdtpShape* {
    if (dropTarget == kFocusedTarget) return doc.SelectedCount() > 0 ? doc.FocusedShape() : nullptr;
    return dropTarget >= 0 ? doc.GetShapes(dropTarget) : nullptr;
  };
  using enum TLibraryItemKind;
  if (sourceName == kStyleView) {
    item.Kind = ShowsObjects(FLibrary.Window()) ? likSavedObject : likStyle;
    if (item.Kind == likStyle) item.Target = target();
    return item;
  }
  if (file.isEmpty() || !QFileInfo(file).isFile()) return item;
  const QString maskFile = QFileInfo(file).path() + "/" + QFileInfo(file).completeBaseName() + ".msk";
  const bool hasMaskFile = QFileInfo(maskFile).isFile();
  const TSourceTab tab(FLibrary.Index.ActiveLibrarySheet());
  if (tab.TextEffects) {
    item.Kind = likTextEffect;
    item.Target = target();
    return item;
  }
  if (!RecognisedPicture(file, &item.Refusal)) {
    item.Kind = likRefused;
    return item;
  }
  if (!doc.CurrentPage()) return item;

  // A mask first: from the masks' tab, or a frame's own ".msk" over a selection.
  if (tab.Masks || (tab.Frames && doc.SelectedCount() > 0 && hasMaskFile)) {
    item.MaskTarget = dynamic_cast<TdtpEffectShape*>(target());
    if (!item.MaskTarget) return item;
    item.MaskPicture = hasMaskFile ? maskFile : file;
    item.MaskOnly = tab.Masks;
  }
  item.Kind = likPicture;
  if (tab.Masks || !InsideDocument(doc, at)) return item;

  TdtpShape* focused = doc.FocusedShape();
  if (tab.Frames) {
    if (doc.SelectedCount() == 0 || !HasName(focused, {"Photo", "Clipart"})) {
      const int n = doc.ShapeCount();
      if (n > 0 && doc.GetShapes(n - 1)->Name() == "Frame") item.Superseded = doc.GetShapes(n - 1);
      item.ShapeKind = "Frame";
    }
  } else if (tab.Cliparts) {
    item.ShapeKind = "Clipart";
  } else if (tab.Photos) {
    item.ShapeKind = "Photo";
  } else if (tab.Backgrounds) {
    if (doc.ShapeCount() > 0 && IsBackground(*doc.GetShapes(0))) item.Superseded = doc.GetShapes(0);
    item.ShapeKind = kBackgroundName;
  }

  using enum TPicturePlacement;
  if (IsMetafileName(file)) {
    item.Placement = ppMetafile;
  } else if ((tab.Photos || tab.Cliparts) && replaceMode && !doubleClick) {
    item.Placement = ppReplace;
    item.Target = focused;
  } else if (tab.Frames && doc.SelectedCount() == 1 && HasName(doc.GetSelection(0), {"Photo", "Clipart"})) {
    item.Target = dynamic_cast<TdtpEffectShape*>(doc.GetSelection(0));
    item.Placement = item.Target ? ppFrameEffect : ppNone;
  } else {
    item.Placement = ppInsert;
  }
  return item;
}

}  // namespace orv
