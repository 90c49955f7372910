// The XML every effect kind writes, held byte for byte against tests/golden/effects/
// effect_xml.txt: a new effect of each kind, one read from an empty element, and one
// read from each effect blob seed and each effect of the shape XML seeds. The XML is
// what documents, styles and undo records keep, so any change to it shows here first
// (ORVELLE_UPDATE_GOLDEN=1 writes the file again).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "effects/effect_blob.h"
#include "effects/effect_defaults.h"
#include "effects/effect_registry.h"
#include "engine/io/xml_factory.h"
#include "platform/rtl/exception.h"
#include "tests/support/effects/effects.h"
#include "tests/support/files.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

std::string XmlOf(TdtpEffect& effect) {
  auto xml = CreateXmlDocument("effect");
  effect.WriteEffectXml(xml->Root());
  return xml->WriteToString();
}

// The effect elements of a shape's XML: every element whose ClassName names an effect kind.
void CollectEffects(TXmlNode node, std::vector<TXmlNode>& out) {
  for (TXmlNode child : node.Children()) {
    const std::string name = child.ReadString("ClassName", "");
    if (!name.empty() && FindEffectClass(name)->ClassName == name && name != "TdtpEffect") out.push_back(child);
    CollectEffects(child, out);
  }
}

std::vector<fs::path> Seeds(const std::string& corpus) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(fs::path(ORVELLE_GOLDEN) / ".." / "fuzz" / "corpus" / corpus))
    if (entry.is_regular_file()) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::string Dump() {
  SetDefaultValues();
  std::ostringstream out;
  auto section = [&](const std::string& title, const std::function<std::string()>& xml) {
    out << "== " << title << "\n";
    try {
      out << xml();
    } catch (const Exception& e) {
      out << "raises: " << e.what() << "\n";
    }
  };
  for (const TEffectClassHolder& h : RegisteredEffectClasses()) {
    // Other tests of this program register classes of their own while they run.
    if (h.Name.rfind("TdtpOrdered", 0) == 0) continue;
    section("new " + h.Name, [&] { return XmlOf(*h.Class->Create()); });
    section("empty " + h.Name, [&] {
      auto effect = h.Class->Create();
      auto xml = CreateXmlDocument("effect");
      effect->ReadEffectXml(xml->Root());
      return XmlOf(*effect);
    });
  }
  for (const fs::path& seed : Seeds("effect_blob_fuzz")) {
    section("blob " + seed.filename().string(), [&] {
      const std::string bytes = test::ReadFileText(seed.string());
      std::string name;
      if (const size_t at = bytes.find("<ClassName>"); at != std::string::npos)
        name = bytes.substr(at + 11, bytes.find('<', at + 11) - at - 11);
      test::TEffectDocument doc;
      TdtpEffect* effect = doc.Shape->AddEffectOfClass(FindEffectClass(name), true);
      LoadEffectFromBlob(*effect, bytes.substr(std::min<size_t>(1, bytes.size())));
      return XmlOf(*effect);
    });
  }
  for (const fs::path& seed : Seeds("shape_xml_fuzz")) {
    auto doc = CreateXmlDocument("shape");
    try {
      doc->ReadFromString(test::ReadFileText(seed.string()));
    } catch (const Exception&) {
      continue;
    }
    std::vector<TXmlNode> effects;
    CollectEffects(doc->Root(), effects);
    for (size_t i = 0; i < effects.size(); ++i)
      section("shape " + seed.filename().string() + " #" + std::to_string(i), [&] {
        auto effect = CreateEffectOfClass(effects[i].ReadString("ClassName", ""));
        effect->ReadEffectXml(effects[i]);
        return XmlOf(*effect);
      });
  }
  SetDefaultValues();
  return out.str();
}

TEST(EffectXmlGolden, EveryKindAndSeedWritesTheStoredXml) {
  test::RegisterTestEffects();
  const fs::path golden = fs::path(ORVELLE_GOLDEN) / "effects" / "effect_xml.txt";
  const std::string actual = Dump();
  if (const char* update = std::getenv("ORVELLE_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary) << actual;
    GTEST_SKIP() << "written " << golden;
  }
  const std::string expected = test::ReadFileText(golden.string());
  ASSERT_FALSE(expected.empty()) << golden << " is missing";
  if (actual == expected) return;
  // The first section that differs, so that the failure says which kind or seed moved.
  std::istringstream a(actual), e(expected);
  std::string la, le, title;
  while (std::getline(e, le)) {
    if (!std::getline(a, la)) la = "<end>";
    if (le.rfind("== ", 0) == 0) title = le;
    if (la != le) FAIL() << "in " << title << ":\n  expected " << le << "\n  written  " << la;
  }
  FAIL() << "more XML written than stored";
}

}  // namespace
}  // namespace orv
