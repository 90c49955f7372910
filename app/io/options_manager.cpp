/*
 * Moves program variables to and from an INI file through a list of untyped pointers, each paired
 * with a type code that picks the cast. Variables are registered first, then a load fills them and
 * remembers the file name, and a later save writes them back there. The items hold addresses, not
 * values, so a registered variable must outlive its last load or save, including the save the
 * destructor may make.
 */
#include "app/io/options_manager.h"

#include <cstdio>

#include "platform/rtl/ini_file.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/strings.h"

namespace orv {

namespace {

// Registration does not check the type code, so an unlisted one surfaces here, at the first load
// or save that reaches the item.
[[noreturn]] void UnknownType() { throw EOptionsError("Unknown option type"); }

}  // namespace

void TOptionsItem::ReadFromIni(const TMemIniFile& ini) {
  const std::string& s = Section;
  switch (Type) {
    case otBoolean: { auto& v = *static_cast<bool*>(Variable); v = ini.ReadBool(s, Key, v); break; }
    // The cast keeps the low 8 bits with no range check: 300 in the file becomes 44.
    case otByte: { auto& v = *static_cast<uint8_t*>(Variable); v = static_cast<uint8_t>(ini.ReadInteger(s, Key, v)); break; }
    case otWord: { auto& v = *static_cast<uint16_t*>(Variable); v = static_cast<uint16_t>(ini.ReadInteger(s, Key, v)); break; }
    case otInteger: { auto& v = *static_cast<int32_t*>(Variable); v = static_cast<int32_t>(ini.ReadInteger(s, Key, v)); break; }
    case otUtf8String: { auto& v = *static_cast<std::string*>(Variable); v = ini.ReadString(s, Key, v); break; }
    case otSingle: { auto& v = *static_cast<float*>(Variable); v = static_cast<float>(ini.ReadFloat(s, Key, v)); break; }
    case otDouble: { auto& v = *static_cast<double*>(Variable); v = ini.ReadFloat(s, Key, v); break; }
    case otFont: {
      auto& f = *static_cast<TOptionFont*>(Variable);
      f.Name = ini.ReadString(s, Key + "_Name", f.Name);
      f.Size = static_cast<int32_t>(ini.ReadInteger(s, Key + "_Size", f.Size));
      f.Color = static_cast<int32_t>(ini.ReadInteger(s, Key + "_Color", f.Color));
      const bool bold = ini.ReadBool(s, Key + "_Bold", f.Style & 1), italic = ini.ReadBool(s, Key + "_Italic", f.Style & 2);
      // Only bits 0 and 1 are replaced. With Style 7, bold off and italic on in the file, 7 & ~3
      // leaves 4, and adding 2 gives 6.
      f.Style = static_cast<uint8_t>((f.Style & ~3) | (bold ? 1 : 0) | (italic ? 2 : 0));
      break;
    }
    case otRect: {
      auto& r = *static_cast<TOptionRect*>(Variable);
      r.Left = static_cast<int32_t>(ini.ReadInteger(s, Key + "_Left", r.Left));
      r.Top = static_cast<int32_t>(ini.ReadInteger(s, Key + "_Top", r.Top));
      r.Right = static_cast<int32_t>(ini.ReadInteger(s, Key + "_Right", r.Right));
      r.Bottom = static_cast<int32_t>(ini.ReadInteger(s, Key + "_Bottom", r.Bottom));
      break;
    }
    case otUnicodeString: {
      auto& v = *static_cast<std::u16string*>(Variable);
      v = Utf8ToUtf16(ini.ReadString(s, Key, Utf16ToUtf8(v)));
      break;
    }
    default: UnknownType();
  }
}

void TOptionsItem::WriteToIni(TMemIniFile& ini) const {
  const std::string& s = Section;
  switch (Type) {
    case otBoolean: ini.WriteBool(s, Key, *static_cast<const bool*>(Variable)); break;
    case otByte: ini.WriteInteger(s, Key, *static_cast<const uint8_t*>(Variable)); break;
    case otWord: ini.WriteInteger(s, Key, *static_cast<const uint16_t*>(Variable)); break;
    case otInteger: ini.WriteInteger(s, Key, *static_cast<const int32_t*>(Variable)); break;
    case otUtf8String: ini.WriteString(s, Key, *static_cast<const std::string*>(Variable)); break;
    // A Single is written with the fewest digits that read back as the same Single.
    case otSingle: ini.WriteString(s, Key, FloatToStr(*static_cast<const float*>(Variable))); break;
    case otDouble: ini.WriteFloat(s, Key, *static_cast<const double*>(Variable)); break;
    case otFont: {
      const auto& f = *static_cast<const TOptionFont*>(Variable);
      ini.WriteString(s, Key + "_Name", f.Name);
      ini.WriteInteger(s, Key + "_Size", f.Size);
      ini.WriteInteger(s, Key + "_Color", f.Color);
      // Bits of Style above these two are not stored, so a load leaves them as the program has
      // them.
      ini.WriteBool(s, Key + "_Bold", f.Style & 1);
      ini.WriteBool(s, Key + "_Italic", f.Style & 2);
      break;
    }
    case otRect: {
      const auto& r = *static_cast<const TOptionRect*>(Variable);
      ini.WriteInteger(s, Key + "_Left", r.Left);
      ini.WriteInteger(s, Key + "_Top", r.Top);
      ini.WriteInteger(s, Key + "_Right", r.Right);
      ini.WriteInteger(s, Key + "_Bottom", r.Bottom);
      break;
    }
    case otUnicodeString: ini.WriteString(s, Key, Utf16ToUtf8(*static_cast<const std::u16string*>(Variable))); break;
    default: UnknownType();
  }
}

TOptionsManager::~TOptionsManager() {
  if (SaveWhenDestroyed) {
    try {
      Save();
    } catch (const Exception&) {
      // A destructor cannot report; the explicit saves do.
    }
  }
}

int TOptionsManager::RegisterOption(void* variable, uint8_t type, const std::string& key, const std::string& section) {
  if (!variable) throw EOptionsError("Reference is not assigned");
  auto item = std::make_unique<TOptionsItem>();
  item->Variable = variable;
  item->Type = type;
  item->Section = section.empty() ? "Options" : section;
  if (key.empty()) {
    char name[32];
    // The number counts every item registered before, named ones included, so the fourth item gets
    // "Option0003". Changing the order of registration therefore changes which key an unnamed
    // option is stored under.
    std::snprintf(name, sizeof name, "Option%.4d", Count());
    item->Key = name;
  } else {
    item->Key = key;
  }
  FItems.push_back(std::move(item));
  return Count() - 1;
}

TOptionsItem* TOptionsManager::Items(int index) const {
  return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)].get() : nullptr;
}

void TOptionsManager::LoadFromIniFile(const std::string& fileName) {
  FFileName = fileName;
  StorageKind = 0;
  const TMemIniFile ini(fileName);
  // An item that throws stops the loop, and the items before it keep the values just read.
  for (auto& item : FItems) item->ReadFromIni(ini);
}

void TOptionsManager::SaveToIniFile(const std::string& fileName) {
  TMemIniFile ini(fileName);
  // All items go into the in-memory copy first, so an unknown type throws before SaveToFile is
  // called.
  for (const auto& item : FItems) item->WriteToIni(ini);
  ini.SaveToFile(fileName);
}

void TOptionsManager::Save() {
  // SaveToIniFile does not set the remembered name, so this does nothing until a load has given
  // one.
  if (FFileName.empty() || StorageKind != 0) return;
  SaveToIniFile(FFileName);
}

}  // namespace orv
