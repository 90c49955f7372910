/*
 * Ties an effect's image resource to the document of the shape that owns the effect, looked up
 * again on access because an effect can exist before it has a shape, and passes the resource's
 * changes on to the effect.
 */
#include "effects/effect_picture.h"

#include "effects/effect.h"
#include "effects/effect_shape.h"
#include "engine/document.h"

namespace orv {

TEffectPicture::TEffectPicture(TdtpEffect& owner)
    : FOwner(owner), FResource(std::make_unique<TdtpBitmapResource>()) {
  FResource->OnChanged = [this](TdtpResource*) {
    if (!FQuiet) FOwner.Changed();
  };
}

TEffectPicture::~TEffectPicture() = default;

void TEffectPicture::Attach() const {
  TdtpDocument* doc = FOwner.Shape() ? FOwner.Shape()->Document() : nullptr;
  FResource->SetDocument(doc);
}

TdtpBitmapResource& TEffectPicture::Resource() {
  Attach();
  return *FResource;
}

TdtpBitmapAccess TEffectPicture::Bitmap() {
  Attach();
  return FResource->Bitmap();
}

void TEffectPicture::SetBitmapQuietly(const TBitmap32& picture) {
  Attach();
  FQuiet = true;
  // The flag has to drop on the failing path as well: left up, it would swallow the repaint for
  // later changes to this picture.
  try {
    FResource->SetBitmap(&picture);
  } catch (...) {
    FQuiet = false;
    throw;
  }
  FQuiet = false;
}

void TEffectPicture::GetArchiveNames(std::vector<std::string>& names) const { FResource->AddArchiveName(names); }

void TEffectPicture::Read(TXmlNode node, const std::string& name) {
  if (!node) return;
  TXmlNode child = node.NodeByName(name);
  if (!child) return;
  Attach();
  FResource->ReadResourceXml(child);
}

void TEffectPicture::Write(TXmlNode node, const std::string& name) {
  if (!node) return;
  Attach();
  FResource->WriteResourceXml(node.NodeFindOrCreate(name));
}

}  // namespace orv
