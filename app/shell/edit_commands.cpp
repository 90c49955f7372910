// What the main window's editing commands do beyond a single document call: paste a
// picture as a photo, send shapes to the back or the front, align and fit on the page,
// the zoom of print pixels, lock and unlock, delete shapes after the question, the ruler
// corner's units, help and the About box.
#include <QRadioButton>
#include <QScreen>

#include <cmath>

#include "app/common/language_manager.h"
#include "app/common/message_dialog.h"
#include "app/common/skin_manager.h"
#include "app/layers/layers_controller.h"
#include "app/library/library_controller.h"
#include "app/paper/paper_controller.h"
#include "app/shell/about_links.h"
#include "app/shell/edit_commands.h"
#include "app/shell/settings_tab.h"
#include "app/shell/splash.h"
#include "app/toolbars/toolbars_controller.h"
#include "engine/brackets.h"
#include "engine/edit/z_order.h"
#include "engine/handles.h"
#include "engine/page.h"
#include "platform/ui/clipboard.h"
#include "qtbridge/url_opener.h"
#include "shapes/crop_bitmap.h"
#include "shapes/shape_conversion.h"

namespace orv {

namespace {

bool InClient(const TdtpDocument& document, TPoint p) {
  const TRect r = document.ClientRect();
  return p.X >= r.Left && p.Y >= r.Top && p.X < r.Right && p.Y < r.Bottom;
}

}  // namespace

// ---- paste ----------------------------------------------------------------------------

void TEditCommands::acPasteExecute() {
  if (!Document.CurrentPage()) return;
  Document.ClearSelection();
  TBitmap32 picture;
  bool hasPicture = false;
  try {
    hasPicture = Clipboard().HasPicture();
    if (hasPicture && !Clipboard().GetPicture(picture)) return;
  } catch (...) {
    return;  // a clipboard that fails to answer has nothing to paste
  }
  if (!hasPicture) {
    Document.Paste();
    if (const int n = Document.ShapeCount(); n > 0) {
      TdtpShape* top = Document.GetShapes(n - 1);
      top->SetSelected(true);
      Document.SetFocusedShape(top);
      top->Rerender();
    }
    SettingsTab.RefreshSettingsControls();
    UpdateActionStates();
    return;
  }
  if (picture.Empty()) return;

  // A photo the user can crop at once: the whole picture, at half the size it would
  // have at the rendering resolution, 5 mm in from the page's top-left corner.
  auto photo = std::make_unique<TdtpCropBitmap>();
  photo->SetName("Photo");
  const double dpi = Document.RenderDPI();
  photo->SetDocBounds(0, 0, static_cast<float>(picture.Width() / dpi * 25.4 / 2),
                      static_cast<float>(picture.Height() / dpi * 25.4 / 2));
  photo->Resource().LoadFromBitmap(&picture, ".hck");
  if (photo->HasNoImage()) return;
  photo->SetCropRect({0, 0, picture.Width(), picture.Height()});
  photo->SetPreserveAspect(true);
  photo->SetBoundsLeft(5);
  photo->SetBoundsTop(5);
  TdtpShape* inserted = photo.get();
  // One step to undo: the photo and the plain bitmaps turned into photos with it, so
  // that every record of the step names a shape that is there when it is replayed.
  TUndoGroup undo(Document);
  Document.ShapeInsert(Document.ShapeCount(), std::move(photo));
  ConvertBitmapShapesToCropBitmaps(Document);
  undo.Close();
  inserted->Rerender();
  RefreshMainWindow();
}

// ---- z-order --------------------------------------------------------------------------

void TEditCommands::acMoveToBgExecute() { MoveSelectionToBackground(Document); }

void TEditCommands::acMoveToFgExecute() { MoveSelectionToForeground(Document); }

// ---- align and fit --------------------------------------------------------------------

void TEditCommands::AlignExecute(QAction* action) {
  FLastAlignAction = action;
  if (action == Action("acAlignLft")) Document.AlignLeft();
  else if (action == Action("acAlignRgt")) Document.AlignRight();
  else if (action == Action("acAlignTop")) Document.AlignTop();
  else if (action == Action("acAlignBtm")) Document.AlignBottom();
}

void TEditCommands::acAlignCtrExecute() {
  FLastAlignAction = Action("acAlignCtr");
  TUndoGroup undo(Document);
  // One shape has nothing to align with: it goes to the middle of the page.
  if (Document.SelectedCount() == 1) {
    TdtpShape* s = Document.GetSelection(0);
    s->SetSelected(true);
    s->SetBoundsLeft((Document.PageWidth() - s->GetBoundsRect(false).Width()) / 2);
  }
  Document.AlignCenter();
  undo.Close();
}

void TEditCommands::acAlignMidExecute() {
  FLastAlignAction = Action("acAlignMid");
  TUndoGroup undo(Document);
  if (Document.SelectedCount() == 1) {
    TdtpShape* s = Document.GetSelection(0);
    s->SetSelected(true);
    s->SetBoundsTop((Document.PageHeight() - s->GetBoundsRect(false).Height()) / 2);
  }
  Document.AlignMiddle();
  undo.Close();
}

void TEditCommands::acFitToPageExecute() {
  if (Document.SelectedCount() != 1) return;
  TdtpShape* s = Document.GetSelection(0);
  s->SetSelected(true);
  {
    TUndoGroup undo(Document);
    s->SetDocRect({0, 0, Document.PageWidth(), Document.PageHeight()});
    s->SetBoundsLeft(0);
    s->SetBoundsTop(0);
    // The photo shows as much of its picture as the page's proportions allow.
    if (auto* photo = dynamic_cast<TdtpCropBitmap*>(s)) {
      photo->SetCropRect(photo->FitCropRect());
      photo->LockAspectRatio();
    }
    undo.Close();
  }
  Document.Invalidate();
  FadeDocumentIn();
}

// ---- view -----------------------------------------------------------------------------

void TEditCommands::acZoomWidthExecute() {
  TdtpPage* page = Document.CurrentPage();
  if (!page) return;
  const TFloatPoint left = page->LocalToScreen({0, 0}), right = page->LocalToScreen({page->PageWidth(), 0});
  const double w = std::hypot(double(right.X) - left.X, double(right.Y) - left.Y);
  if (!(w > 0) || !std::isfinite(w)) return;
  // One screen pixel for one pixel of the page at 300 dpi.
  Document.SetZoomPercent(static_cast<float>(page->PageWidth() * 300 / 25.4 / w * 100));
  Document.SetZoomPercent(100);
  Document.Invalidate();
  FadeDocumentIn();
}

void TEditCommands::rsrCornerClick() {
  // Millimetres, centimetres, inches and round again. The unit button is set and its
  // handler run, so that rulers, lengths in the panels, captions and the stored choice
  // agree.
  TPaperController& paper = Paper;
  QRadioButton* next = paper.sRadioButton2;
  void (TPaperController::*handler)() = &TPaperController::sRadioButton2Click;
  switch (Document.RulerUnits()) {
    case ruMilli:
      next = paper.sRadioButton3;
      handler = &TPaperController::sRadioButton3Click;
      break;
    case ruCenti:
      next = paper.sRadioButton1;
      handler = &TPaperController::sRadioButton1Click;
      break;
    default:
      break;
  }
  next->setChecked(true);
  (paper.*handler)();
}

// ---- lock and unlock ------------------------------------------------------------------

void TEditCommands::mniLockShape1Click() {
  if (Document.SelectedCount() != 1) return;
  Toolbars.HideToolbars();
  TdtpShape* s = Document.FocusedShape() ? Document.FocusedShape() : Document.GetSelection(0);
  s->SetSelected(false);
  s->SetAllowSelect(false);
  s->AllowResize = s->AllowMove = s->AllowRotate = s->AllowDelete = false;
  UpdateActionStates();
  Layers.RefreshLayerRows();
}

void TEditCommands::mniUnlockShape1Click() {
  // A locked shape cannot be clicked: the popup menu's point finds it.
  if (!InClient(Document, FMousePoint)) return;
  uint8_t kind = 0;
  TdtpShape* s = Document.HitTestAll(FMousePoint, kind);
  if (s && kind == hkBody) {
    s->SetAllowSelect(true);
    s->AllowResize = s->AllowMove = s->AllowRotate = s->AllowDelete = s->AllowEdit = true;
  }
  Layers.RefreshLayerRows();
  UpdateActionStates();
  SettingsTab.RefreshSettingsControls();
}

// ---- editing ---------------------------------------------------------------------------

void TEditCommands::DeleteShapesConfirmed() {
  const int count = Document.SelectedCount();
  if (count < 2) {
    Document.DeleteSelection();
    return;
  }
  const QString question = FillLanguageArgument(Constant("deleter"), CountedText(Constant("delshapes"), count));
  // Shapes that do not allow deleting stay.
  if (MessageDlgLang(question, mtConfirmation, mbYes | mbNo | mbCancel, 0, WarningRow()) == mrYes)
    Document.DeleteSelection();
}

bool TEditCommands::PasteAvailable() {
  try {
    return Document.HasPasteData() || Clipboard().HasPicture();
  } catch (...) {
    // A clipboard that cannot be read has nothing to paste.
    return false;
  }
}

// ---- help and about -----------------------------------------------------------------------

void TEditCommands::acHelpContentsExecute() { ShowHelpSection({}); }

void TEditCommands::ShowHelpSection(const QString& section) {
  OpenLocalDocument("orvelle.html", Folders.ProgramFolder, section);
}

void TEditCommands::acAboutExecute() {
  TfrmSplash form(&Window());
  form.setWindowFlags(Qt::Dialog);  // bordered; set before it shows, which a change would hide
  form.resize(TfrmSplash::FormWidth, TfrmSplash::AboutHeight);
  AddAboutLinks(form, {Constant("official"), Constant("template"), Constant("update"), Constant("officialsite"),
                       Shell.SkinManager().SkinName(), LanguageManager.ActiveIdentifier()});
  // The caption of Help > Templates beside its link.
  const QAction* moreTemplates = Shell.Action("mniMoreTemplates");
  auto* templates = new QLabel(moreTemplates ? moreTemplates->text().remove('&') : QString(), &form);
  templates->setObjectName("sLabel6");
  templates->setGeometry(8, 282, 110, 20);
  if (QWidget* link = form.findChild<QWidget*>("sWebLabel1")) link->setGeometry(120, 282, TfrmSplash::FormWidth - 128, 20);
  // The caption of Help > Check for updates beside the update page's link.
  const QAction* checkUpdate = Shell.Action("mniCheckUpdate");
  auto* updates = new QLabel(checkUpdate ? checkUpdate->text().remove('&') : QString(), &form);
  updates->setObjectName("sLabel7");
  updates->setGeometry(8, 302, 110, 20);
  if (QWidget* link = form.findChild<QWidget*>("sWebLabel2")) link->setGeometry(120, 302, TfrmSplash::FormWidth - 128, 20);
  LanguageManager.Translate(&form);
  form.move(Window().geometry().center() - QPoint(TfrmSplash::FormWidth / 2, TfrmSplash::AboutHeight / 2));
  form.exec();
}

}  // namespace orv
