// The picture an effect shows (a frame picture, a texture): an image resource owned by
// the effect, reached through the owner shape's document, whose changes repaint the
// shape, and whose storage stream the effect reports, so that a paste or an undo blob
// carries the picture along.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/bitmap_resource.h"
#include "platform/xml/xml.h"

namespace orv {

class TdtpEffect;

class TEffectPicture {
public:
  explicit TEffectPicture(TdtpEffect& owner);
  ~TEffectPicture();
  TEffectPicture(const TEffectPicture&) = delete;
  TEffectPicture& operator=(const TEffectPicture&) = delete;

  TdtpBitmapResource& Resource();
  // The decoded picture, held for as long as the access lives; empty without bytes.
  TdtpBitmapAccess Bitmap();
  // Puts picture into the resource without the repaint a change asks for: what an
  // effect does in the middle of drawing the shape.
  void SetBitmapQuietly(const TBitmap32& picture);
  void GetArchiveNames(std::vector<std::string>& names) const;
  // The resource reads itself from the child element name (nothing when it is
  // absent) and writes itself into it.
  void Read(TXmlNode node, const std::string& name);
  void Write(TXmlNode node, const std::string& name);

private:
  // The document the resource's archived bytes live in is the owner shape's.
  void Attach() const;

  TdtpEffect& FOwner;
  bool FQuiet = false;
  std::unique_ptr<TdtpBitmapResource> FResource;
};

}  // namespace orv
