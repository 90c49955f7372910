// The scenes' records written through libuemf's record builders and its file tracker,
// with the same calls as our own TEmfWriter and TWmfWriter (the subset the scenes
// use), so that one scene template writes the same picture both ways. Object indices
// come from the library's handle table; a call asking for another index raises, which
// keeps the scenes' own numbering honest.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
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
  void ExtCreatePen(uint32_t index, uint32_t style, uint32_t width, uint32_t colour,
                    uint32_t brushStyle = mf::BS_SOLID, uint32_t hatch = 0);
  void CreateFont(uint32_t index, int32_t height, const std::u16string& face, int32_t weight = mf::FW_NORMAL,
                  bool italic = false, int32_t escapement = 0, int32_t width = 0, bool underline = false,
                  bool strikeOut = false);
  void SelectObject(uint32_t index);
  void DeleteObject(uint32_t index);
  void SetTextColor(uint32_t colour);
  void SetTextAlign(uint32_t align);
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
  void ExtFloodFill(int32_t x, int32_t y, uint32_t colour, uint32_t mode);
  // As TEmfWriter's: sources from their top left, rows from the top.
  void PlgBlt(const std::array<TPoint, 3>& corners, const TRect& src, const TDib& dib);
  void AlphaBlend(const TRect& dest, const TRect& src, const TDib& dib, uint8_t constantAlpha, uint8_t alphaFormat);
  void TransparentBlt(const TRect& dest, const TRect& src, const TDib& dib, uint32_t key);
  // The advances are given (the library writes them always).
  void ExtTextOutW(TPoint ref, const std::u16string& text, uint32_t options, const TRect& clip,
                   const std::vector<int32_t>& dx);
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
  uint16_t CreateDibPatternBrush(const TBitmap16& bitmap);
  uint16_t CreateFont(int16_t height, const std::string& face, int16_t weight = int16_t(mf::FW_NORMAL),
                      bool italic = false, int16_t escapement = 0, bool underline = false, bool strikeOut = false);
  void SelectObject(uint16_t index);
  void DeleteObject(uint16_t index);
  void SetTextColor(uint32_t colour);
  void SetTextAlign(uint16_t align);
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
  void ExtFloodFill(int16_t x, int16_t y, uint32_t colour, uint16_t mode);
  void BitBlt(const TRect& dest, TPoint src, const TBitmap16& bitmap, uint32_t rop = mf::SRCCOPY);
  void StretchBlt(const TRect& dest, const TRect& src, const TBitmap16& bitmap, uint32_t rop = mf::SRCCOPY);
  void ExtTextOut(TPoint ref, const std::string& text, uint16_t options, const TRect& clip,
                  const std::vector<int16_t>& dx);
  std::vector<uint8_t> Finish();

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace orv::test
