// The recorded image-operation effect: the adjustments a user made to a bitmap shape's
// picture kept as lines of text ("RGB;10;10;10;") and replayed on every render, so the
// picture itself stays as it was. The last line is never replayed (the property frame
// keeps the operation being edited there); a line that cannot be replayed is skipped.
#pragma once

#include <memory>
#include <string>

#include "effects/effect.h"

namespace orv {

class TdtpResource;

// Replays one line onto bitmap. Raises (EConvertError, EInvalidArgument) for a field
// that is not what the operation needs or a value it cannot use; an unknown name does
// nothing.
void ReplayRecordedLine(TBitmap32& bitmap, const std::string& line);
// Every line but the last, each on its own guard; nothing for fewer than two lines.
void ReplayRecordedOperations(TBitmap32& bitmap, const std::string& text);

class TdtpImageEnEffect : public TdtpEffect {
public:
  TdtpImageEnEffect();
  ~TdtpImageEnEffect() override;
  std::string ClassName() const override { return "TdtpImageEnEffect"; }
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
  // The recorded text goes to its setter; other names to the table.
  void SetValueByName(const std::string& name, const std::string& value) override;

  // The recorded lines, UTF-8.
  const std::string& ImageEnEffect() const { return FImageEnEffect; }
  void SetImageEnEffect(const std::string& text);
  // The property frame's dialog settings, kept and saved with the effect only.
  TdtpResource& DialogParams() const { return *FDialogParams; }

private:
  std::string FImageEnEffect = "brak";
  std::unique_ptr<TdtpResource> FDialogParams;
};

}  // namespace orv
