// The glyph cache of the outline text kinds: fonts shared among shapes by reference
// count, each keeping the metrics and flattened outline of every character it was
// asked for, and the "FNT" stream that carries them all into a document ("Fonts.dat"),
// so that a document shows its text on a computer that lacks its fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/rasterizer.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "platform/xml/xml.h"

namespace orv {

class TOutlineFace;
class TdtpFont;
class TdtpFontManager;

ORV_DECLARE_EXCEPTION(EFontError, Exception)

// Font style bits, as the text shapes keep them.
enum : uint8_t { fsBoldBit = 1, fsItalicBit = 2, fsUnderlineBit = 4, fsStrikeOutBit = 8 };
// The style bits as the files keep them: one Boolean element each under element.
uint8_t ReadFontStyleXml(TXmlNode element);
void WriteFontStyleXml(TXmlNode element, uint8_t style);

// One character of one font, in font units of the 1000-unit em.
class TdtpGlyph {
public:
  explicit TdtpGlyph(TdtpFont* owner) : Owner(owner) {}

  char16_t Character = 0;
  int32_t AdvanceX = 0, AdvanceY = 0;
  int32_t OriginX = 0, OriginY = 0;  // top-left of the black box from the pen, y up
  int32_t BlackBoxX = 0, BlackBoxY = 0;
  TdtpFont* Owner;
  // 16.16 font units, y down, each contour closed; empty for a glyph without outline.
  TArrayOfArrayOfFixedPoint Outline;
  bool HasOutline() const { return !Outline.empty(); }
};

// The glyphs of one font, owned and kept in ascending Character order.
class TdtpGlyphList {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TdtpGlyph* Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  TdtpGlyph* operator[](int index) const { return Items(index); }
  TdtpGlyph* FindCharacter(char16_t c) const;
  // Inserted in order; a glyph of a character already held replaces it.
  TdtpGlyph* Add(std::unique_ptr<TdtpGlyph> glyph);
  // Adds many at once, sorted once: of several glyphs of one character the later stands.
  void AddAll(std::vector<std::unique_ptr<TdtpGlyph>> glyphs);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TdtpGlyph>> FItems;
};

class TdtpFont {
public:
  explicit TdtpFont(TdtpFontManager* manager);
  ~TdtpFont();
  TdtpFont(const TdtpFont&) = delete;
  TdtpFont& operator=(const TdtpFont&) = delete;

  TdtpGlyphList Glyphs;
  TdtpFontManager* Manager;
  std::string Name;
  uint8_t Style = 0;
  int32_t Ascent = 0, Descent = 0;
  int32_t RefCount = 0;
  // Read from a stored cache: its metrics stay those stored, so that a document laid
  // out with them reads back the same wherever its face resolves to now.
  bool FromCache = false;

  bool HasHandle() const { return FHandle != nullptr; }
  // Opens the face when there is none yet; EFontError "Unable to create font with
  // name "%s"" when no scalable face can stand for it.
  void CreateFontHandle();
  // The cached glyph, or one read from the face and cached. Renders at once may ask
  // (the screen and an export): the lookup and the face are taken one at a time, and
  // a glyph, once cached, stays where it is.
  TdtpGlyph* GetGlyph(char16_t character);
  double GetLineHeight(double size) const { return (double(Ascent) + Descent) * size / 1000.0; }
  void LoadGlyph(TdtpGlyph& glyph);

private:
  std::unique_ptr<TOutlineFace> FHandle;
  std::mutex FGlyphLock;
};

class TdtpFontManager {
public:
  TdtpFontManager();
  ~TdtpFontManager();
  TdtpFontManager(const TdtpFontManager&) = delete;
  TdtpFontManager& operator=(const TdtpFontManager&) = delete;

  int FontCount() const { return static_cast<int>(FFonts.size()); }
  TdtpFont* Fonts(int index) const { return FFonts.at(static_cast<size_t>(index)).get(); }

  void Clear();
  // nullptr for an empty name. current comes back unchanged when it already is that
  // font; otherwise it loses a reference and the font asked for gains one (made when
  // the list has none of that exact name and style).
  TdtpFont* AcquireFont(const std::string& name, uint8_t style, TdtpFont* current);
  void ReleaseFont(const std::string& name, uint8_t style);
  // Frees every font without references; with keepCached, those read from a stored
  // cache stay (the shapes that use them may sit on pages not read yet).
  void PurgeUnused(bool keepCached = false);

  // PurgeUnused, then the "FNT" stream.
  void SaveFontCache(TStream& stream, bool keepCached = false);
  // Appends the fonts of an "FNT" stream, each with no reference. EFontError "Font file
  // is corrupt or incorrect" or "Font file has unknown version"; then nothing changes.
  void LoadFontCache(TStream& stream);

private:
  std::vector<std::unique_ptr<TdtpFont>> FFonts;
};

}  // namespace orv
