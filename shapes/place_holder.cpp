/*
 * Assembles the parts of an empty picture spot on an owner shape. TdtpPlaceHolder applies this to
 * itself with a 12 pt memo, and InstallPlaceHolder registers a factory through which placeholders
 * can be made without naming the class.
 */
#include "shapes/place_holder.h"

#include "engine/shape_registry.h"
#include "shapes/polygon_shape.h"
#include "shapes/text_shape.h"

namespace orv {

void AddPlaceHolderParts(TdtpShape& owner, float width, float height, std::unique_ptr<TdtpTextBaseShape> text) {
  constexpr uint16_t FollowTheOwner = anSizeXProp | anSizeYProp | anLeftLock | anTopLock;  // 120
  auto sheet = std::make_unique<TdtpRectangleShape>();
  sheet->SetOutlineColor(TColorFromBits(0xFFFFFF));
  sheet->SetOutlineWidth(0);
  sheet->SetFillColor(TColorFromBits(0xFFFFFF));
  sheet->SetAnchors(FollowTheOwner);
  sheet->SetDocWidth(width);
  sheet->SetDocHeight(height);
  sheet->BuiltIn = true;
  // Read back now, because sheet is null once it has been moved into the owner, and the text box
  // below still needs the size.
  const float w = sheet->DocWidth(), h = sheet->DocHeight();
  owner.AddShape(std::move(sheet));

  text->SetText(u"Place image here");
  text->SetAlignment(2);
  text->SetAutoSize(false);
  text->SetVertAlign(1);
  text->AllowEdit = false;
  text->SetAnchors(FollowTheOwner);
  // A 40 x 30 mm sheet gives a 36 x 26 mm text box starting at 2, 2.
  text->SetDocBounds(2, 2, w - 4, h - 4);
  text->BuiltIn = true;
  // The text tells the user what to do; only the white sheet is part of the page.
  text->ScreenOnly = true;
  owner.AddShape(std::move(text));
  owner.FitToChildren();
}

TdtpPlaceHolder::TdtpPlaceHolder() {
  auto memo = std::make_unique<TdtpMemoShape>();
  memo->SetFontSizePt(12);
  AddPlaceHolderParts(*this, 40, 30, std::move(memo));
}

void InstallPlaceHolder() {
  static const bool installed = [] {
    SetPlaceHolderFactory([] { return std::make_unique<TdtpPlaceHolder>(); });
    return true;
  }();
  (void)installed;
}

}  // namespace orv
