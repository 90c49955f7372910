// The pages in the main window: the Page tab's list of thumbnails over the document's
// pages with its tool bar, the tabs under the document and the page commands (the
// Insert key in the list is Insert's only way); both choose the current page, and the
// list also adds, inserts, deletes, renames, moves and copies pages, and takes shapes
// dragged off the page and pictures from the file manager.
#pragma once

#include <optional>
#include <vector>

#include "app/common/controller.h"

class QAction;
class QMenu;
class QMimeData;
class QTabBar;
class QToolBar;
class QVBoxLayout;

namespace orv {

class TdtpPage;
class TPageModel;
class TPaperController;
class TsPageView;

class TPagesController : public TController {
  Q_OBJECT
public:
  // paper: the captions follow the page shown.
  TPagesController(IShellHost& shell, TPaperController& paper);

  // The list on the Page tab, its commands and the Page menu.
  void Build() override { BuildPageList(); }
  // The page commands' enabling, the tabs' and the list's captions and current item.
  void Refresh() override { UpdatePageActionStates(); }

  TPaperController& Paper;

  TsPageView* lvThumbs = nullptr;
  TPageModel* FPageModel = nullptr;
  QTabBar* sTabPages1 = nullptr;
  QToolBar* tbPages = nullptr;
  QMenu* mniPage1 = nullptr;
  QAction *acPageAdd = nullptr, *acPageInsert = nullptr, *acPageDelete = nullptr, *acPagePrev = nullptr,
          *acPageNext = nullptr, *acViewThumbs = nullptr;

  // The tabs right under the document, in parent's lines.
  void BuildPageTabs(QWidget* parent, QVBoxLayout* lines);
  void BuildPageList();
  // New pages take the current page's size.
  void TakeDefaultPageSize();
  void DocumentPageChanged(TdtpPage* page);
  void acPageAddExecute();
  void acPageInsertExecute();
  void acPagePrevExecute();
  void acPageNextExecute();
  // The page list's chosen pages (in its order) while it has the focus; without them the
  // current page. Asks first; a document always keeps one page.
  void DeletePagesConfirmed(std::optional<std::vector<int>> chosenPages = std::nullopt);
  // Front and Back: the list, the tabs and the document on that page, the selection cleared.
  void ShowPageFromCommand(int target);
  // The focused item's page becomes the current one, its thumbnail rebuilt when out of date.
  void lvThumbsChange();
  void lvThumbsEdited(int index, const QString& text);
  void sTabPages1Change(int index);
  // Whether the list has the focus with items selected, and those items in list order.
  bool PageListHasFocus() const;
  std::vector<int> ChosenPages() const;
  void UpdatePageActionStates();
  void SyncPageTabs(bool rebuild = false);
  // What a page drag out of the list carries; the caller owns it.
  QMimeData* PageDragData(int index) const;
  void lvThumbsStartDrag(int index);
  bool lvThumbsDragOver(const QMimeData* mime, Qt::KeyboardModifiers modifiers, const QPoint& at);
  void lvThumbsDragDrop(const QMimeData* mime, Qt::KeyboardModifiers modifiers, const QPoint& at);
  // The selected shapes onto another page, moved or copied, never through a clipboard.
  void MoveSelectionToPage(int target, bool copy);
  // A picture from the file manager over the page list (a global point): onto the page
  // of the item there, or onto a new page; false when the point is not over the list.
  bool DropFileOnPageList(const QString& file, const QPoint& global);
  bool FPagesFollowing = false;  // the list and the tabs are being set from the document
  bool FListChoosing = false;    // the list's own choice is making its page current
};

}  // namespace orv
