// The XML the shapes and the document write, byte for byte against stored texts: every
// stored shape seed read and written again, and every stored document loaded and saved
// whole. A change of any key, its order, its text form or its default shows here.
// ORVELLE_UPDATE_GOLDEN=1 rewrites the stored texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/io/storage.h"
#include "engine/shape_registry.h"
#include "platform/xml/xml.h"
#include "shapes/shape_kinds.h"
#include "tests/support/effects/effects.h"
#include "tests/support/engine/shapes.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(ORVELLE_GOLDEN) / ".." / "fuzz" / "corpus";
const fs::path kGolden = fs::path(ORVELLE_GOLDEN) / "shapes" / "xml";

void RegisterAll() {
  static const bool registered = [] {
    RegisterShapeKinds();
    test::RegisterTestEffects();
    RegisterShapeClass<test::TestPhotoShape>();
    return true;
  }();
  (void)registered;
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> Seeds(const std::string& folder) {
  std::vector<fs::path> seeds;
  for (const auto& entry : fs::directory_iterator(kCorpus / folder))
    if (entry.is_regular_file()) seeds.push_back(entry.path());
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

// Compares with the stored text, or stores it when asked to.
void ExpectGolden(const std::string& actual, const std::string& name) {
  const fs::path golden = kGolden / (name + ".xml");
  if (const char* update = std::getenv("ORVELLE_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    fs::create_directories(kGolden);
    std::ofstream(golden, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden;
  const std::string expected = FileText(golden);
  if (actual == expected) return;
  const fs::path out = fs::path(ORVELLE_TEST_OUTPUT) / "xml" / (name + ".xml");
  fs::create_directories(out.parent_path());
  std::ofstream(out, std::ios::binary) << actual;
  const auto at = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  ADD_FAILURE() << name << " differs from byte " << (at.first - actual.begin()) << "; written to " << out;
}

// As a page reads a stored child: created by its class name on a document, read, then
// written again; a read that raises says so in place of the rest.
std::string ShapeWrittenBack(const std::string& text) {
  TNativeXml in;
  in.ReadFromString(text);
  TdtpDocument doc;
  std::unique_ptr<TdtpShape> created = CreateShapeOfClass(in.Root().ReadString("ClassName", ""));
  TdtpShape* shape = created.get();
  doc.ShapeAdd(std::move(created));
  std::string raised;
  try {
    shape->ReadShapeXml(in.Root());
  } catch (const std::exception& e) {
    raised = std::string("raised: ") + e.what() + "\n";
  }
  TNativeXml out("Shape");
  shape->WriteShapeXml(out.Root());
  return raised + out.WriteToString();
}

TEST(XmlGolden, EveryShapeSeedWritesTheSameBytes) {
  RegisterAll();
  const std::vector<fs::path> seeds = Seeds("shape_xml_fuzz");
  ASSERT_FALSE(seeds.empty());
  for (const fs::path& seed : seeds)
    ExpectGolden(ShapeWrittenBack(FileText(seed)), "shape_" + seed.stem().string());
}

// Every page read, then the whole document saved; the streams of XML it holds then,
// each under its name.
std::string DocumentSavedAgain(const fs::path& file) {
  const std::string bytes = FileText(file);
  TdtpDocument doc;
  TMemoryStream in(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  doc.LoadFromStream(in);
  std::string text;
  // A page whose stream is missing raises when it is shown and is saved empty.
  for (int i = 0; i < doc.PageCount(); ++i) try {
      doc.SetCurrentPageIndex(i);
    } catch (const std::exception& e) {
      text += "page " + std::to_string(i + 1) + " raised: " + e.what() + "\n";
    }
  doc.ForceFullSave();
  TMemoryStream saved;
  doc.SaveToStream(saved);
  TsdStorage storage;
  saved.SetPosition(0);
  storage.LoadFromStream(saved);
  std::vector<std::string> names;
  for (int i = 0; i < storage.StreamCount(); ++i)
    if (storage.StreamNames(i).ends_with(".xml")) names.push_back(storage.StreamNames(i));
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    TMemoryStream stream;
    storage.ReadStream(name, stream);
    text += "==== " + name + "\n" + std::string(stream.Bytes().begin(), stream.Bytes().end()) + "\n";
  }
  return text;
}

TEST(XmlGolden, EveryStoredDocumentSavesTheSameBytes) {
  RegisterAll();
  const std::vector<fs::path> seeds = Seeds("document_load_fuzz");
  ASSERT_FALSE(seeds.empty());
  for (const fs::path& seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    ExpectGolden(DocumentSavedAgain(seed), "document_" + seed.stem().string());
  }
}

}  // namespace
}  // namespace orv
