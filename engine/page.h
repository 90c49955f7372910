// One page of a document: a shape whose children are the page's shapes, with the
// page's own layout settings (margins, drawing-aid grid, paper colour), which follow
// the document's defaults while the page is a default page.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/control/rulers.h"
#include "engine/guides.h"
#include "engine/shape.h"

namespace orv {

// A picture's file as a stored page names it, with the class of the shape or mask that
// holds the picture.
struct TStoredPictureLink {
  std::string OwnerClass;
  std::string Filename;
};

class TdtpPage : public TdtpShape {
public:
  TdtpPage();
  std::string ClassName() const override { return "TdtpPage"; }

  // Effective values: the document's defaults while this is a default page.
  float MarginLeft() const;
  float MarginTop() const;
  float MarginRight() const;
  float MarginBottom() const;
  float GridSize() const;
  TColor GridColor() const;
  TColor PageColor() const;
  TdtpHelperMethodType HelperMethod() const;

  void SetMarginLeft(float v);
  void SetMarginTop(float v);
  void SetMarginRight(float v);
  void SetMarginBottom(float v);
  void SetGridSize(float v);
  void SetGridColor(TColor v);
  void SetPageColor(TColor v);

  float PageWidth() const { return DocWidth(); }
  float PageHeight() const { return DocHeight(); }
  void SetPageWidth(float v) { SetDocWidth(v); }
  void SetPageHeight(float v) { SetDocHeight(v); }

  bool IsDefaultPage() const;
  void SetIsDefaultPage(bool v);
  bool IsLoaded() const { return FIsLoaded; }
  void SetIsLoaded(bool v) { FIsLoaded = v; }
  // Of a page not read yet: the pictures its stored stream links to, searched once in
  // its bytes and kept (the document's StoredPictureLinks fills it).
  std::optional<std::vector<TStoredPictureLink>> StoredPictureLinks;
  // The stored page stream no longer says what the page holds, though nothing was
  // edited (a rule of the program changed how its pictures are kept): the next save
  // writes the page all the same, and writing it clears the mark.
  bool StoredFormOutdated() const { return FStoredFormOutdated; }
  void SetStoredFormOutdated(bool v) { FStoredFormOutdated = v; }
  // ---- a page whose stored stream did not read ---------------------------------------
  // Why (the reader's message); empty for a page that reads. Such a page is not read
  // again and stays unread: it shows empty, marked as unreadable on the screen, refuses
  // every edit (RefuseEdit), and every save keeps its stored stream as it is.
  const std::string& ReadFailure() const { return FReadFailure; }
  bool Unreadable() const { return !FReadFailure.empty(); }
  void SetReadFailure(const std::string& why) { FReadFailure = why; }
  // The stored streams of an unreadable page that was moved, taken along (its page and
  // its thumbnail, nullopt for none) until the next save writes them under its number.
  std::optional<std::string> HeldPageStream, HeldThumbStream;
  // Of a page that read: how many of its pictures came with damaged bytes (kept as
  // they are, shown as missing pictures), and why the first did.
  int DamagedPictures = 0;
  std::string DamageReason;
  // For an unreadable page: the document's OnUnreadablePageEdit, then EPageUnreadable.
  // Adding a shape and every page setting call it before they change anything.
  void RefuseEdit() const;
  void CheckEditable() const override { RefuseEdit(); }

  bool ThumbnailDirty() const { return FThumbnailDirty; }
  void SetThumbnailDirty(bool v) { FThumbnailDirty = v; }
  int PageIndex() const;

  // Stores the origin directly: no undo record, no notification.
  void SetOrigin(float x, float y) { FDocLeft = x; FDocTop = y; }
  // Reads the page's stream first when it has not been read yet.
  void CheckLoaded() const;
  // The point moved to the nearest grid crossing (halves to even); unchanged without a grid.
  TFloatPoint SnapPoint(TFloatPoint p) const override;

  std::string GetName() const override;
  void SetModified(bool v) override;
  void SetGeometry(float left, float top, float width, float height, float angle) override;
  void WriteShapeXml(TXmlNode node) override;
  void ReadShapeXml(TXmlNode node) override;

  // ---- painting (page_paint.cpp) ----------------------------------------------------
  // Paper (colour or, on the screen with hmPattern, a checkerboard), the drawing-aid
  // grid or dots and the guides behind the shapes.
  void Paint(TBitmap32& bitmap, TDeviceContext& device) override;
  // Shading outside the paper and the grid over the shapes, on the screen.
  void PaintAfterChildren(TBitmap32& bitmap, TDeviceContext& device) override;
  // The inherited rendering, then the guides in front when they go to the front.
  void PaintTo(TBitmap32& bitmap, const TFloatRect& rect, TDeviceContext& device) override;
  // The page fitted into the document's thumbnail size, rebuilt when dirty; nullptr
  // without a document. Owned by the page.
  TBitmap32* GetThumbnail();
  // Keeps a copy (or none for nullptr) and marks the thumbnail current.
  void SetThumbnail(const TBitmap32* picture);
  void UpdateThumbnail();
  // The page's pixel rectangle through the pass's paint transform, from (0, 0) to
  // (width, height).
  TRect PaintPageRect(const TDeviceContext& device, float width, float height) const;

  // ---- output onto a device canvas (page_print.cpp) --------------------------------
  // rect is in device pixels; dpm 0 renders at the fitted page's device resolution.
  // orientation 0 upright, 1 a quarter turn counter-clockwise, 2 half, 3 clockwise.
  virtual void PrintWithMarks(TCanvas& canvas, const TRect& rect, float dpm, int orientation,
                              bool mirrorHorizontal, bool mirrorVertical);
  virtual void DrawToCanvas(TCanvas& canvas, const TRect& rect, float dpm, int orientation,
                            bool mirrorHorizontal, bool mirrorVertical, bool exactResolution);
  virtual void DrawToCanvasWithProgress(TCanvas& canvas, const TRect& rect, float dpm, int orientation,
                                        bool mirrorHorizontal, bool mirrorVertical);
  virtual void PrintToCanvas(TCanvas& canvas, const TRect& rect, float dpm, int orientation,
                             bool mirrorHorizontal, bool mirrorVertical);
  virtual void PrintToCanvasAt150(TCanvas& canvas, const TRect& rect, int orientation,
                                  bool mirrorHorizontal, bool mirrorVertical);
  // The whole page once at the document's render resolution, stretched into rect
  // (fitted and centred when fit is set). A thumbnail goes without the pictures that
  // are not decoded yet and too large to decode for it (TDeviceContext::Preview).
  void PaintPreview(TCanvas& canvas, const TRect& rect, float dpm, bool fit, bool thumbnail = false);

  // The one tile split of the tiled outputs: the device and the source rectangle are
  // halved together across the source's longer side until a source tile holds at most
  // limit pixels or is a single pixel. leaf gets every tile in order (left to right,
  // top to bottom) with the fraction of the page done after it. An empty rectangle
  // gives no tile.
  using TTileAction = std::function<void(const TRect& device, const TRect& source, float done)>;
  static void SplitTiles(const TRect& device, const TRect& source, double limit, const TTileAction& leaf);
  // Where a device tile of the unturned frame target lands on the device once the page
  // is turned by orientation and mirrored.
  static TRect PlaceTile(const TRect& tile, const TRect& target, int orientation, bool mirrorHorizontal,
                         bool mirrorVertical);

  // The page's own fields, whatever IsDefaultPage says.
  float FMarginLeft = 10, FMarginTop = 10, FMarginRight = 10, FMarginBottom = 10;
  float FGridSize = 5;
  TColor FGridColor = 0xFFFFC0;
  TColor FPageColor = 0xFFFFFF;
  // The page's construction lines; they follow every change of the page size.
  TdtpPageGuides* Guides() const { return FGuides.get(); }
  int32_t DraggedGuide = -1;
  bool GuideDragging = false;

  // ---- guides dragged from the rulers and in the page (page_guides.cpp) -----------
  // Installs (or removes) this page's handler of the document's rulers' messages.
  void ConnectRulers(bool connect);
  // A press on a ruler makes a new guide, moves drag it, the release drops it.
  void RulerMessage(TdtpRsRuler* ruler, const TRulerMessage& message);
  // Page points (local mm) from the document's mouse handlers. Down picks up the guide
  // under p and returns whether one is being dragged now.
  bool GuideMouseDown(TFloatPoint p);
  void GuideMouseMove(TFloatPoint p);
  void GuideMouseUp(TFloatPoint p);
  // Ends a drag where the guide is now, as a drop there: a repaint of the guides does
  // this, and so does the loss of the mouse capture (then the whole gesture ends).
  void EndGuideDrag(bool gestureOver);
  // Whether the dragged guide's line is on the document's window now.
  bool GuideMarkShown() const { return FGuideMarkShown; }

private:
  // Switches the page to its own settings when a layout setting changes through it.
  void OwnSettingChanged();
  // The dragged guide's line on the document's window, through the document's own
  // mapping (never the last paint's, which belongs to whatever was rendered last).
  void ShowGuideMark();
  void HideGuideMark();
  void InvertGuideMark();
  void SetGuideCursor(TCursor cursor);

  bool FGuideMarkShown = false;
  TPoint FGuideMarkA, FGuideMarkB;   // the pixels of the line as drawn
  int32_t FNewGuide = -1;            // made by the press on a ruler being handled
  TControl* FGuideCursorControl = nullptr;  // the window whose cursor the drag shows

  std::unique_ptr<TdtpPageGuides> FGuides = std::make_unique<TdtpPageGuides>(this);
  std::unique_ptr<TBitmap32> FThumbnail;  // opaque: a 24-bit picture
  bool FIsLoaded = true;
  std::string FReadFailure;
  bool FStoredFormOutdated = false;
  bool FThumbnailDirty = false;
  bool FIsDefaultPage = true;
};

}  // namespace orv
