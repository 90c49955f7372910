/*
 * Saves documents into a container of named streams, loads them back, and checks both the document
 * and the raw streams. Some tests build a container by hand, to get gaps, older index forms or
 * damaged data; others let a document write one and take it apart again. Pages are read when first
 * shown, so many checks depend on which page is current and on what has been shown before.
 * Pictures are compared within a small colour tolerance, stored streams byte for byte. Several
 * tests also pin the modified flag and the undo count, which loading and paging must leave alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "engine/resources/bitmap_resource.h"
#include "engine/document.h"
#include "engine/resources/resource_thread.h"
#include "engine/shape_registry.h"
#include "engine/io/compressor.h"
#include "engine/io/xml_buffers.h"
#include "engine/io/xml_factory.h"
#include "platform/imaging/image_codec.h"
#include "tests/support/compare.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using test::ErrorOf;
using test::MakeShape;
using test::NearColor;
using test::TestPhotoShape;

// The colour depends on position and seed: pixel (5, 3) with seed 10 is 5 * 7 + 10 = 45, 3 * 5 =
// 15, 10. Neighbours differ by 7 across or 5 down, more than kJpegStep, so a picture shifted by
// one pixel still fails a comparison. The casts would wrap above 255, which the sizes and seeds
// used here do not reach.
std::unique_ptr<TBitmap32> Picture(int w, int h, uint8_t seed) {
  auto b = std::make_unique<TBitmap32>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, Color32(uint8_t(x * 7 + seed), uint8_t(y * 5), seed, 255));
  return b;
}

// The storage kind is set before the picture is loaded, so the resource has it from the start. The
// seed tells one photo from another after a round trip.
std::unique_ptr<TestPhotoShape> MakePhoto(TdtpResourceStorage kind, uint8_t seed, const std::string& name) {
  auto photo = std::make_unique<TestPhotoShape>();
  photo->SetDocBounds(10, 10, 40, 30);
  photo->SetName(name);
  photo->Image.SetStorage(kind);
  const auto picture = Picture(16, 12, seed);
  photo->Image.LoadFromBitmap(picture.get(), ".png");
  return photo;
}

// Opaque pictures may be stored as JPEG at full quality: a channel may move by a step.
constexpr int kJpegStep = 2;

// The helpers work on containers directly, so a test can feed a document streams it would not
// write itself, or inspect what it wrote without loading it into a document.
class DocumentFiling : public ::testing::Test {
protected:
  // Runs before each test, ahead of any load, because shapes read from page XML are created
  // through the class registry.
  void SetUp() override {
    test::RegisterTestGroup();
    RegisterShapeClass<TestPhotoShape>();
  }

  // Gives the text of one page stream without any document. The number is one-based and has to
  // agree with the name the caller stores the text under, 3 for "Page0003.xml"; a null shape gives
  // a page without shapes.
  static std::string PageXml(std::unique_ptr<TdtpShape> shape, int number) {
    TdtpPage page;
    if (shape) page.AddShape(std::move(shape));
    auto xml = CreateXmlDocument("PageK");
    xml->Root().SetAttribute("Index", std::to_string(number));
    page.WriteShapeXml(xml->Root());
    return xml->WriteToString();
  }

  // A container from named texts, as bytes.
  static TMemoryStream Container(const std::map<std::string, std::string>& streams) {
    TsdStorage storage;
    for (const auto& [name, text] : streams) {
      TStringStream s(text);
      storage.WriteStream(name, s);
    }
    TMemoryStream out;
    storage.SaveToStream(out);
    // Rewound so that the caller can load from the result at once.
    out.SetPosition(0);
    return out;
  }

  // Every stream of a saved container by name.
  static std::map<std::string, std::vector<uint8_t>> Streams(TMemoryStream& bytes) {
    // Rewinds the input itself, so it can follow a save directly, but leaves the position moved: a
    // caller that loads from the same bytes afterwards must rewind them.
    TsdStorage storage;
    bytes.SetPosition(0);
    storage.LoadFromStream(bytes);
    std::map<std::string, std::vector<uint8_t>> out;
    for (int i = 0; i < storage.StreamCount(); ++i) {
      TMemoryStream s;
      storage.ReadStream(storage.StreamNames(i), s);
      out[storage.StreamNames(i)] = s.Bytes();
    }
    return out;
  }
};

// The highest page number sets the count: streams 1 and 3 make three pages, and the gap at 2 is
// noticed only when that page is shown.
TEST_F(DocumentFiling, PagesMissingInTheContainerRaiseWhenShown) {
  TMemoryStream bytes = Container({{"Index.xml", "<Document/>"},
                                   {"Page0001.xml", PageXml(MakeShape(1, 1, 5, 5, "first"), 1)},
                                   {"Page0003.xml", PageXml(MakeShape(2, 2, 5, 5, "third"), 3)}});
  {
    // Saved before the gap is ever shown: stored as the empty page it is.
    TdtpDocument doc;
    doc.LoadFromStream(bytes);
    TMemoryStream out;
    doc.SaveToStream(out);
    EXPECT_TRUE(Streams(out).count("Page0002.xml"));
    // The first document has read from these bytes, so they are rewound for the second.
    bytes.SetPosition(0);
  }
  TdtpDocument doc;
  doc.LoadFromStream(bytes);
  ASSERT_EQ(doc.PageCount(), 3);
  EXPECT_EQ(doc.CurrentPageIndex(), 0);
  ASSERT_EQ(doc.ShapeCount(), 1);
  EXPECT_EQ(doc.GetShapes(0)->Name(), "first");
  EXPECT_FALSE(doc.GetPages(1)->IsLoaded());
  EXPECT_FALSE(doc.Modified());

  // The failed read raises, yet the page then counts as loaded and empty, and the loading state is
  // over. The document stays usable, as the move to the third page shows.
  EXPECT_EQ(ErrorOf([&] { doc.SetCurrentPageIndex(1); }), "Stream \"Page0002.xml\" not found in the storage");
  EXPECT_TRUE(doc.GetPages(1)->IsLoaded());
  EXPECT_EQ(doc.GetPages(1)->GetShapeCount(), 0);
  EXPECT_FALSE(doc.IsLoading());

  doc.SetCurrentPageIndex(2);
  ASSERT_EQ(doc.ShapeCount(), 1);
  EXPECT_EQ(doc.GetShapes(0)->Name(), "third");
  EXPECT_EQ(doc.UndoCount(), 0);
}

TEST_F(DocumentFiling, PageCountIsLimitedToTheDocumentsPageLimit) {
  // Page9999 asks for more pages than a document may have, so the count is held at MaxPageCount.
  // PageXYZW has the length of a page name but no number, and must not upset the count.
  TMemoryStream bytes = Container({{"Index.xml", "<Document/>"},
                                   {"Page0001.xml", PageXml(nullptr, 1)},
                                   {"Page9999.xml", PageXml(nullptr, 9999)},
                                   {"PageXYZW.xml", ""}});
  TdtpDocument doc;
  doc.LoadFromStream(bytes);
  EXPECT_EQ(doc.PageCount(), TdtpDocument::MaxPageCount);
}

TEST_F(DocumentFiling, LoadFailures) {
  test::TempDir dir;
  // An absent index and an empty one are different errors: the first comes from the storage, the
  // second from reading the index.
  struct Case { std::map<std::string, std::string> streams; std::string error; } cases[] = {
      {{{"Page0001.xml", ""}}, "Stream \"Index.xml\" not found in the storage"},
      {{{"Index.xml", ""}}, "No index found in archive"},
  };
  for (const auto& c : cases) {
    TMemoryStream bytes = Container(c.streams);
    TdtpDocument doc;
    EXPECT_EQ(ErrorOf([&] { doc.LoadFromStream(bytes); }), c.error);
    // The error leaves through the middle of a load, so both state flags must be back down or the
    // document would refuse later work.
    EXPECT_FALSE(doc.IsWorking());
    EXPECT_FALSE(doc.IsLoading());
  }

  // A missing file raises before the open document is reset.
  TdtpDocument doc;
  // Brings the document to two pages, so that a reset to the single page of a new document would
  // show in the count below.
  doc.PageAdd(nullptr);
  const std::string missing = dir.File("gone.dtp");
  EXPECT_EQ(ErrorOf([&] { doc.LoadFromFile(missing); }), "Cannot find file \"" + missing + "\"");
  EXPECT_EQ(doc.PageCount(), 2);

  // While the document is working, both directions are refused. The load names a file that does
  // not exist and still gets the threading error, so the working state is checked before the file.
  doc.BeginWorking(crDefault);
  TMemoryStream out;
  EXPECT_EQ(ErrorOf([&] { doc.SaveToStream(out); }), "Threading error (working already)");
  EXPECT_EQ(ErrorOf([&] { doc.LoadFromFile(missing); }), "Threading error (working already)");
  doc.EndWorking();
}

TEST_F(DocumentFiling, UnchangedLoadAndSaveRewritesOnlyTheIndex) {
  TdtpDocument doc;
  doc.ShapeAdd(MakeShape(1, 2, 3, 4, "a"));
  doc.PageAdd(nullptr);
  doc.SetCurrentPageIndex(1);
  doc.ShapeAdd(MakePhoto(TdtpResourceStorage::rsArchive, 40, "photo"));
  TMemoryStream first;
  doc.SaveToStream(first);
  const auto before = Streams(first);

  TdtpDocument loaded;
  first.SetPosition(0);
  loaded.LoadFromStream(first);
  std::vector<float> progress;
  // Set after the load, so only events of the save arrive here.
  loaded.OnProgress = [&](TdtpDocument*, TdtpProgressType type, int, int, float f) {
    EXPECT_EQ(type, ptSave);
    progress.push_back(f);
  };
  TMemoryStream second;
  loaded.SaveToStream(second);
  EXPECT_EQ(progress, std::vector<float>{1.0f});  // no page written, only the final event
  const auto after = Streams(second);

  ASSERT_EQ(before.size(), after.size());
  for (const auto& [name, bytes] : before) {
    ASSERT_TRUE(after.count(name)) << name;
    // The index is written anew by each save and may differ; the pages and the archived picture
    // must come through byte for byte. The second page was not shown after loading, so its stream
    // is carried over unread.
    if (name != "Index.xml") {
      EXPECT_EQ(after.at(name), bytes) << name;
    }
  }
  EXPECT_TRUE(before.count("Page0001.xml") && before.count("Page0002.xml"));
  EXPECT_FALSE(before.count("Fonts.dat"));
}

TEST_F(DocumentFiling, RoundTripOfPagesShapesSettingsAndImages) {
  test::TempDir dir;
  const std::string file = dir.File("doc.dtp");
  {
    // This document is gone before the file is opened again, so what the second one shows can only
    // come from the file.
    TdtpDocument doc;
    doc.ShapeAdd(MakeShape(1, 2, 3, 4, "plain"));
    doc.ShapeAdd(MakePhoto(TdtpResourceStorage::rsEmbedded, 10, "embedded"));
    doc.PageAdd(nullptr);
    doc.SetCurrentPageIndex(1);
    doc.ShapeAdd(MakePhoto(TdtpResourceStorage::rsArchive, 90, "archived"));
    doc.SetGuidesVisible(false);
    doc.SetPageShadowColor(0xFF000000);  // opaque black, no system colour
    doc.SetDefaultPageWidth(148);
    doc.SetStepAngle(15);
    doc.SetHotZoneScrolling(hzsAlways);
    doc.SetFontEmbedding(true);
    doc.OnSaveAdditionalInfo = [](TdtpDocument*, TXmlNode root) { root.WriteString("PaperSizeName", "A5"); };
    int events = 0;
    doc.OnProgress = [&](TdtpDocument*, TdtpProgressType, int, int, float) { ++events; };
    doc.SaveToFile(file);
    EXPECT_EQ(events, 2 * 3 + 1);  // three per written page and the final one
    EXPECT_TRUE(doc.Modified());   // a save clears no flag
  }

  TdtpDocument doc;
  std::string paper;
  // The hook has to be in place before the load, since the index is read during it.
  doc.OnLoadAdditionalInfo = [&](TdtpDocument*, TXmlNode root) { paper = root.ReadString("PaperSizeName"); };
  doc.LoadFromFile(file);
  EXPECT_EQ(paper, "A5");
  EXPECT_EQ(doc.PageCount(), 2);
  EXPECT_FALSE(doc.GuidesVisible());
  EXPECT_EQ(doc.PageShadowColor(), 0xFF000000u);
  EXPECT_FLOAT_EQ(doc.DefaultPageWidth(), 148);
  EXPECT_FLOAT_EQ(doc.StepAngle(), 15);
  EXPECT_EQ(doc.HotZoneScrolling(), hzsAlways);
  // The scrolling mode is restored as a setting only; loading it does not start the timer.
  EXPECT_FALSE(doc.HotZoneTimerActive());
  EXPECT_TRUE(doc.FontEmbedding());
  ASSERT_TRUE(doc.Storage()->StreamExists("Fonts.dat"));

  ASSERT_EQ(doc.ShapeCount(), 2);
  EXPECT_EQ(doc.GetShapes(0)->Name(), "plain");
  auto* embedded = dynamic_cast<TestPhotoShape*>(doc.GetShapes(1));
  ASSERT_NE(embedded, nullptr);
  const auto expected10 = Picture(16, 12, 10);
  EXPECT_TRUE(NearColor(embedded->Image.Bitmap()->Pixel(5, 3), expected10->Pixel(5, 3), kJpegStep));

  doc.SetCurrentPageIndex(1);
  ASSERT_EQ(doc.ShapeCount(), 1);
  auto* archived = dynamic_cast<TestPhotoShape*>(doc.GetShapes(0));
  ASSERT_NE(archived, nullptr);
  EXPECT_EQ(archived->Image.Storage(), TdtpResourceStorage::rsArchive);
  const auto expected90 = Picture(16, 12, 90);
  // The second page's picture lives in a stream of its own, so this access goes back to the
  // container. Pixel (15, 11) with seed 90 is 195, 55, 90 before any JPEG loss.
  TdtpBitmapAccess bitmap = archived->Image.Bitmap();
  ASSERT_TRUE(bitmap);
  EXPECT_TRUE(NearColor(bitmap->Pixel(15, 11), expected90->Pixel(15, 11), kJpegStep));
}

TEST_F(DocumentFiling, IndexKeysMissingOrInOlderForms) {
  // A key absent from the index takes its default: guides shown, shadow 0xFF000000, version "2". A
  // shadow alpha of zero is turned opaque, $00C8C8C8 to 0xFFC8C8C8, while $80102030 has an alpha
  // and keeps it.
  struct Case { std::string index; bool guidesVisible; uint32_t shadow; std::string created; } cases[] = {
      {"<Document/>", true, 0xFF000000, "2"},
      {"<Document><GuidesVisible>false</GuidesVisible><CreatedWithVersion>2.5</CreatedWithVersion></Document>",
       false, 0xFF000000, "2.5"},
      // The older RGB form of the shadow colour had no alpha and was shown opaque.
      {"<Document><PageShadowColor>$00C8C8C8</PageShadowColor></Document>", true, 0xFFC8C8C8, "2"},
      {"<Document><PageShadowColor>$80102030</PageShadowColor><StretchFilter>99</StretchFilter></Document>",
       true, 0x80102030, "2"},
  };
  for (const auto& c : cases) {
    TMemoryStream bytes = Container({{"Index.xml", c.index}, {"Page0001.xml", ""}});
    TdtpDocument doc;
    doc.LoadFromStream(bytes);
    EXPECT_EQ(doc.GuidesVisible(), c.guidesVisible) << c.index;
    EXPECT_EQ(doc.PageShadowColor(), c.shadow) << c.index;
    EXPECT_EQ(doc.CreatedWithVersion(), c.created) << c.index;
    EXPECT_EQ(doc.Quality(), dtpsfNeARest) << c.index;  // an ordinal out of range takes the default
    EXPECT_EQ(doc.PageCount(), 1);
  }
}

TEST_F(DocumentFiling, ArchivedPhotoInAGroupSurvivesUnloadingAndSaving) {
  auto group = std::make_unique<test::TestGroupShape>();
  group->SetDocBounds(0, 0, 100, 100);
  group->AddShape(MakePhoto(TdtpResourceStorage::rsArchive, 60, "photo"));
  TdtpDocument doc;
  doc.ShapeAdd(std::move(group));
  // Fetched through the document because the group has been moved into it; the pointer stays good
  // while the document holds the shape.
  auto* photo = dynamic_cast<TestPhotoShape*>(doc.GetShapes(0)->GetShapes(0));
  ASSERT_NE(photo, nullptr);
  TMemoryStream first;
  doc.SaveToStream(first);
  const std::string archiveName = photo->Image.ArchiveName();
  ASSERT_FALSE(archiveName.empty());

  // The pass drops an archived resource's bytes, which stay in the container.
  photo->Image.Unload();
  EXPECT_EQ(photo->Image.GetLoadState(), lsEmpty);
  const auto expected = Picture(16, 12, 60);
  // Asking for the bitmap loads the bytes again from the container, which is why the photo is
  // unloaded a second time before the next save.
  EXPECT_TRUE(NearColor(photo->Image.Bitmap()->Pixel(7, 7), expected->Pixel(7, 7), kJpegStep));
  photo->Image.Unload();

  // Saved again while unloaded, with the page rewritten: the bytes are still there.
  doc.CurrentPage()->SetModified(true);
  TMemoryStream second;
  doc.SaveToStream(second);
  EXPECT_EQ(Streams(second).at(archiveName), Streams(first).at(archiveName));

  TdtpDocument loaded;
  second.SetPosition(0);
  loaded.LoadFromStream(second);
  ASSERT_EQ(loaded.ShapeCount(), 1);
  ASSERT_EQ(loaded.GetShapes(0)->GetShapeCount(), 1);
  auto* back = dynamic_cast<TestPhotoShape*>(loaded.GetShapes(0)->GetShapes(0));
  ASSERT_NE(back, nullptr);
  TdtpBitmapAccess bitmap = back->Image.Bitmap();
  ASSERT_TRUE(bitmap);
  EXPECT_TRUE(NearColor(bitmap->Pixel(7, 7), expected->Pixel(7, 7), kJpegStep));
}

// The default page background: in "Index.xml" only when there is a picture, read back
// from the resource form and from the older packed 32-bit bitmap, emptied by Clear.
TEST_F(DocumentFiling, DefaultBackgroundInBothStoredForms) {
  const auto picture = Picture(16, 12, 40);
  auto indexOf = [](TdtpDocument& doc) {
    TMemoryStream bytes;
    doc.SaveToStream(bytes);
    const std::vector<uint8_t> index = Streams(bytes)["Index.xml"];
    return std::string(index.begin(), index.end());
  };
  // An ASSERT inside this lambda returns from the lambda only, so a failure is recorded and the
  // test goes on with the next form.
  auto expectPicture = [&](TdtpDocument& doc) {
    TdtpBitmapAccess b = doc.DefaultBackground()->Bitmap();
    ASSERT_TRUE(b);
    ASSERT_EQ(b->Width(), 16);
    EXPECT_TRUE(NearColor(b->Pixel(7, 9), picture->Pixel(7, 9), kJpegStep));
  };

  TdtpDocument empty;
  EXPECT_EQ(indexOf(empty).find("DefaultBgrImage"), std::string::npos);

  TdtpDocument doc;
  // Cleared first, so that the flag seen below can only come from setting the background.
  doc.SetModified(false);
  doc.DefaultBackground()->SetBitmap(picture.get());
  EXPECT_TRUE(doc.Modified());
  const std::string index = indexOf(doc);
  ASSERT_NE(index.find("<DefaultBgrImage>"), std::string::npos);

  // The older form: the bitmap file's bytes split into four planes, packed.
  TEncodeOptions bmp;
  bmp.BmpBitCount = 32;
  TMemoryStream planes(EncodeImage(*picture, ifBmp, bmp));
  // Source and target are the same buffer: the whole bitmap file, headers included, is split in
  // place before it is packed into the XML.
  SplitPlanes(planes.Memory(), planes.Memory(), planes.Size(), 4);
  auto older = CreateXmlDocument("Document");
  ASSERT_TRUE(WriteXmlBuffer(older->Root(), "DefaultBgrImage", &planes));

  for (const std::string& text : {index, older->WriteToString()}) {
    TMemoryStream bytes = Container({{"Index.xml", text}, {"Page0001.xml", ""}});
    TdtpDocument loaded;
    loaded.LoadFromStream(bytes);
    expectPicture(loaded);
    EXPECT_FALSE(loaded.Modified());
    // Saved again, the picture is written in the resource form.
    const std::string again = indexOf(loaded);
    EXPECT_NE(again.find("<DefaultBgrImage>"), std::string::npos);
    EXPECT_EQ(again.find("<SourceSize>"), std::string::npos);
    loaded.Clear();
    EXPECT_TRUE(loaded.DefaultBackground()->IsEmpty());
  }

  // A damaged older picture leaves the document without one, and the rest loads.
  std::string damaged = older->WriteToString();
  // "<Buffer>" is 8 characters, so the replacement starts at the first character of the packed
  // data. Twelve characters replace twelve, which keeps the XML well formed and spoils only the
  // content.
  damaged.replace(damaged.find("<Buffer>") + 8, 12, "AAAAAAAAAAAA");
  TMemoryStream bytes = Container({{"Index.xml", damaged}, {"Page0001.xml", ""}});
  TdtpDocument loaded;
  loaded.LoadFromStream(bytes);
  EXPECT_TRUE(loaded.DefaultBackground()->IsEmpty());
  EXPECT_EQ(loaded.PageCount(), 1);
}

// A saved page stream holds the bytes the page's XML writes on its own, pictures and
// all (the save streams the pictures into the text in place of holding them in it).
TEST_F(DocumentFiling, SavedPagesAreTheBytesTheirXmlWrites) {
  TdtpDocument doc;
  // The name holds characters that XML must escape, so the streamed text has to escape them just
  // as the plain writer does.
  doc.ShapeAdd(MakeShape(1, 2, 3, 4, "plain & <odd> \"name\""));
  doc.ShapeAdd(MakePhoto(TdtpResourceStorage::rsEmbedded, 10, "embedded"));
  auto group = std::make_unique<test::TestGroupShape>();
  group->SetDocBounds(0, 0, 100, 100);
  group->AddShape(MakePhoto(TdtpResourceStorage::rsEmbedded, 20, "in a group"));
  group->AddShape(MakePhoto(TdtpResourceStorage::rsEmbedded, 30, "second"));
  doc.ShapeAdd(std::move(group));
  doc.PageAdd(nullptr);
  doc.SetCurrentPageIndex(1);
  doc.ShapeAdd(MakePhoto(TdtpResourceStorage::rsArchive, 40, "archived"));
  doc.PageAdd(nullptr);
  TMemoryStream out;
  doc.SaveToStream(out);
  const auto streams = Streams(out);
  for (int i = 0; i < doc.PageCount(); ++i) {
    auto xml = CreateXmlDocument("PageK");
    xml->Root().SetAttribute("Index", std::to_string(i + 1));
    doc.GetPages(i)->WriteShapeXml(xml->Root());
    TMemoryStream alone;
    xml->SaveToStream(alone);
    // Three zeros and one digit fit page numbers up to 9; this document has three pages.
    const std::string name = "Page000" + std::to_string(i + 1) + ".xml";
    EXPECT_EQ(streams.at(name), alone.Bytes()) << name;
  }
  // Makes sure the first page really carries embedded picture data, without which the comparison
  // above would not cover the streamed pictures.
  EXPECT_NE(std::string(streams.at("Page0001.xml").begin(), streams.at("Page0001.xml").end()).find("<Buffer"),
            std::string::npos);
}

// A document opened on a window of a larger file reads each page when it is first
// shown, and then hands it to the page hook, outside the undo and the modified state.
TEST_F(DocumentFiling, PagesAreReadWhenShownAndHandedToTheHook) {
  test::TempDir dir;
  const std::string file = dir.File("inside.bin");
  TMemoryStream bytes = Container({{"Index.xml", "<Document/>"},
                                   {"Page0001.xml", PageXml(MakeShape(1, 1, 5, 5, "first"), 1)},
                                   {"Page0002.xml", PageXml(MakeShape(2, 2, 5, 5, "second"), 2)},
                                   {"Page0003.xml", PageXml(MakeShape(3, 3, 5, 5, "third"), 3)}});
  // Padding on both sides puts the container at offset 777, so positions inside it must be taken
  // relative to the window, and its end from the given size rather than from the file's.
  const std::string before(777, 'x'), after(100, 'y');
  {
    std::ofstream f(file, std::ios::binary);
    f << before;
    f.write(reinterpret_cast<const char*>(bytes.Memory()), bytes.Size());
    f << after;
  }
  TdtpDocument doc;
  std::vector<std::string> read;
  doc.OnPageRead = [&](TdtpDocument*, TdtpPage* page) {
    read.push_back(page->GetShapes(0)->Name());
    // The hook changes the page on purpose: the new name must stay, while the page and document
    // remain unmodified and no undo record appears.
    page->GetShapes(0)->SetName(page->GetShapes(0)->Name() + " seen");
  };
  doc.LoadFromFile(file, int64_t(before.size()), bytes.Size());
  EXPECT_EQ(read, std::vector<std::string>{"first"});
  EXPECT_FALSE(doc.GetPages(1)->IsLoaded());
  EXPECT_FALSE(doc.GetPages(2)->IsLoaded());
  // Shows the third page, the first, then the third again. Both are already read by the time they
  // return, so the hook has run once for each, and the second page is still unread.
  doc.SetCurrentPageIndex(2);
  doc.SetCurrentPageIndex(0);
  doc.SetCurrentPageIndex(2);
  EXPECT_EQ(read, (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(doc.GetShapes(0)->Name(), "third seen");
  EXPECT_FALSE(doc.GetPages(1)->IsLoaded());
  EXPECT_FALSE(doc.GetPages(2)->Modified());
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(doc.UndoCount(), 0);

  // A window that runs past the end of the file is refused.
  TdtpDocument past;
  // The file is 877 bytes plus the container long. A window of the container's size starting at
  // 878 ends one byte beyond it, the smallest overrun there is.
  EXPECT_NE(ErrorOf([&] { past.LoadFromFile(file, int64_t(before.size() + after.size()) + 1, bytes.Size()); }), "");
}

// The page tabs show every page's name before the page is read: it comes from the start
// of the page's stream, and reading it changes nothing that a save would write.
TEST_F(DocumentFiling, PagesNotReadYetKnowTheirStoredNames) {
  test::TempDir dir;
  const std::string file = dir.File("named.ort");
  {
    TdtpDocument doc;
    // The third page is left unnamed on purpose; after loading it answers with its one-based
    // number, "3".
    doc.SetPageCount(3);
    doc.GetPages(0)->SetName("Front");
    doc.GetPages(1)->SetName("Inside & <out>");
    doc.SaveToFile(file);
  }
  TdtpDocument doc;
  doc.LoadFromFile(file);
  ASSERT_EQ(doc.PageCount(), 3);
  EXPECT_FALSE(doc.GetPages(1)->IsLoaded());
  EXPECT_EQ(doc.GetPages(1)->GetName(), "Inside & <out>");
  EXPECT_EQ(doc.GetPages(2)->GetName(), "3");
  EXPECT_FALSE(doc.GetPages(1)->Modified());
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(doc.UndoCount(), 0);
  // Now the page is really read, and the name from its full XML must equal the one taken from the
  // start of the stream.
  doc.SetCurrentPageIndex(1);
  EXPECT_EQ(doc.GetPages(1)->GetName(), "Inside & <out>");
}

TEST(ChildTextInHead, ReadsAWholeChildFromAHeadCutAnywhere) {
  const std::string text = "<?xml version=\"1.0\"?>\r\n<PageK Index=\"2\">\r\n  <A>1</A>\r\n  <Name>Back &amp; more</Name>\r\n  <B>2</B>\r\n</PageK>";
  // The position just after the closing tag, whose 7 characters are added to where it starts.
  const size_t nameEnd = text.find("</Name>") + 7;
  EXPECT_EQ(ChildTextInHead(text, "Name"), "Back & more");
  // Eight characters more take in the line break, the indent and "<B>2", so the head shows that
  // another element follows the name.
  EXPECT_EQ(ChildTextInHead(text.substr(0, nameEnd + 8), "Name"), "Back & more");
  // The cuts fall before any text, inside the XML declaration, two letters into the name, inside
  // its closing tag and right after that tag. Even the last gives no answer: a name is reported
  // only when the head goes on beyond it.
  for (size_t cut : {size_t(0), size_t(10), text.find("<Name>") + 8, nameEnd - 2, nameEnd})
    EXPECT_EQ(ChildTextInHead(text.substr(0, cut), "Name"), std::nullopt) << cut;
  // Only a direct child of the root counts; this Name belongs to the Shape inside it.
  EXPECT_EQ(ChildTextInHead("<PageK><Shape><Name>inner</Name><X/></Shape>", "Name"), std::nullopt);
  EXPECT_EQ(ChildTextInHead("not xml at all", "Name"), std::nullopt);
  // The five predefined entities are replaced; an unknown one and a bare ampersand stay as they
  // are.
  EXPECT_EQ(XmlTextUnescaped("a &amp; b &lt;c&gt; &quot;d&apos; &unknown; &"), "a & b <c> \"d' &unknown; &");
}

}  // namespace
}  // namespace orv
