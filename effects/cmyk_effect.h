// The CMYK proof effect: every row of a shape's bitmap through a LittleCMS 2 colour
// transform made from two ICC profile files, by default a soft proof from the source
// profile back to itself through the destination (printer) profile. The print and CMYK
// export dialogs add one, hidden from the editors, to each shape.
#pragma once

#include <string>

#include "effects/effect.h"

namespace orv {

// Runs ApplyToRow for every row; the rows may be split over the row workers, so an
// ApplyToRow must write its own row only.
class TdtpCmykFunctionEffect : public TdtpEffect {
public:
  std::string ClassName() const override { return "TdtpCmykFunctionEffect"; }
  void Apply(TBitmap32& bitmap, TDeviceContext& device) override;
  virtual void ApplyToRow(TBitmap32& /*bitmap*/, int32_t /*row*/) {}
  // Called once per Apply in the calling thread before any row.
  virtual void BeginRows() {}
};

class TdtpCMYKEffect : public TdtpCmykFunctionEffect {
public:
  TdtpCMYKEffect();
  ~TdtpCMYKEffect() override;  // frees the transform and the LittleCMS context
  std::string ClassName() const override { return "TdtpCMYKEffect"; }
  static const TEffectTable& Table();
  const TEffectTable& Properties() const override { return Table(); }
  void BeginRows() override;
  void ApplyToRow(TBitmap32& bitmap, int32_t row) override;
  // The table's rows; the settings read are tried afresh at the next render.
  void ReadEffectXml(TXmlNode node) override;

  // Builds the transform from the stored settings: none when a name or the intent is
  // empty, or when LittleCMS reports an error (a missing or unreadable profile, a
  // combination it cannot do), which this effect alone then remembers. Raises
  // EConvertError for an intent that is not a number.
  void CreateColorTransform();
  bool HasTransform() const { return FTransform != nullptr; }
  bool Failed() const { return FError; }

  // Only store: an effect that has rendered keeps its transform.
  void SetIntentProfile(const std::string& text) { FIntent = text; }
  void SetSrcProfile(const std::string& fileName) { FSrcProfile = fileName; }
  void SetDestProfile(const std::string& fileName) { FDestProfile = fileName; }
  void SetBlackComp(bool value) { FBlackComp = value; }
  void SetProofing(bool value) { FProofing = value; }
  const std::string& IntentProfile() const { return FIntent; }
  const std::string& SrcProfile() const { return FSrcProfile; }
  const std::string& DestProfile() const { return FDestProfile; }
  bool BlackComp() const { return FBlackComp; }
  bool Proofing() const { return FProofing; }

  // Set from LittleCMS's error handler, which knows the effect through its context.
  void ReportError() { FError = true; }

private:
  void FreeTransform();

  void* FContext = nullptr;    // cmsContext: one per effect, so errors stay with it
  void* FTransform = nullptr;  // cmsHTRANSFORM
  bool FTried = false;         // CreateColorTransform ran since the effect was made or read
  bool FError = false;
  std::string FIntent = "0";
  std::string FSrcProfile;
  std::string FDestProfile;
  bool FBlackComp = false;
  bool FProofing = true;
};

}  // namespace orv
