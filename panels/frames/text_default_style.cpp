/*
 * Keeps one font and size for the whole run in a static built on first use, and copies both into
 * shapes that are texts.
 */
#include "panels/frames/text_default_style.h"

#include "shapes/text_base_shape.h"

namespace orv {

TTextRunDefaults& TextRunDefaults() {
  static TTextRunDefaults defaults;
  return defaults;
}

void ApplyDefaultTextStyle(TdtpShape* shape) {
  auto* text = dynamic_cast<TdtpTextBaseShape*>(shape);
  if (!text) return;
  const TTextRunDefaults& d = TextRunDefaults();
  text->SetFontName(d.DefaultTextFontName);
  text->SetFontSizePt(d.DefaultTextFontSize);
}

}  // namespace orv
