#include "effects/cmyk_effect.h"

#include <lcms2.h>

#include "effects/effect_properties.h"
#include "platform/gfx/row_workers.h"
#include "platform/rtl/numtext.h"

namespace orv {

void TdtpCmykFunctionEffect::Apply(TBitmap32& bitmap, TDeviceContext&) {
  if (bitmap.Empty()) return;
  BeginRows();
  ParallelRows(0, bitmap.Height(), [&](int32_t row) { ApplyToRow(bitmap, row); });
}

namespace {

void LogError(cmsContext context, cmsUInt32Number, const char*) {
  if (auto* effect = static_cast<TdtpCMYKEffect*>(cmsGetContextUserData(context))) effect->ReportError();
}

}  // namespace

TdtpCMYKEffect::TdtpCMYKEffect() { SetCategory("Hidden"); }

TdtpCMYKEffect::~TdtpCMYKEffect() {
  FreeTransform();
  if (FContext) cmsDeleteContext(cmsContext(FContext));
}

void TdtpCMYKEffect::FreeTransform() {
  if (FTransform) cmsDeleteTransform(cmsHTRANSFORM(FTransform));
  FTransform = nullptr;
}

void TdtpCMYKEffect::CreateColorTransform() {
  FreeTransform();
  FError = false;
  cmsUInt32Number flags = cmsFLAGS_SOFTPROOFING;
  if (FBlackComp) flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
  const bool complete = !FSrcProfile.empty() && !FDestProfile.empty() && !FIntent.empty();
  // A text that is no number raises on every Apply, not only the first.
  const int64_t intentValue = complete ? StrToInt(FIntent) : 0;
  FTried = true;
  if (!complete) return;
  if (intentValue < 0 || intentValue > 0xFFFF) {
    FError = true;
    return;
  }
  const cmsUInt32Number intent = cmsUInt32Number(intentValue);
  if (!FContext) {
    FContext = cmsCreateContext(nullptr, this);
    if (!FContext) {
      FError = true;
      return;
    }
    cmsSetLogErrorHandlerTHR(cmsContext(FContext), LogError);
  }
  cmsContext ctx = cmsContext(FContext);
  cmsHPROFILE input = cmsOpenProfileFromFileTHR(ctx, FSrcProfile.c_str(), "r");
  cmsHPROFILE other = cmsOpenProfileFromFileTHR(ctx, (FProofing ? FSrcProfile : FDestProfile).c_str(), "r");
  cmsHPROFILE proof = FProofing ? cmsOpenProfileFromFileTHR(ctx, FDestProfile.c_str(), "r") : nullptr;
  cmsHTRANSFORM transform = nullptr;
  if (input && other && (proof || !FProofing)) {
    transform = FProofing ? cmsCreateProofingTransformTHR(ctx, input, TYPE_BGRA_8, other, TYPE_BGRA_8, proof, intent,
                                                          INTENT_PERCEPTUAL, flags)
                          : cmsCreateTransformTHR(ctx, input, TYPE_BGRA_8, other, TYPE_BGRA_8, intent, flags);
  } else {
    FError = true;
  }
  for (cmsHPROFILE p : {input, other, proof})
    if (p) cmsCloseProfile(p);
  if (!transform) FError = true;
  if (FError) {
    // Nothing half-made is kept: a failed build leaves no transform to run.
    if (transform) cmsDeleteTransform(transform);
    return;
  }
  FTransform = transform;
}

void TdtpCMYKEffect::BeginRows() {
  if (!FTried) CreateColorTransform();
}

void TdtpCMYKEffect::ApplyToRow(TBitmap32& bitmap, int32_t row) {
  if (FError || !FTransform || row < 0 || row >= bitmap.Height()) return;
  // The transform keeps no state between calls, so the workers can share it; the
  // alpha bytes are not written (no alpha copy asked), so they stay.
  TColor32* p = bitmap.ScanLine(row);
  cmsDoTransform(cmsHTRANSFORM(FTransform), p, p, cmsUInt32Number(bitmap.Width()));
}

void TdtpCMYKEffect::ReadEffectXml(TXmlNode node) {
  TdtpCmykFunctionEffect::ReadEffectXml(node);
  if (!node) return;
  FreeTransform();
  FTried = false;
  FError = false;
}

// ---- the property table -------------------------------------------------------------

// Only stored: the print and export dialogs set them, and nothing records or replays them.
const TEffectTable& TdtpCMYKEffect::Table() {
  using C = TdtpCMYKEffect;
  using R = TEffectRows;
  static const TEffectRow rows[] = {
      R::Text<&C::FSrcProfile>("srcprofile"),
      R::Text<&C::FDestProfile>("destprofile"),
      // An absent intent reads empty, which builds no transform (a new effect has "0").
      R::Text<&C::FIntent>("intentprofile"),
      R::Field<&C::FBlackComp>("blackcomp", pkBool, 0, pfNoSet),
      R::Field<&C::FProofing>("Proofing", pkBool, 1, pfNoSet),
  };
  static const TEffectTable table = MakeEffectTable(TdtpEffect::Table(), rows);
  return table;
}

}  // namespace orv
