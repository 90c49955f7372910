// Any bytes as the XML of an embedded image resource: read, decoded, edited and
// written again. Resources naming an external file or an archive stream are skipped,
// so that the run never reads the host's files.
#include <cstdint>
#include <string>

#include "engine/resources/bitmap_resource.h"
#include "engine/io/xml_factory.h"

namespace orv::fuzz {

void FuzzResourceXml(const uint8_t* data, size_t size) {
  auto xml = CreateXmlDocument("Resource");
  try {
    xml->ReadFromString(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const Exception&) {
    return;
  }
  const std::string storage = xml->Root().ReadString("Storage", "");
  if (storage == "External" || storage == "Archive") return;
  TdtpBitmapResource resource;
  try {
    resource.ReadResourceXml(xml->Root());
    TdtpBitmapAccess bitmap = resource.Bitmap();
    if (bitmap && bitmap->Width() > 0) {
      bitmap->SetPixel(0, 0, 0x80FF0000);
      bitmap.Release();
      resource.Changed();
    }
    auto out = CreateXmlDocument("Resource");
    resource.WriteResourceXml(out->Root());
  } catch (const Exception&) {
  }
}

}  // namespace orv::fuzz
