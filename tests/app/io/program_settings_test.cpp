/*
 * Checks how the program's settings travel to and from an ini file. Bind ties the fields to keys
 * in a TOptionsManager, which then saves from those fields or loads into them; Bound runs after a
 * load and pulls numbers into their usable range. The tests cover the exact text of a first save,
 * a save and load into a second object, and files holding numbers out of range. Each works in a
 * temporary folder of its own.
 */
#include "app/io/program_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/io/options_manager.h"
#include "platform/rtl/ini_file.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace orv {

// What a first start writes, key for key: the order of the keys is the order of the
// file, and the sections come in the order their first key was bound.
TEST(ProgramSettings, AFirstStartWritesEveryKeyInOrder) {
  test::TempDir dir;
  TProgramSettings s;
  // Only these two fields are set here; the other values in the expected text are the defaults, so
  // changing a default changes that text.
  s.RenderDPI = 300;
  s.Themes = "Topaz";
  TOptionsManager o;
  s.Bind(o);
  // 6 keys in Render, 1 in Selection, 24 in View, 10 in File, 3 in Paper and 8 in CMYK. A new key
  // changes this count and the text below.
  EXPECT_EQ(o.Count(), 52);
  o.SaveToIniFile(dir.File("Orvelle.ini"));
  // Flags are written as 0 or 1, an empty string keeps its key with nothing after the equals sign,
  // and a blank line follows each section, the last one too.
  EXPECT_EQ(test::ReadFileText(dir.File("Orvelle.ini")),
            "[Render]\nPrintQuality=3\nRenderDPI=300\nResampleMethod=0\nAutoPageUpdate=1\nRenderAtScreenRes=0\n"
            "Performance=0\n\n"
            "[Selection]\nMultiSelectMethod=1\n\n"
            "[View]\nHotZoneScrolling=0\nThemes=Topaz\nLanguage=\nLanguage2=1033\nAutoUpdate=0\nHUE=0\n"
            "Saturation=0\nConnectDB=0\nCMorINCH=0\nShowBleeds=0\nShowGrid=0\nGridSize=0\nSnapGrid=0\n"
            "printerdefault=0\nmarginx=0\nmarginy=0\nAdjustPrinter=0\nThumbnailSize=0\nResizeWidth=600\n"
            "ResizeHeight=400\nResizeQuality=95\nStorage=0\nUpdateServer=\nPrinterName=\n\n"
            "[File]\nsrphoto=\nspphoto=\nsrframe=\nspframe=\nsrback=\nspback=\nsrmask=\nspmask=\nsrclip=\nspclip=\n\n"
            "[Paper]\nPaperSizeName=\nPaperOrientation=\nPaperCustomName=\n\n"
            "[CMYK]\nSourceRGBProfile=\nDestCMYKProfile=\nDestPrintProfile=\nBlackCompensation=0\nIntentCMYK=0\n"
            "IntentPrint=0\nEnableColorMgmt=0\nIncludeProfil=0\n\n");
}

// Every field away from its default survives a save and a load into fresh settings,
// so no key is bound to the wrong field or with the wrong type.
TEST(ProgramSettings, EveryFieldRoundTrips) {
  test::TempDir dir;
  TProgramSettings s;
  s.PrintQuality = 1; s.RenderDPI = 450.5f; s.ResampleMethod = 2; s.AutoPageUpdate = false;
  s.MultiSelectMethod = 0; s.HotZoneScrolling = 2; s.RenderAtScreenRes = true; s.Performance = 1;
  s.Themes = "Graphite"; s.Language = "Polish (Poland)"; s.Language2 = 1045; s.AutoUpdate = true;
  s.HUE = 120; s.Saturation = -30; s.ConnectDB = true; s.CMorINCH = true; s.ShowBleeds = true; s.ShowGrid = true;
  s.GridSize = 2.5f; s.SnapGrid = true; s.printerdefault = 3; s.marginx = 1.25f; s.marginy = -0.5f;
  s.AdjustPrinter = true;
  s.srphoto = "/p/"; s.spphoto = "/p/a/"; s.srframe = "/f/"; s.spframe = "/f/a/"; s.srback = "/b/";
  s.spback = "/b/a/"; s.srmask = "/m/"; s.spmask = "/m/a/"; s.srclip = "/c/"; s.spclip = "/c/zażółć/";
  s.ThumbnailSize = 40; s.ResizeWidth = 800; s.ResizeHeight = 500; s.ResizeQuality = 80; s.Storage = true;
  s.PaperSizeName = "sformat7"; s.PaperOrientation = "sori2"; s.PaperCustomName = "Card";
  // These values hold an equals sign themselves, so a line has to be split at its first one only.
  s.SourceRGBProfile = "sRGB=/x.icc"; s.DestCMYKProfile = "Coated=/y.icc"; s.DestPrintProfile = "P=/z.icc";
  s.BlackCompensation = true; s.IntentCMYK = 2; s.IntentPrint = 3; s.EnableColorMgmt = true; s.IncludeProfil = true;
  s.UpdateServer = "http://127.0.0.1:8080";
  s.PrinterName = "Büro/duplex";
  {
    TOptionsManager o;
    s.Bind(o);
    o.SaveToIniFile(dir.File("Orvelle.ini"));
  }
  TProgramSettings back;
  TOptionsManager o;
  // The load reaches the fields through the bindings, so Bind has to come first.
  back.Bind(o);
  o.LoadFromIniFile(dir.File("Orvelle.ini"));
  EXPECT_TRUE(back == s);
  EXPECT_EQ(back.spclip, "/c/zażółć/");
  EXPECT_EQ(back.marginy, -0.5f);
}

// A hand-edited file may hold any number: what the program cannot use is brought back
// inside what it can.
TEST(ProgramSettings, BoundKeepsHandEditedNumbersInRange) {
  // A number out of range goes to the nearest end, not to the default: a RenderDPI of 1000 becomes
  // 600 and 12 becomes 70. The divisor is checked after that and falls as the method rises:
  // ResampleMethod 7 becomes 3 and gives 1, -2 becomes 0 and gives 4.
  struct Case { const char* file; int print, multi, hot, perf, resample, divisor; float dpi; } cases[] = {
    {"[Render]\nPrintQuality=9\nRenderDPI=1000\nResampleMethod=7\nPerformance=-1\n"
     "[Selection]\nMultiSelectMethod=5\n[View]\nHotZoneScrolling=-3\n", pqDevice, msmSimple, hzsNoScroll,
     dpMemoryOverSpeed, 3, 1, 600},
    {"[Render]\nPrintQuality=-1\nRenderDPI=12\nResampleMethod=-2\nPerformance=4\n"
     "[Selection]\nMultiSelectMethod=-1\n[View]\nHotZoneScrolling=9\n", pqLow, msmCtrl, hzsWhenMouseDown,
     dpSpeedOverMemory, 0, 4, 70},
    // Past what a float holds: no number at all.
    {"[Render]\nRenderDPI=1e39\nResampleMethod=1\n", pqDevice, msmSimple, hzsNoScroll, dpMemoryOverSpeed, 1, 3, 300},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(dir.File("Orvelle.ini")) << c.file;
    TProgramSettings s;
    // Differs from each expected dpi, so the 300 of the last case cannot be a value left over from
    // here.
    s.RenderDPI = 150;
    TOptionsManager o;
    s.Bind(o);
    o.LoadFromIniFile(dir.File("Orvelle.ini"));
    s.Bound();
    EXPECT_EQ(s.PrintQuality, c.print) << c.file;
    EXPECT_EQ(s.MultiSelectMethod, c.multi) << c.file;
    EXPECT_EQ(s.HotZoneScrolling, c.hot) << c.file;
    EXPECT_EQ(s.Performance, c.perf) << c.file;
    EXPECT_EQ(s.ResampleMethod, c.resample) << c.file;
    EXPECT_EQ(s.ResampleDivisor(), c.divisor) << c.file;
    EXPECT_EQ(s.RenderDPI, c.dpi) << c.file;
  }
  TProgramSettings s;
  // NaN compares false with both ends of a range, so a plain clamp would let it through; it needs
  // the fallback of 300.
  s.RenderDPI = std::nanf("");
  s.Bound();
  EXPECT_EQ(s.RenderDPI, 300);
}

}  // namespace orv
