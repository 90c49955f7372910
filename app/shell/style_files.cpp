// Saved objects, styles and picture replacement: the main window's side of the object
// writer and of the style, text-effect and object readers (app/io/style_reader), with
// the undo group and the loading flag around each, and Replace Image.
#include <QDir>
#include <QFileInfo>

#include "app/common/message_dialog.h"
#include "app/common/qt_helpers.h"
#include "app/io/style_reader.h"
#include "app/shell/style_view.h"
#include "effects/effect_shape.h"
#include "engine/app_services.h"
#include "engine/brackets.h"
#include "engine/page.h"
#include "platform/rtl/scope.h"
#include "platform/ui/picture_dialogs.h"
#include "shapes/crop_bitmap.h"

namespace orv {

namespace {

std::string Local(const QString& text) { return text.toStdString(); }

}  // namespace

TdtpEffectShape* TStyleView::DropTargetShape() const {
  TdtpShape* shape = nullptr;
  if (Drag.FDropTarget == 1000) {
    shape = Document.FocusedShape();
  } else if (Drag.FDropTarget >= 0) {
    TdtpPage* page = Document.CurrentPage();
    if (page && Drag.FDropTarget < page->GetShapeCount()) shape = page->GetShapes(Drag.FDropTarget);
  }
  return dynamic_cast<TdtpEffectShape*>(shape);
}

void TStyleView::acSaveShapeToFileExecute() {
  bool shown = false;
  auto report = [this, &shown](int step) {
    shown = true;
    DocumentProgress(ptSaveFile, static_cast<float>(step) / 10, 10, step);
  };
  // The progress display closes however the save ends; a cancelled one never showed it.
  TScopeExit closeProgress([this, &shown] {
    if (shown) DocumentProgress(ptSaveFile, 1, 10, 10);
  });
  if (Document.SelectedCount() == 0) return;
  const std::unique_ptr<ISaveDialog> dialog = PictureDialogs().CreateSaveDialog();
  if (!dialog) return;
  TSaveDialogOptions options;
  options.Filters = {{"Objects", {"*.oro"}}};
  options.DefaultExtension = "oro";
  options.OverwritePrompt = true;
  const QString folder = Folders.ProgramFolder + "objects";
  QDir().mkpath(folder);
  options.Folder = Local(folder);
  const std::optional<TSaveDialogResult> chosen = dialog->Execute(options);
  if (!chosen || chosen->FileName.empty()) return;
  Document.SetFocusedShape(Document.GetSelection(0));
  TdtpShape* shape = Document.FocusedShape();
  if (!shape) return;
  try {
    WriteObjectFiles(*shape, chosen->FileName, report);
  } catch (const Exception& e) {
    // Both files are written beside the old ones: a failure leaves those as they were.
    closeProgress.Close();
    MessageDlgLang(QString::fromStdString(e.Message()), mtError, mbOK, 0, WarningRow());
  }
}

void TStyleView::LoadObjectFile(const QString& fileName) {
  TRestore loading(FLoadingStyle, true);
  TUndoGroup group(Document);
  const auto xml = ReadStyleFile(SiblingFileName(Local(fileName), ".oro"), ObjectRootName);
  if (xml) {
    std::unique_ptr<TdtpShape> shape = ReadObjectShape(xml->Root());
    // The shape waits for the next click on the page, at its own size.
    Document.InsertShapeAtClick(std::move(shape));
  }
  group.Close();
}

bool TStyleView::ApplyStyleFile(const QString& fileName) {
  TRestore loading(FLoadingStyle, true);
  TUndoGroup group(Document);
  const auto xml = ReadStyleFile(SiblingFileName(Local(fileName), ".vls"), StyleRootName);
  TdtpEffectShape* target = xml ? DropTargetShape() : nullptr;
  if (target) ApplyEffectStyle(xml->Root(), *target);
  group.Close();
  return target != nullptr;
}

bool TStyleView::ApplyTextEffectFile(const QString& fileName) {
  TRestore loading(FLoadingStyle, true);
  TUndoGroup group(Document);
  const auto xml = ReadStyleFile(SiblingFileName(Local(fileName), ".tfx"), TextEffectRootName);
  TdtpEffectShape* target = xml ? DropTargetShape() : nullptr;
  if (target) ApplyTextEffect(xml->Root(), *target);
  group.Close();
  return target != nullptr;
}

void TStyleView::AddEffectsFromXml(TXmlNode node, TdtpEffectShape& shape) { orv::AddEffectsFromXml(node, shape); }

void TStyleView::acLoadFromFileExecute() {
  if (Document.SelectedCount() != 1) return;
  auto* photo = dynamic_cast<TdtpCropBitmap*>(Document.FocusedShape());
  if (!photo) return;
  photo->SetSelected(true);
  TUndoGroup group(Document);

  // Where the picture came from when it is still there, else the kind's own folder.
  std::string folder;
  const QString current = QString::fromStdString(photo->Resource().Filename());
  if (!current.isEmpty() && QFileInfo::exists(current)) folder = Local(QFileInfo(current).absolutePath());
  else folder = AppServices().FolderForRole(photo->Name());
  const std::optional<std::string> file = AppServices().OpenPicture(folder);
  if (!file) {
    group.Close();
    return;
  }
  Document.ClearSelection();
  const float left = photo->DocLeft(), top = photo->DocTop(), width = photo->DocWidth(), height = photo->DocHeight();
  const bool takeAspect = photo->PreserveAspect() && photo->Name() != "tlo";
  // The photo takes the picture's proportions as it loads when it keeps its aspect;
  // otherwise the crop is fitted into the rectangle it has.
  const bool adapt = photo->AdaptAspectToImage();
  photo->SetAdaptAspectToImage(takeAspect);
  // The new picture is decoded before the old one goes: a file that does not decode
  // leaves the photo as it was, its flips and its rectangle included.
  int divisor = Settings().ResampleDivisor();
  if (divisor < 1 || divisor > 4) divisor = 1;
  const float dpi = Document.RenderDPI() * 2 / static_cast<float>(divisor);
  if (!photo->LoadImageFile(*file, Document.PageWidth(), Document.PageHeight(), dpi)) {
    photo->SetAdaptAspectToImage(adapt);
    photo->SetSelected(true);
    group.Close();
    MessageDlgLang(PictureRefusal(QString::fromStdString(*file), photo->LoadError()), mtError, mbOK, 0, WarningRow());
    return;
  }
  photo->SetFlipped(false);
  photo->SetMirrored(false);
  photo->MoveTo(left, top);
  if (takeAspect) photo->LockAspectRatio();
  else photo->ResizeTo(width, height);
  photo->Rerender();
  group.Close();
}

}  // namespace orv
