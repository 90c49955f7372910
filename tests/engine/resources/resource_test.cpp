/*
 * Checks how a resource gets, keeps and gives back its bytes under the four storage kinds: in
 * memory only, in an outside file, in the document's archive, or inside the XML. A typical test
 * loads bytes from a file or stream, writes the resource to XML or stores it, then compares a
 * second resource, the archive or the file on disk with the original bytes. The program folders
 * are process-wide state, so tests that change them do it through a guard that puts them back.
 * Later tests cover change counting, access brackets, the class registry and the block-based
 * memory stream.
 */
#include "engine/resources/resource.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/resources/bitmap_resource.h"
#include "engine/document.h"
#include "engine/io/read_notes.h"
#include "engine/io/storage.h"
#include "engine/io/xml_factory.h"
#include "platform/imaging/image_codec.h"
#include "tests/support/errors.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ErrorOf;
using test::WriteFile;

std::vector<uint8_t> PngBytes(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32(uint8_t(x * 9), uint8_t(y * 11), 77, 255));
  return EncodeImage(b, ifPng);
}

// Returns a copy of what is in memory now. An unloaded resource is not read back by this: a linked
// one gives an empty vector even while its file exists, so a test calls SetLoadState(lsBytes)
// first when it wants the bytes again.
std::vector<uint8_t> BytesOf(TdtpResource& r) { return r.Stream().Bytes(); }

// Reads the document's storage directly, past the resource, so a test sees what was really stored
// and not what the resource still holds in memory.
std::vector<uint8_t> ArchiveBytes(TsdStorage& storage, const std::string& name) {
  TMemoryStream m;
  storage.ReadStream(name, m);
  return m.Bytes();
}

// Points the program's folder at a test folder for one test.
class ProgramFolder {
public:
  // FSaved is filled before the body runs, so it holds the folders as they were. The other folders
  // carry over unchanged, but FormerFolder1 is always replaced, by an empty name when none is
  // given.
  explicit ProgramFolder(const std::string& folder, const std::string& former = "") : FSaved(ResourceFolders()) {
    TResourceFolders f = FSaved;
    f.ProgramFolder = folder;
    f.FormerFolder1 = former;
    SetResourceFolders(f);
  }
  // Puts back the whole saved setting, so two guards must end in the reverse order of their making
  // or the wrong folders stay in force.
  ~ProgramFolder() { SetResourceFolders(FSaved); }

private:
  TResourceFolders FSaved;
};

// Each kind is written by one resource and read by another, with the XML passing through text in
// between. The document outlives both, because archived bytes stay in its storage after the first
// resource is gone.
TEST(Resource, EachStorageKindSurvivesItsXmlRoundTrip) {
  using S = TdtpResourceStorage;
  struct Case { S storage; bool bytesBack; } cases[] = {
      {S::rsNone, false},  // lives only in memory
      {S::rsExternal, true},
      {S::rsArchive, true},
      {S::rsEmbedded, true},
  };
  test::TempDir dir;
  const auto png = PngBytes(12, 9);
  WriteFile(dir.File("photo.png"), png);
  for (const auto& c : cases) {
    TdtpDocument doc;
    auto xml = CreateXmlDocument("Shape");
    {
      TdtpBitmapResource r;
      r.SetDocument(&doc);
      r.SetStorage(c.storage);
      r.LoadFromFile(dir.File("photo.png"), 40, 30, 150);
      ASSERT_EQ(BytesOf(r), png);
      r.WriteResourceXml(xml->Root());
    }
    const std::string text = xml->WriteToString();
    auto back = CreateXmlDocument("Shape");
    back->ReadFromString(text);

    TdtpBitmapResource r;
    r.SetDocument(&doc);
    r.ReadResourceXml(back->Root());
    const std::string word = ResourceStorageWord(c.storage);
    EXPECT_EQ(r.Storage(), c.storage) << word;
    EXPECT_EQ(r.Filename(), fs::path(dir.File("photo.png")).lexically_normal().string()) << word;
    EXPECT_FLOAT_EQ(r.BitmapWidth(), 40);
    EXPECT_FLOAT_EQ(r.BitmapDpi(), 150);
    // For rsNone the XML still brings back the name, size and dpi, but no bytes. The photo is
    // still on disk at this point, so the empty result also shows that this kind does not go back
    // to its file.
    if (c.bytesBack) {
      EXPECT_EQ(BytesOf(r), png) << word;
      TdtpBitmapAccess bitmap = r.Bitmap();
      ASSERT_TRUE(bitmap) << word;
      EXPECT_EQ(bitmap->Width(), 12);
    } else {
      EXPECT_TRUE(r.IsEmpty()) << word;
      EXPECT_FALSE(r.Bitmap()) << word;
    }
  }
}

TEST(Resource, ExternalFileIsFoundThroughItsRelativeName) {
  test::TempDir dir;
  const auto png = PngBytes(5, 5);
  WriteFile(dir.File("install/frames/wood.png"), png);
  std::string xmlText;
  {
    // The guard covers both the load and the writing, since the relative name is taken against the
    // program folder: install/frames/wood.png under install gives frames/wood.png. It ends with
    // this block, before the next guard is made.
    ProgramFolder program(dir.File("install"));
    TdtpBitmapResource r;
    r.SetStorage(TdtpResourceStorage::rsExternal);
    r.LoadFromFile(dir.File("install/frames/wood.png"), 0, 0, 0);
    EXPECT_EQ(r.RelativeFilename(), "frames/wood.png");
    auto xml = CreateXmlDocument("Shape");
    r.WriteResourceXml(xml->Root());
    xmlText = xml->WriteToString();
  }
  // The program moved: the absolute name is gone, the relative one is found.
  fs::rename(dir.File("install"), dir.File("moved"));
  ProgramFolder program(dir.File("moved"));
  auto xml = CreateXmlDocument("Shape");
  xml->ReadFromString(xmlText);
  TdtpBitmapResource r;
  r.ReadResourceXml(xml->Root());
  EXPECT_FALSE(r.IsEmpty());
  EXPECT_EQ(BytesOf(r), png);
  EXPECT_FALSE(r.StreamModified());  // External bytes are only read
}

// The former folder is cut from the stored name and the rest joined to the program folder:
// /old/install/masks/oval.png becomes masks/oval.png under "now". The match ignores letter case.
TEST(Resource, FormerInstallationFolderIsReplacedByTheProgramFolder) {
  test::TempDir dir;
  const auto png = PngBytes(3, 3);
  WriteFile(dir.File("now/masks/oval.png"), png);
  ProgramFolder program(dir.File("now"), "/Old/Install/");
  auto xml = CreateXmlDocument("Shape");
  xml->Root().WriteString("Filename", "/old/install/masks/oval.png");  // other letter case
  xml->Root().WriteString("Storage", "External");
  TdtpResource r;
  r.ReadResourceXml(xml->Root());
  EXPECT_EQ(BytesOf(r), png);

  fs::remove(dir.File("now/masks/oval.png"));
  // A new resource is used because the first one already holds the bytes, which would hide that
  // the file is gone.
  TdtpResource missing;
  missing.ReadResourceXml(xml->Root());  // not an error: the bytes stay empty
  EXPECT_TRUE(missing.IsEmpty());
  EXPECT_EQ(missing.GetLoadState(), lsEmpty);
}

TEST(Resource, ExternalToArchiveKeepsTheBytesUnderANameOfItsOwn) {
  test::TempDir dir;
  const auto png = PngBytes(16, 8);
  WriteFile(dir.File("p.png"), png);
  TdtpDocument doc;
  TdtpBitmapResource a, b;
  for (TdtpBitmapResource* r : {&a, &b}) {
    r->SetDocument(&doc);
    r->SetStorage(TdtpResourceStorage::rsExternal);
    r->LoadFromFile(dir.File("p.png"), 0, 0, 0);
    r->Unload();  // External drops its bytes
    EXPECT_EQ(r->GetLoadState(), lsEmpty);
    // Nothing is in memory here, so the change of kind has to read the file again and write its
    // bytes to the archive at once; no Store() call is needed before the stream can be read.
    r->SetStorage(TdtpResourceStorage::rsArchive);
    EXPECT_TRUE(TsdStorage::IsTempStreamName(r->ArchiveName())) << r->ArchiveName();
    EXPECT_EQ(ArchiveBytes(*doc.Storage(), r->ArchiveName()), png);
  }
  // Two resources of one file never share a stream: editing one leaves the other.
  ASSERT_NE(a.ArchiveName(), b.ArchiveName());
  {
    // The access ends with this block, so Changed() below runs while the picture is no longer
    // held.
    TdtpBitmapAccess bitmap = a.Bitmap();
    ASSERT_TRUE(bitmap);
    bitmap->FillRect({0, 0, 4, 4}, Color32(255, 0, 0, 128));
  }
  // Drawing goes straight into the decoded picture. This call encodes it again and stores the
  // result, which is why the archived bytes of a now differ while those of b do not.
  a.Changed();
  EXPECT_NE(ArchiveBytes(*doc.Storage(), a.ArchiveName()), png);
  EXPECT_EQ(ArchiveBytes(*doc.Storage(), b.ArchiveName()), png);
}

TEST(Resource, ArchivedBytesAreWrittenOnceTheyChange) {
  TdtpDocument doc;
  TdtpResource r;
  r.SetDocument(&doc);
  r.SetStorage(TdtpResourceStorage::rsArchive);
  TMemoryStream source(std::vector<uint8_t>{1, 2, 3, 4});
  r.LoadFromStream(&source, ".bin", 0);
  const std::string name = r.ArchiveName();
  ASSERT_TRUE(TsdStorage::IsTempStreamName(name));
  EXPECT_EQ(name.substr(name.size() - 4), ".bin");
  EXPECT_EQ(ArchiveBytes(*doc.Storage(), name), (std::vector<uint8_t>{1, 2, 3, 4}));
  // The load has already written the stream, so nothing is left to store.
  EXPECT_FALSE(r.StreamModified());

  r.Unload();  // Archive: back to nothing, read again on demand
  EXPECT_EQ(r.GetLoadState(), lsEmpty);
  // The load state tells what is in memory, while IsEmpty() tells whether the resource has bytes
  // at all. Here they differ, since the bytes still sit in the archive.
  EXPECT_FALSE(r.IsEmpty());
  r.SetLoadState(lsBytes);
  EXPECT_EQ(BytesOf(r), (std::vector<uint8_t>{1, 2, 3, 4}));

  // Bytes that became empty delete their stream and the name.
  TMemoryStream none;
  r.LoadFromStream(&none, ".bin", 0);
  EXPECT_TRUE(r.ArchiveName().empty());
}

TEST(Resource, CopiesOfArchivedResourcesGetStreamsOfTheirOwn) {
  TdtpDocument docA, docB;
  TdtpResource source;
  source.SetDocument(&docA);
  source.SetStorage(TdtpResourceStorage::rsArchive);
  TMemoryStream bytes(std::vector<uint8_t>{9, 8, 7});
  source.LoadFromStream(&bytes, ".dat", 0);

  // Both targets matter: in another document the bytes must move to that document's storage, and
  // in the same one the copy must not reuse the source's stream name. The document is set before
  // Assign() so that the copy stores into its own.
  for (TdtpDocument* doc : {&docB, &docA}) {
    TdtpResource copy;
    copy.SetDocument(doc);
    copy.Assign(source);
    EXPECT_EQ(copy.Storage(), TdtpResourceStorage::rsArchive);
    EXPECT_EQ(BytesOf(copy), (std::vector<uint8_t>{9, 8, 7}));
    copy.Store();
    ASSERT_FALSE(copy.ArchiveName().empty()) << (doc == &docA ? "same document" : "other document");
    EXPECT_NE(copy.ArchiveName(), source.ArchiveName());
    EXPECT_EQ(ArchiveBytes(*doc->Storage(), copy.ArchiveName()), (std::vector<uint8_t>{9, 8, 7}));
  }
}

// Bytes in an encoding we know are read. Bytes that are cut, padded or in broken text
// are refused, except while a page is read: there whatever they hold is kept and
// marked damaged (nothing is decoded from them), rather than dropped.
TEST(Resource, EmbeddedDataIsKeptAndMarkedWhenDamaged) {
  // The error column is raised in both readings below; the damage column is raised only outside a
  // page. In "AQIDBA!F", AQID gives 1, 2, 3 and BA gives 4, then the "!" stops the decoding, so
  // four bytes are kept although the size says 6.
  struct Case { const char* filter; int size; const char* buffer; std::vector<uint8_t> bytes; const char* error, *damage; } cases[] = {
      {"Base64", 3, "AQID", {1, 2, 3}, "", ""},
      {nullptr, 3, "AQID", {1, 2, 3}, "", ""},          // no filter: Base64
      {"BinHex", 3, "0a0B ff", {10, 11, 255}, "", ""},
      {"Zip", 0, "AQID", {}, "", ""},                   // size 0: the filter is not looked at
      {"Zip", 3, "AQID", {}, "Unsupported binary encoding", ""},
      {"Base64", 4, "AQID", {1, 2, 3}, "", "Embedded data holds 3 bytes, its size says 4"},
      {"Base64", 2, "AQID", {1, 2, 3}, "", "Embedded data holds 3 bytes, its size says 2"},
      {"Base64", 2000000000, "AQID", {1, 2, 3}, "", "Embedded data holds 3 bytes, its size says 2000000000"},
      {"Base64", 6, "AQIDBA!F", {1, 2, 3, 4}, "", "Damaged embedded data"},  // up to the broken text
      {"BinHex", 2, "0a0", {}, "", "Damaged embedded data"},
      {"Base64", -3, "AQID", {1, 2, 3}, "", "Damaged embedded data"},
  };
  for (const auto& c : cases) {
    auto xml = CreateXmlDocument("Shape");
    TXmlNode data = xml->Root().NodeNew("Data");
    data.WriteInteger("Size", c.size);
    if (c.filter) data.WriteString("Filter", c.filter);
    data.WriteString("Buffer", c.buffer);
    xml->Root().WriteString("Storage", "Embedded");
    TdtpResource outside;
    // No page notes exist yet, so damage is raised like any other error and the resource is left
    // without bytes.
    EXPECT_EQ(ErrorOf([&] { outside.ReadResourceXml(xml->Root()); }), *c.error ? c.error : c.damage) << c.buffer;
    EXPECT_EQ(BytesOf(outside), *c.damage ? std::vector<uint8_t>{} : c.bytes) << c.buffer;
    TdtpResource r;
    {
      // While this object lives, a page counts as being read, though it is never passed to the
      // resource. A size of 4 with three bytes then raises nothing: the bytes 1, 2, 3 stay,
      // Damage() gives the message and the page counts one damaged picture. An unknown filter is
      // still an error.
      TPageReadNotes page;
      EXPECT_EQ(ErrorOf([&] { r.ReadResourceXml(xml->Root()); }), c.error) << c.buffer << " " << c.size;
      EXPECT_EQ(page.DamagedPictures, *c.damage ? 1 : 0) << c.buffer;
    }
    EXPECT_EQ(BytesOf(r), c.bytes) << c.buffer << " " << c.size;
    EXPECT_EQ(r.Damage(), c.damage) << c.buffer << " " << c.size;
    if (!r.Damaged()) continue;
    // Written back as they are, the bytes read again as the same bytes.
    auto again = CreateXmlDocument("Shape");
    r.WriteResourceXml(again->Root());
    TdtpResource copy;
    // This runs after the page notes are gone, where a wrong size would be raised. The size
    // written must therefore be that of the bytes kept, not the wrong one first read.
    copy.ReadResourceXml(again->Root());
    EXPECT_EQ(BytesOf(copy), c.bytes) << c.buffer;
  }
}

TEST(Resource, ValuesFromFilesAndXml) {
  test::TempDir dir;
  WriteFile(dir.File("a.png"), PngBytes(2, 2));
  // A file load keeps 72 and 300, but turns 600 into 0 and 90321 into 150. The XML reading below
  // treats the same 600 differently and gives 300.
  struct Case { float dpi, stored; } cases[] = {{600, 0}, {90321, 150}, {300, 300}, {72, 72}};
  for (const auto& c : cases) {
    TdtpResource r;
    r.LoadFromFile(dir.File("a.png"), 1, 2, c.dpi);
    EXPECT_FLOAT_EQ(r.BitmapDpi(), c.stored) << c.dpi;
    EXPECT_TRUE(r.StreamModified());  // Embedded: the bytes go into the page
  }
  auto xml = CreateXmlDocument("Shape");
  xml->Root().WriteFloat("BitmapDpi", 600);
  xml->Root().WriteString("Storage", "embedded");  // not a word: the kind stays
  TdtpResource r;
  // Set to something other than the Embedded kind a new resource starts with, so that neither a
  // reset to the default nor an accepted lower-case word could pass unnoticed.
  r.SetStorage(TdtpResourceStorage::rsNone);
  r.ReadResourceXml(xml->Root());
  EXPECT_FLOAT_EQ(r.BitmapDpi(), 300);
  EXPECT_EQ(r.Storage(), TdtpResourceStorage::rsNone);

  // With no name set, the extension becomes the whole name in the case given, while GetFileExt()
  // answers in lower case.
  r.SetFileExt(".JPG");
  EXPECT_EQ(r.Filename(), ".JPG");
  EXPECT_EQ(r.GetFileExt(), ".jpg");
  r.SetFilename("/x.y/photo.tif");
  r.SetFileExt(".hck");
  EXPECT_EQ(r.Filename(), "/x.y/photo.hck");
}

TEST(Resource, ExternalFileIsNeverRewrittenWithoutAllowOverwrite) {
  test::TempDir dir;
  const auto png = PngBytes(4, 4);
  WriteFile(dir.File("keep.png"), png);
  TdtpResource r;
  r.SetStorage(TdtpResourceStorage::rsExternal);
  r.LoadFromFile(dir.File("keep.png"), 0, 0, 0);
  TMemoryStream other(std::vector<uint8_t>{1, 2});
  r.LoadFromStream(&other, ".png", 0);
  // The name is set again after the stream load, so that Store() has the existing file as its
  // target and only the overwrite rule holds it back.
  r.SetFilename(dir.File("keep.png"));
  r.Store();
  EXPECT_TRUE(r.StreamModified());
  r.Unload();  // the changed bytes stay in memory
  EXPECT_EQ(BytesOf(r), (std::vector<uint8_t>{1, 2}));
  TMemoryStream onDisk;
  onDisk.LoadFromFile(dir.File("keep.png"));
  EXPECT_EQ(onDisk.Bytes(), png);

  r.SetAllowOverwrite(true);
  r.Store();
  EXPECT_FALSE(r.StreamModified());
  onDisk.LoadFromFile(dir.File("keep.png"));
  EXPECT_EQ(onDisk.Bytes(), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);  // no leftovers
}

// A link is only written while its file can be found; bytes with no file behind them
// are the only copy and go into the XML, and an unloading pass keeps them.
TEST(Resource, AnExternalResourceWithoutItsFileIsWrittenWithItsBytes) {
  // The word and data columns describe the XML written, bytesInMemory the resource afterwards.
  // Unloading drops the bytes only while the file can be found, so the case that deletes the file
  // first still has them to embed.
  struct Case {
    const char* what; bool deleteFile, unloadFirst, fromXml; const char* word; bool data, bytesInMemory;
  } cases[] = {
      {"file there", false, false, false, "External", false, true},
      {"file there, unloaded", false, true, false, "External", false, false},
      {"file deleted", true, false, false, "Embedded", true, true},
      {"file deleted, then unloaded", true, true, false, "Embedded", true, true},
      // Nothing in memory: the link is all there is, kept for the file's return.
      {"read from a link to a missing file", true, false, true, "External", false, false},
  };
  const auto png = PngBytes(6, 5);
  for (const auto& c : cases) {
    test::TempDir dir;
    const std::string file = dir.File("photo.png");
    WriteFile(file, png);
    TdtpResource r;
    r.SetStorage(TdtpResourceStorage::rsExternal);
    if (c.fromXml) {
      fs::remove(file);
      auto link = CreateXmlDocument("Image");
      link->Root().WriteString("Storage", "External");
      link->Root().WriteString("Filename", file);
      r.ReadResourceXml(link->Root());
    } else {
      r.LoadFromFile(file, 0, 0, 0);
      if (c.deleteFile) fs::remove(file);
    }
    if (c.unloadFirst) r.Unload();
    auto xml = CreateXmlDocument("Image");
    r.WriteResourceXml(xml->Root());
    EXPECT_EQ(xml->Root().ReadString("Storage", ""), c.word) << c.what;
    EXPECT_EQ(!xml->Root().NodeByName("Data").IsNull(), c.data) << c.what;
    EXPECT_EQ(r.Storage(), TdtpResourceStorage::rsExternal) << c.what;  // only the written form changes
    EXPECT_EQ(BytesOf(r), c.bytesInMemory ? png : std::vector<uint8_t>{}) << c.what;

    TdtpResource back;
    back.ReadResourceXml(xml->Root());
    EXPECT_EQ(BytesOf(back), c.fromXml ? std::vector<uint8_t>{} : png) << c.what;
    // LoadFromFile() normalises the name it keeps, whereas a name read from XML for a missing file
    // stays exactly as written.
    EXPECT_EQ(back.Filename(), c.fromXml ? file : fs::path(file).lexically_normal().string()) << c.what;
  }
}

TEST(Resource, EveryChangeEventRaisesTheChangeCount) {
  test::TempDir dir;
  WriteFile(dir.File("a.png"), PngBytes(3, 3));
  TdtpBitmapResource r;
  int64_t last = r.ChangeCount();
  // Moves its mark on each call, so every check covers only what happened since the previous one.
  const auto rose = [&] {
    const bool up = r.ChangeCount() > last;
    last = r.ChangeCount();
    return up;
  };
  int events = 0;
  r.OnChanged = [&](TdtpResource*) { ++events; };
  r.LoadFromFile(dir.File("a.png"), 0, 0, 0);
  EXPECT_TRUE(rose());
  TMemoryStream bytes(PngBytes(4, 4));
  r.LoadFromStream(&bytes, ".png", 0);
  EXPECT_TRUE(rose());
  r.Bitmap();  // a read is no change
  EXPECT_FALSE(rose());
  r.Changed();  // drawn into
  EXPECT_TRUE(rose());
  r.Clear();  // the decoded picture goes
  EXPECT_TRUE(rose());
  // Compares the count itself with the number of events, which needs the handler to be in place
  // before the first load and the count to start at 0.
  EXPECT_EQ(r.ChangeCount(), events);
}

TEST(Resource, BracketsAndBaseMethods) {
  TdtpResource r;
  EXPECT_EQ(ErrorOf([&] { r.EndAccess(); }), "Access count mismatch");
  r.BeginAccess();
  r.BeginAccess();  // re-entrant
  EXPECT_EQ(r.AccessCount(), 2);
  r.EndAccess();
  r.EndAccess();
  EXPECT_EQ(r.AccessCount(), 0);

  TMemoryStream bytes(std::vector<uint8_t>{1});
  r.LoadFromStream(&bytes, ".x", 0);
  TdtpResourceUse use;
  EXPECT_EQ(ErrorOf([&] { r.GetDecodedObject(use); }), "No method for object loading defined");
  // The failed decode must give back the access it opened, or the count would stay raised and the
  // resource would look in use.
  EXPECT_EQ(r.AccessCount(), 0);
  // Setting an object stores it at once.
  EXPECT_EQ(ErrorOf([&] { r.SetObject(std::make_unique<TdtpResourceObjectOf<int>>(std::make_unique<int>(5))); }),
            "No method for object storing defined");
  EXPECT_EQ(r.AccessCount(), 0);

  // Events take the place of the methods.
  TdtpResource e;
  int stored = 0;
  e.OnLoadObject = [](TdtpResource* sender, std::unique_ptr<TdtpResourceObject>& object) {
    object = std::make_unique<TdtpResourceObjectOf<int>>(std::make_unique<int>(int(sender->Stream().Size())));
  };
  // Writes only the low byte of the number, 42 on a little-endian machine. The three bytes loaded
  // earlier do not remain behind it, so the stream is emptied before this handler runs.
  e.OnStoreObject = [&](TdtpResource* sender, TdtpResourceObject* object) {
    const int v = *ResourceObjectAs<int>(object);
    sender->Stream().WriteBuffer(&v, 1);
    ++stored;
  };
  TMemoryStream three(std::vector<uint8_t>{1, 2, 3});
  e.LoadFromStream(&three, ".x", 0);
  EXPECT_EQ(*ResourceObjectAs<int>(e.GetDecodedObject(use)), 3);
  e.SetObject(std::make_unique<TdtpResourceObjectOf<int>>(std::make_unique<int>(42)));
  EXPECT_EQ(stored, 1);  // DoChanged stores at once
  EXPECT_EQ(BytesOf(e), (std::vector<uint8_t>{42}));
  use.Release();  // the use holds e, which goes first
}

TEST(Resource, RegistryKeepsEachClassOnce) {
  const int before = ResourceClassCount();
  // The class is registered already, so a second registration must leave the count alone.
  RegisterResourceClass(&TdtpBitmapResource::Class);
  EXPECT_EQ(ResourceClassCount(), before);
  bool found = false;
  for (int i = 0; i < ResourceClassCount(); ++i)
    found |= std::string(GetResourceClass(i)->ClassName) == "TdtpBitmapResource";
  EXPECT_TRUE(found);
  EXPECT_EQ(GetResourceClass(-1), nullptr);
}

TEST(MapStream, BlocksGrowShrinkAndSeekPastTheEnd) {
  TMapStream s;
  const int64_t block = s.BlockSize();
  ASSERT_GE(block, 4096);
  std::vector<uint8_t> data(size_t(block * 2 + 17));
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 31);
  s.WriteBuffer(data.data(), int64_t(data.size()));
  // Two full blocks and 17 bytes over need a third block; with blocks of 4096 that is 8209 bytes.
  EXPECT_EQ(s.BlockCount(), 3);
  EXPECT_EQ(s.Bytes(), data);
  s.SetPosition(block - 3);
  uint8_t six[6];
  EXPECT_EQ(s.Read(six, 6), 6);  // across a block edge
  // Reading starts three bytes before the edge, so the sixth byte is at block - 3 + 5 = block + 2,
  // inside the second block.
  EXPECT_EQ(six[5], data[size_t(block + 2)]);
  s.SetPosition(s.Size() - 2);
  // A read that meets the end returns the count it could give and does not raise.
  EXPECT_EQ(s.Read(six, 6), 2);

  s.SetSize(block);
  EXPECT_EQ(s.BlockCount(), 1);
  EXPECT_EQ(s.Position(), block);  // moved to the new end
  s.Seek(10, soEnd);               // grows, with zeros
  EXPECT_EQ(s.Size(), block + 10);
  s.SetPosition(block);
  EXPECT_EQ(s.Read(six, 6), 6);
  EXPECT_EQ(six[0], 0);
  // Seeking past the end grows the stream, but a position before the start is an error.
  EXPECT_THROW(s.Seek(-1, soBeginning), EStreamError);
}

}  // namespace
}  // namespace orv
