// The document's page list: adding, inserting, deleting, extracting, moving and
// copying pages, the current page, and the stored page streams that follow the
// page numbers.
#include <algorithm>
#include <cstdio>

#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/resources/resource_thread.h"
#include "engine/io/xml_factory.h"

namespace orv {

// Keeps three things in step: the page vector, the current page index and the stored streams,
// whose numbers come from the page's place in the list. Inserting, deleting and extracting change
// the vector and renumber the streams inside one TDocumentIOLock scope, then notify the pages from
// that index on, since their position has changed. Moving is an extraction followed by an
// insertion, and copying is a clone followed by an insertion, so both rely on those methods for
// the bookkeeping. SetCurrentPageIndex carries out a full page switch, while deletion and
// extraction correct the index directly and do the follow-up work themselves.
std::string TdtpDocument::PageStreamName(int number) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Page%.4d.xml", number);
  return buf;
}

// The number is padded to four digits, so 7 gives Thumb0007.bmp; a longer number keeps all its
// digits.
std::string TdtpDocument::ThumbStreamName(int number) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Thumb%.4d.bmp", number);
  return buf;
}

void TdtpDocument::DeletePageStreams(int number) {
  if (!FStorage) return;
  FStorage->DeleteStream(PageStreamName(number));
  FStorage->DeleteStream(ThumbStreamName(number));
}

// Moves the streams numbered first to last, both included, by delta. An empty range is normal:
// inserting at the end asks for PageCount() + 1 to PageCount().
void TdtpDocument::RenumberPageStreams(int first, int last, int delta) {
  if (!FStorage || first > last || delta == 0) return;
  auto move = [this, delta](int n) {
    for (const auto& name : {std::pair{PageStreamName(n), PageStreamName(n + delta)},
                             std::pair{ThumbStreamName(n), ThumbStreamName(n + delta)}}) {
      // A page without a stored stream leaves a gap in the numbers, which is passed over.
      if (!FStorage->StreamExists(name.first)) continue;
      // A stale stream under the new number would otherwise shadow the moved one.
      FStorage->DeleteStream(name.second);
      FStorage->RenameStream(name.first, name.second);
    }
  };
  // The walk starts at the end the streams move towards. With 2 and 3 moving up, 3 goes to 4
  // before 2 goes to 3; the other way round, moving 2 would delete stream 3 before it had been
  // moved.
  if (delta > 0)
    for (int n = last; n >= first; --n) move(n);
  else
    for (int n = first; n <= last; ++n) move(n);
}

TdtpPage* TdtpDocument::GetPages(int index) const {
  return index >= 0 && index < PageCount() ? FPages[index].get() : nullptr;
}

int TdtpDocument::PageIndexOf(const TdtpPage* page) const {
  for (size_t i = 0; i < FPages.size(); ++i)
    if (FPages[i].get() == page) return static_cast<int>(i);
  return -1;
}

void TdtpDocument::SetPageCount(int count) {
  // The count is checked before the list changes. Shrinking then takes pages from the end, so the
  // remaining ones keep their indexes and stream numbers.
  if (count < 0 || count > MaxPageCount) throw EDocumentError("Invalid page count");
  while (PageCount() < count) PageAdd(nullptr);
  while (PageCount() > count) PageDelete(PageCount() - 1);
}

// Takes ownership and returns the new index; null asks for an empty page of the default size.
// Appending shifts no other page, so no stream is renumbered.
int TdtpDocument::PageAdd(std::unique_ptr<TdtpPage> page) {
  if (!page) {
    page = std::make_unique<TdtpPage>();
    page->SetPageWidth(FDefaultPageWidth);
    page->SetPageHeight(FDefaultPageHeight);
  }
  TdtpPage* p = page.get();
  FPages.push_back(std::move(page));
  const int index = PageCount() - 1;
  p->SetDocument(this);
  if (!CurrentPage()) SetCurrentPageIndex(index);
  DoShapeChanged(p);
  DoPageChanged(p);
  return index;
}

void TdtpDocument::PageInsert(int index, std::unique_ptr<TdtpPage> page) {
  if (index < 0 || index > PageCount()) throw EDocumentError("Cannot insert a page at that position");
  if (!page) page = std::make_unique<TdtpPage>();
  // Leaves the old page while its index still names it. Without this, inserting at the current
  // index would make the later SetCurrentPageIndex(index) return early, with the new page never
  // properly switched to.
  SetCurrentPageIndex(-1);
  TdtpPage* p = page.get();
  {
    // The resource thread never sees the page list and the stream numbers apart.
    TDocumentIOLock lock;
    // Stored numbers are page index + 1: pages index .. last move up by one.
    RenumberPageStreams(index + 1, PageCount(), +1);
    FPages.insert(FPages.begin() + index, std::move(page));
  }
  p->SetDocument(this);
  SetCurrentPageIndex(index);
  for (int i = index; i < PageCount(); ++i) DoPageChanged(GetPages(i));
}

void TdtpDocument::PageDelete(int index) {
  TdtpPage* page = GetPages(index);
  if (!page) return;
  const bool wasCurrent = index == FCurrentPageIndex;
  // Page changes are not undoable, and records of shapes on a page that is gone could
  // never be replayed.
  TUndoDisabled disabled(*this);
  page->DeleteShapes();
  disabled.Close();
  // Announced while the page still exists; the erase below frees it.
  DoShapeDestroy(page);
  {
    TDocumentIOLock lock;
    DeletePageStreams(index + 1);
    // PageCount() still includes the page being deleted. Deleting index 1 of 4 removes stream 2,
    // then moves 3 to 2 and 4 to 3.
    RenumberPageStreams(index + 2, PageCount(), -1);
    FPages.erase(FPages.begin() + index);
  }
  SetModified(true);
  for (int i = index; i < PageCount(); ++i) DoPageChanged(GetPages(i));
  // With page 3 current, deleting page 1 makes the index 2. Deleting the current page keeps the
  // index, which now names the page that followed, unless it was the last one; then the index
  // steps back.
  if (index < FCurrentPageIndex || FCurrentPageIndex >= PageCount()) FCurrentPageIndex = std::max(0, FCurrentPageIndex - 1);
  // Without pages there is no current page at all.
  if (PageCount() == 0) FCurrentPageIndex = -1;
  ReconnectRulers();
  if (wasCurrent && CurrentPage()) {
    if (!CurrentPage()->IsLoaded()) LoadPage(FCurrentPageIndex);
    SetFocusedShape(nullptr);
    AdjustScrollRange();
    DoPageChanged(CurrentPage());
  }
  Invalidate();
}

std::unique_ptr<TdtpPage> TdtpDocument::PageExtract(int index) {
  TdtpPage* page = GetPages(index);
  if (!page) return nullptr;
  const bool wasCurrent = index == FCurrentPageIndex;
  // The stored stream is deleted below, so the content must be in memory first.
  page->CheckLoaded();
  std::unique_ptr<TdtpPage> out;
  {
    TDocumentIOLock lock;
    DeletePageStreams(index + 1);
    RenumberPageStreams(index + 2, PageCount(), -1);
    out = std::move(FPages[index]);
    FPages.erase(FPages.begin() + index);
  }
  // The caller owns the page from here on, so the document drops its own pointers to it and to its
  // shapes.
  if (out.get() == FLastCopyPage) FLastCopyPage = nullptr;
  if (wasCurrent) {
    FFocusedShape = nullptr;
    SetHitShape(nullptr);
    SetEditedShape(nullptr);
  }
  SetModified(true);
  for (int i = index; i < PageCount(); ++i) DoPageChanged(GetPages(i));
  if (index < FCurrentPageIndex || FCurrentPageIndex >= PageCount()) FCurrentPageIndex = std::max(0, FCurrentPageIndex - 1);
  if (PageCount() == 0) FCurrentPageIndex = -1;
  if (wasCurrent) out->EndGuideDrag(true);
  ReconnectRulers();
  if (wasCurrent && CurrentPage()) {
    if (!CurrentPage()->IsLoaded()) LoadPage(FCurrentPageIndex);
    AdjustScrollRange();
    DoPageChanged(CurrentPage());
  }
  Invalidate();
  return out;
}

void TdtpDocument::PageMove(int fromIndex, int toIndex) {
  if (fromIndex == toIndex) return;
  std::unique_ptr<TdtpPage> page = PageExtract(fromIndex);
  if (!page) return;
  // toIndex is the final position, counted after the extraction: moving A in A B C D to 2 leaves B
  // C D, then gives B C A D. The inserted page becomes current.
  PageInsert(std::clamp(toIndex, 0, PageCount()), std::move(page));
}

void TdtpDocument::PageCopy(int index, int target) {
  TdtpPage* page = GetPages(index);
  if (!page) return;
  page->CheckLoaded();
  std::unique_ptr<TdtpShape> copy = page->Clone();
  // Both pointers hold the same object until release(). If the cast fails, pageCopy is null and
  // copy still frees the clone.
  std::unique_ptr<TdtpPage> pageCopy(dynamic_cast<TdtpPage*>(copy.get()));
  if (!pageCopy) return;
  copy.release();
  if (target < 0) target = 0;
  // A target at or beyond the original moves one further: copying page 1 to 1 inserts at 2,
  // directly after it, while target 0 stays 0.
  if (target >= index) ++target;
  PageInsert(std::min(target, PageCount()), std::move(pageCopy));
}

// Loading comes before any change of state, so if it throws, the old page stays current. An index
// that names no page, such as -1, leaves no page current.
void TdtpDocument::SetCurrentPageIndex(int value) {
  if (TdtpPage* page = GetPages(value); page && !page->IsLoaded()) LoadPage(value);
  DoPageChanged(CurrentPage());
  if (value == FCurrentPageIndex) return;
  // UpdateRulers does nothing while this flag is set, so the rulers are not computed halfway
  // through the switch. It must be cleared before AdjustScrollRange, which updates them.
  FPageSwitching = true;
  if (TdtpPage* old = CurrentPage()) {
    old->EndGuideDrag(true);  // its line must not stay on the window of another page
    if (FPerformance != dpSpeedOverMemory) old->FreeCaches();
  }
  FCurrentPageIndex = value;
  ReconnectRulers();
  FPageSwitching = false;
  AdjustScrollRange();
  UpdateRulers();
  Invalidate();
  SetFocusedShape(nullptr);
  DoPageChanged(CurrentPage());
}

float TdtpDocument::PageWidth() const { return CurrentPage() ? CurrentPage()->DocWidth() : 0; }
float TdtpDocument::PageHeight() const { return CurrentPage() ? CurrentPage()->DocHeight() : 0; }
void TdtpDocument::SetPageWidth(float v) { if (TdtpPage* p = CurrentPage()) p->SetDocWidth(v); }
void TdtpDocument::SetPageHeight(float v) { if (TdtpPage* p = CurrentPage()) p->SetDocHeight(v); }

void TdtpDocument::MarkDefaultThumbnailsDirty() {
  for (auto& page : FPages)
    if (page->IsDefaultPage()) page->SetThumbnailDirty(true);
}

void TdtpDocument::MarkAllPagesModified() {
  for (auto& page : FPages) page->SetModified(true);
}

}  // namespace orv
