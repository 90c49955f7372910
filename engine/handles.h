// The marks a selected shape shows on screen: corner and side handles, the rotation
// mark and the lines between them, with the painters that draw them onto the
// document's canvas. The shape owns its painter and rebuilds the handle list from its
// current geometry whenever handles are painted, measured or hit-tested.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/rtl/exception.h"
#include "platform/ui/color.h"

namespace orv {

class TCanvas;
class TdtpDocument;
class TdtpShape;

ORV_DECLARE_EXCEPTION(EHandleError, Exception)

// Handle kinds.
enum : uint8_t {
  hkNone = 0, hkBody = 1,
  hkTopLeft = 2, hkLeft = 3, hkBottomLeft = 4, hkBottom = 5,
  hkBottomRight = 6, hkRight = 7, hkTopRight = 8, hkTop = 9,
  hkRotate = 10,
  hkPoint = 11,  // the grabbed handle itself follows the mouse
};

struct TdtpHandle {
  uint8_t Kind = hkNone;
  TFloatPoint Position;         // local mm
  TFloatPoint TrackedPosition;  // where it is shown during a drag, local mm
};

struct TdtpDragLine {
  int32_t FirstHandle = 0, SecondHandle = 0;  // indexes into the handle list
  uint8_t Kind = hkNone;                      // reported when the line is grabbed; 0 = not grabbable
  bool Visible = true;
};

class TdtpHandlePainter {
public:
  TdtpHandlePainter() = default;
  virtual ~TdtpHandlePainter() = default;
  TdtpHandlePainter(const TdtpHandlePainter&) = delete;
  TdtpHandlePainter& operator=(const TdtpHandlePainter&) = delete;

  TdtpShape* Shape() const { return FShape; }
  void SetShape(TdtpShape* shape) { FShape = shape; }
  TdtpDocument* GetDocument() const;

  virtual TColor GetHandleColor() const;
  virtual TColor GetHandleEdgeColor() const;
  virtual int32_t GetHandleSize(int index) const;  // half the side, in pixels
  virtual void PaintDragLines(TCanvas& canvas);
  virtual void BuildResizeHandles();
  // Raises "Shape object must be assigned" when drag lines exist but no shape does.
  virtual void ValidateShape(TCanvas& canvas);
  virtual void PaintHandle(TCanvas& canvas, int index);
  virtual void Paint(TCanvas& canvas);

  int HandleCount() const { return static_cast<int>(FHandles.size()); }
  int DragLineCount() const { return static_cast<int>(FDragLines.size()); }
  // Appends zeroed entries or drops entries from the end; the rest keep their values.
  void SetHandleCount(int n);
  void SetDragLineCount(int n);
  TdtpHandle* GetHandles(int index) const;       // nullptr outside the list
  TdtpDragLine* GetDragLines(int index) const;   // nullptr outside the list
  // The handle's square on screen, 2 x size + 1 pixels wide, centred on its position.
  TRect GetHandleRect(int index) const;

protected:
  // The shape, or "Shape object must be assigned".
  TdtpShape& RequireShape() const;

  std::vector<std::unique_ptr<TdtpDragLine>> FDragLines;
  std::vector<std::unique_ptr<TdtpHandle>> FHandles;
  TdtpShape* FShape = nullptr;
};

// Nine round handles around the rectangle and a rotation handle on a stem.
class TdtpW2K3HandlePainter : public TdtpHandlePainter {
public:
  void BuildResizeHandles() override;
  void PaintHandle(TCanvas& canvas, int index) override;
  void Paint(TCanvas& canvas) override;
};

}  // namespace orv
