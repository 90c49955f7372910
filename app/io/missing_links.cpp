/*
 * Walks shapes depth-first, gathers the file names of externally stored pictures that hold no
 * data, and formats such a list for display. A document hands down its loaded pages and a page its
 * shapes; a shape looks at its own picture, then its effects, then its child shapes. One names
 * vector travels by reference through the whole walk, so a name met on two pages is kept once.
 */
#include "app/io/missing_links.h"

#include <algorithm>

#include "effects/effect_shape.h"
#include "effects/frame_effect.h"
#include "effects/mask_effect.h"
#include "effects/texture_effect.h"
#include "engine/document.h"
#include "engine/page.h"
#include "shapes/bitmap_shape.h"

namespace orv {

namespace {

void NoteIfMissing(TdtpResource& picture, std::vector<std::string>& names) {
  if (picture.Storage() != TdtpResourceStorage::rsExternal || picture.Filename().empty() || !picture.IsEmpty()) return;
  // The linear search over a vector keeps the names in the order they were first met.
  if (std::find(names.begin(), names.end(), picture.Filename()) == names.end()) names.push_back(picture.Filename());
}

void CollectFromEffects(TdtpEffectShape& shape, std::vector<std::string>& names) {
  for (int i = 0; i < shape.EffectCount(); ++i) {
    TdtpEffect* effect = shape.GetEffects(i);
    if (auto* frame = dynamic_cast<TdtpFrameEffect*>(effect)) NoteIfMissing(frame->Frame(), names);
    else if (auto* texture = dynamic_cast<TdtpTextureEffect*>(effect)) NoteIfMissing(texture->Texture(), names);
    else if (auto* masks = dynamic_cast<TdtpMaskEffect*>(effect))
      for (int m = 0; m < masks->MaskCount(); ++m)
        if (auto* mask = dynamic_cast<TdtpBitmapMask*>(masks->GetMasks(m))) NoteIfMissing(mask->Image(), names);
  }
}

void CollectFromShape(TdtpShape& shape, std::vector<std::string>& names) {
  if (auto* bitmap = dynamic_cast<TdtpBitmapShape*>(&shape)) NoteIfMissing(bitmap->Resource(), names);
  // Tested apart from the bitmap cast, so a shape that is both kinds has its picture and its
  // effects looked at.
  if (auto* effects = dynamic_cast<TdtpEffectShape*>(&shape)) CollectFromEffects(*effects, names);
  for (int i = 0; i < shape.GetShapeCount(); ++i)
    if (TdtpShape* child = shape.GetShapes(i)) CollectFromShape(*child, names);
}

}  // namespace

void CollectMissingLinks(TdtpPage& page, std::vector<std::string>& names) {
  for (int i = 0; i < page.GetShapeCount(); ++i)
    if (TdtpShape* shape = page.GetShapes(i)) CollectFromShape(*shape, names);
}

std::vector<std::string> MissingLinkedPictures(TdtpDocument& document) {
  std::vector<std::string> names;
  for (int i = 0; i < document.PageCount(); ++i)
    if (TdtpPage* page = document.GetPages(i); page && page->IsLoaded()) CollectMissingLinks(*page, names);
  return names;
}

std::string MissingLinksList(const std::vector<std::string>& names, const std::string& andMore, size_t shown) {
  std::string text;
  const size_t listed = std::min(names.size(), shown);
  for (size_t i = 0; i < listed; ++i) text += (i ? "\n" : "") + names[i];
  if (names.size() > listed) {
    std::string more = andMore;
    // With 12 names and shown at 10 the count is 2, so "and %d more" becomes "and 2 more". A
    // pattern without the marker gets the number appended after a space.
    const size_t at = more.find("%d");
    const std::string count = std::to_string(names.size() - listed);
    if (at == std::string::npos) more += " " + count;
    else more.replace(at, 2, count);
    text += "\n" + more;
  }
  return text;
}

}  // namespace orv
