// The page list on the Page tab and the page tabs under the document: both choose the
// current page; the list also adds, inserts, deletes, renames, moves and copies pages,
// and takes shapes dragged off the page and pictures from the file manager.
#include <QDrag>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QPointer>
#include <QTabBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "app/common/action_images.h"
#include "app/common/language_manager.h"
#include "app/common/message_dialog.h"
#include "app/pages/page_view.h"
#include "app/pages/pages_controller.h"
#include "app/paper/paper_controller.h"
#include "engine/brackets.h"
#include "engine/page.h"
#include "platform/rtl/scope.h"
#include "qtbridge/control_widget.h"
#include "qtbridge/qt_clipboard.h"
#include "shapes/bitmap_shape.h"
#include "shapes/shape_conversion.h"

namespace orv {

namespace {

constexpr const char* kListName = "lvThumbs";

QAction* PageAction(QWidget* main, const char* name, const char* caption, const char* hint = nullptr) {
  auto* action = new QAction(caption, main);
  action->setObjectName(name);
  if (hint) action->setToolTip(hint);
  return action;
}

// Entry index of the list := the page's thumbnail, rebuilt when out of date.
void TakeThumbnail(TPageModel& model, TdtpPage& page, int index) {
  QImage picture;
  try {
    if (const TBitmap32* thumbnail = page.GetThumbnail()) picture = PictureToQImage(*thumbnail);
  } catch (const std::exception&) {
    // A page with a shape that fails to draw shows the placeholder until it changes.
  }
  model.SetThumbnail(index, &page, picture);
}

// A page with a plus: the picture of Add on the Page tab's tool bar.
QIcon AddPageIcon() {
  QPixmap picture(24, 24);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x24, 0x2C, 0x35), 1.2));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(4.5, 2.5, 13, 18));
  painter.setPen(QPen(QColor(0x2E, 0x8B, 0x3A), 3, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(QPointF(17, 12), QPointF(17, 22));
  painter.drawLine(QPointF(12, 17), QPointF(22, 17));
  return QIcon(picture);
}

// The local file a file manager's drag names first; empty for anything else.
QString FirstDroppedFile(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return {};
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
  return {};
}

// Whether a bitmap shape's resource holds a picture that decodes.
bool HoldsPicture(TdtpBitmapShape& shape) {
  try {
    if (shape.Resource().IsEmpty()) return false;
    TdtpBitmapAccess picture = shape.Resource().Bitmap();
    return picture && !picture->Empty();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// ---- building ----------------------------------------------------------------------------

TPagesController::TPagesController(IShellHost& shell, TPaperController& paper)
    : TController(shell, "PagesController"), Paper(paper) {}

void TPagesController::BuildPageList() {
  acPageAdd = PageAction(&Window(), "acPageAdd", "Add new page at end", "Add a new page at the end");
  acPageInsert = PageAction(&Window(), "acPageInsert", "Insert page here", "Insert a page at current location");
  acPageDelete = PageAction(&Window(), "acPageDelete", "Delete Page(s)");
  acPagePrev = PageAction(&Window(), "acPagePrev", "Front", "Go to previous page");
  acPageNext = PageAction(&Window(), "acPageNext", "Back", "Go to next page");
  acViewThumbs = PageAction(&Window(), "acViewThumbs", "Page thumbnails");
  acViewThumbs->setCheckable(true);
  acViewThumbs->setChecked(true);
  connect(acPageAdd, &QAction::triggered, this, &TPagesController::acPageAddExecute);
  connect(acPageInsert, &QAction::triggered, this, &TPagesController::acPageInsertExecute);
  connect(acPageDelete, &QAction::triggered, this, [this] {
    if (PageListHasFocus()) DeletePagesConfirmed(ChosenPages());
    else DeletePagesConfirmed();
  });
  connect(acPagePrev, &QAction::triggered, this, &TPagesController::acPagePrevExecute);
  connect(acPageNext, &QAction::triggered, this, &TPagesController::acPageNextExecute);
  connect(acViewThumbs, &QAction::triggered, this, [this] {
    lvThumbs->setVisible(lvThumbs->isHidden());
    UpdateActionStates();
  });

  QWidget* sTabSheet7 = EditTab("sTabSheet7");
  auto* lines = new QVBoxLayout(sTabSheet7);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);
  tbPages = new QToolBar(sTabSheet7);
  tbPages->setObjectName("tbPages");
  tbPages->setToolButtonStyle(Qt::ToolButtonIconOnly);
  tbPages->setIconSize(QSize(24, 24));
  acPageAdd->setIcon(AddPageIcon());
  SetImageIndex(acPageDelete, aiDelete);
  acPagePrev->setIcon(Window().style()->standardIcon(QStyle::SP_ArrowLeft));
  acPageNext->setIcon(Window().style()->standardIcon(QStyle::SP_ArrowRight));
  tbPages->addActions({acPageAdd, acPageDelete});
  tbPages->addSeparator();
  tbPages->addActions({acPagePrev, acPageNext});
  lines->addWidget(tbPages);
  lvThumbs = new TsPageView(sTabSheet7);
  lvThumbs->setObjectName(kListName);
  FPageModel = new TPageModel(Document, lvThumbs);
  FPageModel->setObjectName("PageModel");
  lvThumbs->setModel(FPageModel);
  lvThumbs->setIconSize(FPageModel->ImageSize());
  lines->addWidget(lvThumbs, 1);
  FPageModel->OnEdited = [this](int index, const QString& text) { lvThumbsEdited(index, text); };
  connect(lvThumbs->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { lvThumbsChange(); });
  lvThumbs->OnClick = [this] { lvThumbsChange(); };
  lvThumbs->OnExit = [this] { UpdateActionStates(); };
  lvThumbs->OnKeyDown = [this](int key) {
    if (key == Qt::Key_Insert) acPageInsertExecute();
    else DeletePagesConfirmed(ChosenPages());
    return true;
  };
  lvThumbs->OnStartDrag = [this](int index) { lvThumbsStartDrag(index); };
  lvThumbs->OnDragOver = [this](const QMimeData* mime, Qt::KeyboardModifiers modifiers, const QPoint& at) {
    return lvThumbsDragOver(mime, modifiers, at);
  };
  lvThumbs->OnDragDrop = [this](const QMimeData* mime, Qt::KeyboardModifiers modifiers, const QPoint& at) {
    lvThumbsDragDrop(mime, modifiers, at);
  };

  // The Page menu before Tools; the list's own switch beside the edit panel's.
  QMenuBar* bar = menuBar();
  mniPage1 = new QMenu("&Page", bar);
  mniPage1->setObjectName("mniPage1");
  mniPage1->addActions({acPageAdd, acPageDelete});
  mniPage1->addSeparator();
  mniPage1->addActions({acPagePrev, acPageNext});
  connect(mniPage1, &QMenu::aboutToShow, this, &TPagesController::UpdateActionStates);
  QAction* before = nullptr;
  if (auto* tools = Window().findChild<QMenu*>("mniTools1")) before = tools->menuAction();
  bar->insertMenu(before, mniPage1);
  if (auto* view = Window().findChild<QMenu*>("mniView1")) view->addAction(acViewThumbs);
}

void TPagesController::BuildPageTabs(QWidget* parent, QVBoxLayout* lines) {
  sTabPages1 = new QTabBar(parent);
  sTabPages1->setObjectName("sTabPages1");
  sTabPages1->setShape(QTabBar::RoundedSouth);
  sTabPages1->setExpanding(false);
  sTabPages1->setDrawBase(false);
  lines->addWidget(sTabPages1);
  connect(sTabPages1, &QTabBar::currentChanged, this, &TPagesController::sTabPages1Change);
}

// ---- following the document --------------------------------------------------------------

void TPagesController::DocumentPageChanged(TdtpPage* page) {
  if (Shell.Destroying() || !FPageModel) return;
  const TRestore following(FPagesFollowing, true);
  if (page) {
    const QSize size(Document.ThumbnailWidth(), Document.ThumbnailHeight());
    if (size != FPageModel->ImageSize() && !size.isEmpty()) {
      FPageModel->SetImageSize(size);
      lvThumbs->setIconSize(size);
    }
    // While a project is read its pages come one by one, without their shapes yet: a
    // thumbnail made now would show an empty page and pass for current.
    if (const int index = page->PageIndex(); index >= 0 && !Document.IsLoading()) TakeThumbnail(*FPageModel, *page, index);
  }
  FPageModel->SetCount(Document.PageCount());
  lvThumbs->viewport()->update();
  SyncPageTabs();
}

void TPagesController::SyncPageTabs(bool rebuild) {
  if (Shell.Destroying() || !sTabPages1 || !FPageModel) return;
  const TRestore following(FPagesFollowing, true);
  const int count = Document.PageCount(), current = Document.CurrentPageIndex();
  // Not every change of the page list is reported page by page (deleting the last page
  // reports none): the list's count follows here too.
  FPageModel->SetCount(count);
  if (rebuild || sTabPages1->count() != count) {
    while (sTabPages1->count() > 0) sTabPages1->removeTab(sTabPages1->count() - 1);
    for (int i = 0; i < count; ++i) sTabPages1->addTab(QString::fromStdString(Document.GetPages(i)->GetName()));
  } else {
    for (int i = 0; i < count; ++i) {
      const QString name = QString::fromStdString(Document.GetPages(i)->GetName());
      if (sTabPages1->tabText(i) != name) {
        sTabPages1->setTabText(i, name);
        FPageModel->CaptionChanged(i);
      }
    }
  }
  if (current >= 0 && current < count) {
    if (sTabPages1->currentIndex() != current) sTabPages1->setCurrentIndex(current);
    // The list's focused item is the current page; a selection of several stays, and
    // while the list itself chooses the page (a click, Ctrl+click adding to the chosen
    // pages) it is not chosen back before the document follows.
    if (!FListChoosing && FPageModel->rowCount() == count && lvThumbs->currentIndex().row() != current)
      lvThumbs->selectionModel()->setCurrentIndex(FPageModel->index(current), QItemSelectionModel::ClearAndSelect);
  }
}

void TPagesController::UpdatePageActionStates() {
  if (!acPageAdd) return;
  const int count = Document.PageCount(), current = Document.CurrentPageIndex();
  const bool room = count < TdtpDocument::MaxPageCount;
  acPageAdd->setEnabled(room);
  acPageInsert->setEnabled(room);
  acPageDelete->setEnabled(count > 1);
  acPagePrev->setEnabled(current > 0);
  acPageNext->setEnabled(current >= 0 && current < count - 1);
  acViewThumbs->setChecked(!lvThumbs->isHidden());
  // Names changed by a command reach the tabs and the captions here.
  SyncPageTabs();
  // A page already read that the list shows no picture of (a project's current page
  // after loading) gets its thumbnail; pages not read yet wait for their first showing
  // or the engine's rebuild, rather than being read from the file here.
  for (int i = 0; i < count && !Document.IsLoading(); ++i)
    if (TdtpPage* page = Document.GetPages(i); page->IsLoaded() && !FPageModel->HasThumbnail(i))
      TakeThumbnail(*FPageModel, *page, i);
}

bool TPagesController::PageListHasFocus() const { return lvThumbs && lvThumbs->hasFocus(); }

std::vector<int> TPagesController::ChosenPages() const {
  std::vector<int> pages;
  if (!lvThumbs) return pages;
  for (const QModelIndex& index : lvThumbs->selectionModel()->selectedIndexes()) pages.push_back(index.row());
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  return pages;
}

// ---- the commands ----------------------------------------------------------------------

void TPagesController::TakeDefaultPageSize() {
  if (TdtpPage* page = Document.CurrentPage()) {
    if (page->PageHeight() != Document.DefaultPageHeight()) Document.SetDefaultPageHeight(page->PageHeight());
    if (page->PageWidth() != Document.DefaultPageWidth()) Document.SetDefaultPageWidth(page->PageWidth());
  }
}

void TPagesController::DeletePagesConfirmed(std::optional<std::vector<int>> chosenPages) {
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
  // The question names what goes: the page, or how many pages.
  const QString what = pages.size() == 1 ? QString::fromStdString(pages[0]->GetName())
                                         : CountedText(Constant("delpages"), qsizetype(pages.size()));
  if (MessageDlgLang(FillLanguageArgument(Constant("deleter"), what), mtConfirmation, mbYes | mbNo, 0, WarningRow()) !=
      mrYes)
    return;
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) Document.PageDelete(Document.PageIndexOf(*it));
  RefreshMainWindow();
}


void TPagesController::acPageAddExecute() {
  if (Document.PageCount() >= TdtpDocument::MaxPageCount) return;
  // New pages get the current paper size.
  TakeDefaultPageSize();
  Document.PageAdd(nullptr);
  const int count = Document.PageCount();
  Document.GetPages(count - 1)->SetName((Constant("strStrona") + " " + QString::number(count)).toStdString());
  Document.SetCurrentPageIndex(count - 1);
  UpdateActionStates();
  SyncPageTabs(true);
}

void TPagesController::acPageInsertExecute() {
  if (Document.PageCount() >= TdtpDocument::MaxPageCount || !Document.CurrentPage()) return;
  TakeDefaultPageSize();
  // Unnamed, of the default size, before the current page; it becomes current.
  auto page = std::make_unique<TdtpPage>();
  page->SetPageWidth(Document.DefaultPageWidth());
  page->SetPageHeight(Document.DefaultPageHeight());
  Document.PageInsert(Document.CurrentPageIndex(), std::move(page));
  lvThumbs->viewport()->update();
  UpdateActionStates();
}

void TPagesController::acPagePrevExecute() { ShowPageFromCommand(Document.CurrentPageIndex() - 1); }

void TPagesController::acPageNextExecute() { ShowPageFromCommand(Document.CurrentPageIndex() + 1); }

void TPagesController::ShowPageFromCommand(int target) {
  if (target < 0 || target >= Document.PageCount() || target == Document.CurrentPageIndex()) return;
  {
    const TRestore following(FPagesFollowing, true);
    lvThumbs->selectionModel()->setCurrentIndex(FPageModel->index(target), QItemSelectionModel::ClearAndSelect);
    sTabPages1->setCurrentIndex(target);
    Document.SetCurrentPageIndex(target);
  }
  Document.ClearSelection();
  Paper.UpdatePaperCaptions();
  Document.CurrentPage()->SetGridSize(Document.DefaultGridSize());
  RefreshMainWindow();
}

void TPagesController::lvThumbsChange() {
  if (FPagesFollowing || Shell.Destroying() || !lvThumbs) return;
  const int focused = lvThumbs->currentIndex().row();
  if (TdtpPage* page = Document.GetPages(focused)) {
    {
      const TRestore following(FPagesFollowing, true);
      const TRestore choosing(FListChoosing, true);
      if (focused != Document.CurrentPageIndex()) Document.SetCurrentPageIndex(focused);
      sTabPages1->setCurrentIndex(focused);
    }
    if (page->ThumbnailDirty()) page->UpdateThumbnail();
  }
  Document.ClearSelection();
  UpdateFrames();
  UpdateActionStates();
}

void TPagesController::lvThumbsEdited(int index, const QString& text) {
  TdtpPage* page = Document.GetPages(index);
  if (!page) return;
  page->SetName(text.toStdString());
  // An empty name shows the page's number, in the tab as in the list.
  if (index < sTabPages1->count()) sTabPages1->setTabText(index, QString::fromStdString(page->GetName()));
}

void TPagesController::sTabPages1Change(int index) {
  if (FPagesFollowing || Shell.Destroying()) return;
  if (index < 0 || index >= Document.PageCount() || index == Document.CurrentPageIndex()) return;
  Document.SetCurrentPageIndex(index);
  FadeDocumentIn();
}

// ---- dragging ----------------------------------------------------------------------------

QMimeData* TPagesController::PageDragData(int index) const {
  return TControlWidget::CreateDragData({kListName, dikPage, index, {}});
}

void TPagesController::lvThumbsStartDrag(int index) {
  if (index < 0 || index >= Document.PageCount()) return;
  Drag.FDragSourceKind = dikPage;
  Drag.FDragSourceIndex = index;
  Drag.FDragSourceControl = lvThumbs;
  QPointer<TsPageView> list(lvThumbs);
  auto* drag = new QDrag(lvThumbs);
  drag->setMimeData(PageDragData(index));
  // The page shows its own picture under the pointer.
  const QPixmap pixels = lvThumbs->ItemPixels(index);
  if (!pixels.isNull()) {
    drag->setPixmap(pixels);
    drag->setHotSpot(QPoint(pixels.width() / 2, pixels.height() / 2));
  }
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  // A drag that ended anywhere but on the list carries nothing any more.
  if (list && Drag.FDragSourceControl == lvThumbs) {
    Drag.FDragSourceIndex = -1;
    Drag.FDragSourceControl = nullptr;
  }
}

bool TPagesController::lvThumbsDragOver(const QMimeData* mime, Qt::KeyboardModifiers modifiers, const QPoint& at) {
  TDragInfo info;
  if (!TControlWidget::ReadDragData(mime, info)) return false;
  if (info.Record) {
    // Pages of this list and shapes of this document; a layer row, a library
    // thumbnail or a record from anywhere else is not taken.
    if (info.Record->Kind == dikPage)
      return info.Record->Source == kListName && Drag.FDragSourceControl == lvThumbs &&
             !(modifiers & Qt::ControlModifier && Document.PageCount() >= TdtpDocument::MaxPageCount);
    if (info.Record->Kind == dikShape)
      return DocumentWidget() && info.Record->Source == Document.DragRecord().Source &&
             Drag.FDragSourceControl == DocumentWidget() && Document.SelectedCount() > 0;
    return false;
  }
  // A file: onto a page's thumbnail, or onto empty space while a page may be added.
  return lvThumbs->indexAt(at).isValid() || Document.PageCount() < TdtpDocument::MaxPageCount;
}

void TPagesController::lvThumbsDragDrop(const QMimeData* mime, Qt::KeyboardModifiers modifiers, const QPoint& at) {
  const bool ctrl = modifiers & Qt::ControlModifier;  // read once
  struct TResetDragState {
    TDragSource& Drag;
    ~TResetDragState() {
      Drag.FDragSourceIndex = -1;
      Drag.FDragSourceControl = nullptr;
    }
  } reset{Drag};
  if (!lvThumbsDragOver(mime, modifiers, at)) return;
  TDragInfo info;
  TControlWidget::ReadDragData(mime, info);
  const int target = lvThumbs->TargetItem(at);
  if (info.Record && info.Record->Kind == dikPage) {
    const int dragged = info.Record->Index;
    if (dragged < 0 || dragged >= Document.PageCount() || target < 0) return;
    if (ctrl) Document.PageCopy(dragged, target);
    else Document.PageMove(dragged, target);
    lvThumbs->clearSelection();
    lvThumbs->selectionModel()->setCurrentIndex(FPageModel->index(target), QItemSelectionModel::ClearAndSelect);
    SyncPageTabs(true);
    UpdateActionStates();
    return;
  }
  if (info.Record && info.Record->Kind == dikShape) {
    Document.DoDragEnd(false);
    if (target >= 0 && target != Document.CurrentPageIndex()) MoveSelectionToPage(target, ctrl);
    return;
  }
  const QString file = FirstDroppedFile(mime);
  if (!file.isEmpty()) DropFileOnPageList(file, lvThumbs->viewport()->mapToGlobal(at));
}

void TPagesController::MoveSelectionToPage(int target, bool copy) {
  if (!Document.GetPages(target) || Document.SelectedCount() == 0) return;
  // The shapes travel as the document's own XML: the clipboard, the system's or the
  // document's, keeps what the user put there.
  const std::string shapes = Document.SelectionToXml();
  if (shapes.empty()) return;
  if (!copy) {
    TUndoGroup undo(Document);
    Document.DeleteSelection();
    undo.Close();
  }
  Document.SetCurrentPageIndex(target);
  TUndoGroup undo(Document);
  const int added = Document.SelectionFromXml(shapes);
  undo.Close();
  if (added > 0 && Document.ShapeCount() > 0) {
    TdtpShape* top = Document.GetShapes(Document.ShapeCount() - 1);
    Document.SetFocusedShape(top);
    top->Rerender();
  }
  UpdateFrames();
  RefreshMainWindow();
}

bool TPagesController::DropFileOnPageList(const QString& file, const QPoint& global) {
  if (!lvThumbs || !lvThumbs->isVisible()) return false;
  const QPoint at = lvThumbs->viewport()->mapFromGlobal(global);
  if (!lvThumbs->viewport()->rect().contains(at)) return false;
  const QModelIndex hit = lvThumbs->indexAt(at);
  int target = hit.isValid() ? hit.row() : -1;
  // Empty space makes a new page, which a full document has no room for.
  if (target < 0 && Document.PageCount() >= TdtpDocument::MaxPageCount) return true;
  const TdtpPage* limits = Document.GetPages(target);
  const float width = limits ? limits->PageWidth() : Document.DefaultPageWidth();
  const float height = limits ? limits->PageHeight() : Document.DefaultPageHeight();
  const float dpi = Document.RenderDPI() * 2 / float(std::max(1, Settings().ResampleDivisor()));
  // The picture is read before any page is made: a file that is no picture adds nothing.
  auto shape = std::make_unique<TdtpBitmapShape>();
  try {
    shape->Resource().LoadFromFile(QFile::encodeName(file).toStdString(), width, height, dpi);
  } catch (const std::exception&) {
    return true;
  }
  if (!HoldsPicture(*shape)) return true;
  if (target < 0) target = Document.PageAdd(nullptr);
  Document.SetCurrentPageIndex(target);
  shape->SetBoundsLeft(5);
  shape->SetBoundsTop(5);
  TUndoGroup undo(Document);
  Document.ShapeAdd(std::move(shape));
  ConvertBitmapShapesToCropBitmaps(Document);
  undo.Close();
  if (Document.ShapeCount() > 0) Document.GetShapes(Document.ShapeCount() - 1)->Rerender();
  RefreshMainWindow();
  return true;
}

}  // namespace orv
