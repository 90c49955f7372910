// The program's settings: one field per key of "Orvelle.ini", holding what a first
// start uses when the file lacks the key, and the binding of all of them to a settings
// store in their fixed order (the order a new file lists them in). The program owns one;
// the main window shows and changes it, the engine's services read it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/document.h"

namespace orv {

class TOptionsManager;

struct TProgramSettings {
  // [Render]
  int32_t PrintQuality = pqDevice;
  float RenderDPI = 0;  // the document's at load time; clamped to 70..600 once read
  int32_t ResampleMethod = 0;
  bool AutoPageUpdate = true;
  // [Selection]
  int32_t MultiSelectMethod = msmSimple;
  // [View]
  int32_t HotZoneScrolling = hzsNoScroll;
  bool RenderAtScreenRes = false;
  int32_t Performance = dpMemoryOverSpeed;
  std::string Themes, Language;
  int32_t Language2 = 1033;  // the language built into the forms
  bool AutoUpdate = false;
  int32_t HUE = 0, Saturation = 0;
  bool ConnectDB = false, CMorINCH = false, ShowBleeds = false, ShowGrid = false;
  float GridSize = 0;
  bool SnapGrid = false;
  int32_t printerdefault = 0;
  float marginx = 0, marginy = 0;
  bool AdjustPrinter = false;
  // [File]: the library folders, each root and selected folder.
  std::string srphoto, spphoto, srframe, spframe, srback, spback, srmask, spmask, srclip, spclip;
  // [View] again
  int32_t ThumbnailSize = 0, ResizeWidth = 600, ResizeHeight = 400, ResizeQuality = 95;
  bool Storage = false;
  // [Paper]: the paper handling keeps its own copies, written back before a save.
  std::string PaperSizeName, PaperOrientation, PaperCustomName;
  // [CMYK]
  std::string SourceRGBProfile, DestCMYKProfile, DestPrintProfile;
  bool BlackCompensation = false;
  int32_t IntentCMYK = 0, IntentPrint = 0;
  bool EnableColorMgmt = false, IncludeProfil = false;
  // [View], registered last: the server the update check asks ("http://host:port"); empty
  // asks nothing, as no maker's address is known.
  std::string UpdateServer;
  // The print preview's printer by its queue name (printerdefault is its index when it was
  // chosen, which another queue added before it would shift); empty until one is chosen.
  std::string PrinterName;

  // Held for the run only, in no file: where the crop dialog last found a picture.
  std::string LastCropPhotoFolder;

  // Registers every key above with the store, in the file's order.
  void Bind(TOptionsManager& options);
  // Keeps what a hand-edited file may have put anywhere inside the values the program
  // knows: the enumerations, the resample method and RenderDPI (70..600; a number that
  // is none gives 300).
  void Bound();
  // Pictures are loaded at the resolution limit divided by this: 4 for "Fast, low
  // quality" down to 1 for "Superhigh (slow)".
  int ResampleDivisor() const;

  bool operator==(const TProgramSettings&) const = default;
};

}  // namespace orv
