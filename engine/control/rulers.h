// The rulers around the document view: a ruler along one edge with a labelled scale,
// minor and major ticks and an inverting hair line that follows the pointer; the corner
// where two rulers meet, which names the unit; and their common base with the colours,
// the look, the unit and the three fonts the scale is written with (upright, upward and
// downward). The document keeps their unit, zero offset and resolution in step with its
// zoom and scroll position; its current page turns the rulers' mouse input into guides.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/control.h"

namespace orv {

enum TRulerUnit { ruCenti, ruMilli, ruInch, ruPixel, ruNone };
enum TRulerDir { rdTop, rdLeft, rdRight, rdBottom };
enum THairLineStyle { hlsLine, hlsRect };
enum TCornerPos { cpLeftTop, cpRightTop, cpLeftBottom, cpRightBottom };

class TdtpRsRuler;

// The mouse input a ruler passes on to its message handler: every event while the left
// button is held, the left button's release, and the loss of the mouse capture (which
// ends whatever the left button had started). X and Y are the ruler's client pixels.
struct TRulerMessage {
  enum TKind { rmMouseDown, rmMouseMove, rmMouseUp, rmCaptureLost };
  TKind Kind = rmMouseMove;
  TMouseButton Button = mbLeft;  // for rmMouseDown and rmMouseUp
  TShiftState Shift;             // buttons held after the event, and the modifiers
  int32_t X = 0, Y = 0;
};

// Where the labels and ticks of a scale go: a label every Step units, Divisions ticks
// per label, every MajorEvery-th tick long. Valid is false for a resolution that is no
// finite number above 0: such a ruler draws no scale.
struct TRulerScale {
  bool Valid = false;
  double Step = 0;
  int Divisions = 0;
  int MajorEvery = 0;
};
TRulerScale RulerScaleFor(TRulerUnit units, double pixelsPerUnit);

class TdtpRsBaseRuler : public TControl {
public:
  TdtpRsBaseRuler();
  ~TdtpRsBaseRuler() override;

  bool Flat() const { return FFlat; }
  void SetFlat(bool v);
  TColor ScaleColor() const { return FScaleColor; }
  void SetScaleColor(TColor v);
  TColor TickColor() const { return FTickColor; }
  void SetTickColor(TColor v);
  TRulerUnit Units() const { return FUnits; }
  virtual void SetUnits(TRulerUnit v) { FUnits = v; }

  // The control's font; a change makes the three scale fonts again at the next paint.
  TFont& Font() { return FFont; }
  const TFont& Font0() const { return FFont0; }      // upright
  const TFont& Font90() const { return FFont90; }    // running upward, for a left ruler
  const TFont& Font270() const { return FFont270; }  // running downward, for a right ruler

  void Paint(TCanvas& canvas, const TRect& clip) override;

  // Called when the ruler is destroyed, so that a document holding it lets go.
  void AddFreeNotification(const void* owner, std::function<void()> notify);
  void RemoveFreeNotification(const void* owner);

protected:
  void FontChanged();
  void RecreateFonts();
  // The border the edge takes: 2, or 1 when flat.
  int32_t EdgeWidth() const { return FFlat ? 1 : 2; }

  TRulerUnit FUnits = ruCenti;

private:
  bool FFlat = false;
  TColor FScaleColor = clWindow;
  TColor FTickColor = clWindowText;
  TFont FFont, FFont0, FFont90, FFont270;
  bool FFontsPending = true;
  std::vector<std::pair<const void*, std::function<void()>>> FFreeNotifications;
};

class TdtpRsRuler : public TdtpRsBaseRuler {
public:
  TdtpRsRuler();

  TRulerDir Direction() const { return FDirection; }
  void SetDirection(TRulerDir v);  // between horizontal and vertical, width and height swap
  bool HairLine() const { return FHairLine; }
  void SetHairLine(bool v);
  int32_t HairLinePos() const { return FHairLinePos; }
  // Inverts the line away at the old position and at the new one (-1: none); no repaint.
  void SetHairLinePos(int32_t v);
  THairLineStyle HairLineStyle() const { return FHairLineStyle; }
  void SetHairLineStyle(THairLineStyle v);
  double Offset() const { return FOffset; }
  void SetOffset(double v);
  bool ShowMinus() const { return FShowMinus; }
  void SetShowMinus(bool v);
  double ScreenDpm() const { return FScreenDpm; }
  void SetScreenDpm(double v);
  double Scale() const { return FScale; }
  void SetScale(double v);
  void SetUnits(TRulerUnit v) override;

  // Pixels per unit: ScreenDpm x 10 (cm), x 1 (mm), x 25.4 (inch); 1 for pixels and
  // none; times Scale.
  double PixelsPerUnit() const;
  // The ruler pixel of a value in units: RoundHalfUp(v x PixelsPerUnit - Offset) + 16.
  int32_t PositionOf(double value) const;
  // The rectangle the hair line inverts at a position, by direction and style, in the
  // device pixels of a screen of that ratio (at 1 the ruler's own pixels).
  TRect HairLineRect(int32_t pos, double ratio = 1) const;
  // The height of "0" in the upright font at that ratio: the scale band's thickness less
  // 7 pixels.
  int32_t TextHeight(double ratio = 1) const;

  void Paint(TCanvas& canvas, const TRect& clip) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void CaptureLost() override;

  std::function<void(TdtpRsRuler* ruler, const TRulerMessage& message)> OnRulerMessage;

private:
  void Pass(const TRulerMessage& message);
  void InvertShown();  // the hair line on the window, drawn again (so taken off) or put on
  // The scale onto a canvas of device pixels, ratio of them to a logical pixel.
  void DrawScale(TCanvas& canvas, double ratio);

  TRulerDir FDirection = rdTop;
  bool FHairLine = false;
  int32_t FHairLinePos = -1;
  THairLineStyle FHairLineStyle = hlsLine;
  double FOffset = 0;
  bool FShowMinus = true;
  double FScreenDpm = 3.543307086614173;  // 90 dpi
  double FScale = 1;
  TRect FShownHairLine;  // what is inverted on the window now, in its device pixels; empty for nothing
  double FShownRatio = 1;  // the window's ratio then
};

class TdtpRsRulerCorner : public TdtpRsBaseRuler {
public:
  TdtpRsRulerCorner();

  TCornerPos Position() const { return FPosition; }
  void SetPosition(TCornerPos v);
  const std::string& Caption() const { return FCaption; }
  void SetUnits(TRulerUnit v) override;  // caption and hint from the unit

  void Paint(TCanvas& canvas, const TRect& clip) override;

private:
  TCornerPos FPosition = cpLeftTop;
  std::string FCaption = "cm";
};

}  // namespace orv
