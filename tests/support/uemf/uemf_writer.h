// The scenes' records written through libuemf's record builders and its file tracker,
// with the same calls as our own TEmfWriter and TWmfWriter (the subset the scenes
// use), so that one scene template writes the same picture both ways. Object indices
// come from the library's handle table; a call asking for another index raises, which
// keeps the scenes' own numbering honest.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/metafile_writer.h"

namespace orv::test {

class TUemfEmfWriter {
public:
  explicit TUemfEmfWriter(const TEmfHeaderInfo& header);
  ~TUemfEmfWriter();
  TUemfEmfWriter(const TUemfEmfWriter&) = delete;
  TUemfEmfWriter& operator=(const TUemfEmfWriter&) = delete;

  void CreatePen(uint32_t index, uint32_t style, int32_t width, uint32_t colour);
  void CreateBrush(uint32_t index, uint32_t style, uint32_t colour, uint32_t hatch = 0);
  void SelectObject(uint32_t index);
  void DeleteObject(uint32_t index);
  void SetMapMode(uint32_t mode);
  void SetWindowOrg(int32_t x, int32_t y);
  void SetWindowExt(int32_t cx, int32_t cy);
  void SetViewportOrg(int32_t x, int32_t y);
  void SetViewportExt(int32_t cx, int32_t cy);
  void SetWorldTransform(const TXForm& xf);
  void SaveDC();
  void RestoreDC(int32_t relative);
  void SetPolyFillMode(uint32_t mode);
  void SetBkMode(uint32_t mode);
  void Rectangle(const TRect& box);
  void Ellipse(const TRect& box);
  void Polygon16(const std::vector<TPoint>& pts);
  void PolyBezier16(const std::vector<TPoint>& pts);
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void IntersectClipRect(const TRect& r);
  std::vector<uint8_t> Finish();

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

class TUemfWmfWriter {
public:
  TUemfWmfWriter();
  // The placeable header's box must start at (0, 0): the library writes it from a size.
  TUemfWmfWriter(const TRect& box, uint16_t unitsPerInch);
  ~TUemfWmfWriter();
  TUemfWmfWriter(const TUemfWmfWriter&) = delete;
  TUemfWmfWriter& operator=(const TUemfWmfWriter&) = delete;

  uint16_t CreatePen(uint16_t style, int16_t width, uint32_t colour);
  uint16_t CreateBrush(uint16_t style, uint32_t colour, uint16_t hatch = 0);
  void SelectObject(uint16_t index);
  void DeleteObject(uint16_t index);
  void SetMapMode(uint16_t mode);
  void SetWindowOrg(int16_t x, int16_t y);
  void SetWindowExt(int16_t cx, int16_t cy);
  void SetViewportOrg(int16_t x, int16_t y);
  void SetViewportExt(int16_t cx, int16_t cy);
  void SaveDC();
  void RestoreDC(int16_t relative);
  void SetPolyFillMode(uint16_t mode);
  void SetBkMode(uint16_t mode);
  void Rectangle(const TRect& box);
  void Ellipse(const TRect& box);
  void Polygon(const std::vector<TPoint>& pts);
  void MoveTo(int16_t x, int16_t y);
  void LineTo(int16_t x, int16_t y);
  void IntersectClipRect(const TRect& r);
  std::vector<uint8_t> Finish();

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace orv::test
