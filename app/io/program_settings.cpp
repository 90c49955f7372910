/*
 * Ties each stored setting to a section and key, and brings loaded values back into the ranges the
 * program can use. Binding comes first, then the store's read fills the fields, and only then does
 * the range check make sense, since it works on whatever the fields hold at that moment. Fields
 * outside that check keep the value they were read with.
 */
#include "app/io/program_settings.h"

#include <algorithm>
#include <cmath>

#include "app/io/options_manager.h"

namespace orv {

// The store is handed the fields' addresses, so this object must stay where it is for as long as
// the store uses them. The section and key texts are what ties a field to existing files: change
// one and the value saved under the old text is no longer found.
void TProgramSettings::Bind(TOptionsManager& o) {
  o.RegisterInteger(&PrintQuality, "Render", "PrintQuality");
  o.RegisterSingle(&RenderDPI, "Render", "RenderDPI");
  o.RegisterInteger(&ResampleMethod, "Render", "ResampleMethod");
  o.RegisterBoolean(&AutoPageUpdate, "Render", "AutoPageUpdate");
  o.RegisterInteger(&MultiSelectMethod, "Selection", "MultiSelectMethod");
  o.RegisterInteger(&HotZoneScrolling, "View", "HotZoneScrolling");
  o.RegisterBoolean(&RenderAtScreenRes, "Render", "RenderAtScreenRes");
  o.RegisterInteger(&Performance, "Render", "Performance");
  o.RegisterString(&Themes, "View", "Themes");
  o.RegisterString(&Language, "View", "Language");
  o.RegisterInteger(&Language2, "View", "Language2");
  o.RegisterBoolean(&AutoUpdate, "View", "AutoUpdate");
  o.RegisterInteger(&HUE, "View", "HUE");
  o.RegisterInteger(&Saturation, "View", "Saturation");
  o.RegisterBoolean(&ConnectDB, "View", "ConnectDB");
  o.RegisterBoolean(&CMorINCH, "View", "CMorINCH");
  o.RegisterBoolean(&ShowBleeds, "View", "ShowBleeds");
  o.RegisterBoolean(&ShowGrid, "View", "ShowGrid");
  o.RegisterSingle(&GridSize, "View", "GridSize");
  o.RegisterBoolean(&SnapGrid, "View", "SnapGrid");
  o.RegisterInteger(&printerdefault, "View", "printerdefault");
  o.RegisterSingle(&marginx, "View", "marginx");
  o.RegisterSingle(&marginy, "View", "marginy");
  o.RegisterBoolean(&AdjustPrinter, "View", "AdjustPrinter");
  o.RegisterString(&srphoto, "File", "srphoto");
  o.RegisterString(&spphoto, "File", "spphoto");
  o.RegisterString(&srframe, "File", "srframe");
  o.RegisterString(&spframe, "File", "spframe");
  o.RegisterString(&srback, "File", "srback");
  o.RegisterString(&spback, "File", "spback");
  o.RegisterString(&srmask, "File", "srmask");
  o.RegisterString(&spmask, "File", "spmask");
  o.RegisterString(&srclip, "File", "srclip");
  o.RegisterString(&spclip, "File", "spclip");
  o.RegisterInteger(&ThumbnailSize, "View", "ThumbnailSize");
  o.RegisterInteger(&ResizeWidth, "View", "ResizeWidth");
  o.RegisterInteger(&ResizeHeight, "View", "ResizeHeight");
  o.RegisterInteger(&ResizeQuality, "View", "ResizeQuality");
  o.RegisterBoolean(&Storage, "View", "Storage");
  o.RegisterString(&PaperSizeName, "Paper", "PaperSizeName");
  o.RegisterString(&PaperOrientation, "Paper", "PaperOrientation");
  o.RegisterString(&PaperCustomName, "Paper", "PaperCustomName");
  o.RegisterString(&SourceRGBProfile, "CMYK", "SourceRGBProfile");
  o.RegisterString(&DestCMYKProfile, "CMYK", "DestCMYKProfile");
  o.RegisterString(&DestPrintProfile, "CMYK", "DestPrintProfile");
  o.RegisterBoolean(&BlackCompensation, "CMYK", "BlackCompensation");
  o.RegisterInteger(&IntentCMYK, "CMYK", "IntentCMYK");
  o.RegisterInteger(&IntentPrint, "CMYK", "IntentPrint");
  o.RegisterBoolean(&EnableColorMgmt, "CMYK", "EnableColorMgmt");
  o.RegisterBoolean(&IncludeProfil, "CMYK", "IncludeProfil");
  o.RegisterString(&UpdateServer, "View", "UpdateServer");
  o.RegisterString(&PrinterName, "View", "PrinterName");
}

// Each clamp relies on its two enumerators being the lowest and highest of their kind; a new value
// outside that pair would be forced back to the nearer end.
void TProgramSettings::Bound() {
  PrintQuality = std::clamp<int32_t>(PrintQuality, pqLow, pqDevice);
  MultiSelectMethod = std::clamp<int32_t>(MultiSelectMethod, msmCtrl, msmSimple);
  HotZoneScrolling = std::clamp<int32_t>(HotZoneScrolling, hzsNoScroll, hzsWhenMouseDown);
  Performance = std::clamp<int32_t>(Performance, dpMemoryOverSpeed, dpSpeedOverMemory);
  ResampleMethod = std::clamp<int32_t>(ResampleMethod, 0, 3);
  // Finiteness is tested first because clamp would let a NaN through unchanged. An infinity also
  // gives 300, not 600, while the field's initial 0 becomes 70.
  RenderDPI = std::isfinite(RenderDPI) ? std::clamp(RenderDPI, 70.0f, 600.0f) : 300.0f;
}

// Method 0 gives 4 and method 3 gives 1. Clamping again here keeps the result within 1 to 4, so
// never a zero divisor, even when the range check has not run.
int TProgramSettings::ResampleDivisor() const { return 4 - std::clamp<int32_t>(ResampleMethod, 0, 3); }

}  // namespace orv
