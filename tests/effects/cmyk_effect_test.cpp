// The CMYK proof effect with LittleCMS for real: no profiles, proofing against itself,
// the printer profile against the library's own tool, and every way a transform fails.
#include "effects/cmyk_effect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/io/xml_factory.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/tiff_codec.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/exception.h"
#include "tests/support/compare.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

const std::string kIcc = "/usr/share/color/icc/ghostscript/";
const std::string kSrgb = kIcc + "srgb.icc";
const std::string kCmyk = kIcc + "default_cmyk.icc";

// The profiles belong to the system and not to the tests, so tests that need them skip themselves
// where either file is missing.
bool HaveProfiles() { return std::filesystem::exists(kSrgb) && std::filesystem::exists(kCmyk); }

// Alpha is (7x + y) mod 256 over the unchanged colour bits: at x = 40, y = 10 it is 290 - 256 =
// 34.
void Photo(TBitmap32& b, int w = 96, int h = 64) {
  test::MakePhotoLike(b, w, h, 2);
  for (int y = 0; y < h; ++y)  // alpha of every value, to see that it is kept
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, (b.Pixel(x, y) & 0xFFFFFF) | (TColor32((x * 7 + y) % 256) << 24));
}

void Render(TdtpEffect& e, TBitmap32& b) {
  TDeviceContext d;
  e.Apply(b, d);
}

// Intent and black point compensation keep the effect's start values. Set anything else before the
// first Render, since a transform once made is kept.
std::unique_ptr<TdtpCMYKEffect> Proof(const std::string& src, const std::string& dst, bool proofing = true) {
  auto e = std::make_unique<TdtpCMYKEffect>();
  e->SetSrcProfile(src);
  e->SetDestProfile(dst);
  e->SetProofing(proofing);
  return e;
}

TEST(CmykEffect, NoProfilesNoChange) {
  TBitmap32 b, copy;
  Photo(b);
  copy.Assign(b);
  TdtpCMYKEffect e;
  EXPECT_EQ(e.Category(), "Hidden");
  EXPECT_EQ(e.IntentProfile(), "0");
  Render(e, b);
  EXPECT_TRUE(test::SamePixels(b, copy));
  EXPECT_FALSE(e.HasTransform());
}

TEST(CmykEffect, SrgbProofedAgainstItselfIsNearlyTheSameAndKeepsAlpha) {
  if (!HaveProfiles()) GTEST_SKIP() << "no ICC profiles";
  TBitmap32 b, copy;
  Photo(b);
  copy.Assign(b);
  auto e = Proof(kSrgb, kSrgb);
  Render(*e, b);
  EXPECT_TRUE(e->HasTransform());
  // A step of 1 allows for rounding on the way through the profile and back. Alpha gets no such
  // allowance and is compared exactly below.
  EXPECT_LE(test::MaxChannelDifference(b, copy, false), 1);
  for (int64_t i = 0; i < b.PixelCount(); ++i) ASSERT_EQ(AlphaComponent(b.Bits()[i]), AlphaComponent(copy.Bits()[i]));
}

TEST(CmykEffect, PrinterProofMatchesTheLibrarysOwnToolOnAnyWorkerCount) {
  // tificc is the TIFF converter that comes with LittleCMS. The shell looks for it only when the
  // profiles are there, and a nonzero status skips the test.
  if (!HaveProfiles() || std::system("command -v tificc >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tificc";
  test::TempDir dir;
  TBitmap32 b;
  test::MakePhotoLike(b, 120, 80, 5);
  std::vector<uint8_t> tiff;
  imaging::EncodeTiff(b, tiff);
  const std::string in = dir.File("in.tif"), out = dir.File("out.tif");
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), std::streamsize(tiff.size()));
  // sRGB in and out with the CMYK profile as the proof between them, the same chain that
  // Proof(kSrgb, kCmyk) sets up, so the two pictures are comparable.
  const std::string cmd = "tificc -i" + kSrgb + " -o" + kSrgb + " -t0 -m0 -p" + kCmyk + " " + in + " " + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  TBitmap32 peer;
  DecodeImageFile(out, peer);
  for (int workers : {1, 8}) {
    TRowWorkerCountScope scope(workers);
    TBitmap32 ours;
    ours.Assign(b);
    // A new effect for each worker count, so the transform is built afresh and not carried over
    // from the first round.
    auto e = Proof(kSrgb, kCmyk);
    Render(*e, ours);
    EXPECT_LE(test::MaxChannelDifference(ours, peer, false), 1) << workers;
    EXPECT_GT(test::MaxChannelDifference(ours, b, false), 3);  // the proof does change colours
  }
}

TEST(CmykEffect, FailuresChangeNothingAndStayWithTheirEffect) {
  if (!HaveProfiles()) GTEST_SKIP() << "no ICC profiles";
  TBitmap32 b, copy;
  Photo(b);
  copy.Assign(b);
  auto missing = Proof(kSrgb, "/nonexistent/printer.icc");
  auto direct = Proof(kSrgb, kCmyk, false);  // a CMYK output cannot be written as BGRA
  auto badIntent = Proof(kSrgb, kCmyk);
  // 77 is a number but no intent LittleCMS knows, so it fails while the transform is made. Text
  // that is not a number raises instead, as a later test shows.
  badIntent->SetIntentProfile("77");
  for (TdtpCMYKEffect* e : {missing.get(), direct.get(), badIntent.get()}) {
    TBitmap32 t;
    // Each failing effect works on its own copy, which keeps b unproofed for the good effect
    // further down.
    t.Assign(b);
    Render(*e, t);
    EXPECT_TRUE(test::SamePixels(t, copy)) << e->DestProfile();
    EXPECT_FALSE(e->HasTransform());
    // Failed tells these from an effect without profiles, which has no transform either.
    EXPECT_TRUE(e->Failed());
  }
  // Another effect still proofs after the failures.
  auto good = Proof(kSrgb, kCmyk);
  Render(*good, b);
  EXPECT_GT(test::MaxChannelDifference(b, copy, false), 3);
  Render(*missing, b);  // and the failed one does not start working, nor crash
  EXPECT_FALSE(missing->HasTransform());
}

TEST(CmykEffect, SettersOnlyStoreAndANonNumericIntentRaises) {
  if (!HaveProfiles()) GTEST_SKIP() << "no ICC profiles";
  TBitmap32 b, first, second;
  Photo(b);
  first.Assign(b);
  second.Assign(b);
  auto e = Proof(kSrgb, kCmyk);
  Render(*e, first);
  // The second rendering equals the first although the destination is now sRGB. To proof with
  // another profile, make a new effect.
  e->SetDestProfile(kSrgb);  // a rendered effect keeps its transform
  Render(*e, second);
  EXPECT_TRUE(test::SamePixels(first, second));

  auto bad = Proof(kSrgb, kCmyk);
  bad->SetIntentProfile("perceptual");
  // The setter accepts the text and rendering parses it. The second call must raise again: the
  // error is not remembered as a failure that later renderings pass over quietly.
  EXPECT_THROW(Render(*bad, b), EConvertError);
  EXPECT_THROW(Render(*bad, b), EConvertError);
}

TEST(CmykEffect, XmlAndDefaults) {
  TdtpCMYKEffect e;
  e.SetSrcProfile("a.icc");
  e.SetDestProfile("b.icc");
  // Intent, black point and proofing all differ from what an empty element gives below, so a value
  // lost in writing or reading would show.
  e.SetIntentProfile("1");
  e.SetBlackComp(true);
  e.SetProofing(false);
  auto xml = CreateXmlDocument("effect");
  e.WriteEffectXml(xml->Root());
  TdtpCMYKEffect r;
  r.ReadEffectXml(xml->Root());
  EXPECT_EQ(r.SrcProfile(), "a.icc");
  EXPECT_EQ(r.DestProfile(), "b.icc");
  EXPECT_EQ(r.IntentProfile(), "1");
  EXPECT_TRUE(r.BlackComp());
  EXPECT_FALSE(r.Proofing());

  auto bare = CreateXmlDocument("effect");
  TdtpCMYKEffect d;
  d.ReadEffectXml(bare->Root());
  EXPECT_TRUE(d.Proofing());
  EXPECT_FALSE(d.BlackComp());
  // Reading replaces the intent even when the element has none: a new effect starts with "0", and
  // after an empty element it is the empty string.
  EXPECT_EQ(d.IntentProfile(), "");
}

}  // namespace
}  // namespace orv
