#include "engine/text/font_manager.h"

#include <algorithm>
#include <cstring>

#include "platform/text/glyph_outline.h"

namespace orv {

namespace {

constexpr char CorruptText[] = "Font file is corrupt or incorrect";
constexpr uint16_t FontCacheVersion = 256;

// The smallest stored font (empty name, no glyphs) and glyph (no outline), so that a
// count can be checked against the bytes left before anything is reserved for it.
constexpr uint64_t MinFontBytes = 4 + 1 + 3 * 4 + 4;
constexpr uint64_t MinGlyphBytes = 2 + 6 * 4 + 1;
// A stored glyph past these is no face's: a dense ideograph with its curves flattened
// has a few thousand points. Such a glyph is dropped on reading, as if it were missing.
constexpr uint64_t MaxCachedGlyphPoints = 32768;
constexpr uint64_t MaxCachedGlyphContours = 4096;

// Little-endian reads over bytes already in memory, each checked against what is left.
class TCacheReader {
public:
  explicit TCacheReader(const std::vector<uint8_t>& bytes) : FBytes(bytes) {}
  uint64_t Left() const { return FBytes.size() - FPos; }
  void Need(uint64_t count) const {
    if (count > Left()) throw EFontError(CorruptText);
  }
  const uint8_t* Take(uint64_t count) {
    Need(count);
    const uint8_t* p = FBytes.data() + FPos;
    FPos += static_cast<size_t>(count);
    return p;
  }
  uint8_t Byte() { return *Take(1); }
  uint16_t Word() {
    const uint8_t* p = Take(2);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  int32_t Int() {
    const uint8_t* p = Take(4);
    return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
  }
  // A count of items each at least itemBytes long that must fit in what is left.
  uint64_t Count(uint64_t itemBytes) {
    const int32_t n = Int();
    if (n < 0 || uint64_t(n) * itemBytes > Left()) throw EFontError(CorruptText);
    return uint64_t(n);
  }

private:
  const std::vector<uint8_t>& FBytes;
  size_t FPos = 0;
};

class TCacheWriter {
public:
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    FOut.insert(FOut.end(), b, b + n);
  }
  void Byte(uint8_t v) { FOut.push_back(v); }
  void Word(uint16_t v) {
    Byte(uint8_t(v));
    Byte(uint8_t(v >> 8));
  }
  void Int(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int s = 0; s < 32; s += 8) Byte(uint8_t(u >> s));
  }
  const std::vector<uint8_t>& Data() const { return FOut; }

private:
  std::vector<uint8_t> FOut;
};

// Everything from the stream's position, however few bytes each read returns.
std::vector<uint8_t> ReadRest(TStream& stream) {
  std::vector<uint8_t> bytes;
  uint8_t chunk[64 * 1024];
  for (;;) {
    const int64_t n = stream.Read(chunk, sizeof chunk);
    if (n <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

void WriteAll(TStream& stream, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const int64_t n = stream.Write(bytes.data() + done, static_cast<int64_t>(bytes.size() - done));
    if (n <= 0) throw EWriteError("Stream write error");
    done += static_cast<size_t>(n);
  }
}

}  // namespace

// ---- glyphs and fonts ----------------------------------------------------------------

namespace {
template <class Items> auto LowerBound(Items& items, char16_t c) {
  return std::lower_bound(items.begin(), items.end(), c,
                          [](const std::unique_ptr<TdtpGlyph>& g, char16_t v) { return g->Character < v; });
}
}  // namespace

TdtpGlyph* TdtpGlyphList::FindCharacter(char16_t c) const {
  const auto it = LowerBound(FItems, c);
  return it != FItems.end() && (*it)->Character == c ? it->get() : nullptr;
}

TdtpGlyph* TdtpGlyphList::Add(std::unique_ptr<TdtpGlyph> glyph) {
  const auto it = LowerBound(FItems, glyph->Character);
  TdtpGlyph* g = glyph.get();
  if (it != FItems.end() && (*it)->Character == g->Character) *it = std::move(glyph);
  else FItems.insert(it, std::move(glyph));
  return g;
}

void TdtpGlyphList::AddAll(std::vector<std::unique_ptr<TdtpGlyph>> glyphs) {
  // The held ones first, so that where a character is both held and added the added one wins.
  std::vector<std::unique_ptr<TdtpGlyph>> all = std::move(FItems);
  for (auto& g : glyphs) all.push_back(std::move(g));
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->Character < b->Character; });
  FItems.clear();
  for (auto& g : all) {
    if (!FItems.empty() && FItems.back()->Character == g->Character) FItems.back() = std::move(g);
    else FItems.push_back(std::move(g));
  }
}

TdtpFont::TdtpFont(TdtpFontManager* manager) : Manager(manager) {}
TdtpFont::~TdtpFont() = default;

void TdtpFont::CreateFontHandle() {
  if (FHandle) return;
  FHandle = TOutlineFace::Open(Name, Style & fsBoldBit, Style & fsItalicBit);
  if (!FHandle) throw EFontError("Unable to create font with name \"" + Name + "\"");
  if (!FromCache) {
    Ascent = FHandle->Ascent();
    Descent = FHandle->Descent();
  }
}

TdtpGlyph* TdtpFont::GetGlyph(char16_t character) {
  std::lock_guard<std::mutex> lock(FGlyphLock);
  if (TdtpGlyph* glyph = Glyphs.FindCharacter(character)) return glyph;
  CreateFontHandle();
  auto glyph = std::make_unique<TdtpGlyph>(this);
  glyph->Character = character;
  LoadGlyph(*glyph);
  return Glyphs.Add(std::move(glyph));
}

void TdtpFont::LoadGlyph(TdtpGlyph& glyph) {
  CreateFontHandle();
  TGlyphMetrics m;
  FHandle->LoadGlyph(glyph.Character, m, glyph.Outline);  // an unreadable glyph keeps empty metrics
  glyph.AdvanceX = m.AdvanceX;
  glyph.AdvanceY = m.AdvanceY;
  glyph.OriginX = m.OriginX;
  glyph.OriginY = m.OriginY;
  glyph.BlackBoxX = m.BlackBoxX;
  glyph.BlackBoxY = m.BlackBoxY;
}

// ---- the manager ------------------------------------------------------------------------

TdtpFontManager::TdtpFontManager() = default;
TdtpFontManager::~TdtpFontManager() = default;

void TdtpFontManager::Clear() { FFonts.clear(); }

TdtpFont* TdtpFontManager::AcquireFont(const std::string& name, uint8_t style, TdtpFont* current) {
  if (name.empty()) return nullptr;
  if (current && current->Name == name && current->Style == style) return current;
  TdtpFont* found = nullptr;
  for (auto& font : FFonts)
    if (font->Name == name && font->Style == style) {
      found = font.get();
      break;
    }
  if (!found) {
    // Made before current lets go: a face that cannot be opened leaves the shape's
    // reference as it was.
    auto font = std::make_unique<TdtpFont>(this);
    font->Name = name;
    font->Style = style;
    font->CreateFontHandle();
    FFonts.push_back(std::move(font));
    found = FFonts.back().get();
  }
  if (current) --current->RefCount;
  ++found->RefCount;
  return found;
}

void TdtpFontManager::ReleaseFont(const std::string& name, uint8_t style) {
  for (auto& font : FFonts)
    if (font->Name == name && font->Style == style) {
      --font->RefCount;
      return;
    }
}

void TdtpFontManager::PurgeUnused(bool keepCached) {
  std::erase_if(FFonts, [keepCached](const std::unique_ptr<TdtpFont>& f) {
    return f->RefCount <= 0 && !(keepCached && f->FromCache);
  });
}

void TdtpFontManager::SaveFontCache(TStream& stream, bool keepCached) {
  PurgeUnused(keepCached);
  TCacheWriter w;
  w.Bytes("FNT", 3);
  w.Word(FontCacheVersion);
  w.Int(static_cast<int32_t>(FFonts.size()));
  for (const auto& font : FFonts) {
    w.Int(static_cast<int32_t>(font->Name.size()));
    w.Bytes(font->Name.data(), font->Name.size());
    w.Byte(font->Style);
    w.Int(font->Ascent);
    w.Int(font->Descent);
    w.Int(font->RefCount);
    w.Int(font->Glyphs.Count());
    for (int j = 0; j < font->Glyphs.Count(); ++j) {
      const TdtpGlyph* g = font->Glyphs[j];
      w.Word(g->Character);
      for (int32_t v : {g->AdvanceX, g->AdvanceY, g->OriginX, g->OriginY, g->BlackBoxX, g->BlackBoxY}) w.Int(v);
      w.Byte(g->HasOutline() ? 1 : 0);
      if (!g->HasOutline()) continue;
      w.Int(static_cast<int32_t>(g->Outline.size()));
      for (const auto& contour : g->Outline) {
        w.Int(static_cast<int32_t>(contour.size()));
        for (const TFixedPoint& p : contour) {
          w.Int(p.X);
          w.Int(p.Y);
        }
      }
    }
  }
  WriteAll(stream, w.Data());
}

void TdtpFontManager::LoadFontCache(TStream& stream) {
  const std::vector<uint8_t> bytes = ReadRest(stream);
  TCacheReader r(bytes);
  if (r.Left() < 3 || std::memcmp(r.Take(3), "FNT", 3) != 0) throw EFontError(CorruptText);
  if (r.Word() != FontCacheVersion) throw EFontError("Font file has unknown version");
  // Read whole into a list of its own: a stream that breaks off half way adds nothing.
  std::vector<std::unique_ptr<TdtpFont>> read;
  const uint64_t fontCount = r.Count(MinFontBytes);
  for (uint64_t i = 0; i < fontCount; ++i) {
    auto font = std::make_unique<TdtpFont>(this);
    const uint64_t nameLength = r.Count(1);
    const uint8_t* name = r.Take(nameLength);
    font->Name.assign(reinterpret_cast<const char*>(name), static_cast<size_t>(nameLength));
    font->Style = r.Byte();
    font->Ascent = r.Int();
    font->Descent = r.Int();
    r.Int();  // the reference count when written: a read font is used by nobody yet
    font->RefCount = 0;
    font->FromCache = true;
    const uint64_t glyphCount = r.Count(MinGlyphBytes);
    std::vector<std::unique_ptr<TdtpGlyph>> glyphs;
    glyphs.reserve(size_t(glyphCount));
    for (uint64_t j = 0; j < glyphCount; ++j) {
      auto glyph = std::make_unique<TdtpGlyph>(font.get());
      glyph->Character = r.Word();
      glyph->AdvanceX = r.Int();
      glyph->AdvanceY = r.Int();
      glyph->OriginX = r.Int();
      glyph->OriginY = r.Int();
      glyph->BlackBoxX = r.Int();
      glyph->BlackBoxY = r.Int();
      bool fits = true;
      if (r.Byte() != 0) {
        const uint64_t contours = r.Count(4);
        fits = contours <= MaxCachedGlyphContours;
        uint64_t total = 0;
        if (fits) glyph->Outline.resize(static_cast<size_t>(contours));
        for (uint64_t c = 0; c < contours; ++c) {
          const uint64_t points = r.Count(8);
          total += points;
          fits = fits && total <= MaxCachedGlyphPoints;
          if (!fits) {
            r.Take(points * 8);  // read past it: the glyph is dropped, the rest stands
            continue;
          }
          TArrayOfFixedPoint& contour = glyph->Outline[size_t(c)];
          contour.resize(static_cast<size_t>(points));
          for (TFixedPoint& p : contour) {
            p.X = r.Int();
            p.Y = r.Int();
          }
        }
      }
      // A glyph no face has: it is made again from the system's face when first drawn,
      // as one the cache lacks.
      if (fits) glyphs.push_back(std::move(glyph));
    }
    font->Glyphs.AddAll(std::move(glyphs));  // a repeated character: the later one
    read.push_back(std::move(font));
  }
  for (auto& font : read) FFonts.push_back(std::move(font));
}

namespace {
struct TStyleElement {
  const char* Name;
  uint8_t Bit;
} const StyleElements[] = {
    {"Bold", fsBoldBit}, {"Italic", fsItalicBit}, {"Underline", fsUnderlineBit}, {"Strikeout", fsStrikeOutBit}};
}  // namespace

uint8_t ReadFontStyleXml(TXmlNode element) {
  uint8_t style = 0;
  for (const TStyleElement& e : StyleElements)
    if (element.ReadBool(e.Name, false)) style |= e.Bit;
  return style;
}

void WriteFontStyleXml(TXmlNode element, uint8_t style) {
  for (const TStyleElement& e : StyleElements) element.WriteBool(e.Name, (style & e.Bit) != 0);
}

}  // namespace orv
