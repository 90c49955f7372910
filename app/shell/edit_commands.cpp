// What the main window's editing commands do beyond a single document call: paste a
// picture as a photo, send shapes to the back or the front, align and fit on the page,
// the zoom of print pixels, lock and unlock, delete pages, the ruler corner's units,
// help and the About box.
#include <QRadioButton>
#include <QScreen>

#include <cmath>

#include "app/shell/about_links.h"
#include "app/shell/main_window.h"
#include "app/shell/message_dialog.h"
#include "app/shell/splash.h"
#include "engine/brackets.h"
#include "engine/handles.h"
#include "engine/page.h"
#include "platform/ui/clipboard.h"
#include "qtbridge/url_opener.h"
#include "shapes/crop_bitmap.h"
#include "shapes/shape_conversion.h"

namespace orv {

namespace {

// A language text with the argument in place of its "%d" or "%s" ("%%" is a percent
// sign). The text comes from a language file, which is outside text: never a format.
QString FormatArgument(const QString& pattern, const QString& argument) {
  QString out;
  bool placed = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar next = i + 1 < pattern.size() ? pattern[i + 1] : QChar();
    if (pattern[i] == '%' && next == '%') {
      out += '%';
      ++i;
    } else if (pattern[i] == '%' && !placed && (next == 'd' || next == 's')) {
      out += argument;
      placed = true;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

bool InClient(const TdtpDocument& document, TPoint p) {
  const TRect r = document.ClientRect();
  return p.X >= r.Left && p.Y >= r.Top && p.X < r.Right && p.Y < r.Bottom;
}

// The selected shapes of the current page in page order, bottom first; a background
// never moves from the bottom.
std::vector<TdtpShape*> SelectedInOrder(const TdtpDocument& document) {
  std::vector<TdtpShape*> shapes;
  for (int i = 0; i < document.ShapeCount(); ++i) {
    TdtpShape* s = document.GetShapes(i);
    if (s->Selected() && s->Name() != "BackGr") shapes.push_back(s);
  }
  return shapes;
}

}  // namespace

// ---- paste ----------------------------------------------------------------------------

void TfrmMain::acPasteExecute() {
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
    RefreshSettingsControls();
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

void TfrmMain::acMoveToBgExecute() {
  const std::vector<TdtpShape*> shapes = SelectedInOrder(Document);
  if (shapes.empty()) return;
  TUndoGroup undo(Document);
  int target = Document.ShapeCount() > 0 && Document.GetShapes(0)->Name() == "BackGr" ? 1 : 0;
  for (TdtpShape* s : shapes) {
    std::unique_ptr<TdtpShape> taken = Document.ShapeExtract(s);
    if (!taken) continue;
    Document.ShapeInsert(target++, std::move(taken));
    s->SetSelected(true);
  }
  undo.Close();
}

void TfrmMain::acMoveToFgExecute() {
  std::vector<TdtpShape*> shapes = SelectedInOrder(Document);
  if (shapes.empty()) return;
  TUndoGroup undo(Document);
  int target = Document.ShapeCount() - 1;
  for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
    std::unique_ptr<TdtpShape> taken = Document.ShapeExtract(*it);
    if (!taken) continue;
    Document.ShapeInsert(target--, std::move(taken));
    (*it)->SetSelected(true);
  }
  undo.Close();
}

// ---- align and fit --------------------------------------------------------------------

void TfrmMain::AlignExecute(QAction* action) {
  FLastAlignAction = action;
  if (action == acAlignLft) Document.AlignLeft();
  else if (action == acAlignRgt) Document.AlignRight();
  else if (action == acAlignTop) Document.AlignTop();
  else if (action == acAlignBtm) Document.AlignBottom();
}

void TfrmMain::acAlignCtrExecute() {
  FLastAlignAction = acAlignCtr;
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

void TfrmMain::acAlignMidExecute() {
  FLastAlignAction = acAlignMid;
  TUndoGroup undo(Document);
  if (Document.SelectedCount() == 1) {
    TdtpShape* s = Document.GetSelection(0);
    s->SetSelected(true);
    s->SetBoundsTop((Document.PageHeight() - s->GetBoundsRect(false).Height()) / 2);
  }
  Document.AlignMiddle();
  undo.Close();
}

void TfrmMain::acFitToPageExecute() {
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

void TfrmMain::acZoomWidthExecute() {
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

void TfrmMain::rsrCornerClick() {
  // Millimetres, centimetres, inches and round again. The unit button is set and its
  // handler run, so that rulers, lengths in the panels, captions and the stored choice
  // agree.
  QRadioButton* next = sRadioButton2;
  void (TfrmMain::*handler)() = &TfrmMain::sRadioButton2Click;
  switch (Document.RulerUnits()) {
    case ruMilli:
      next = sRadioButton3;
      handler = &TfrmMain::sRadioButton3Click;
      break;
    case ruCenti:
      next = sRadioButton1;
      handler = &TfrmMain::sRadioButton1Click;
      break;
    default:
      break;
  }
  next->setChecked(true);
  (this->*handler)();
}

// ---- lock and unlock ------------------------------------------------------------------

void TfrmMain::mniLockShape1Click() {
  if (Document.SelectedCount() != 1) return;
  HideToolbars();
  TdtpShape* s = Document.FocusedShape() ? Document.FocusedShape() : Document.GetSelection(0);
  s->SetSelected(false);
  s->SetAllowSelect(false);
  s->AllowResize = s->AllowMove = s->AllowRotate = s->AllowDelete = false;
  UpdateActionStates();
  RefreshLayerRows();
}

void TfrmMain::mniUnlockShape1Click() {
  // A locked shape cannot be clicked: the popup menu's point finds it.
  if (!InClient(Document, FMousePoint)) return;
  uint8_t kind = 0;
  TdtpShape* s = Document.HitTestAll(FMousePoint, kind);
  if (s && kind == hkBody) {
    s->SetAllowSelect(true);
    s->AllowResize = s->AllowMove = s->AllowRotate = s->AllowDelete = s->AllowEdit = true;
  }
  RefreshLayerRows();
  UpdateActionStates();
  RefreshSettingsControls();
}

// ---- pages ------------------------------------------------------------------------------

void TfrmMain::DeletePagesConfirmed(std::optional<std::vector<int>> chosenPages) {
  std::vector<TdtpPage*> pages;
  if (chosenPages) {
    for (int index : *chosenPages)
      if (TdtpPage* page = Document.GetPages(index); page && std::find(pages.begin(), pages.end(), page) == pages.end())
        pages.push_back(page);
  } else if (TdtpPage* page = Document.CurrentPage()) {
    pages.push_back(page);
  }
  // A document always has a page: with every page chosen the first one stays.
  if (!pages.empty() && static_cast<int>(pages.size()) >= Document.PageCount())
    pages.erase(std::find(pages.begin(), pages.end(), Document.GetPages(0)));
  if (pages.empty()) return;
  const QString what =
      pages.size() == 1 ? QString::fromStdString(pages[0]->GetName()) : QString::number(pages.size());
  if (MessageDlgLang(FormatArgument(Constant("deleter"), what), mtConfirmation, mbYes | mbNo, 0, WarningRow()) != mrYes)
    return;
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) Document.PageDelete(Document.PageIndexOf(*it));
  RefreshMainWindow();
}

// ---- help and about -----------------------------------------------------------------------

void TfrmMain::acHelpContentsExecute() { OpenLocalDocument("orvelle.html", ProgramFolder); }

void TfrmMain::acAboutExecute() {
  TfrmSplash form(this);
  form.setWindowFlags(Qt::Dialog);  // bordered; set before it shows, which a change would hide
  form.resize(TfrmSplash::FormWidth, TfrmSplash::AboutHeight);
  AddAboutLinks(form, {Constant("official"), Constant("template"), Constant("update"), Constant("officialsite"),
                       SkinManager.SkinName(), LanguageManager.ActiveIdentifier()});
  // The caption of Help > Templates beside its link.
  auto* templates = new QLabel(mniMoreTemplates ? mniMoreTemplates->text().remove('&') : QString(), &form);
  templates->setObjectName("sLabel6");
  templates->setGeometry(8, 282, 110, 20);
  if (QWidget* link = form.findChild<QWidget*>("sWebLabel1")) link->setGeometry(120, 282, TfrmSplash::FormWidth - 128, 20);
  // The caption of Help > Check for updates beside the update page's link.
  auto* updates = new QLabel(mniCheckUpdate ? mniCheckUpdate->text().remove('&') : QString(), &form);
  updates->setObjectName("sLabel7");
  updates->setGeometry(8, 302, 110, 20);
  if (QWidget* link = form.findChild<QWidget*>("sWebLabel2")) link->setGeometry(120, 302, TfrmSplash::FormWidth - 128, 20);
  LanguageManager.Translate(&form);
  form.move(geometry().center() - QPoint(TfrmSplash::FormWidth / 2, TfrmSplash::AboutHeight / 2));
  form.exec();
}

}  // namespace orv
