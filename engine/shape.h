// The base of every shape on a page and of the page itself: a rectangle in
// millimetres with a rotation, a tree of child shapes, the flags that say what the
// user may do with it, and the setter pattern every property follows (record the old
// value for undo, store, repaint, report the change to the document).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/device_context.h"
#include "engine/raster/transform.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/region.h"
#include "platform/rtl/stream.h"
#include "platform/ui/canvas.h"
#include "platform/ui/color.h"
#include "platform/ui/keys.h"

namespace orv {

class TdtpDocument;
class TdtpCommand;
class TXmlNode;
class TsdStorage;
class TdtpHandlePainter;
template <class Owner>
struct TPropertyTable;

enum TdtpViewStyleType { vsPrintLayout, vsNormal };
enum TdtpHelperMethodType { hmNone, hmDots, hmGrid, hmPattern };

// Anchors: how a child follows its grouped parent.
enum : uint16_t {
  anDefault = 1 << 0,    // proportional position, size when the group allows resizing
  anPosXProp = 1 << 1,
  anPosYProp = 1 << 2,
  anSizeXProp = 1 << 3,
  anSizeYProp = 1 << 4,
  anLeftLock = 1 << 5,
  anTopLock = 1 << 6,
  anRightLock = 1 << 7,
  anBottomLock = 1 << 8,
};
constexpr uint16_t DefaultAnchors = anDefault | anLeftLock | anTopLock;  // 97

// A set of TFontStyle flags (fsBold | fsItalic ...).
using TFontStyles = uint8_t;

// Resource storage kinds of image resources.
enum : int { rsNone = 0, rsExternal = 1, rsArchive = 2, rsEmbedded = 3 };

// Minimum and maximum size in mm; 0 means no limit.
struct TFloatSizeConstraint {
  float MinHeight = 0, MinWidth = 0, MaxHeight = 0, MaxWidth = 0;
};

class TdtpShape {
  friend class TKeptCaches;

public:
  TdtpShape();
  virtual ~TdtpShape();
  TdtpShape(const TdtpShape&) = delete;
  TdtpShape& operator=(const TdtpShape&) = delete;

  // The registered class name; every subclass returns its own.
  virtual std::string ClassName() const { return "TdtpShape"; }

  // ---- document and tree ---------------------------------------------------
  TdtpDocument* Document() const { return FDocument; }
  virtual void SetDocument(TdtpDocument* document);
  TdtpShape* Parent() const { return FParent; }
  virtual void SetParent(TdtpShape* parent);
  TsdStorage* GetDocumentStorage() const;
  int32_t ShapeId() const { return FShapeId; }
  void SetShapeId(int32_t id) { FShapeId = id; }

  virtual int GetShapeCount() const { return static_cast<int>(FShapes.size()); }
  virtual TdtpShape* GetShapes(int index) const;
  int IndexOfShape(const TdtpShape* shape) const;
  // Whether p is this shape or one of its descendants; compares pointers only, so a
  // pointer kept after its shape went is never followed.
  bool HoldsShape(const TdtpShape* p) const;
  int GetIndex() const;  // in the parent, -1 without one

  virtual int AddShape(std::unique_ptr<TdtpShape> shape);
  virtual void InsertShape(int index, std::unique_ptr<TdtpShape> shape);
  virtual void DeleteShape(int index);  // recorded for undo, frees the child
  virtual void FreeShape(int index);    // not recorded
  virtual void DeleteShapes();
  virtual void FreeShapes();
  virtual void ExchangeShapes(int i, int j);
  // Takes the child out without freeing it; nullptr when it is not a child.
  virtual std::unique_ptr<TdtpShape> ExtractShape(TdtpShape* shape);
  virtual int RemoveShape(TdtpShape* shape);
  virtual void Removing() {}
  virtual void Clear();
  virtual TFloatRect GetChildrenBounds() const;
  virtual void FitToChildren();
  // A built-in placeholder child at index 0 (the placeholder class of the shapes layer).
  virtual void AddPlaceHolder();
  void SetPlaceHolderVisible(bool value);

  // ---- update bracket and notification ---------------------------------------
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  virtual void Changed();
  void Invalidate();
  virtual void RepaintArea();
  void InvalidateCache();
  void UpdateCurbs();
  virtual void AdjustMargins(float& left, float& top, float& right, float& bottom) const;
  void UpdateShape();
  virtual void UpdateShapeTree();
  virtual void FreeCache();  // drops the cached bitmap (shape_render.cpp)
  virtual void FreeCaches();
  virtual void SetStoredCurbs(float left, float top, float right, float bottom);
  virtual void SetStoredCurb(float value) { SetStoredCurbs(value, value, value, value); }

  // ---- undo ------------------------------------------------------------------
  void BeginUndo();
  void EndUndo();
  void DisableUndo();
  void EnableUndo();
  void MergeNextUndo();
  bool UndoEnabled() const;
  bool RedoRecording() const;
  virtual void AddPropertyUndo(uint8_t kind, const std::string& propName, const std::string& valueText);
  virtual void AddFloatUndo(uint8_t kind, const std::string& propName, float oldValue);
  virtual void AddIntegerUndo(uint8_t kind, const std::string& propName, int64_t oldValue);
  virtual void AddBooleanUndo(uint8_t kind, const std::string& propName, bool oldValue);
  virtual void AddFontStyleUndo(uint8_t kind, const std::string& propName, TFontStyles oldValue);
  // Records the old value of a field of the class's table, under its row's name and in
  // its kind's undo text (a colour as its 32 bits), as a property change; nothing for
  // a field no row holds. A setter calls it before it stores the new value.
  void AddRowUndo(const void* field);
  virtual void AddShapeUndo(uint8_t kind, TdtpShape* child);
  // Records the whole present state of this shape, so that an Assign or any other
  // overwrite that records nothing itself can be undone; call it before the overwrite.
  void AddReplaceUndo();
  // The same in two steps, for an overwrite that may change nothing (a dialog the user
  // cancels): the state taken before it, and its record, filed once the shape differs.
  std::unique_ptr<TMemoryStream> ReplaceState() const;
  void AddReplaceUndo(std::unique_ptr<TMemoryStream> formerState);
  virtual void SetValueByName(const std::string& propName, const std::string& valueText);
  virtual bool ExecuteCommand(const TdtpCommand& command);

  static std::string BoolToText(bool v) { return v ? "True" : "False"; }
  static bool TextToBool(const std::string& s);
  static bool IsTrueText(const std::string& s) { return s == "True"; }
  static float TextToFloat(const std::string& s);
  static std::string FontStylesToText(TFontStyles styles);
  static TFontStyles TextToFontStyles(const std::string& s);

  // ---- geometry (shape_geometry.cpp) -----------------------------------------
  float DocLeft() const { return FDocLeft; }
  float DocTop() const { return FDocTop; }
  float DocWidth() const { return FDocWidth; }
  float DocHeight() const { return FDocHeight; }
  float DocAngle() const { return FDocAngle; }
  float DocRight() const { return FDocLeft + FDocWidth; }
  float DocBottom() const { return FDocTop + FDocHeight; }
  float Cosine() const { return FCos; }
  float Sine() const { return FSin; }
  virtual void SetDocLeft(float v);
  virtual void SetDocTop(float v);
  virtual void SetDocWidth(float v);
  virtual void SetDocHeight(float v);
  virtual void SetDocAngle(float v);
  void SetDocRight(float x) { SetDocWidth(x - FDocLeft); }
  void SetDocBottom(float y) { SetDocHeight(y - FDocTop); }
  void SetDocRect(const TFloatRect& r) { SetDocBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }
  TFloatRect GetDocRect() const { return {FDocLeft, FDocTop, DocRight(), DocBottom()}; }
  virtual void SetGeometry(float left, float top, float width, float height, float angle);
  virtual void SetDocBounds(float left, float top, float width, float height);
  void MoveTo(float left, float top) { SetDocBounds(left, top, FDocWidth, FDocHeight); }
  void ResizeTo(float width, float height) { SetDocBounds(FDocLeft, FDocTop, width, height); }
  void RotateAroundCenter(float angle);
  virtual void InflateBy(float dx, float dy);
  virtual void CenterAt(float x, float y);

  TFloatPoint LocalToParent(TFloatPoint p) const;
  TFloatRect GetBoundsRect(bool withMargins) const;
  float GetBoundsLeft() const { return GetBoundsRect(false).Left; }
  float GetBoundsTop() const { return GetBoundsRect(false).Top; }
  float GetBoundsRight() const { return GetBoundsRect(false).Right; }
  float GetBoundsBottom() const { return GetBoundsRect(false).Bottom; }
  void SetBoundsLeft(float x) { MoveTo(FDocLeft + x - GetBoundsLeft(), FDocTop); }
  void SetBoundsTop(float y) { MoveTo(FDocLeft, FDocTop + y - GetBoundsTop()); }
  void SetBoundsRight(float x) { MoveTo(FDocLeft + x - GetBoundsRight(), FDocTop); }
  void SetBoundsBottom(float y) { MoveTo(FDocLeft, FDocTop + y - GetBoundsBottom()); }
  TFloatRect GetCurbRect() const { return {-FCurbLeft, -FCurbTop, FDocWidth + FCurbRight, FDocHeight + FCurbBottom}; }
  float GetCurbWidth() const { return FCurbLeft + FDocWidth + FCurbRight; }

  TFloatPoint GetSkewPoints(int index) const;
  void SetSkewPoints(int index, TFloatPoint p);

  TFloatSizeConstraint& Constraints() { return FConstraints; }
  const TFloatSizeConstraint& Constraints() const { return FConstraints; }
  virtual bool ConstrainSize(float& width, float& height) const;
  virtual bool ConstrainPosition(float& left, float& top, float width, float height) const;
  virtual void SetBoundsConstrained(float left, float top, float width, float height);
  virtual void SetRectConstrained(const TFloatRect& r);
  virtual void CheckConstraints();
  virtual void LockAspectRatio();

  // ---- rendering and caching (shape_render.cpp) ------------------------------------
  // Draws the shape and its children into bitmap, which shows rect (mm) stretched
  // over its whole pixel area; rect is in the shape's own coordinates when local,
  // else in its parent's. Shapes that need a cache draw into it at device.OutputDpm,
  // run their bitmap pass and are resampled into the target with their master alpha.
  void Render(TBitmap32& bitmap, const TFloatRect& rect, TDeviceContext& device, bool local);
  // Render's path for a shape that needs a cache: (re)builds it at device.OutputDpm
  // when due, then resamples it into bitmap with the master alpha.
  void RenderCached(TBitmap32& bitmap, const TFloatRect& rect, TDeviceContext& device, bool local);
  virtual bool NeedsCache() const;
  virtual bool NeedsBitmapPass() const { return FMirrored || FFlipped; }
  // The pass over the finished cache; here the mirror and flip.
  virtual void RenderEffects(TBitmap32& bitmap, TDeviceContext& device);
  // One drawing step of the shape and its children for the local rectangle rect; it
  // leaves the shape's paint transform in device.PaintTransform.
  virtual void PaintTo(TBitmap32& bitmap, const TFloatRect& rect, TDeviceContext& device);
  // The shape's own content, drawn through device.PaintTransform; nothing in the base.
  virtual void Paint(TBitmap32& /*bitmap*/, TDeviceContext& /*device*/) {}
  // Classes that also draw through a canvas bound to the target say so.
  virtual bool NeedsCanvas() const { return false; }
  virtual void PaintCanvas(TCanvas& /*canvas*/, TDeviceContext& /*device*/) {}
  virtual void PaintAfterChildren(TBitmap32& /*bitmap*/, TDeviceContext& /*device*/) {}
  // Over the finished rendering, on the screen only.
  virtual void PaintOverlay(TBitmap32& /*bitmap*/, const TFloatRect& /*rect*/) {}
  // Line shapes are drawn even when their extent is empty (a horizontal line).
  virtual bool IsLineShape() const { return false; }
  // Whether a parent's drawing step draws this child: visible, no screen-only aid on an
  // output, and with an extent (a line may have no height).
  bool DrawnAsChild(const TDeviceContext& device) const;
  // Classes whose Paint (and whose children's drawing) follows any affine paint
  // transform, turned ones too, say so: inside a turned ancestor drawn without a cache
  // of its own (a level of caches past the draw's budget, TCacheLevels) they are
  // painted straight into the target; any other shape is drawn through a cache of its
  // own there, made for that draw alone.
  virtual bool PaintsTurned() const { return false; }
  // Sub-samples per axis when the cache is resampled into the target.
  virtual int CacheOversampling() const { return 2; }

  // The paint transform of PaintTo: rect (local mm) stretched over the whole bitmap.
  static TdtpTransform PaintMap(const TBitmap32& bitmap, const TFloatRect& rect);
  // The shape's edges through the pass's paint transform (device.MapToPaint and the
  // like map single points).
  int32_t GetPaintLeft(const TDeviceContext& device) const { return device.PaintX(0); }
  int32_t GetPaintTop(const TDeviceContext& device) const { return device.PaintY(0); }
  int32_t GetPaintRight(const TDeviceContext& device) const { return device.PaintX(FDocWidth); }
  int32_t GetPaintBottom(const TDeviceContext& device) const { return device.PaintY(FDocHeight); }
  // The mapped corners (0, 0) and (DocWidth, DocHeight), grown by a pixel all round.
  TRect GetPaintRect(const TDeviceContext& device) const;

  TBitmap32* Cache() const { return FCache.get(); }
  bool HasCache() const { return FCache != nullptr; }
  bool CacheValid() const { return FCache != nullptr && FCacheDPM > 0; }
  // A local point in cache pixels; (-1, -1) without a valid cache.
  TFloatPoint LocalToCache(TFloatPoint p) const;
  TFloatPoint ScreenToCache(TFloatPoint p) const;
  // Invalidates the cache and repaints the shape's screen rectangle at once.
  virtual void Rerender();
  // The bytes of the caches that this thread's last finished draw left kept (its own
  // and the ones of earlier draws it let stay), within the budget of kept caches.
  static int64_t CacheBytesKept();
  // The pixels of the caches that every draw has made so far (each one cleared, painted
  // and composited): a running count, whose differences show what a draw cost.
  static int64_t CachePixelsMade();
  // The shape alone in a new (width + 2 margin) x (height + 2 margin) bitmap; nullptr
  // for an empty size, a negative margin or a shape with a zero side.
  std::unique_ptr<TBitmap32> RenderToBitmap(int32_t width, int32_t height, int32_t margin, TDeviceType deviceType);

  // ---- coordinates and hit tests (shape_coords.cpp) ---------------------------------
  TFloatPoint ParentToLocal(TFloatPoint p) const;
  TFloatPoint LocalToDoc(TFloatPoint p) const;
  TFloatPoint DocToLocal(TFloatPoint p) const;
  TFloatPoint DocToLocalDelta(TFloatPoint d) const;
  // Client pixels of the document control; without a document (or, for ScreenToLocal,
  // with a zero screen scale, which cannot be undone) p comes back unchanged.
  TFloatPoint LocalToScreen(TFloatPoint p) const;
  TFloatPoint ScreenToLocal(TFloatPoint p) const;
  // ScreenToLocal that says whether it could: false without a document or when the
  // screen scale is zero.
  bool TryScreenToLocal(TFloatPoint p, TFloatPoint& local) const;
  // The margin corners top-left, bottom-left, bottom-right, top-right in client pixels.
  std::array<TFloatPoint, 4> GetScreenCorners() const;
  virtual TRect GetScreenRect() const;
  virtual TPolygonRegion CreateScreenRegion() const;
  // The outline; an empty region when the shape has none.
  virtual TPolygonRegion CreateShapeRegion() const;
  bool IntersectsScreenRect(const TRect& r) const;
  virtual bool HitTest(TPoint p) const;
  virtual bool HitTestCache(TPoint p) const;
  // The deepest shape under the client pixel p: a child from the topmost down, else
  // this shape; false when p misses it.
  virtual bool FindShapeAt(TPoint p, TdtpShape*& shape);

  // ---- handles and tracking (shape_tracking.cpp) -------------------------------------
  TdtpHandlePainter* HandlePainter() const { return FHandlePainter.get(); }
  void EnsurePainter();
  virtual void UpdateHandles();
  virtual void PaintHandles(TCanvas& canvas);
  // The screen rectangle with every handle rectangle when the shape can be selected.
  virtual TRect GetHandlesRect();
  // The handle kind under the client pixel p, 0 for none.
  virtual uint8_t GetHandleAt(TPoint p);
  // The tracked geometry of a drag by delta (document mm) on a handle of kind; matrix
  // maps the old local coordinates to the new rectangle's place in them.
  void TrackHandle(TFloatPoint delta, bool altDown, uint8_t kind, TdtpTransform& matrix);
  void SetTrackTransform(const TdtpTransform& m) { FTrackTransform = m; }
  const TdtpTransform& TrackTransform() const { return FTrackTransform; }
  virtual void PaintTracking(TCanvas& canvas);
  virtual void ApplyTracking();
  virtual TFloatPoint SnapPoint(TFloatPoint p) const;
  virtual void DrawInsertFrame(TCanvas& canvas, const TRect& rect, TColor color);
  // In-place editing, driven by the document (positions in client pixels); text
  // shapes implement it.
  virtual void BeginEdit();
  virtual void EndEdit(bool /*accept*/) {}
  virtual void MouseDown(TMouseButton /*button*/, TShiftState /*shift*/, int32_t /*x*/, int32_t /*y*/) {}
  virtual void MouseMove(TShiftState /*shift*/, int32_t /*x*/, int32_t /*y*/) {}
  virtual void MouseUp(TMouseButton /*button*/, TShiftState /*shift*/, int32_t /*x*/, int32_t /*y*/) {}
  virtual void MouseDblClick(TMouseButton /*button*/, TShiftState /*shift*/, int32_t /*x*/, int32_t /*y*/) {}
  virtual void KeyDown(uint16_t& /*key*/, TShiftState /*shift*/) {}
  virtual void KeyPress(char16_t& /*key*/) {}
  virtual void KeyUp(uint16_t& /*key*/, TShiftState /*shift*/) {}
  bool IsEditing() const;
  // The document's edit timer (TdtpDocument::EditTimerId) ticks for the edited shape.
  virtual void EditTimerTick() {}
  // The document's PaintEditBorder, passed on to the shapes of its current page.
  virtual void SetPaintEditBorder(bool /*value*/) {}
  // A shape that the user goes on to draw right after it is placed (freehand) says so:
  // the document then starts its in-place editing at once.
  virtual bool EditsOncePlaced() const { return false; }
  float TrackLeft = 0, TrackTop = 0, TrackWidth = 0, TrackHeight = 0, TrackAngle = 0;

  // ---- the property table (shape_xml.cpp) ------------------------------------
  // The table of the shape's class, chained to the tables of its bases; each class
  // with properties of its own hides ClassProperties and overrides Properties.
  virtual const TPropertyTable<TdtpShape>& Properties() const;
  static const TPropertyTable<TdtpShape>& ClassProperties();

  // ---- persistence (shape_xml.cpp) -------------------------------------------
  virtual void WriteShapeXml(TXmlNode node);
  virtual void ReadShapeXml(TXmlNode node);
  virtual void Loaded() {}
  virtual void Pasted() {}
  virtual TFloatPoint GetPasteOffset() const { return {3, 3}; }
  virtual void GetArchiveNames(std::vector<std::string>& list) const;
  virtual int GetResourceStorage() const { return rsEmbedded; }
  virtual void SetResourceStorage(int) {}
  // The shape with its archived image streams as one byte string.
  std::string ShapeToBlob() const;
  void ShapeFromBlob(const std::string& blob);
  std::unique_ptr<TdtpShape> Clone() const;
  virtual void Assign(const TdtpShape& source);
  virtual void AssignEvents(const TdtpShape* source);

  // ---- simple properties -------------------------------------------------------
  TColor BHandleEdgeColor() const { return FBHandleEdgeColor; }
  virtual void SetBHandleEdgeColor(TColor v) { FBHandleEdgeColor = v; }
  int MasterAlpha() const { return FMasterAlpha; }
  virtual void SetMasterAlpha(int v);
  const std::string& Name() const { return FName; }
  virtual void SetName(const std::string& v);
  virtual std::string GetName() const { return FName; }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& v) { FHint = v; }
  std::string GetHint() const { return FHint.empty() ? GetName() : FHint; }
  bool GetShowHint() const;
  void SetShowHint(bool v) { FShowHint = v; FParentShowHint = false; }
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool v) { FParentShowHint = v; }
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t v);
  uint16_t Anchors() const { return FAnchors; }
  void SetAnchors(uint16_t v);
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  bool Selected() const { return FSelected; }
  virtual void SetSelected(bool v);
  bool AllowSelect() const { return FAllowSelect; }
  void SetAllowSelect(bool v);
  bool AllowEdit = true, AllowDelete = true, AllowResize = true, AllowMove = true, AllowRotate = true;
  bool Grouped() const { return FGrouped; }
  void SetGrouped(bool v);
  bool Flipped() const { return FFlipped; }
  void SetFlipped(bool v);
  bool Mirrored() const { return FMirrored; }
  void SetMirrored(bool v);
  bool Modified() const { return FModified; }
  virtual void SetModified(bool v);
  bool PreserveAspect() const { return FPreserveAspect; }
  virtual void SetPreserveAspect(bool v);
  float AspectRatio() const { return FAspectRatio; }
  void SetAspectRatio(float v) { FAspectRatio = v; }
  bool Adjusting() const { return FAdjusting; }
  void SetAdjusting(bool v);
  float CacheDPM() const { return FCacheDPM; }
  virtual void SetCacheDPM(float v) { FCacheDPM = v; }
  bool AlwaysCache() const { return FAlwaysCache; }
  void SetAlwaysCache(bool v) { FAlwaysCache = v; }
  bool BuiltIn = false;
  // An editing aid (the hint of an empty picture spot): drawn on the screen only, never
  // into an export, a print or a preview of one.
  bool ScreenOnly = false;
  // Whether a visible part of the shape, itself or below it, is ScreenOnly: its picture
  // then differs between the screen and an output, which never share a cache of it.
  bool ShowsScreenOnlyParts() const;
  int16_t InsertCursor = -3;  // cross
  int32_t TrackHandleIndex = -1;
  float CurbLeft() const { return FCurbLeft; }
  float CurbTop() const { return FCurbTop; }
  float CurbRight() const { return FCurbRight; }
  float CurbBottom() const { return FCurbBottom; }
  // The shape's own margins, before its effects add theirs.
  float StoredCurbLeft() const { return FStoredCurbLeft; }
  float StoredCurbTop() const { return FStoredCurbTop; }

  // ---- events and hooks ------------------------------------------------------
  virtual void Animate() {}
  virtual void DblClick() { if (OnDblClick) OnDblClick(this); }

  std::function<void(TdtpShape* sender)> OnChange;
  std::function<void(TdtpShape* sender)> OnDblClick;
  std::function<void(TdtpShape* sender)> OnResize;

protected:
  // Geometry steps of SetGeometry: record and store, no repaint, no notification.
  virtual void DoSetPosition(float left, float top);
  virtual void DoSetSize(float width, float height);
  // Lays out the children of a grouped shape for a new size of the shape.
  void LayoutChildren(float newWidth, float newHeight);
  // Deletes the temporary archive streams of a child that is about to be freed.
  void DeleteTemporaryStreams(const TdtpShape& child) const;
  void ReadChildren(TXmlNode node);
  // Detaches and frees child index, optionally with undo; used by Delete/FreeShape.
  void RemoveChild(int index, bool recorded);

private:
  // RenderCached's steps with the last part of the map from cache pixels to the
  // target's given by place (from the shape's local mm on); once: a cache made for this
  // draw alone, on neither the shape nor the output's store.
  void CompositeCache(TBitmap32& bitmap, TDeviceContext& device, bool once,
                      const std::function<void(TdtpTransform&)>& place);
  // Only its turn makes the shape cache, and its level is past the draw's budget: it is
  // drawn in place, its turn composed into its children's maps.
  bool TurnedInPlace() const;
  // The shape and its children into bitmap through toBitmap, its local mm to the
  // bitmap's pixels (turned, as the ancestors drawn in place are): painted there when
  // it can be, else through its cache.
  void RenderMapped(TBitmap32& bitmap, const TdtpTransform& toBitmap, TDeviceContext& device);
  void PaintMapped(TBitmap32& bitmap, const TdtpTransform& toBitmap, TDeviceContext& device);

protected:
  TdtpDocument* FDocument = nullptr;
  TdtpShape* FParent = nullptr;
  std::vector<std::unique_ptr<TdtpShape>> FShapes;
  int32_t FShapeId = 0;

  // The screen's cached bitmap (its resolution in FCacheDPM, 0 = invalid; an output
  // keeps its own, TRenderCaches) and the transform of the drag being tracked.
  std::unique_ptr<TBitmap32> FCache;
  TdtpTransform FTrackTransform;
  std::unique_ptr<TdtpHandlePainter> FHandlePainter;

  TColor FBHandleEdgeColor = clWhite;
  uint16_t FAnchors = DefaultAnchors;
  float FAspectRatio = 0;
  float FCacheDPM = 0;
  uint64_t FCacheUsed = 0;  // when last drawn or composited, for the budget of kept caches
  float FCurbLeft = 0, FCurbTop = 0, FCurbRight = 0, FCurbBottom = 0;
  float FStoredCurbLeft = 0, FStoredCurbTop = 0, FStoredCurbRight = 0, FStoredCurbBottom = 0;
  TFloatSizeConstraint FConstraints;
  float FDocAngle = 0, FCos = 1, FSin = 0;
  float FDocLeft = 0, FDocTop = 0, FDocWidth = 0, FDocHeight = 0;
  std::array<TFloatPoint, 4> FSkewPoints{};
  bool FFlipped = false, FGrouped = false, FMirrored = false, FModified = false, FAlwaysCache = false;
  bool FPendingChange = false;
  bool FParentShowHint = false, FShowHint = false;
  bool FPreserveAspect = false, FSelected = false, FVisible = true, FAdjusting = false;
  bool FAllowSelect = true;
  std::string FHint, FName;
  int FMasterAlpha = 255;
  int32_t FTag = 0;
  int FUpdateCount = 0;
};

using TdtpShapePtr = std::unique_ptr<TdtpShape>;

}  // namespace orv
