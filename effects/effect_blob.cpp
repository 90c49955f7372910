/*
 * Packs an effect's XML and picture streams into one blob and restores them, using the owner
 * shape's document storage where there is one.
 */
#include "effects/effect_blob.h"

#include <vector>

#include "effects/effect_shape.h"
#include "engine/io/xml_factory.h"

namespace orv {

namespace {

TsdStorage* StorageOf(const TdtpEffect& effect) {
  return effect.Shape() ? effect.Shape()->GetDocumentStorage() : nullptr;
}

}  // namespace

std::string SaveEffectToBlob(TdtpEffect& effect) {
  std::vector<std::string> names;
  effect.GetArchiveNames(names);
  auto xml = CreateXmlDocument("effect");
  effect.WriteEffectXml(xml->Root());
  return WriteArchiveBlob(StorageOf(effect), names, *xml);
}

void LoadEffectFromBlob(TdtpEffect& effect, const std::string& blob) {
  if (blob.empty()) return;
  TArchiveBlob parts = ReadArchiveBlob(blob);
  LoadEffectFromBlob(effect, parts);
}

void LoadEffectFromBlob(TdtpEffect& effect, TArchiveBlob& parts) {
  if (!parts.Xml) return;
  // The streams are stored before the effect reads its XML, so its pictures are already in the
  // storage by then. Without a storage only the XML is read.
  if (TsdStorage* storage = StorageOf(effect)) StoreArchiveStreams(*storage, parts);
  effect.ReadEffectXml(parts.Xml->Root());
}

}  // namespace orv
