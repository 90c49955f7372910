// The placeholder a shape shows inside itself to mark an empty spot for a picture: a
// white 40 x 30 mm rectangle with the centred text "Place image here". It is a built-in
// child, made by the shape base through the maker installed here, and no registered
// class: a stored one reads back as the registry's fallback.
#pragma once

#include <memory>
#include <string>

#include "shapes/group_shape.h"

namespace orv {

class TdtpTextBaseShape;

class TdtpPlaceHolder : public TdtpGroupShape {
public:
  TdtpPlaceHolder();
  std::string ClassName() const override { return "TdtpPlaceHolder"; }
};

// Installs the maker of TdtpPlaceHolder for AddPlaceHolder; once, however often called.
void InstallPlaceHolder();

// The two built-in parts of an empty picture spot, added to owner: a white width x
// height mm rectangle and text (its font already chosen) saying "Place image here",
// centred 2 mm inside it; both follow owner's size, and owner then fits them. The text
// is an editing aid, drawn on the screen only: an output shows the white sheet alone.
void AddPlaceHolderParts(TdtpShape& owner, float width, float height, std::unique_ptr<TdtpTextBaseShape> text);

}  // namespace orv
