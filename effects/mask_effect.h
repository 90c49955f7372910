// The mask effect: the shape's alpha as a byte map, combined in turn with the map each
// of its masks renders (a grey picture stretched over the shape, a filled outline, a
// softened edge), and written back as the new alpha. The mask kinds are found by class
// name when a document is read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect.h"
#include "effects/pixel_rows.h"
#include "platform/gfx/rasterizer.h"

namespace orv {

class TdtpBitmapResource;
class TdtpMask;
class TdtpMaskEffect;

// One row of a mask class's property table, and the table: the XML walks it (masks
// keep no undo records and are not set by name).
using TMaskRow = TPropertyRow<TdtpMask>;
using TMaskTable = TPropertyTable<TdtpMask>;

// Out := A op B per byte: 0 multiply, 1 add, 2 subtract, 3 replace, 4 max, 5 min,
// 6 difference, 7 screen; any other operation leaves Out as it is. Raises EMaskError
// "Maps must be assigned" for a null map and "Maps must be equal size" when A and B
// differ in size. Out takes A's size and may be A itself.
void CombineByteMaps(const TByteMap* a, const TByteMap* b, TByteMap* out, uint8_t operation);

// The feather's softened alpha: map := alpha blurred by one box pass per axis of
// the window round(radius) (made odd; below 2 no blur), exactly as the integer blur
// buffers do it (alpha x 256, each pass one run over the memory, rows then columns),
// then values up to 127 become 0 and the rest 2 v - 255. It streams the same sums row
// by row on the workers without the transposes; while fpEffectRows is held off it runs
// those buffer routines as they stand, the reference.
void FeatherAlphaMap(const TByteMap& alpha, TByteMap& map, float radius);

class TdtpMask {
public:
  TdtpMask() = default;
  virtual ~TdtpMask() = default;
  TdtpMask(const TdtpMask&) = delete;
  TdtpMask& operator=(const TdtpMask&) = delete;

  virtual std::string ClassName() const { return "TdtpMask"; }
  // The class's properties, its base's first; every class with properties of its own
  // answers its table.
  static const TMaskTable& Table();
  virtual const TMaskTable& Properties() const { return Table(); }
  // Fills map (the size of alphaMap, cleared to 0 by the caller) for the shape's
  // rectangle rect in bitmap pixels; the base only inverts it when FlipAlphaChannel.
  virtual void Render(TByteMap& map, const TByteMap& alphaMap, const TRect& rect);
  virtual void Changed();
  virtual void ExpandMargins(float& /*left*/, float& /*top*/, float& /*right*/, float& /*bottom*/) const {}
  virtual void GetArchiveNames(std::vector<std::string>& /*names*/) const {}
  // "ClassName", then the table's rows; an absent element reads the row's default.
  virtual void ReadMaskXml(TXmlNode node);
  virtual void WriteMaskXml(TXmlNode node);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  bool FlipAlphaChannel() const { return FFlipAlphaChannel; }
  void SetFlipAlphaChannel(bool value);
  uint8_t Operation() const { return FOperation; }
  void SetOperationValue(uint8_t value) { FOperation = value; }  // for creators; reports nothing
  TdtpMaskEffect* Effect() const { return FEffect; }
  void SetEffect(TdtpMaskEffect* effect) { FEffect = effect; }

protected:
  bool FEnabled = true;
  TdtpMaskEffect* FEffect = nullptr;
  bool FFlipAlphaChannel = false;
  uint8_t FOperation = 0;
};

// Softens the alpha's edge: one box pass per axis of Feather x the rectangle's larger
// side, then values up to 127 become 0 and the rest are stretched to 1..255.
class TdtpFeatherMask : public TdtpMask {
public:
  TdtpFeatherMask();
  std::string ClassName() const override { return "TdtpFeatherMask"; }
  static const TMaskTable& Table();
  const TMaskTable& Properties() const override { return Table(); }
  void Render(TByteMap& map, const TByteMap& alphaMap, const TRect& rect) override;
  void ExpandMargins(float& left, float& top, float& right, float& bottom) const override;

  float Feather = 0.01f;
};

// A placement inside the shape's rectangle, as fractions of it.
class TdtpPositionMask : public TdtpMask {
public:
  std::string ClassName() const override { return "TdtpPositionMask"; }
  static const TMaskTable& Table();
  const TMaskTable& Properties() const override { return Table(); }

  float Height = 1, Left = 0, Top = 0, Width = 1;
  uint8_t Rotation = 0;  // quarter turns: 1 counter-clockwise, 2 half, 3 clockwise
};

// A grey picture stretched over (Left, Top) - (Width, Height) of the rectangle (Width
// and Height are the right and bottom edges): black transparent, white opaque;
// outside it 0, or 255 when OutsideIsTransparent.
class TdtpBitmapMask : public TdtpPositionMask {
public:
  TdtpBitmapMask();
  ~TdtpBitmapMask() override;
  std::string ClassName() const override { return "TdtpBitmapMask"; }
  static const TMaskTable& Table();
  const TMaskTable& Properties() const override { return Table(); }
  void Render(TByteMap& map, const TByteMap& alphaMap, const TRect& rect) override;
  void GetArchiveNames(std::vector<std::string>& names) const override;

  TdtpBitmapResource& Image() const;
  bool OutsideIsTransparent = false;

private:
  void AttachDocument() const;
  std::unique_ptr<TdtpBitmapResource> FImage;
};

// Filled contours of the unit square mapped onto the rectangle (Width and Height
// scale it here); the map holds the anti-aliased coverage. Style 3 builds the shape
// Shape names (0 ellipse, 1 rounded rectangle, 2 star); Style 0 keeps the contours
// given; other styles leave none.
class TdtpPolygonMask : public TdtpPositionMask {
public:
  TdtpPolygonMask();
  std::string ClassName() const override { return "TdtpPolygonMask"; }
  static const TMaskTable& Table();
  const TMaskTable& Properties() const override { return Table(); }
  void Render(TByteMap& map, const TByteMap& alphaMap, const TRect& rect) override;
  // The table's rows, then the contours are built again at the next render.
  void ReadMaskXml(TXmlNode node) override;

  virtual void ClearContours() { FContours.clear(); }
  virtual void NewContour() { FContours.emplace_back(); }
  virtual void AddPoint(float x, float y);
  virtual void BuildShape();
  const TArrayOfArrayOfFloatPoint& Contours() const { return FContours; }

  std::string GlyphFontName;
  uint8_t Shape = 0;
  uint8_t Style = 3;
  uint8_t GlyphFontStyle = 0;  // bold 1, italic 2, underline 4, strikeout 8
  std::u16string GlyphText;
  bool Rebuild = true;

private:
  TArrayOfArrayOfFloatPoint FContours;
};

using TdtpMaskPtr = std::unique_ptr<TdtpMask>;

// The mask classes by name: TdtpMask (hidden), TdtpFeatherMask, TdtpBitmapMask,
// TdtpPolygonMask. A name not registered (TdtpPositionMask among them) makes a plain
// TdtpMask.
struct TMaskClassHolder {
  std::string Name;
  TdtpMaskPtr (*Create)();
  bool Visible;
};
std::vector<TMaskClassHolder> RegisteredMaskClasses();
TdtpMaskPtr CreateMaskOfClass(const std::string& name);

class TdtpMaskEffect : public TdtpEffect {
public:
  TdtpMaskEffect();
  ~TdtpMaskEffect() override;
  std::string ClassName() const override { return "TdtpMaskEffect"; }
  bool IsMask() const override { return true; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
  void ExpandMargins(float& left, float& top, float& right, float& bottom) const override;
  void GetArchiveNames(std::vector<std::string>& names) const override;
  void ReadEffectXml(TXmlNode node) override;
  void WriteEffectXml(TXmlNode node) override;
  // Each enabled mask in turn renders and combines with the alpha left by the last.
  virtual void CombineMasks(TByteMap& alphaMap, const TRect& rect);

  int MaskCount() const { return int(FMasks.size()); }
  TdtpMask* GetMasks(int index) const;  // nullptr out of range
  // Appends and takes ownership; the index, -1 for nullptr. No undo record.
  int AddMask(TdtpMaskPtr mask);
  // A new mask of the class (by name), enabled as asked; nullptr for an empty name.
  TdtpMask* AddMaskOfClass(const std::string& className, bool enabled);

private:
  std::vector<TdtpMaskPtr> FMasks;
};

}  // namespace orv
