// The document control: an ordered list of pages, one of them current, the
// selection and focus on that page, the undo and redo lists, the counting brackets
// that group undo commands and hold back events, and the published settings that
// pages and shapes read through their document reference. It is a control of the
// toolkit-neutral model, so the whole model runs without a window. What the pointer,
// the keys and the view do on it is its interaction's (engine/interaction/).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/control/rulers.h"
#include "engine/control/scroll_box.h"
#include "engine/device_context.h"
#include "engine/page.h"
#include "engine/shape.h"
#include "engine/io/storage.h"
#include "engine/undo.h"
#include "engine/resources/bitmap_resource.h"
#include "engine/resources/resource_owner.h"
#include "engine/text/font_manager.h"
#include "platform/ui/control.h"

namespace orv {

class TXmlNode;
class TCanvas;
class TdtpHandlePainter;
class TdtpInteraction;
class IPrinter;
template <class Owner>
struct TPropertyTable;

enum TPrintQualityType { pqLow, pqMedium, pqHigh, pqDevice };
enum TdtpHandlePainterType { hpStippleHandle, hpW2K3Handle, hpW2K3SkewHandle, hpCustomHandle };
enum TdtpHZScrollingType { hzsNoScroll, hzsAlways, hzsWhenMouseDown };
enum TdtpViewerModeType { vmBrowse, vmEdit, vmTextSelect, vmZoom, vmSlideshow };
enum TMultiSelectMethodType { msmCtrl, msmSimple };
enum TdtpDocPerformanceType { dpMemoryOverSpeed, dpSpeedOverMemory };
// What a left press on the view has started, until its release (the file keeps none).
enum TdtpMouseState : uint8_t {
  msIdle,         // nothing under way
  msDragging,     // the selection or a handle of it follows the pointer
  msRubberBand,   // a selection rectangle is drawn
  msInsertArmed,  // the next press places the shape given to BeginInsertShape
  msInsertRect,   // the new shape's rectangle is dragged out
  msEditing,      // a shape is edited in place and takes the mouse and the keys
};
enum TdtpTransStyleType { tmResizeMode, tmSkewMode };
enum TdtpProgressType { ptLoad, ptSave, ptPrint, ptPrintFile, ptCreate, ptCreate2, ptLoadFile, ptSaveFile, ptWizard };

ORV_DECLARE_EXCEPTION(EDocumentError, Exception)

// An edit of a page whose stored stream did not read (TdtpPage::Unreadable).
class EPageUnreadable : public EDocumentError {
public:
  EPageUnreadable(int pageNumber, const std::string& reason)
      : EDocumentError("Page " + std::to_string(pageNumber) + " cannot be read (" + reason +
                       "); it is kept as it is stored and cannot be changed"),
        PageNumber(pageNumber), Reason(reason) {}
  int PageNumber;  // from 1
  std::string Reason;
};

// A save that would have to write pages it cannot read: their bytes lay in a file that
// another program changed before they were read, and no copy holds them. Raised before
// anything is written.
class EPagesLost : public EDocumentError {
public:
  EPagesLost(std::vector<int> pageNumbers, const std::string& fileName);
  std::vector<int> PageNumbers;  // from 1
  std::string FileName;          // where they were
};

class TdtpDocument : public TsdBufferScrollbox, public IResourceOwner {
  // Its interaction works on the document's view settings as they are stored (the zoom
  // figure, the page switch under way) and on the control beneath it.
  friend class TdtpInteraction;

public:
  static constexpr const char* VersionText = "2.92";
  static constexpr int MaxPageCount = 25;
  static constexpr float DefaultDpm = float(Dpm150);
  // Timers of the control, by id.
  static constexpr int32_t AnimationTimerId = 1, HintTimerId = 2, HotZoneTimerId = 3;
  // The timer an in-place edited shape runs (a text's caret); its ticks go to the
  // edited shape only, so that none reaches a shape that is gone.
  static constexpr int32_t EditTimerId = 4;
  // The deferred call that removes a shape, by its id (PostDeleteShape).
  static constexpr int32_t DeleteShapeCallId = 0x438;
  // The hint window's colour.
  static constexpr TColor HintColor = 0xE0FFFF;

  TdtpDocument();
  ~TdtpDocument() override;

  // ---- brackets (document.cpp) ----------------------------------------------------
  virtual void BeginUpdate();
  virtual void EndUpdate();
  void BeginUndo();
  void EndUndo();
  void DisableUndo() { ++FUndoDisableCount; }
  void EnableUndo() { if (FUndoDisableCount > 0) --FUndoDisableCount; }  // never below 0
  // Neither list files anything meanwhile, also inside Undo (see TdtpUndoLists::Paused).
  void PauseRecording() { ++FUndo.Paused; }
  void ResumeRecording() { if (FUndo.Paused > 0) --FUndo.Paused; }
  void BeginPrinting() { ++FPrintingCount; }
  void EndPrinting();
  void BeginWorking(TCursor cursor);
  void EndWorking();
  bool IsWorking() const { return FWorkingCount > 0; }
  bool IsPrinting() const { return FPrintingCount > 0; }
  int UpdateCount() const { return FUpdateCount; }
  int UndoGroupCount() const { return FUndo.GroupCount(); }
  // Raises "Threading error (working already)" while a working bracket is open.
  void CheckNotWorking() const;

  // ---- events (document.cpp; InvalidateShape in document_paint.cpp) -----------------
  void DoDocumentChanged();
  void DoShapeChanged(TdtpShape* shape);
  void DoSelectionChanged();
  void DoFocusShape(TdtpShape* shape);
  void DoPageChanged(TdtpPage* page);
  void DoShapeDestroy(TdtpShape* shape);
  void DoShapeListChanged();
  void DoShapeEditClosed(TdtpShape* shape);
  void DoShapeInsertClosed(TdtpShape* shape);
  // A shape leaves the document without being freed: the hit and edited references to
  // it (or to anything inside it) go, so that they never outlive it (the interaction's).
  void ForgetShape(const TdtpShape* shape);
  void DoPaintBackground(TCanvas* canvas, const TDeviceContext& device, const TRect& pageRect);
  void DoPaintForeground(TCanvas* canvas, const TDeviceContext& device, const TRect& pageRect);
  void DoProgress(TdtpProgressType type, int count, int total, float percent);
  void DoShapeLoadAdditionalInfo(TdtpShape* shape, TXmlNode node);
  void DoShapeSaveAdditionalInfo(TdtpShape* shape, TXmlNode node);
  bool HasPaintForeground() const { return static_cast<bool>(OnPaintForeground); }
  bool HasPaintBackground() const { return static_cast<bool>(OnPaintBackground); }

  // Repaints the area of a shape with its handles (document_paint.cpp).
  virtual void InvalidateShape(TdtpShape* shape);

  // ---- painting and coordinates (document_paint.cpp) -------------------------------
  // Document millimetres to client pixels and back, at the screen scale from the
  // window origin (WindowLeft, WindowTop).
  TFloatPoint DocToScreen(TFloatPoint p) const;
  TFloatPoint ScreenToDoc(TFloatPoint p) const;
  TRect DocRectToScreen(TFloatPoint topLeft, TFloatPoint size) const;
  // The current page and the handles of the selection, unless printing or hidden.
  void Paint(TCanvas& canvas, const TRect& clip) override;
  // Renders the clip of the current page through a back buffer the size of the clip.
  virtual void PaintBuffered(TCanvas& canvas, const TRect& clip);
  virtual void PaintHandles(TCanvas& canvas);
  // The device context of a screen rendering of the current page, on a screen of
  // pixelRatio device pixels per logical pixel.
  TDeviceContext ScreenDeviceContext(double pixelRatio = 1) const;

  // ---- the animation tick and posted removals (document_view.cpp) -------------------
  // The thumbnails of pages that changed, rebuilt once the document has been quiet for
  // PageUpdateInterval ms: one page per tick, so that the window stays responsive.
  void AutoUpdatePages();
  // Removes the shape once the current event has been handled, when AutoDeleteShape is
  // on; the call carries the shape's id, so that a shape freed meanwhile is never touched.
  void PostDeleteShape(const TdtpShape* shape);

  // ---- the interaction (document_interaction.cpp) -----------------------------------
  // The pointer, the keys and the view: each of these hands the call to the document's
  // TdtpInteraction (engine/interaction/interaction.h), which says what it does.
  TdtpInteraction& Interaction() const { return *FInteraction; }
  // Zoom, scrolling and rulers.
  void ZoomBy(float factor);
  void ZoomIn();
  void ZoomOut();
  void ZoomToFit();
  void FitPageWidth();
  void ZoomToWidth();
  virtual void AdjustScrollRange();
  void UpdateScrollPosition() override;
  void Resize() override;
  void UpdateRulers();
  void ShowHairLines(TPoint client);
  void HideHairLines();
  int32_t ClientToRuler(const TdtpRsRuler& ruler, TPoint client) const;
  TPoint RulerToClient(const TdtpRsRuler& ruler, TPoint rulerPixel) const;
  // Hints, hot zones, the wheel and scrolling.
  virtual void ShowShapeHint(TPoint pos, TdtpShape* shape, int pause);
  virtual void CancelHint();
  TdtpShape* HintShape() const;
  void ForgetHintShape();
  void DoHotZoneScroll();
  bool HotZoneActive() const;
  bool MouseWheel(int32_t delta, TShiftState shift, TPoint pos) override;
  void MouseLeave() override;
  void ScrollBy(int32_t dx, int32_t dy) override;
  // The mouse state, what lies under the pointer, and the tracking of a drag.
  TdtpMouseState MouseState() const;
  void SetState(TdtpMouseState value);
  bool MouseOperationInProgress() const;
  TdtpShape* HitTest(TPoint p, uint8_t& kind) const;
  TdtpShape* HitTestForDblClick(TPoint p, uint8_t& kind) const;
  TdtpShape* HitTestAll(TPoint p, uint8_t& kind) const;
  TFloatPoint SnapDocPoint(TFloatPoint p, bool snap) const;
  TCursor HandleCursor(const TdtpShape* shape, uint8_t kind) const;
  void DoDragStart(TFloatPoint oldDelta);
  void DoDragEnd(bool apply);
  void DoRubberBandClose(bool select);
  virtual void DoEditStart(TdtpShape* shape);
  virtual void DoEditClose(bool accept);
  void DrawDragOutlines(TFloatPoint delta);
  void DrawRubberBand(TFloatPoint delta);
  void ApplyDragToSelection();
  void SelectInRubberBand();
  void CancelMouseOperation();
  void BeginHeldUndo();
  void EndHeldUndo();
  TFloatPoint DragOrigin() const;
  TFloatPoint DragDelta() const;
  uint8_t HitKind() const;
  TdtpShape* HitShape() const;
  void SetHitShape(TdtpShape* shape);
  TdtpShape* EditedShape() const;
  void SetEditedShape(TdtpShape* shape);
  // Placing new shapes.
  std::unique_ptr<TdtpShape> InsertShapeAtClick(std::unique_ptr<TdtpShape> shape);
  std::unique_ptr<TdtpShape> InsertShapeByDrag(std::unique_ptr<TdtpShape> shape);
  void BeginInsertShape(std::unique_ptr<TdtpShape> shape, bool byDrag);
  TRect InsertRect(TFloatPoint delta) const;
  void DrawInsertRect(TFloatPoint delta);
  void PlaceInsertedShape();
  void DoInsertClose(bool accept);
  TdtpShape* InsertedShape() const;
  bool InsertByDrag() const;
  // The control's input.
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  // The arrows, Tab and the other special keys come to KeyDown too.
  bool WantsSpecialKey(uint16_t /*key*/) const override { return true; }
  void CaptureLost() override;
  void FocusChanged(bool focused) override;
  TDragRecord DragRecord() const override;
  void DragOver(TDragInfo& info, TDragState state, bool& accept) override;
  void DragDrop(TDragInfo& info) override;
  void LocateDragOnPage(TDragInfo& info) const;

  // ---- aligning the selection (document_align.cpp) -----------------------------------
  // The selection aligned by rotated bounds, one undo group each.
  void AlignLeft();
  void AlignCenter();
  void AlignRight();
  void AlignTop();
  void AlignMiddle();
  void AlignBottom();

  // ---- dropping image files (document_images.cpp) ---------------------------------
  // Loads the file as a crop bitmap of the kind ("Photo", "Clipart", "Frame", the background)
  // at the screen point, or replaces the picture of the one under it (replace), with the
  // page layout rules of each kind; the divisor (1 to 4, else 1) lowers the resolution
  // it is decoded at. Opens no undo group; a replaced picture records the shape's former
  // state first, so the caller records nothing of its own. False, with the page and the
  // undo list as they were, when the file gives no picture or the crop bitmap class is
  // not registered; failure then holds the reader's reason when the file was read and
  // refused (empty otherwise).
  bool InsertImageOfKind(const std::string& fileName, TPoint screenPoint, const std::string& kind, bool replace,
                         int divisor, std::string* failure = nullptr);

  // ---- printing (print/document_print.cpp) ----------------------------------------
  // The first count entries of indices, each page on a sheet of its own, fitted to the
  // whole physical sheet and turned a quarter when that gives a larger picture. An
  // index without a page is skipped. Needs the Printer the application set up.
  virtual void PrintPages(const std::vector<int>& indices, int count);
  void PrintPageRange(int first, int count);
  void PrintPage(int index);

  // ---- handle painters (document_handles.cpp) ----------------------------------------
  // A painter for the shape as the HandlePainter setting or OnCreateHandlePainter say;
  // the caller owns it. nullptr when the event supplies none for hpCustomHandle.
  std::unique_ptr<TdtpHandlePainter> CreateHandlePainter(TdtpShape* shape);

  // The print job that the application set up; tiles of PrintToCanvas are drawn only
  // while it prints. Not owned.
  IPrinter* Printer() const { return FPrinter; }
  void SetPrinter(IPrinter* printer) { FPrinter = printer; }

  // ---- selection, focus and the current page's shapes (document.cpp) --------------
  int SelectedCount() const;
  virtual bool HasSelection() const { return SelectedCount() > 0; }
  TdtpShape* GetSelection(int index) const;
  int ShapeCount() const;
  TdtpShape* GetShapes(int index) const;
  void ClearSelection();
  void SelectAll();
  void ToggleShapeSelection(TdtpShape* shape);
  TdtpShape* FocusedShape() const;
  void SetFocusedShape(TdtpShape* shape);
  bool SelectionCanMove() const;

  int ShapeAdd(std::unique_ptr<TdtpShape> shape);
  void ShapeInsert(int index, std::unique_ptr<TdtpShape> shape);
  void ShapeDelete(int index);
  int ShapeRemove(TdtpShape* shape);
  std::unique_ptr<TdtpShape> ShapeExtract(TdtpShape* shape);
  void ShapeExchange(int index1, int index2);
  TdtpShape* ShapeByName(const std::string& name) const;
  int ShapeIndexByName(const std::string& name) const;
  int TotalShapeCount() const;
  int NestedPageCount() const;
  void DeleteSelection();
  // Every selected shape one step down (up), past one unselected neighbour. A pinned
  // shape neither moves nor is passed.
  using TShapeTest = bool (*)(const TdtpShape& shape);
  void MoveBackward(TShapeTest pinned = nullptr);
  void MoveForward(TShapeTest pinned = nullptr);
  void GroupSelection();
  void UngroupSelection();

  // ---- clipboard: the selection as "Selection" XML (document_clipboard.cpp) -------
  virtual std::string SelectionToXml() const;
  virtual int SelectionFromXml(const std::string& text);
  virtual void Copy();
  virtual void Cut();
  virtual void Paste();
  virtual bool HasPasteData() const;

  // ---- pages (document_pages.cpp; LoadPage in document_filing.cpp) ------------------
  int PageCount() const { return static_cast<int>(FPages.size()); }
  void SetPageCount(int count);
  TdtpPage* GetPages(int index) const;
  TdtpPage* CurrentPage() const { return GetPages(FCurrentPageIndex); }
  void SetCurrentPage(TdtpPage* page) { SetCurrentPageIndex(PageIndexOf(page)); }
  int CurrentPageIndex() const { return FCurrentPageIndex; }
  void SetCurrentPageIndex(int value);
  int PageIndexOf(const TdtpPage* page) const;
  int PageAdd(std::unique_ptr<TdtpPage> page);
  void PageInsert(int index, std::unique_ptr<TdtpPage> page);
  void PageDelete(int index);
  std::unique_ptr<TdtpPage> PageExtract(int index);
  void PageMove(int fromIndex, int toIndex);
  void PageCopy(int index, int target);
  float PageWidth() const;
  float PageHeight() const;
  void SetPageWidth(float v);
  void SetPageHeight(float v);
  // Reads the page's stored stream (document_filing.cpp); a missing stream raises the
  // storage's not-found message and leaves the page read and empty. A stream that does
  // not read (damaged, or in a file changed since it was opened) raises nothing: the
  // page is left unread and marked (TdtpPage::ReadFailure), OnPageTrouble is called, and
  // it is not read again. A page that reads with shapes it could not read is such a page
  // too, so that no save writes it without them.
  virtual void LoadPage(int index);
  // The pages whose stored stream a save cannot keep: not read, and their bytes in a
  // source file that changed since it was opened (and in no copy of it). Indexes.
  std::vector<int> LostPages();
  // The pictures the page at index links to as it is stored, for a page not read yet
  // (none for one that is, or without a stored stream): for counting where photos are
  // used without reading every page.
  const std::vector<TStoredPictureLink>& StoredPictureLinks(int index);
  void MarkDefaultThumbnailsDirty();
  void MarkAllPagesModified();
  static std::string PageStreamName(int number);   // "Page0001.xml"
  static std::string ThumbStreamName(int number);  // "Thumb0001.bmp"
  static constexpr const char* IndexStreamName = "Index.xml";  // the settings

  // ---- filing (document_filing.cpp) -------------------------------------------------
  // The whole container from or to a file or stream; pages are read when they first
  // become current, and a save rewrites only the pages that changed or were never stored.
  void LoadFromFile(const std::string& fileName);
  // A container that fills size bytes of the file from offset on (one kept inside
  // another container), read where it lies: only its index and the first page are read
  // now, the rest as pages become current. A negative size stands for the whole file.
  void LoadFromFile(const std::string& fileName, int64_t offset, int64_t size);
  void LoadFromStream(TStream& stream);
  void SaveToFile(const std::string& fileName);
  void SaveToStream(TStream& stream);
  virtual void LoadFromArchive();
  virtual void SaveToArchive();
  // SaveToArchive for a save that writes the whole container into a file of its own:
  // the pages to write are not stored but handed back, each to be made as the file is
  // written (TsdStorage::SaveToStream with made streams), so that their bytes are
  // written once, into that file. The rest is stored as SaveToArchive stores it.
  std::vector<TsdMadeStream> SaveToArchiveMade();
  // Writes "Index.xml" and "Fonts.dat" (or deletes the latter without font embedding).
  void SaveIndex();
  // The largest container SaveToArchive may lead to. Once it knows what the pages it
  // writes come to (their XML, each picture as its Base64 text) and before it writes
  // the first of them, a larger one is refused with EStorageTooLarge and its size.
  int64_t SaveSizeLimit() const { return FSaveSizeLimit; }
  void SetSaveSizeLimit(int64_t v) { FSaveSizeLimit = v; }
  // The bytes a page's stored thumbnail takes at the thumbnail size.
  int64_t ThumbnailStreamSize() const;
  // The file the document was last read from or written to, and that file's identity
  // then: a writer that finds another identity under the name knows that another
  // program (or another window) wrote it since. Kept by the project file's reader and
  // writer; a Reset forgets it.
  struct TFiledAs {
    std::string FileName;
    TFileIdentity Identity;
  };
  std::optional<TFiledAs> FiledAs;
  virtual void ReadDocumentXml(TXmlNode root);
  virtual void WriteDocumentXml(TXmlNode root);
  // The settings "Index.xml" holds, in the order written.
  static const TPropertyTable<TdtpDocument>& SettingsProperties();

  // ---- life cycle (document.cpp) ---------------------------------------------------
  virtual void SetDefaults();
  virtual void Clear();
  virtual void ClearContents();
  virtual void Reset();
  bool Modified() const { return FModified; }
  void SetModified(bool value);
  uint32_t LastChangeTick() const { return FLastChangeTick; }
  int32_t NewShapeId() { return ++FShapeIdCounter; }
  // The document's working container (page parts, thumbnails, archived images).
  TsdStorage* Storage() const override { return FStorage.get(); }
  // The fonts the outline text shapes share; cleared with the document.
  TdtpFontManager* FontManager() const { return FFontManager.get(); }
  // The picture shown behind pages that have none of their own; stored in "Index.xml"
  // when it has a bitmap, emptied by Clear and ClearContents.
  TdtpBitmapResource* DefaultBackground() const { return FDefaultBackground.get(); }

  // ---- undo (document.cpp) ---------------------------------------------------------
  void AddUndo(TdtpCommandPtr command);
  void AddRedo(TdtpCommandPtr command);
  void Undo();
  void Redo();
  virtual bool PerformCommand(const TdtpCommand& command);
  virtual void ClearUndo() { FUndo.Clear(); }
  void MergeNextUndo() { FUndo.MergeNext(); }
  int UndoCount() const { return FUndo.UndoCount(); }
  int RedoCount() const { return FUndo.RedoCount(); }
  TdtpCommand* GetUndos(int index) const { return FUndo.GetUndos(index); }
  TdtpCommand* GetRedos(int index) const { return FUndo.GetRedos(index); }
  int64_t UndoSize() const { return FUndo.UndoSize(); }
  bool UndoEnabled() const { return FUndoEnabled && FUndoDisableCount == 0; }
  void SetUndoEnabled(bool v);
  bool UndoRunning() const { return FUndo.Undoing; }  // inside Undo: changes go to the redo list
  bool RedoRunning() const { return FUndo.Redoing; }

  // ---- published properties (document_properties.cpp) -----------------------------
  // The rulers' setters are in document_rulers.cpp, SetZoomPercent in
  // document_interaction.cpp, GetSmartHitPoints and ChangeCursor in document.cpp.
  std::string Version() const { return VersionText; }
  bool AllowKeyInput() const { return FAllowKeyInput; }
  void SetAllowKeyInput(bool v);
  bool ArchiveDirect() const { return FArchiveDirect; }
  void SetArchiveDirect(bool v) { FArchiveDirect = v; }
  bool AutoPageUpdate() const { return FAutoPageUpdate; }
  void SetAutoPageUpdate(bool v) { FAutoPageUpdate = v; }
  bool AutoWidth() const { return FAutoWidth; }
  void SetAutoWidth(bool v) { FAutoWidth = v; }
  bool AutoDeleteShape() const { return FAutoDeleteShape; }
  void SetAutoDeleteShape(bool v) { FAutoDeleteShape = v; }
  bool DefaultBackgroundTiled() const { return FDefaultBackgroundTiled; }
  void SetDefaultBackgroundTiled(bool v);
  TColor DefaultGridColor() const { return FDefaultGridColor; }
  void SetDefaultGridColor(TColor v);
  float DefaultGridSize() const { return FDefaultGridSize; }
  void SetDefaultGridSize(float v);
  float DefaultMarginBottom() const { return FDefaultMarginBottom; }
  float DefaultMarginLeft() const { return FDefaultMarginLeft; }
  float DefaultMarginRight() const { return FDefaultMarginRight; }
  float DefaultMarginTop() const { return FDefaultMarginTop; }
  void SetDefaultMarginBottom(float v);
  void SetDefaultMarginLeft(float v);
  void SetDefaultMarginRight(float v);
  void SetDefaultMarginTop(float v);
  TColor DefaultPageColor() const { return FDefaultPageColor; }
  void SetDefaultPageColor(TColor v);
  float DefaultPageHeight() const { return FDefaultPageHeight; }
  float DefaultPageWidth() const { return FDefaultPageWidth; }
  void SetDefaultPageHeight(float v);
  void SetDefaultPageWidth(float v);
  int PageUpdateInterval() const { return FPageUpdateInterval; }
  void SetPageUpdateInterval(int v) { FPageUpdateInterval = v; }
  float PrinterDpm() const;
  TPrintQualityType PrintQuality() const { return FPrintQuality; }
  void SetPrintQuality(TPrintQualityType v) { FPrintQuality = v; }
  bool FontEmbedding() const { return FFontEmbedding; }
  void SetFontEmbedding(bool v) { FFontEmbedding = v; }
  TColor GuideColor() const { return FGuideColor; }
  void SetGuideColor(TColor v);
  bool GuidesToFront() const { return FGuidesToFront; }
  void SetGuidesToFront(bool v);
  bool GuidesVisible() const { return FGuidesVisible; }
  void SetGuidesVisible(bool v);
  bool PagesVisible() const { return FPagesVisible; }
  void SetPagesVisible(bool v);
  TColor HandleEdgeColor() const { return FHandleEdgeColor; }
  void SetHandleEdgeColor(TColor v) { FHandleEdgeColor = v; }
  TColor HandleColor() const { return FHandleColor; }
  void SetHandleColor(TColor v) { FHandleColor = v; }
  TdtpHandlePainterType HandlePainter() const { return FHandlePainter; }
  void SetHandlePainter(TdtpHandlePainterType v) { FHandlePainter = v; }
  TdtpHelperMethodType HelperMethod() const { return FHelperMethod; }
  void SetHelperMethod(TdtpHelperMethodType v);
  int HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(int v) { FHintHidePause = v; }
  int HintPause() const { return FHintPause; }
  void SetHintPause(int v) { FHintPause = v; }
  int HintShortPause() const { return FHintShortPause; }
  void SetHintShortPause(int v) { FHintShortPause = v; }
  float HitSensitivity() const { return FHitSensitivity; }
  void SetHitSensitivity(float v);
  TdtpHZScrollingType HotZoneScrolling() const { return FHotZoneScrolling; }
  void SetHotZoneScrolling(TdtpHZScrollingType v);
  bool HotZoneTimerActive() const { return FHotZoneTimer; }
  bool IsLoading() const { return FIsLoading; }
  void SetIsLoading(bool v) { FIsLoading = v; }  // for the reader of the container
  bool IsUndoing() const { return FIsUndoing; }
  void SetIsUndoing(bool v) { FIsUndoing = v; }
  bool IsRegenerate() const { return FIsRegenerate; }
  void SetIsRegenerate(bool v) { FIsRegenerate = v; }
  TdtpViewerModeType Mode() const { return FMode; }
  void SetMode(TdtpViewerModeType v);
  TMultiSelectMethodType MultiSelectMethod() const { return FMultiSelectMethod; }
  void SetMultiSelectMethod(TMultiSelectMethodType v) { FMultiSelectMethod = v; }
  bool OptimizedPrinting() const { return FOptimizedPrinting; }
  void SetOptimizedPrinting(bool v) { FOptimizedPrinting = v; }
  bool PaintEditBorder() const { return FPaintEditBorder; }
  // Passed on to every shape of the current page.
  void SetPaintEditBorder(bool v);
  TdtpDocPerformanceType Performance() const { return FPerformance; }
  bool KeepsDecodedResources() const override { return FPerformance == dpSpeedOverMemory; }
  void SetPerformance(TdtpDocPerformanceType v) { FPerformance = v; }
  TdtpStretchFilter Quality() const { return FQuality; }
  void SetQuality(TdtpStretchFilter v);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v);
  bool RenderAtScreenRes() const { return FRenderAtScreenRes; }
  void SetRenderAtScreenRes(bool v);
  float RenderDPI() const { return FRenderDpm * 25.4f; }
  void SetRenderDPI(float v);
  float RenderDpm() const { return FRenderDpm; }
  float ScreenDpm() const { return FScreenDpm; }
  void SetScreenDpm(float v);
  // The attached rulers (not owned; a ruler that is destroyed is let go); they follow
  // the document's page, zoom, scroll position and units.
  TdtpRsRuler* RulerTop() const { return FRulerTop; }
  void SetRulerTop(TdtpRsRuler* v);
  TdtpRsRuler* RulerLeft() const { return FRulerLeft; }
  void SetRulerLeft(TdtpRsRuler* v);
  TdtpRsRulerCorner* RulerCorner() const { return FRulerCorner; }
  void SetRulerCorner(TdtpRsRulerCorner* v);
  TRulerUnit RulerUnits() const { return FRulerUnits; }
  void SetRulerUnits(TRulerUnit v);
  bool ScrollWithMouseWheel() const { return FScrollWithMouseWheel; }
  void SetScrollWithMouseWheel(bool v) { FScrollWithMouseWheel = v; }
  bool ShowMargins() const { return FShowMargins; }
  void SetShowMargins(bool v);
  bool SilentUpdate() const { return FSilentUpdate; }
  void SetSilentUpdate(bool v) { FSilentUpdate = v; }
  bool ShowPageShadow() const { return FShowPageShadow; }
  void SetShowPageShadow(bool v);
  bool SnapToGrid() const { return FSnapToGrid; }
  void SetSnapToGrid(bool v) { FSnapToGrid = v; }
  bool SnapToGuides() const { return FSnapToGuides; }
  void SetSnapToGuides(bool v) { FSnapToGuides = v; }
  float StepAngle() const { return FStepAngle; }
  void SetStepAngle(float v) { FStepAngle = v; }
  bool StoreThumbnails() const { return FStoreThumbnails; }
  void SetStoreThumbnails(bool v) { FStoreThumbnails = v; }
  bool StoreCache() const { return FStoreCache; }
  void SetStoreCache(bool v) { FStoreCache = v; }
  int ThumbnailHeight() const { return FThumbnailHeight; }
  void SetThumbnailHeight(int v);
  int ThumbnailWidth() const { return FThumbnailWidth; }
  void SetThumbnailWidth(int v);
  bool UndoPastSave() const { return FUndoPastSave; }
  void SetUndoPastSave(bool v) { FUndoPastSave = v; }
  bool UseClipboard() const { return FUseClipboard; }
  void SetUseClipboard(bool v);
  const std::string& InternalClipboard() const { return FInternalClipboard; }
  void SetInternalClipboard(const std::string& v) { FInternalClipboard = v; }
  bool UseDocumentBoard() const { return FUseDocumentBoard; }
  void SetUseDocumentBoard(bool v);
  float WindowLeft() const { return FWindowLeft; }
  void SetWindowLeft(float v) { FWindowLeft = v; }
  float WindowTop() const { return FWindowTop; }
  void SetWindowTop(float v) { FWindowTop = v; }
  TdtpViewStyleType ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TdtpViewStyleType v);
  TdtpTransStyleType TransStyle() const { return FTransStyle; }
  void SetTransStyle(TdtpTransStyleType v) { FTransStyle = v; }
  float ZoomPercent() const { return FZoomPercent; }
  void SetZoomPercent(float v);
  const std::string& CreatedWithVersion() const { return FCreatedWithVersion; }
  void SetCreatedWithVersion(const std::string& v) { FCreatedWithVersion = v; }
  const std::string& ModifiedWithVersion() const { return FModifiedWithVersion; }
  void SetModifiedWithVersion(const std::string& v) { FModifiedWithVersion = v; }
  TColor32 PageShadowColor() const { return FPageShadowColor; }
  void SetPageShadowColor(TColor32 v) { FPageShadowColor = v; }
  const std::vector<TPoint>& SmartHitPoints() const { return FSmartHitPoints; }
  TPoint GetSmartHitPoints(int index) const;
  int ProgressCount() const { return FProgressCount; }
  int ProgressTotal() const { return FProgressTotal; }
  void ForceFullSave() { FFullSave = true; }
  bool FullSaveForced() const { return FFullSave; }
  TdtpPage* LastCopyPage() const { return FLastCopyPage; }
  void SetLastCopyPage(TdtpPage* page) { FLastCopyPage = page; }
  // Shows a cursor while working; the control's own Cursor returns with the last EndWorking.
  void ChangeCursor(TCursor cursor);

  // ---- events (Sender is the document) -------------------------------------------
  using TNotifyEvent = std::function<void(TdtpDocument* sender)>;
  using TShapeEvent = std::function<void(TdtpDocument* sender, TdtpShape* shape)>;
  using TPaintEvent = std::function<void(TdtpDocument* sender, TCanvas* canvas, const TDeviceContext& device, const TRect& pageRect)>;
  TNotifyEvent OnAnimate;
  std::function<void(TdtpDocument* sender, TdtpShape* shape, TdtpHandlePainter*& handlePainter)> OnCreateHandlePainter;
  TNotifyEvent OnDocumentChanged;
  std::function<void(TdtpDocument* sender, TCanvas* canvas, TRect& rect, int quality, bool& drawn)> OnDrawQualityIndicator;
  TShapeEvent OnFocusShape;
  std::function<void(TdtpDocument* sender, TdtpShape* shape, const std::string& error)> OnLoadError;
  std::function<void(TdtpDocument* sender, std::string& name)> OnLocateFilename;
  std::function<void(TdtpDocument* sender, TdtpPage* page)> OnPageChanged;
  // A page was read from its stream (LoadPage), with undo off; the page is left
  // unmodified afterwards, whatever the handler changes.
  std::function<void(TdtpDocument* sender, TdtpPage* page)> OnPageRead;
  // A page's read met trouble: the page did not read (page->Unreadable()), or it read
  // with pictures whose bytes came damaged (page->DamagedPictures). Once a page.
  std::function<void(TdtpDocument* sender, TdtpPage* page)> OnPageTrouble;
  // An edit was tried on an unreadable page; EPageUnreadable is raised after it.
  std::function<void(TdtpDocument* sender, TdtpPage* page)> OnUnreadablePageEdit;
  TPaintEvent OnPaintBackground;
  TPaintEvent OnPaintForeground;
  std::function<void(TdtpDocument* sender, TdtpProgressType type, int count, int total, float percent)> OnProgress;
  TNotifyEvent OnSelectionChanged;
  TShapeEvent OnShapeChanged;
  TShapeEvent OnShapeDestroy;
  TShapeEvent OnShapeEditClosed;
  TShapeEvent OnShapeInsertClosed;
  std::function<void(TdtpDocument* sender, TdtpShape* shape, TXmlNode node)> OnShapeLoadAdditionalInfo;
  std::function<void(TdtpDocument* sender, TdtpShape* shape, TXmlNode node)> OnShapesaveAdditionalInfo;
  TNotifyEvent OnShapeListChanged;
  std::function<void(TdtpDocument* sender, TXmlNode node)> OnLoadAdditionalInfo;
  std::function<void(TdtpDocument* sender, TXmlNode node)> OnSaveAdditionalInfo;
  TNotifyEvent OnUpdateScrollPosition;
  TShapeEvent OnShapeEditStart;
  TShapeEvent OnShapeInsertStart;

protected:
  void HostChanged() override;
  void TimerFired(int32_t id) override;
  void DeferredCall(int32_t id, int64_t arg) override;
  // The current page, and only it, takes the rulers' mouse input.
  void ReconnectRulers();
  // A ruler stops being followed: its free notification and its message handler go.
  void ReleaseRuler(TdtpRsBaseRuler* ruler);
  // Follows ruler in slot from now on, letting go of the one before.
  template <class TRuler> void AttachRuler(TRuler*& slot, TRuler* ruler);
  // Renumbers stored page streams: each number in [first, last] moves by delta,
  // walked so that no stream overwrites another.
  void RenumberPageStreams(int first, int last, int delta);
  void DeletePageStreams(int number);
  void RebuildSmartHitPoints();
  // The glyph cache kept as "Fonts.dat". Saving keeps the fonts read from the stored
  // cache while a page is still unread: its shapes have not taken their fonts yet.
  virtual void LoadFontCache(TStream& stream);
  virtual void SaveFontCache(TStream& stream);
  void Rerender();
  bool DefaultBackgroundHasPicture();
  void ReadDefaultBackground(TXmlNode node);

  // Before the pages: their text shapes hold fonts of it until they are freed.
  std::unique_ptr<TdtpFontManager> FFontManager = std::make_unique<TdtpFontManager>();
  std::vector<std::unique_ptr<TdtpPage>> FPages;
  TdtpUndoLists FUndo;
  std::unique_ptr<TsdStorage> FStorage;
  // After the storage, which its archived bytes may live in.
  std::unique_ptr<TdtpBitmapResource> FDefaultBackground;
  // After the pages and the storage: a shape waiting to be placed goes before them.
  std::unique_ptr<TdtpInteraction> FInteraction;

  int FCurrentPageIndex = -1;
  TdtpShape* FFocusedShape = nullptr;
  TdtpPage* FLastCopyPage = nullptr;
  int FUpdateCount = 0;
  bool FPendingShapeChanged = false, FPendingSelectionChanged = false, FPendingFocus = false;
  int FUndoDisableCount = 0;
  bool FUndoEnabled = true;
  int FPrintingCount = 0;
  int FWorkingCount = 0;
  uint32_t FLastChangeTick = 0;
  int32_t FShapeIdCounter = 0;
  bool FPageSwitching = false;
  bool FFullSave = false;
  int64_t FSaveSizeLimit = TsdStorage::MaxStorageSize;
  void SaveArchive(std::vector<TsdMadeStream>* made);
  bool FModified = false;
  int FProgressCount = 0, FProgressTotal = 0;
  std::vector<TPoint> FSmartHitPoints;
  IPrinter* FPrinter = nullptr;
  std::string FInternalClipboard;
  bool FAnimating = false;
  std::string FCreatedWithVersion = VersionText, FModifiedWithVersion = VersionText;
  TColor32 FPageShadowColor = 0xFF808080;

  bool FAllowKeyInput = true, FArchiveDirect = false, FAutoPageUpdate = false, FAutoWidth = true;
  bool FAutoDeleteShape = true, FDefaultBackgroundTiled = false;
  TColor FDefaultGridColor = 0xFFFFC0;
  float FDefaultGridSize = 5;
  float FDefaultMarginBottom = 10, FDefaultMarginLeft = 10, FDefaultMarginRight = 10, FDefaultMarginTop = 10;
  TColor FDefaultPageColor = 0xFFFFFF;
  float FDefaultPageHeight = 297, FDefaultPageWidth = 210;
  int FPageUpdateInterval = 2000;
  TPrintQualityType FPrintQuality = pqLow;
  bool FFontEmbedding = false;
  TColor FGuideColor = 0x0000FF;
  bool FGuidesToFront = true, FGuidesVisible = true, FPagesVisible = true;
  TColor FHandleEdgeColor = 0, FHandleColor = 0xFFFFFF;
  TdtpHandlePainterType FHandlePainter = hpW2K3Handle;
  TdtpHelperMethodType FHelperMethod = hmNone;
  int FHintHidePause = 2500, FHintPause = 500, FHintShortPause = 50;
  float FHitSensitivity = 1.0f;
  TdtpHZScrollingType FHotZoneScrolling = hzsNoScroll;
  bool FHotZoneTimer = false;
  bool FIsLoading = false, FIsUndoing = false, FIsRegenerate = false;
  TdtpViewerModeType FMode = vmEdit;
  TMultiSelectMethodType FMultiSelectMethod = msmSimple;
  bool FOptimizedPrinting = false, FPaintEditBorder = true;
  TdtpDocPerformanceType FPerformance = dpMemoryOverSpeed;
  TdtpStretchFilter FQuality = dtpsfLinear;
  bool FReadOnly = false, FRenderAtScreenRes = false;
  float FRenderDpm = DefaultDpm, FScreenDpm = DefaultDpm;
  TdtpRsRuler* FRulerTop = nullptr;
  TdtpRsRuler* FRulerLeft = nullptr;
  TdtpRsRulerCorner* FRulerCorner = nullptr;
  TdtpPage* FRulerPage = nullptr;  // the page the rulers' messages go to
  TRulerUnit FRulerUnits = ruMilli;
  bool FScrollWithMouseWheel = true, FShowMargins = true, FSilentUpdate = false, FShowPageShadow = true;
  bool FSnapToGrid = false, FSnapToGuides = false;
  float FStepAngle = 0;
  bool FStoreThumbnails = false, FStoreCache = false;
  int FThumbnailHeight = 60, FThumbnailWidth = 80;
  bool FUndoPastSave = false, FUseClipboard = true, FUseDocumentBoard = false;
  float FWindowLeft = 0, FWindowTop = 0;
  TdtpViewStyleType FViewStyle = vsPrintLayout;
  TdtpTransStyleType FTransStyle = tmResizeMode;
  float FZoomPercent = 100;
};

}  // namespace orv
