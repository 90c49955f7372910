// Plain bitmap shapes turned into crop bitmaps, so that every photo on a page can be
// cropped: the application calls it right after it put a plain bitmap on a page (a
// pasted picture, a file dropped on a page's thumbnail).
#pragma once

namespace orv {

class TdtpDocument;

// Every top-level shape of exactly the plain bitmap class, on every page, becomes a
// crop bitmap at the same index showing its whole picture in the same rectangle. Snap,
// projective and crop bitmaps and shapes inside groups stay. The removals and
// insertions are recorded when the document's undo is on: the caller groups them. A
// shape whose picture does not decode stays as it is; nothing raises for it.
void ConvertBitmapShapesToCropBitmaps(TdtpDocument& document);

}  // namespace orv
