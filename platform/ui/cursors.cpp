/*
 * Looks up a document cursor's name in a table that must stay in descending cursor order.
 */
#include "platform/ui/cursors.h"

namespace orv {

const char* DocumentCursorName(TCursor c) {
  static const char* const names[] = {
      "ROTATION", "SIZECOPY", "CRDTPCROSS", "CRDTPCROSSLINE", "CRDTPCROSSARROW", "CRDTPCROSSRECTANGLE",
      "CRDTPCROSSELLIPSE", "CRDTPCROSSTEXT", "CRDTPCROSSIMAGE", "CRDTPHORIZGUIDE", "CRDTPVERTGUIDE"};
  if (c > crDtpRotation || c < crDtpVertGuide) return nullptr;
  // Numbers count down, so -30 gives index 0 and -40 gives 10, the last entry.
  return names[crDtpRotation - c];
}

}  // namespace orv
