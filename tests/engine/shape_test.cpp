/*
 * Tests the engine's shape class: how setters notify and record undo steps, how a shape travels
 * through XML and binary blobs, and how its child list behaves. Undo records, shape ids, hooks and
 * stream storage belong to a TdtpDocument, so tests of those put shapes on its page or call
 * SetDocument, while the rest use a bare TdtpShape. XML tests write a shape, read the text into
 * another one and compare. Children are created during reading from their ClassName through the
 * registry, so a test registers its own shape classes before it reads them.
 */
#include "engine/shape.h"

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/shape_registry.h"
#include "engine/io/storage.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/engine/xml_text.h"
#include "platform/xml/xml.h"

namespace orv {
namespace {

using test::MakeShape;

// The document owns what Add creates. The returned pointer is only borrowed, and is looked up
// again by the index ShapeAdd gave back because the unique_ptr has been moved away by then.
struct ShapeOnPage : ::testing::Test {
  TdtpDocument doc;
  TdtpShape* Add(float l, float t, float w, float h) {
    const int i = doc.ShapeAdd(MakeShape(l, t, w, h));
    return doc.GetShapes(i);
  }
};

TEST_F(ShapeOnPage, SettersRecordTheOldValueOnlyWhenTheValueChanges) {
  TdtpShape* s = Add(0, 0, 10, 10);
  // The counts below start from zero, so anything that adding the shape recorded has to go first.
  doc.ClearUndo();
  int changes = 0;
  s->OnChange = [&](TdtpShape*) { ++changes; };
  // A new shape already has an alpha of 255, so this call changes nothing and must leave neither a
  // record nor a notification.
  s->SetMasterAlpha(255);
  EXPECT_EQ(doc.UndoCount(), 0);
  EXPECT_EQ(changes, 0);
  s->SetMasterAlpha(128);
  ASSERT_EQ(doc.UndoCount(), 1);
  EXPECT_EQ(doc.GetUndos(0)->PropName, "MasterAlpha");
  // The record holds the value from before the change, as text: going from 255 to 128 stores
  // "255", which is what an undo has to write back.
  EXPECT_EQ(doc.GetUndos(0)->PropValue, "255");
  EXPECT_EQ(doc.GetUndos(0)->ShapeId, s->ShapeId());
  EXPECT_EQ(changes, 1);
}

TEST_F(ShapeOnPage, ChangesInsideTheShapesBracketGiveOneChangeAndEveryRecord) {
  TdtpShape* s = Add(0, 0, 10, 10);
  doc.ClearUndo();
  int changes = 0;
  s->OnChange = [&](TdtpShape*) { ++changes; };
  // The bracket holds back OnChange but not the undo records. Going 255 to 10 and then 10 to 20
  // gives two records, while the single notification arrives with EndUpdate.
  s->BeginUpdate();
  s->SetMasterAlpha(10);
  s->SetMasterAlpha(20);
  EXPECT_EQ(changes, 0);
  s->EndUpdate();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(doc.UndoCount(), 2);
  // The bracket is closed by now, so one more EndUpdate has no partner and must throw. FAIL is
  // reached only if it does not.
  try {
    s->EndUpdate();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "EndUpdate called more often than BeginUpdate");
  }
}

TEST_F(ShapeOnPage, SelectionAndValuesByName) {
  TdtpShape* s = Add(0, 0, 10, 10);
  // The order matters: selection is refused because AllowSelect is already off when SetSelected is
  // called.
  s->SetAllowSelect(false);
  s->SetSelected(true);
  EXPECT_FALSE(s->Selected());
  // Property names match in any letter case, and the text is converted to the type of the
  // property, an integer here and a float below.
  s->SetValueByName("masteralpha", "128");
  EXPECT_EQ(s->MasterAlpha(), 128);
  s->SetValueByName("DOCLEFT", "12.5");
  EXPECT_FLOAT_EQ(s->DocLeft(), 12.5f);
  s->SetValueByName("Unknown", "1");  // ignored by the base
}

TEST_F(ShapeOnPage, ModifiedClimbsToThePageAndTheDocument) {
  auto group = MakeShape(0, 0, 50, 50);
  TdtpShape* g = group.get();
  doc.ShapeAdd(std::move(group));
  g->AddShape(MakeShape(1, 1, 5, 5));
  // The flags must be down before the nested child raises them again, otherwise the last three
  // checks could pass without anything climbing up from the child.
  doc.SetModified(false);
  EXPECT_FALSE(g->Modified());
  EXPECT_FALSE(doc.CurrentPage()->Modified());
  g->GetShapes(0)->SetModified(true);
  EXPECT_TRUE(g->Modified());
  EXPECT_TRUE(doc.CurrentPage()->Modified());
  EXPECT_TRUE(doc.Modified());
}

TEST_F(ShapeOnPage, IdsAreUniqueAndCommandsForUnknownIdsAreRefused) {
  TdtpShape* a = Add(0, 0, 1, 1);
  TdtpShape* b = Add(0, 0, 1, 1);
  // The page is a shape with an id of its own, taken before those of the shapes added to it. Later
  // shapes count up by one.
  EXPECT_GT(a->ShapeId(), doc.CurrentPage()->ShapeId());
  EXPECT_EQ(b->ShapeId(), a->ShapeId() + 1);
  // With so few shapes created, no id gets near 9999. Page and document must both report the
  // command as not executed, and the existing shape keeps its alpha of 255.
  TdtpCommand c(ckPropertyValue, 9999, "MasterAlpha", "1");
  EXPECT_FALSE(doc.CurrentPage()->ExecuteCommand(c));
  EXPECT_FALSE(doc.PerformCommand(c));
  EXPECT_EQ(a->MasterAlpha(), 255);
}

TEST(Shape, WithoutDocumentStoresAndNotifiesOnly) {
  TdtpShape s;
  int changes = 0;
  s.OnChange = [&](TdtpShape*) { ++changes; };
  s.SetMasterAlpha(3);
  // All four bounds are set in one call and give one notification, so the total is two: one for
  // the alpha and one for the bounds.
  s.SetDocBounds(1, 2, 3, 4);
  EXPECT_EQ(s.MasterAlpha(), 3);
  EXPECT_FLOAT_EQ(s.DocHeight(), 4);
  EXPECT_EQ(changes, 2);
}

TEST(Shape, UndoTextHelpers) {
  EXPECT_TRUE(TdtpShape::TextToBool("yes"));
  EXPECT_TRUE(TdtpShape::TextToBool("True"));
  // "1" does not count as true here, although "yes" does.
  EXPECT_FALSE(TdtpShape::TextToBool("1"));
  EXPECT_FALSE(TdtpShape::TextToBool(""));
  // IsTrueText is the strict variant: it respects letter case, whereas TextToBool takes "yes" as
  // well.
  EXPECT_TRUE(TdtpShape::IsTrueText("True"));
  EXPECT_FALSE(TdtpShape::IsTrueText("true"));
  // The text has a fixed letter order whatever the order of the flags, so bold, strikeout and
  // italic give "BIS". Reading accepts the letters in another order, as "SUB" shows.
  EXPECT_EQ(TdtpShape::FontStylesToText(fsBold | fsStrikeOut | fsItalic), "BIS");
  EXPECT_EQ(TdtpShape::TextToFontStyles("SUB"), fsBold | fsUnderline | fsStrikeOut);
}

// ---- XML and the registry ---------------------------------------------------------

class TestCurvedText : public TdtpShape {
public:
  // This string, not the C++ class name, is written to the ClassName element and is the key under
  // which the registry finds the class again.
  std::string ClassName() const override { return "TdtpCurvedText"; }
};

// A child that cannot be read back.
class TestBrokenShape : public TdtpShape {
public:
  std::string ClassName() const override { return "TestBrokenShape"; }
  // Throws before anything is read, so not even the name of the child gets set.
  void ReadShapeXml(TXmlNode) override { throw Exception("broken"); }
};

TEST(ShapeXml, RoundTripKeepsKeysChildrenAndClasses) {
  // Without this the second child would come back as a plain TdtpShape, which is what happens to
  // an unknown class name.
  RegisterShapeClass<TestCurvedText>();
  TdtpShape s;
  s.SetDocBounds(1.5f, 2.25f, 30, 40);
  s.SetDocAngle(33);
  s.SetMasterAlpha(100);
  s.SetName("Photo");
  s.SetAnchors(anSizeXProp | anRightLock);
  s.SetTag(7);
  s.AllowMove = false;
  s.Constraints().MinWidth = 3;
  s.SetSkewPoints(2, {4, 5});
  s.AddShape(MakeShape(1, 1, 2, 2, "a"));
  s.AddShape(std::make_unique<TestCurvedText>());
  const std::string text = test::ShapeXml(s);
  // Alpha is written in hexadecimal with a leading dollar sign: 100 is 6 * 16 + 4, hence $64.
  EXPECT_NE(text.find("<MasterAlpha>$64</MasterAlpha>"), std::string::npos);
  EXPECT_NE(text.find("<BHandleEdgeColor>$00FFFFFF</BHandleEdgeColor>"), std::string::npos);
  // The Index attribute counts from 1, while GetShapes counts from 0, so the second child has
  // Index 2 and is GetShapes(1).
  EXPECT_NE(text.find("<Shape Index=\"2\">"), std::string::npos);

  TNativeXml xml;
  xml.ReadFromString(text);
  TdtpShape back;
  back.ReadShapeXml(xml.Root());
  // Writing the copy out again and comparing the whole text covers every key the writer emits,
  // children included, without listing them one by one.
  EXPECT_EQ(test::ShapeXml(back), text);
  EXPECT_EQ(back.GetShapes(1)->ClassName(), "TdtpCurvedText");
  EXPECT_FLOAT_EQ(back.Sine(), s.Sine());
  EXPECT_EQ(back.Anchors(), anSizeXProp | anRightLock);
}

TEST(ShapeXml, MissingAndExtraElements) {
  RegisterShapeClass<TestCurvedText>();
  TNativeXml xml;
  // The input leaves out most elements, gives the first skew point an X only, and has five
  // SkewPoint elements for four places. One child carries a class name that the reader replaces,
  // the other a name that nobody registered.
  xml.ReadFromString(
      "<shape><ClassName>TdtpShape</ClassName>"
      "<SkewPoint><X>1</X></SkewPoint><SkewPoint/><SkewPoint/><SkewPoint/><SkewPoint><X>9</X></SkewPoint>"
      "<Shape Index=\"1\"><ClassName>TdtpPolygonText</ClassName></Shape>"
      "<Shape Index=\"2\"><ClassName>NoSuchClass</ClassName><Name>kept</Name></Shape>"
      "</shape>");
  TdtpShape s;
  s.ReadShapeXml(xml.Root());
  EXPECT_EQ(s.Anchors(), DefaultAnchors);  // no "Anchors": unchanged
  EXPECT_EQ(s.MasterAlpha(), 255);
  EXPECT_TRUE(s.Visible());
  EXPECT_FLOAT_EQ(s.GetSkewPoints(0).X, 1);
  EXPECT_FLOAT_EQ(s.GetSkewPoints(3).X, 0);  // the fifth point is not read
  ASSERT_EQ(s.GetShapeCount(), 2);
  EXPECT_EQ(s.GetShapes(0)->ClassName(), "TdtpCurvedText");
  // The reader corrects the class name in the node as well, so the XML tree passed in is changed
  // by reading it.
  EXPECT_EQ(xml.Root().NodesByName("Shape")[0].ReadString("ClassName"), "TdtpCurvedText");
  // An unregistered class falls back to a plain TdtpShape, and the rest of its element is still
  // read, so the name survives.
  EXPECT_EQ(s.GetShapes(1)->ClassName(), "TdtpShape");
  EXPECT_EQ(s.GetShapes(1)->Name(), "kept");
  // A default-constructed node refers to no element, and reading from it raises instead of leaving
  // the shape silently as it was.
  EXPECT_THROW(s.ReadShapeXml(TXmlNode()), Exception);
}

TEST(ShapeXml, AChildThatFailsToReadIsDropped) {
  RegisterShapeClass<TestBrokenShape>();
  TNativeXml xml;
  xml.ReadFromString(
      "<shape><Shape Index=\"1\"><ClassName>TestBrokenShape</ClassName></Shape>"
      "<Shape Index=\"2\"><Name>b</Name></Shape></shape>");
  TdtpShape s;
  s.ReadShapeXml(xml.Root());
  // The surviving child moves up to position 0. Its Index of 2 in the XML does not leave a gap.
  ASSERT_EQ(s.GetShapeCount(), 1);
  EXPECT_EQ(s.GetShapes(0)->Name(), "b");
}

TEST(ShapeXml, TheDocumentsHooksSeeEveryShapeWrittenAndRead) {
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(0, 0, 1, 1, "outer"));
  doc.GetShapes(0)->AddShape(MakeShape(0, 0, 1, 1, "inner"));
  std::vector<std::string> saved, loaded;
  // Each call gets the shape's own node. Storing the name there lets the load hook prove that it
  // is handed the node that belongs to its shape.
  doc.OnShapesaveAdditionalInfo = [&](TdtpDocument*, TdtpShape* s, TXmlNode n) {
    saved.push_back(s->Name());
    n.WriteString("Extra", s->Name());
  };
  doc.OnShapeLoadAdditionalInfo = [&](TdtpDocument*, TdtpShape* s, TXmlNode n) {
    loaded.push_back(s->Name() + "=" + n.ReadString("Extra"));
  };
  TNativeXml xml("shape");
  doc.GetShapes(0)->WriteShapeXml(xml.Root());
  EXPECT_EQ(saved, (std::vector<std::string>{"inner", "outer"}));  // after the children
  // The receiving shape has to be in the document before it reads, because the hooks are found
  // through the document.
  doc.ShapeAdd(std::make_unique<TdtpShape>());
  doc.GetShapes(1)->ReadShapeXml(xml.Root());
  // The names are already filled in when the load hook runs, so it comes after the shape's own
  // values are read, and the inner shape comes before the outer one.
  EXPECT_EQ(loaded, (std::vector<std::string>{"inner=inner", "outer=outer"}));
}

TEST(ShapeXml, EndlesslyNestedShapesAreCutOffInsteadOfOverflowingTheStack) {
  // The outermost element is read into s itself, so without a limit there would be 4999 levels of
  // children below it.
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "<Shape>";
  for (int i = 0; i < 5000; ++i) text += "</Shape>";
  TNativeXml xml;
  xml.ReadFromString(text);
  TdtpShape s;
  s.ReadShapeXml(xml.Root());
  int depth = 0;
  // Counts the levels below s by following the first child. The two bounds accept a cut-off
  // anywhere from 901 to 1000 levels.
  for (TdtpShape* p = &s; p->GetShapeCount() > 0; p = p->GetShapes(0)) ++depth;
  EXPECT_LT(depth, 1001);
  EXPECT_GT(depth, 900);
}

TEST(ShapeXml, CloneAndAssign) {
  TdtpShape s;
  s.SetDocBounds(1, 2, 3, 4);
  s.AddShape(MakeShape(0, 0, 1, 1, "child"));
  int changes = 0;
  s.OnChange = [&](TdtpShape*) { ++changes; };
  auto copy = s.Clone();
  EXPECT_EQ(test::ShapeXml(*copy), test::ShapeXml(s));
  EXPECT_EQ(copy->Document(), nullptr);
  TdtpShape target;
  target.AddShape(MakeShape(5, 5, 5, 5, "old"));
  // Assign replaces the children instead of appending to them: if "old" stayed, the two texts
  // would differ.
  target.Assign(s);
  EXPECT_EQ(test::ShapeXml(target), test::ShapeXml(s));
  // Event handlers do not show up in the XML text, so the copied OnChange needs a check of its
  // own.
  ASSERT_TRUE(target.OnChange);
}

// A blob put together by hand: (name, bytes) streams, then the shape's XML text.
std::string ForgeBlob(const std::vector<std::pair<std::string, std::string>>& streams, const std::string& xml) {
  std::string out;
  // Numbers are four bytes, lowest byte first: 258 becomes 02 01 00 00. The blob is the stream
  // count, then for each stream the name length, name, data length and data, and finally the
  // length of the XML and the XML itself.
  auto int32 = [&out](size_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
  };
  int32(streams.size());
  for (const auto& [name, data] : streams) {
    int32(name.size());
    out += name;
    int32(data.size());
    out += data;
  }
  int32(xml.size());
  out += xml;
  return out;
}

std::string StreamText(TsdStorage& storage, const std::string& name) {
  TMemoryStream m;
  storage.ReadStream(name, m);
  const uint8_t* p = static_cast<const uint8_t*>(m.Memory());
  // The size decides where the text ends, so zero bytes inside a stream do not cut it short.
  return std::string(p, p + m.Size());
}

void PutStream(TsdStorage& storage, const std::string& name, const std::string& text) {
  TMemoryStream m(std::vector<uint8_t>(text.begin(), text.end()));
  storage.WriteStream(name, m);
}

TEST(ShapeBlob, StoresOnlyNewImageStreamsAndNothingFromADamagedBlob) {
  TdtpDocument doc;
  TsdStorage& storage = *doc.Storage();
  // Takes the name in the container beforehand, so that the stream of the same name in the blob
  // collides with it.
  PutStream(storage, "TMPkept.png", "mine");
  const std::string xml = test::ShapeXml(*MakeShape(1, 2, 3, 4, "forged"));
  const std::string blob = ForgeBlob({{"Index.xml", "<evil/>"},
                                      {"Page0001.xml", "<evil/>"},
                                      {"Thumb0001.bmp", "evil"},
                                      {"TMPkept.png", "theirs"},
                                      {"TMPnew.png", "new"}},
                                     xml);
  TdtpShape target;
  // The streams of a blob go into the storage of the shape's document, so the document has to be
  // set before the blob is read.
  target.SetDocument(&doc);
  target.ShapeFromBlob(blob);
  EXPECT_EQ(target.Name(), "forged");
  // Names that are not scratch names are dropped, so a blob cannot plant an index, page or
  // thumbnail in the document.
  EXPECT_FALSE(storage.StreamExists("Index.xml"));
  EXPECT_FALSE(storage.StreamExists("Page0001.xml"));
  EXPECT_FALSE(storage.StreamExists("Thumb0001.bmp"));
  EXPECT_EQ(StreamText(storage, "TMPkept.png"), "mine");
  EXPECT_EQ(StreamText(storage, "TMPnew.png"), "new");

  // Other bytes under a taken name go under a fresh name, and the shape follows them.
  TNativeXml withImage("shape");
  MakeShape(0, 0, 1, 1)->WriteShapeXml(withImage.Root());
  // Makes the shape's XML refer to the taken name, so the reader has a reference to redirect when
  // it stores the stream under another one.
  withImage.Root().NodeNew("Image").WriteString("ArchiveName", "TMPkept.png");
  TdtpShape renamed;
  renamed.SetDocument(&doc);
  renamed.ShapeFromBlob(ForgeBlob({{"TMPkept.png", "theirs"}}, withImage.WriteToString()));
  EXPECT_EQ(StreamText(storage, "TMPkept.png"), "mine");
  int theirs = 0;
  for (int i = 0; i < storage.StreamCount(); ++i) {
    const std::string name = storage.StreamNames(i);
    // The fresh name is not known in advance, so the streams are found by their content. Each must
    // have a scratch name and keep the old extension, its last four characters.
    if (StreamText(storage, name) != "theirs") continue;
    ++theirs;
    EXPECT_TRUE(TsdStorage::IsTempStreamName(name)) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".png");
  }
  EXPECT_EQ(theirs, 2);  // one from each blob that carried them
  // The same bytes again still get a stream of their own: a shape deletes its streams when
  // it goes, so a shared one would take the other shape's picture with it.
  const int before = storage.StreamCount();
  renamed.ShapeFromBlob(ForgeBlob({{"TMPkept.png", "mine"}}, withImage.WriteToString()));
  EXPECT_EQ(storage.StreamCount(), before + 1);
  EXPECT_EQ(StreamText(storage, "TMPkept.png"), "mine");
  renamed.SetDocument(nullptr);

  // Cut inside the XML, or XML that does not parse: the streams before it stay out.
  for (const std::string& bad : {ForgeBlob({{"TMPlate.png", "x"}}, xml).substr(0, 30),
                                 ForgeBlob({{"TMPlate.png", "x"}}, "<shape><broken")}) {
    TdtpShape t;
    t.SetDocument(&doc);
    EXPECT_THROW(t.ShapeFromBlob(bad), Exception);
    // The stream itself was intact in both cases. It must not be stored before the XML has been
    // read successfully, or a failed load would leave an orphan in the container.
    EXPECT_FALSE(storage.StreamExists("TMPlate.png"));
  }
  target.SetDocument(nullptr);
}

// Fails only after the base class has read everything, so the object already holds the new values
// when the exception leaves. The name comes from the XML, which lets one class provide both
// children that load and children that fail.
class FailingReadShape : public TdtpShape {
public:
  std::string ClassName() const override { return "TestFailingReadShape"; }
  void ReadShapeXml(TXmlNode node) override {
    TdtpShape::ReadShapeXml(node);
    if (Name() == "fails") throw EReadError("Stream read error");
  }
};

TEST(ShapeXmlChildren, TheChildThatFailsToReadIsTheOneDropped) {
  RegisterShapeClass<FailingReadShape>();
  TdtpShape source;
  source.AddShape(MakeShape(0, 0, 1, 1, "first"));
  auto bad = std::make_unique<FailingReadShape>();
  bad->SetName("fails");
  source.AddShape(std::move(bad));
  source.AddShape(MakeShape(0, 0, 1, 1, "last"));
  TNativeXml xml("shape");
  source.WriteShapeXml(xml.Root());

  // Reading replaces the children, so the one that failed is always the newest.
  TdtpShape target;
  target.AddShape(MakeShape(0, 0, 1, 1, "old"));
  target.ReadShapeXml(xml.Root());
  ASSERT_EQ(target.GetShapeCount(), 2);
  EXPECT_EQ(target.GetShapes(0)->Name(), "first");
  EXPECT_EQ(target.GetShapes(1)->Name(), "last");

  // On a page the child that fails never joins it: no insertion and no removal are
  // recorded for it, only the removal of the child the page held before.
  TdtpDocument doc;
  TdtpShape* page = doc.CurrentPage();
  page->AddShape(MakeShape(0, 0, 1, 1, "old"));
  // Only what the read records may be on the undo list, and the bracket that follows joins it into
  // a single step.
  doc.ClearUndo();
  doc.BeginUndo();
  page->ReadShapeXml(xml.Root());
  doc.EndUndo();
  ASSERT_EQ(page->GetShapeCount(), 2);
  EXPECT_EQ(page->GetShapes(1)->Name(), "last");
  // One undo reverts the whole read: "first" and "last" go and "old" returns. A stray record for
  // the failed child would disturb this result.
  doc.Undo();
  ASSERT_EQ(page->GetShapeCount(), 1);
  EXPECT_EQ(page->GetShapes(0)->Name(), "old");
}

// An owner with two parts of its own, as a placeholder has; the first fails on a name.
class OwnerWithParts : public TdtpShape {
public:
  // A new owner already has both parts, so reading must fill them instead of adding more. The
  // target below therefore ends with three children, its two parts and "added", and not with five.
  OwnerWithParts() {
    for (const char* name : {"part one", "part two"}) {
      auto part = std::make_unique<FailingReadShape>();
      part->SetName(name);
      part->SetDocBounds(1, 2, 30, 40);
      part->BuiltIn = true;
      AddShape(std::move(part));
    }
  }
  std::string ClassName() const override { return "TestOwnerWithParts"; }
};

TEST(ShapeXmlChildren, ABuiltInPartThatFailsToReadKeepsWhatItHadAndTheOthersStay) {
  RegisterShapeClass<FailingReadShape>();
  OwnerWithParts source;
  source.GetShapes(0)->SetName("fails");
  // These bounds differ from the 1, 2, 30, 40 set in the constructor, so a value left over from
  // the failed read would show.
  source.GetShapes(0)->SetDocBounds(5, 5, 5, 5);
  source.GetShapes(1)->SetName("read");
  source.AddShape(MakeShape(0, 0, 1, 1, "added"));
  TNativeXml xml("shape");
  source.WriteShapeXml(xml.Root());

  OwnerWithParts target;
  TdtpShape* first = target.GetShapes(0);
  target.ReadShapeXml(xml.Root());
  ASSERT_EQ(target.GetShapeCount(), 3);
  // The part is still the same object, so pointers to it stay valid. Its name had already become
  // "fails" when the read threw, so the earlier state has to be put back.
  EXPECT_EQ(target.GetShapes(0), first);
  EXPECT_EQ(first->Name(), "part one");
  EXPECT_TRUE(first->BuiltIn);
  EXPECT_EQ(first->DocLeft(), 1);
  EXPECT_EQ(first->DocWidth(), 30);
  EXPECT_EQ(target.GetShapes(1)->Name(), "read");
  EXPECT_EQ(target.GetShapes(1)->DocWidth(), 30);
  EXPECT_EQ(target.GetShapes(2)->Name(), "added");
}

TEST(ShapeBlob, DamagedBlobsRaiseInsteadOfReadingPastTheEnd) {
  TdtpShape s;
  const std::string good = s.ShapeToBlob();
  // The cuts fall inside the stream count, inside the second four-byte number and just before the
  // last byte of the XML.
  for (size_t cut : {size_t(2), size_t(6), good.size() - 1}) {
    TdtpShape t;
    EXPECT_THROW(t.ShapeFromBlob(good.substr(0, cut)), Exception) << cut;
  }
  std::string huge = good;
  // Byte 0 is the lowest and byte 3 the highest of the count, which now exceeds two billion. The
  // reader has to raise instead of trying to read that many streams.
  huge[0] = '\x7f';  // a stream count the bytes cannot hold
  huge[3] = '\x7f';
  TdtpShape t;
  EXPECT_THROW(t.ShapeFromBlob(huge), Exception);
  t.ShapeFromBlob("");  // nothing for an empty blob
}

// ---- archived streams and removal -------------------------------------------------

// A shape whose picture sits in the document's container under a scratch name.
class TestImageShape : public TdtpShape {
public:
  std::string ClassName() const override { return "TestImageShape"; }
  // Deleting a shape uses this list to find the streams that go with it. The base class is called
  // too, so that names it contributes are not lost.
  void GetArchiveNames(std::vector<std::string>& list) const override {
    list.push_back(Stream);
    TdtpShape::GetArchiveNames(list);
  }
  std::string Stream = "TMP0000001.png";
};

std::string ReadNamed(TsdStorage& storage, const std::string& name) {
  TMemoryStream m;
  storage.ReadStream(name, m);
  return std::string(m.Bytes().begin(), m.Bytes().end());
}

void WriteNamed(TsdStorage& storage, const std::string& name, const std::string& bytes) {
  TStringStream s(bytes);
  storage.WriteStream(name, s);
}

TEST(ShapeArchive, ExtractKeepsTheStreamsDeleteTakesThemAndUndoBringsThemBack) {
  // The undo further down builds the deleted shape anew, and the registry must know the class for
  // it to come back as a TestImageShape.
  RegisterShapeClass<TestImageShape>();
  TdtpDocument doc;
  // The name has to equal the default of TestImageShape::Stream, because that is the only link
  // between the shape and its picture.
  WriteNamed(*doc.Storage(), "TMP0000001.png", "pixels");
  auto img = std::make_unique<TestImageShape>();
  TestImageShape* shape = img.get();
  doc.ShapeAdd(std::move(img));

  // Moving the shape into another parent: it lives on, and so do its pictures.
  doc.ShapeAdd(MakeShape(0, 0, 50, 50, "holder"));
  TdtpShape* holder = doc.ShapeByName("holder");
  // ShapeExtract hands ownership to the caller without destroying the shape, and AddShape passes
  // it on to the holder.
  holder->AddShape(doc.ShapeExtract(shape));
  EXPECT_TRUE(doc.Storage()->StreamExists("TMP0000001.png"));

  // This destroys the shape, so the pointer taken at the start is dead from here on and the checks
  // go through the holder.
  holder->DeleteShape(0);
  EXPECT_FALSE(doc.Storage()->StreamExists("TMP0000001.png"));
  doc.Undo();  // the deletion
  ASSERT_EQ(holder->GetShapeCount(), 1);
  EXPECT_EQ(holder->GetShapes(0)->ClassName(), "TestImageShape");
  // The stream was gone from the container, so the undo data must have kept its bytes as well as
  // the shape.
  EXPECT_EQ(ReadNamed(*doc.Storage(), "TMP0000001.png"), "pixels");
}

TEST(ShapeUndo, ReplayOfARemovedShapeRestoresTheIdsOfItsWholeTree) {
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(0, 0, 50, 50, "group"));
  TdtpShape* group = doc.ShapeByName("group");
  group->AddShape(MakeShape(1, 1, 10, 10, "child"));
  group->GetShapes(0)->AddShape(MakeShape(1, 1, 2, 2, "grandchild"));
  TdtpShape* grandchild = group->GetShapes(0)->GetShapes(0);
  // The ids are copied now because the deletion destroys the whole tree. Afterwards group and
  // grandchild are looked up afresh.
  const int32_t groupId = group->ShapeId(), grandchildId = grandchild->ShapeId();
  grandchild->SetMasterAlpha(10);  // an earlier record that must still apply
  doc.ShapeDelete(0);
  doc.Undo();
  group = doc.ShapeByName("group");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->ShapeId(), groupId);
  grandchild = group->GetShapes(0)->GetShapes(0);
  EXPECT_EQ(grandchild->ShapeId(), grandchildId);
  EXPECT_EQ(grandchild->MasterAlpha(), 10);
  // This step replays the alpha record made before the deletion. It names its shape by id, so it
  // reaches the rebuilt grandchild only because the first undo restored that id, and the alpha
  // goes from 10 back to 255.
  doc.Undo();
  EXPECT_EQ(grandchild->MasterAlpha(), 255);
}

TEST(ShapeTree, ChildListOperations) {
  TdtpDocument doc;
  TdtpPage* page = doc.CurrentPage();
  page->AddShape(MakeShape(0, 0, 1, 1, "a"));
  page->AddShape(MakeShape(0, 0, 1, 1, "b"));
  // Inserting at position 1 puts "c" between the two others, which gives "acb".
  page->InsertShape(1, MakeShape(0, 0, 1, 1, "c"));
  auto names = [&] {
    std::string s;
    for (int i = 0; i < page->GetShapeCount(); ++i) s += page->GetShapes(i)->Name();
    return s;
  };
  EXPECT_EQ(names(), "acb");
  page->ExchangeShapes(0, 2);
  page->ExchangeShapes(0, 7);  // ignored
  EXPECT_EQ(names(), "bca");
  TdtpShape stranger;
  // A shape that is not a child of the page yields null, and the page is left alone.
  EXPECT_EQ(page->ExtractShape(&stranger), nullptr);
  // RemoveShape returns the position the child had, here 1 for "c".
  EXPECT_EQ(page->RemoveShape(page->GetShapes(1)), 1);
  EXPECT_EQ(names(), "ba");
  page->DeleteShape(5);  // ignored
  EXPECT_EQ(page->GetShapes(-1), nullptr);
  // The page now holds "b" at 0 and "a" at 1. Clear works backwards, so "a" goes and the built-in
  // "b" remains.
  page->GetShapes(0)->BuiltIn = true;
  page->Clear();  // stops at the built-in child, from the end
  EXPECT_EQ(names(), "b");
}

}  // namespace
}  // namespace orv
