/*
 * Links an effect to its owner shape and to its property table. Reading, writing and undo replay
 * go through the virtual Properties(), so a derived class takes part by answering its own table.
 * Repaints, undo records and kept pictures go through FShape; without an owner the notifications
 * do nothing and the queries answer -1, false or nullptr.
 */
#include "effects/effect.h"

#include "effects/effect_properties.h"
#include "effects/effect_shape.h"
#include "engine/io/xml_factory.h"
#include "engine/undo.h"

namespace orv {

TdtpEffect::TdtpEffect() = default;

TdtpEffect::~TdtpEffect() = default;

// Copies by writing the source to a temporary XML document and reading it back, so only what the
// XML holds is taken over; the base writes neither the owner nor the category. The const_cast is
// there because WriteEffectXml is not const.
void TdtpEffect::Assign(const TdtpEffect& source) {
  if (&source == this) return;
  auto xml = CreateXmlDocument("effect");
  const_cast<TdtpEffect&>(source).WriteEffectXml(xml->Root());
  ReadEffectXml(xml->Root());
}

void TdtpEffect::InvalidateShape() {
  if (FShape) FShape->Invalidate();
}

void TdtpEffect::UpdateShape() {
  if (FShape) FShape->UpdateShape();
}

void TdtpEffect::SetValueByName(const std::string& name, const std::string& value) {
  SetTableValueByName(Properties(), *this, name, value);
}

std::string TdtpEffect::GetEffectName() const {
  const std::string name = ClassName();
  if (name == "TdtpBrightContrEffect") return "Brightness/Contrast";
  if (name == "TdtpHSLAdjustEffect") return "HSL Adjustment";
  if (name == "TdtpAccentEffect") return "Color Accent";
  // Drops 4 characters in front and 6 behind: the 16 of "TdtpShadowEffect" leave "Shadow". A name
  // of 10 characters or fewer gives an empty text.
  return name.size() > 10 ? name.substr(4, name.size() - 10) : std::string();
}

void TdtpEffect::ReadEffectXml(TXmlNode node) { ReadTableXml(Properties(), *this, node); }

void TdtpEffect::WriteEffectXml(TXmlNode node) {
  if (!node) return;
  node.WriteString("ClassName", ClassName());
  WriteTableXml(Properties(), *this, node);
}

void TdtpEffect::AddPropertyUndo(const std::string& propName, const std::string& oldValue) {
  if (FShape) FShape->AddEffectUndo(ckEffectChanged, this, oldValue, propName, GetIndex());
}

void TdtpEffect::Changed() {
  // Derived values come first, so that the shape updates and reports with them already matching
  // the new parameters.
  Prepare();
  UpdateShape();
  if (FShape) FShape->Changed();
}

int TdtpEffect::GetIndex() const { return FShape ? FShape->IndexOfEffect(this) : -1; }

void TdtpEffect::MergeNextUndo() {
  if (FShape) FShape->MergeNextUndo();
}

void TdtpEffect::SetEnabled(bool value) {
  // Whether the shape needs its bitmap pass at all changes with it.
  SetProperty(FEnabled, value, [this] { UpdateShape(); });
}

void TdtpEffect::SetSource(int32_t value) { SetProperty(FSource, value); }

bool TdtpEffect::KeepOutput() const { return FShape && FShape->KeepsOutputOf(FShape->IndexOfEffect(this)); }

const TBitmap32* TdtpEffect::KeptOutput() const {
  return FShape ? FShape->KeptOutputOf(FShape->IndexOfEffect(this)) : nullptr;
}

const TBitmap32* TdtpEffect::SourceBitmap(const TBitmap32& running) const {
  // Tested before the owner, so an effect without a shape can still read the running bitmap.
  if (FSource == srcRunning) return &running;
  if (!FShape) return nullptr;
  if (FSource == srcOriginal) return FShape->OriginalBitmap();
  // Any other value is taken as a position in the chain.
  return FShape->KeptOutputOf(FSource);
}

// ---- the property table -------------------------------------------------------------

const TEffectTable& TdtpEffect::Table() {
  using C = TdtpEffect;
  static const TEffectRow rows[] = {
      EffectRow<&C::FEnabled, &C::SetEnabled>("Enabled", pkBool, 0, pfRecorded),
      EffectRow<&C::FSource, &C::SetSource>("Source", pkInt, srcRunning, pfRecorded),
  };
  static const TEffectTable table{"", nullptr, rows};
  return table;
}

}  // namespace orv
