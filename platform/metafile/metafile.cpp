#include "platform/metafile/metafile.h"

namespace orv {

TMetafile TMetafile::Decode(const uint8_t* data, size_t size) {
  (void)data;
  (void)size;
  throw EMetafileError("Metafile reading is not there yet");
}

TFloatPoint TMetafile::SizeInPixels(double) const { return {}; }
TFloatRect TMetafile::PlayFrame() const { return {}; }
void TMetafile::DecodeEmf() {}
void TMetafile::DecodeWmf(size_t) {}

}  // namespace orv
