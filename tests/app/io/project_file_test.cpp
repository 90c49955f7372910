#include "app/io/project_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/io/project_check.h"
#include "engine/document.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/zlib_stream.h"
#include "shapes/crop_bitmap.h"
#include "shapes/shape_kinds.h"
#include "platform/rtl/strings.h"
#include "shapes/text_base_shape.h"
#include "tests/support/errors.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/work_usage.h"
#include "tests/support/zlib_bomb.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ErrorOf;

std::vector<uint8_t> Bytes(TStream& s) {
  s.SetPosition(0);
  return s.ReadAll();
}

std::vector<uint8_t> JpegOf(const TBitmap32& b, int quality = 90) {
  TEncodeOptions o;
  o.Quality = quality;
  return EncodeImage(b, ifJpeg, o);
}

TdtpCropBitmap* AddPhoto(TdtpDocument& doc, const std::vector<uint8_t>& jpeg, const std::string& name) {
  auto created = std::make_unique<TdtpCropBitmap>();
  TdtpCropBitmap* crop = created.get();
  crop->SetDocBounds(10, 10, 80, 60);
  crop->SetName(name);
  doc.ShapeAdd(std::move(created));
  if (!jpeg.empty()) {
    TMemoryStream bytes(jpeg);
    crop->Resource().LoadFromStream(&bytes, ".jpg", 0);
  }
  return crop;
}

// So many pages, each holding the picture as a photo named after its page; page 1 is
// current after.
void FillWithPhotos(TdtpDocument& doc, int pages, const std::vector<uint8_t>& jpeg) {
  doc.SetPageCount(pages);
  for (int i = 0; i < pages; ++i) {
    doc.SetCurrentPageIndex(i);
    AddPhoto(doc, jpeg, "Photo" + std::to_string(i));
  }
  doc.SetCurrentPageIndex(0);
}

// Two pages, the second named and holding a photo: what every read form must give back.
void MakeCard(TdtpDocument& doc) {
  doc.SetPageCount(2);
  doc.SetCurrentPageIndex(1);
  doc.CurrentPage()->SetName("Inside");
  TBitmap32 picture;
  test::MakeSmoothPicture(picture, 64, 48);
  AddPhoto(doc, JpegOf(picture), "Photo");
  doc.SetCurrentPageIndex(0);
}

std::vector<uint8_t> DocumentContainer() {
  TdtpDocument doc;
  MakeCard(doc);
  TMemoryStream s;
  doc.SaveToStream(s);
  return Bytes(s);
}

std::vector<uint8_t> Zlib(const std::vector<uint8_t>& data) { return ZlibCompress(data.data(), data.size()); }

// A container file holding the given streams, in order.
std::vector<uint8_t> Container(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& streams) {
  TsdStorage storage;
  for (const auto& [name, bytes] : streams) {
    TMemoryStream s(bytes);
    storage.WriteStream(name, s);
  }
  TMemoryStream out;
  storage.SaveToStream(out);
  return Bytes(out);
}

// The document's container of a project file, opened where it lies in the file.
void OpenDocumentOf(TsdStorage& inner, const std::string& file) {
  const TProjectLayout layout = ProjectLayoutOf(file);
  ASSERT_EQ(layout.Form, TProjectForm::pfContained) << file;
  inner.OpenFile(file, layout.Place.Offset, layout.Place.Size);
}

void ExpectCard(TdtpDocument& doc, const std::string& what) {
  ASSERT_EQ(doc.PageCount(), 2) << what;
  TdtpPage* inside = doc.GetPages(1);
  inside->CheckLoaded();
  EXPECT_EQ(inside->Name(), "Inside") << what;
  ASSERT_EQ(inside->GetShapeCount(), 1) << what;
  auto* photo = dynamic_cast<TdtpCropBitmap*>(inside->GetShapes(0));
  ASSERT_NE(photo, nullptr) << what;
  EXPECT_EQ(photo->Name(), "Photo") << what;
  EXPECT_EQ(photo->ImageWidth(), 64) << what;
  EXPECT_EQ(doc.UpdateCount(), 0) << what;
  EXPECT_FALSE(doc.Modified()) << what;
}

class ProjectFile : public ::testing::Test {
protected:
  void SetUp() override { RegisterShapeKinds(); }
  test::TempDir dir;
};

// The file holds the preview and the document and nothing else, in that order, and the
// preview keeps the page's proportions.
TEST_F(ProjectFile, WritesThumbThenDocumentWithThePreviewByProportion) {
  struct Case { float w, h; int32_t tw, th; } cases[] = {
    {210, 297, 200, 300},  // portrait
    {150, 150, 300, 300},  // square
    {297, 210, 300, 200},  // landscape
  };
  // A photo of the project's name beside it is the user's: the save leaves it alone.
  const std::vector<uint8_t> photo = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
  test::WriteFile(dir.File("card.jpg"), photo);
  for (const auto& c : cases) {
    TdtpDocument doc;
    doc.SetPageWidth(c.w);
    doc.SetPageHeight(c.h);
    doc.SetDefaultPageColor(0x00FF0000);  // blue
    const std::string file = dir.File("card.ort");
    SaveProjectFile(doc, file);

    TsdStorage stored;
    stored.OpenFile(file);
    ASSERT_EQ(stored.StreamCount(), 2) << c.w << " x " << c.h;
    EXPECT_EQ(stored.StreamNames(0), "thumb");
    EXPECT_EQ(stored.StreamNames(1), "pageornew");
    TMemoryStream thumb;
    stored.ReadStream("thumb", thumb);
    const std::vector<uint8_t> jpeg = Bytes(thumb);
    EXPECT_EQ(ReadImageInfo(jpeg.data(), jpeg.size()).Format, ifJpeg);

    const auto preview = ReadProjectPreview(file);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Width(), c.tw) << c.w << " x " << c.h;
    EXPECT_EQ(preview->Height(), c.th) << c.w << " x " << c.h;
    // The blue page fills the middle; a portrait A4 fitted into 200 x 300 leaves the
    // bottom rows to the cleared ground.
    const TColor32 middle = preview->Pixel(c.tw / 2, c.th / 2);
    EXPECT_GT(BlueComponent(middle), 200);
    EXPECT_LT(RedComponent(middle), 60);
    if (c.tw == 200) {
      EXPECT_LT(BlueComponent(preview->Pixel(c.tw / 2, c.th - 2)) - RedComponent(preview->Pixel(c.tw / 2, c.th - 2)), 60);
    }
  }
  EXPECT_EQ(test::ReadFile(dir.File("card.jpg")), photo);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2)
      << "the save left something beside the project";
}

// Every form the program has written over the years comes back as the same document,
// with stream names in any case.
TEST_F(ProjectFile, ReadsEveryForm) {
  const std::vector<uint8_t> doc = DocumentContainer();
  TBitmap32 small;
  test::MakeSmoothPicture(small, 30, 20);
  const std::vector<uint8_t> thumb = JpegOf(small);
  using F = TProjectForm;
  struct Case { const char* what; std::vector<uint8_t> bytes; TProjectForm form; } cases[] = {
    {"zlib pageor", Container({{"thumb", thumb}, {"pageor", Zlib(doc)}}), F::pfContainedZlib},
    {"pageornew", Container({{"thumb", thumb}, {"pageornew", doc}}), F::pfContained},
    {"bare container", doc, F::pfBare},
    {"whole-file zlib", Zlib(doc), F::pfZlib},
    {"names in other cases", Container({{"THUMB", thumb}, {"PageOrNew", doc}}), F::pfContained},
    {"PAGEOR", Container({{"PAGEOR", Zlib(doc)}}), F::pfContainedZlib},
    {"both, the packed one first", Container({{"pageornew", {'n', 'o'}}, {"pageor", Zlib(doc)}}), F::pfContainedZlib},
  };
  for (const auto& c : cases) {
    const std::string file = dir.File("old.ort");
    test::WriteFile(file, c.bytes);
    EXPECT_EQ(ProjectLayoutOf(file).Form, c.form) << c.what;
    TdtpDocument loaded;
    ASSERT_EQ(ErrorOf([&] { LoadProjectFile(loaded, file); }), "") << c.what;
    ExpectCard(loaded, c.what);
  }
  // And what the program writes today.
  TdtpDocument original;
  MakeCard(original);
  SaveProjectFile(original, dir.File("new.ort"));
  TdtpDocument loaded;
  LoadProjectFile(loaded, dir.File("new.ort"));
  ExpectCard(loaded, "written");
}

// Damaged files end in a clear error and an empty document with its bracket closed,
// never in half a project or in the one that was open before.
TEST_F(ProjectFile, DamagedFilesRaiseAndLeaveAnEmptyDocument) {
  const std::vector<uint8_t> doc = DocumentContainer();
  std::vector<uint8_t> noise(5000);
  std::mt19937 random(7);
  for (auto& b : noise) b = uint8_t(random());
  std::vector<uint8_t> cut = Zlib(doc);
  cut.resize(cut.size() / 2);
  std::vector<uint8_t> storCut = doc;
  storCut.resize(storCut.size() / 3);
  struct Case { const char* what; std::vector<uint8_t> bytes; std::string error; } cases[] = {
    {"random bytes", noise, "Damaged compressed data"},
    {"truncated zlib", cut, "Damaged compressed data"},
    {"truncated pageor", Container({{"pageor", cut}}), "Damaged compressed data"},
    {"empty file", {}, "Damaged compressed data"},
    {"zlib of no container", Zlib(noise), ""},
    {"pageornew of noise", Container({{"pageornew", noise}}), ""},
    {"truncated bare container", storCut, ""},
  };
  for (const auto& c : cases) {
    const std::string file = dir.File("bad.ort");
    test::WriteFile(file, c.bytes);
    TdtpDocument loaded;
    MakeCard(loaded);
    const std::string error = ErrorOf([&] { LoadProjectFile(loaded, file); });
    if (c.error.empty())
      EXPECT_NE(error, "") << c.what;
    else
      EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(loaded.PageCount(), 0) << c.what;
    EXPECT_EQ(loaded.UpdateCount(), 0) << c.what;
  }
  TdtpDocument loaded;
  EXPECT_EQ(ErrorOf([&] { LoadProjectFile(loaded, dir.File("gone.ort")); }),
            "Cannot find file \"" + dir.File("gone.ort") + "\"");
}

// The check an open makes before it touches the document takes every form the reader
// reads and refuses what the reader refuses, with the reader's reason; only a packed
// form damaged past its first bytes gets through, for only reading it all shows that.
TEST_F(ProjectFile, TheCheckBeforeAnOpenRefusesWhatTheReaderRefuses) {
  const std::vector<uint8_t> doc = DocumentContainer();
  std::vector<uint8_t> written;
  {
    TdtpDocument original;
    MakeCard(original);
    SaveProjectFile(original, dir.File("written.ort"));
    written = test::ReadFile(dir.File("written.ort"));
  }
  std::vector<uint8_t> noise(5000);
  std::mt19937 random(7);
  for (auto& b : noise) b = uint8_t(random());
  std::vector<uint8_t> packedCut = Zlib(doc);
  packedCut.resize(packedCut.size() / 2);
  const std::vector<uint8_t> text = {'D', 'e', 'a', 'r', ' ', 's', 'i', 'r'};
  TBitmap32 picture;
  test::MakeSmoothPicture(picture, 30, 20);
  const std::vector<uint8_t> noIndex = Container({{"Page0001.xml", {'<', 'a', '/', '>'}}});
  const std::vector<uint8_t> badIndex = Container({{"Index.xml", {'<', 'a', '>', '<', '/'}}});
  struct Case { const char* what; std::vector<uint8_t> bytes; bool accepted; } cases[] = {
    {"written today", written, true},
    {"zlib pageor", Container({{"thumb", {}}, {"pageor", Zlib(doc)}}), true},
    {"pageornew in other cases", Container({{"PageOrNew", doc}}), true},
    {"bare container", doc, true},
    {"whole-file zlib", Zlib(doc), true},
    {"packed, cut in its middle", packedCut, true},
    {"text", text, false},
    {"empty file", {}, false},
    {"a JPEG", JpegOf(picture), false},
    {"written today, cut in half", std::vector<uint8_t>(written.begin(), written.begin() + written.size() / 2), false},
    {"zlib of no container", Zlib(noise), false},
    {"pageornew of noise", Container({{"pageornew", noise}}), false},
    {"pageor of noise", Container({{"pageor", noise}}), false},
    {"a document without its index", Container({{"pageornew", noIndex}}), false},
    {"an index that is no XML", badIndex, false},
  };
  for (const auto& c : cases) {
    const std::string file = dir.File("checked.ort");
    test::WriteFile(file, c.bytes);
    const std::string refused = ErrorOf([&] { CheckProjectFile(file); });
    TdtpDocument loaded;
    const std::string failed = ErrorOf([&] { LoadProjectFile(loaded, file); });
    if (c.accepted) {
      EXPECT_EQ(refused, "") << c.what;
    } else {
      EXPECT_NE(refused, "") << c.what;
      EXPECT_NE(failed, "") << c.what << ": the reader takes what the check refuses";
    }
    if (failed.empty()) {
      EXPECT_EQ(refused, "") << c.what << ": the check refuses what the reader takes";
    }
  }
  EXPECT_EQ(ErrorOf([&] { CheckProjectFile(dir.File("gone.ort")); }), "Cannot find file \"" + dir.File("gone.ort") + "\"");
}

// The document work after a load: 300 dpi, stored thumbnails of 160 x 110, the default
// page following the page, "Front" nameless, and the empty photo worded.
TEST_F(ProjectFile, PrepareLoadedDocumentSetsTheDocumentUp) {
  TdtpDocument doc;
  doc.SetRenderDPI(150);
  doc.SetPageWidth(100);
  doc.SetPageHeight(150);
  doc.CurrentPage()->SetName("Front");
  TdtpCropBitmap* empty = AddPhoto(doc, {}, "Empty");
  TBitmap32 picture;
  test::MakeSmoothPicture(picture, 40, 30);
  TdtpCropBitmap* full = AddPhoto(doc, JpegOf(picture), "Full");
  doc.SetModified(true);

  PrepareLoadedDocument(doc, {false, u"Put a photo here", {}});
  EXPECT_EQ(doc.RenderDpm(), 11.811024f);
  EXPECT_EQ(doc.ThumbnailWidth(), 160);
  EXPECT_EQ(doc.ThumbnailHeight(), 110);
  EXPECT_TRUE(doc.StoreThumbnails());
  EXPECT_EQ(doc.DefaultPageWidth(), 100);
  EXPECT_EQ(doc.DefaultPageHeight(), 150);
  EXPECT_EQ(doc.GetPages(0)->Name(), "");
  EXPECT_FALSE(doc.ArchiveDirect());
  EXPECT_FALSE(doc.AutoPageUpdate());
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(doc.UndoCount(), 0);
  EXPECT_TRUE(doc.UndoEnabled());
  TdtpTextBaseShape* memo = empty->GetPlaceholderMemo();
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Text(), u"Put a photo here");
  EXPECT_EQ(memo->GetFontName(), "Tahoma");
  EXPECT_NEAR(memo->GetFontSizePt(), 8, 1e-4);
  if (TdtpTextBaseShape* other = full->GetPlaceholderMemo()) {
    EXPECT_NE(other->Text(), u"Put a photo here");
  }

  // Another first page name stays.
  TdtpDocument named;
  named.CurrentPage()->SetName("Cover");
  PrepareLoadedDocument(named, {});
  EXPECT_EQ(named.GetPages(0)->Name(), "Cover");
}

// External only with the setting on and a picture the retouch editor left alone.
TEST_F(ProjectFile, PictureStorageRule) {
  struct Case { bool external, edited; TdtpResourceStorage kind; } cases[] = {
    {true, false, TdtpResourceStorage::rsExternal},
    {true, true, TdtpResourceStorage::rsEmbedded},
    {false, false, TdtpResourceStorage::rsEmbedded},
    {false, true, TdtpResourceStorage::rsEmbedded},
  };
  for (const auto& c : cases) {
    TdtpDocument doc;
    doc.SetPageCount(2);
    doc.SetCurrentPageIndex(1);
    TdtpCropBitmap* photo = AddPhoto(doc, {}, "Photo");
    photo->SetModifiedEditor(c.edited);
    photo->Resource().SetStorage(c.external ? TdtpResourceStorage::rsEmbedded : TdtpResourceStorage::rsExternal);
    doc.ClearUndo();
    ApplyPictureStorage(doc, c.external);
    EXPECT_EQ(photo->Resource().Storage(), c.kind) << c.external << c.edited;
    EXPECT_EQ(doc.UndoCount(), 0);
  }
}

TEST_F(ProjectFile, PreviewsOnlyProjectsWithAThumb) {
  for (const char* name : {"a.ort", "b.ORT", "c.Vlr", "d.cst", "/x/y.CsT"}) EXPECT_TRUE(IsProjectPreviewFile(name)) << name;
  for (const char* name : {"a.jpg", "ort", "a.ort.bak", "a.or"}) EXPECT_FALSE(IsProjectPreviewFile(name)) << name;

  TBitmap32 picture;
  test::MakeSmoothPicture(picture, 30, 20);
  struct Case { const char* what; std::vector<uint8_t> bytes; int32_t width; } cases[] = {
    {"THUMB in capitals", Container({{"THUMB", JpegOf(picture)}, {"pageornew", {}}}), 30},
    {"no thumb", Container({{"pageornew", {1, 2, 3}}}), 0},
    {"a text file", {'h', 'e', 'l', 'l', 'o', '\n'}, 0},
    {"a thumb that is no picture", Container({{"thumb", {1, 2, 3, 4}}}), 0},
  };
  for (const auto& c : cases) {
    test::WriteFile(dir.File("p.ort"), c.bytes);
    const auto preview = ReadProjectPreview(dir.File("p.ort"));
    EXPECT_EQ(preview ? preview->Width() : 0, c.width) << c.what;
  }
  EXPECT_EQ(ReadProjectPreview(dir.File("missing.ort")), nullptr);
}

// The save writes beside the file and renames: a folder that takes no new file keeps
// the first project byte for byte, and a read-only project is not replaced.
bool MakeFolderReadOnly(const std::string& folder, bool readOnly) {
  if (geteuid() == 0) {
    // Root writes through any mode bits; the immutable flag stops it too.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
  }
  return chmod(folder.c_str(), readOnly ? 0555 : 0755) == 0;
}

TEST_F(ProjectFile, AFailedSaveKeepsTheFirstFile) {
  const std::string folder = dir.File("projects");
  fs::create_directory(folder);
  const std::string file = folder + "/card.ort";
  TdtpDocument doc;
  MakeCard(doc);
  SaveProjectFile(doc, file);
  const std::vector<uint8_t> first = test::ReadFile(file);
  doc.SetPageCount(1);

  if (!MakeFolderReadOnly(folder, true)) GTEST_SKIP() << "this file system cannot make a folder read-only";
  const std::string error = ErrorOf([&] { SaveProjectFile(doc, file); });
  MakeFolderReadOnly(folder, false);
  EXPECT_NE(error.find("Cannot create file \"" + file + "\""), std::string::npos) << error;
  EXPECT_EQ(test::ReadFile(file), first);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  if (geteuid() != 0) {
    // As an ordinary user, a read-only file in a writable folder is not replaced either.
    chmod(file.c_str(), 0444);
    EXPECT_NE(ErrorOf([&] { SaveProjectFile(doc, file); }), "");
    EXPECT_EQ(test::ReadFile(file), first);
  }
}

// ---- pages read when they are first viewed ---------------------------------------------

// A project of four pages: an embedded photo; an empty photo and one linked to its file;
// one linked to a file that is gone and one changed in the retouch editor; and an
// embedded photo known by its file.
struct TMixedProject {
  std::string File, Linked, Gone, Known;
};

TMixedProject WriteMixedProject(const test::TempDir& dir, const std::string& name) {
  TMixedProject p{dir.File(name), dir.File("linked.jpg"), dir.File("gone.jpg"), dir.File("known.jpg")};
  TBitmap32 picture;
  auto jpeg = [&](int w, int h, uint32_t seed) {
    test::MakePhotoLike(picture, w, h, seed);
    return JpegOf(picture, 70);
  };
  test::WriteFile(p.Linked, jpeg(40, 30, 1));
  test::WriteFile(p.Gone, jpeg(36, 24, 2));
  test::WriteFile(p.Known, jpeg(30, 40, 3));
  TdtpDocument doc;
  doc.SetStoreThumbnails(true);
  doc.SetPageCount(4);
  doc.SetCurrentPageIndex(0);
  AddPhoto(doc, jpeg(48, 32, 4), "Embedded");
  doc.SetCurrentPageIndex(1);
  AddPhoto(doc, {}, "Empty");
  TdtpCropBitmap* linked = AddPhoto(doc, {}, "Linked");
  linked->Resource().LoadFromFile(p.Linked, 70, 50, 0);
  linked->Resource().SetStorage(TdtpResourceStorage::rsExternal);
  doc.SetCurrentPageIndex(2);
  TdtpCropBitmap* gone = AddPhoto(doc, {}, "Gone");
  gone->Resource().LoadFromFile(p.Gone, 70, 50, 0);
  gone->Resource().SetStorage(TdtpResourceStorage::rsExternal);
  TdtpCropBitmap* edited = AddPhoto(doc, jpeg(20, 20, 5), "Edited");
  edited->SetModifiedEditor(true);
  doc.SetCurrentPageIndex(3);
  TdtpCropBitmap* known = AddPhoto(doc, {}, "Known");
  known->Resource().LoadFromFile(p.Known, 70, 50, 0);
  doc.SetCurrentPageIndex(0);
  SaveProjectFile(doc, p.File);
  fs::remove(p.Gone);
  return p;
}

// What a page shows and keeps, as text: its XML, and per photo its storage, its bytes
// and its placeholder's text.
std::string PageState(TdtpPage& page) {
  TNativeXml xml("PageK");
  page.WriteShapeXml(xml.Root());
  std::string state = xml.WriteToString();
  for (int i = 0; i < page.GetShapeCount(); ++i) {
    auto* crop = dynamic_cast<TdtpCropBitmap*>(page.GetShapes(i));
    if (!crop) continue;
    const std::vector<uint8_t> bytes = crop->Resource().Stream().Bytes();
    state += "\n" + crop->Name() + ": " + ResourceStorageWord(crop->Resource().Storage()) + ", " +
             std::to_string(bytes.size()) + " bytes " + std::to_string(std::hash<std::string>()(std::string(bytes.begin(), bytes.end())));
    if (TdtpTextBaseShape* memo = crop->GetPlaceholderMemo()) state += ", placeholder \"" + Utf16ToUtf8(memo->Text()) + "\"";
  }
  return state;
}

std::vector<std::string> DocumentState(TdtpDocument& doc) {
  std::vector<std::string> pages;
  for (int i = 0; i < doc.PageCount(); ++i) {
    doc.SetCurrentPageIndex(i);
    pages.push_back(PageState(*doc.GetPages(i)));
  }
  return pages;
}

// Every page read at the open, the rule applied to all of them then (as the program
// did), against each page read when it is first viewed.
void OpenEagerly(TdtpDocument& doc, const std::string& file, bool external) {
  LoadProjectFile(doc, file);
  for (int i = 0; i < doc.PageCount(); ++i) doc.GetPages(i)->CheckLoaded();
  PrepareLoadedDocument(doc, {external, u"Put a photo here", {}});
}

void OpenLazily(TdtpDocument& doc, const std::string& file, bool external) {
  LoadProjectFile(doc, file);
  PrepareLoadedDocument(doc, {external, u"Put a photo here", {}});
}

TEST_F(ProjectFile, PagesReadWhenViewedEqualPagesReadAtTheOpen) {
  const TMixedProject project = WriteMixedProject(dir, "mixed.ort");
  for (bool external : {false, true}) {
    const std::string label = external ? "Storage External on" : "off";
    TdtpDocument eager, lazy;
    OpenEagerly(eager, project.File, external);
    OpenLazily(lazy, project.File, external);
    for (int i = 1; i < lazy.PageCount(); ++i) EXPECT_FALSE(lazy.GetPages(i)->IsLoaded()) << label;
    const std::vector<std::string> expected = DocumentState(eager);
    EXPECT_EQ(DocumentState(lazy), expected) << label;
    EXPECT_NE(expected[1].find("placeholder \"Put a photo here\""), std::string::npos) << expected[1];
    // A link whose file is gone stays a link under either setting: there is nothing to embed.
    EXPECT_NE(expected[2].find("Gone: External, 0 bytes"), std::string::npos)
        << expected[2];
    EXPECT_FALSE(lazy.Modified()) << label;
    EXPECT_EQ(lazy.UndoCount(), 0) << label;

    // Saved again under the rule, both load as the same project.
    std::vector<std::string> reread[2];
    for (int which = 0; which < 2; ++which) {
      TdtpDocument& doc = which == 0 ? eager : lazy;
      const std::string file = dir.File("again" + std::to_string(which) + ".ort");
      ApplyPictureStorage(doc, external);
      SaveProjectFile(doc, file);
      TdtpDocument back;
      OpenEagerly(back, file, external);
      reread[which] = DocumentState(back);
    }
    EXPECT_EQ(reread[1], reread[0]) << label;
    EXPECT_EQ(reread[0], expected) << label;
  }
}

// A page never viewed is copied into the new file as it was stored, byte for byte with
// its thumbnail, while the changed page is written anew; the file loads, and so do the
// pages not read yet, now from the new file.
TEST_F(ProjectFile, APageNeverViewedSurvivesAResaveUntouched) {
  const TMixedProject project = WriteMixedProject(dir, "resave.ort");
  auto streamsOf = [](const std::string& file) {
    TsdStorage inner;
    OpenDocumentOf(inner, file);
    std::map<std::string, std::vector<uint8_t>> streams;
    for (int i = 0; i < inner.StreamCount(); ++i) {
      TMemoryStream bytes;
      inner.ReadStream(inner.StreamNames(i), bytes);
      streams[inner.StreamNames(i)] = bytes.Bytes();
    }
    return streams;
  };
  const auto before = streamsOf(project.File);
  TdtpDocument doc;
  OpenLazily(doc, project.File, false);
  doc.SetCurrentPageIndex(1);
  doc.CurrentPage()->GetShapes(0)->MoveTo(30, 40);
  ApplyPictureStorage(doc, false);
  SaveProjectFile(doc, project.File);
  EXPECT_FALSE(doc.GetPages(3)->IsLoaded()) << "the save read the page it copied";
  const auto after = streamsOf(project.File);
  for (const char* name : {"Page0004.xml", "Thumb0004.bmp", "Thumb0003.bmp"})
    EXPECT_EQ(after.at(name), before.at(name)) << name;
  EXPECT_NE(after.at("Page0002.xml"), before.at("Page0002.xml"));
  // Page 3's link has no file any more: with the setting off the rule embeds it, so that
  // page was read and written under the rule (its gone photo has no bytes: still a link).
  EXPECT_TRUE(doc.GetPages(2)->IsLoaded());
  const std::string expected4 = [&] {
    TdtpDocument eager;
    OpenEagerly(eager, project.File, false);
    return DocumentState(eager);
  }()[3];
  doc.SetCurrentPageIndex(3);
  EXPECT_EQ(PageState(*doc.GetPages(3)), expected4);
  // A second save reads from the file the first one wrote.
  doc.SetCurrentPageIndex(0);
  doc.CurrentPage()->GetShapes(0)->MoveTo(5, 5);
  SaveProjectFile(doc, project.File);
  TdtpDocument back;
  OpenEagerly(back, project.File, false);
  EXPECT_EQ(back.PageCount(), 4);
}

// A resave copies the preview while page 1 is stored as it was and the settings the
// preview shows are those it was drawn with, and draws it anew otherwise. A document
// that is current still holds the preview the last save wrote.
TEST_F(ProjectFile, AResaveCopiesThePreviewWhilePageOneIsAsStored) {
  TBitmap32 picture;
  test::MakePhotoLike(picture, 60, 40, 9);
  const std::vector<uint8_t> jpeg = JpegOf(picture, 80);
  const std::string original = dir.File("original.ort");
  {
    // Set up as an opened project is, so that the open changes no setting.
    TdtpDocument doc;
    doc.SetStoreThumbnails(true);
    doc.SetThumbnailWidth(160);
    doc.SetThumbnailHeight(110);
    doc.SetRenderDPI(300);
    FillWithPhotos(doc, 3, jpeg);
    SaveProjectFile(doc, original);
  }
  auto thumbOf = [](const std::string& file) {
    TsdStorage outer;
    outer.OpenFile(file);
    TMemoryStream thumb;
    outer.ReadStream(ProjectThumbStream, thumb);
    return thumb.Bytes();
  };
  auto movePhoto = [](TdtpDocument& doc, int page) {
    doc.SetCurrentPageIndex(page);
    doc.CurrentPage()->GetShapes(0)->MoveTo(100, 120);
  };
  struct Case {
    const char* what;
    std::function<void(TdtpDocument&)> change;
    bool copied;
  } cases[] = {
      {"a photo moved on page 3", [&](TdtpDocument& doc) { movePhoto(doc, 2); }, true},
      {"nothing but the zoom", [](TdtpDocument& doc) { doc.SetZoomPercent(37); }, true},
      {"a photo moved on page 1", [&](TdtpDocument& doc) { movePhoto(doc, 0); }, false},
      // Page 2's stream, unchanged, now under page 1's name.
      {"page 1 deleted", [](TdtpDocument& doc) { doc.PageDelete(0); }, false},
      {"the default page's colour", [](TdtpDocument& doc) { doc.SetDefaultPageColor(0x3060C0); }, false},
      {"every page written", [](TdtpDocument& doc) { doc.ForceFullSave(); }, false},
  };
  for (const Case& c : cases) {
    const std::string file = dir.File("resaved.ort");
    fs::copy_file(original, file, fs::copy_options::overwrite_existing);
    const std::vector<uint8_t> before = thumbOf(file);
    TdtpDocument doc;
    OpenLazily(doc, file, false);
    c.change(doc);
    ApplyPictureStorage(doc, false);
    const int64_t drawn = ProjectPreviewsRendered();
    SaveProjectFile(doc, file);
    EXPECT_EQ(ProjectPreviewsRendered() - drawn, c.copied ? 0 : 1) << c.what;
    const std::vector<uint8_t> after = thumbOf(file);
    if (c.copied) {
      EXPECT_EQ(after, before) << c.what;
    }
    TdtpDocument back;
    OpenEagerly(back, file, false);
    EXPECT_EQ(back.PageCount(), doc.PageCount()) << c.what;
  }

  // Drawn anew for page 1's change, then copied from the file that save wrote.
  TdtpDocument doc;
  const std::string file = dir.File("twice.ort");
  fs::copy_file(original, file);
  OpenLazily(doc, file, false);
  movePhoto(doc, 0);
  SaveProjectFile(doc, file);
  doc.SetModified(false);
  const std::vector<uint8_t> redrawn = thumbOf(file);
  EXPECT_NE(redrawn, thumbOf(original)) << "the moved photo is not in the preview";
  movePhoto(doc, 2);
  const int64_t drawn = ProjectPreviewsRendered();
  SaveProjectFile(doc, file);
  EXPECT_EQ(ProjectPreviewsRendered(), drawn);
  EXPECT_EQ(thumbOf(file), redrawn);
}

// With the setting switched between the open and the save, an unread page whose
// photo the rule changes is read and written under the rule, as it is when every page
// was viewed before the save; a page the rule leaves alone is not read.
TEST_F(ProjectFile, TheRuleAtTheSaveReachesUnreadPagesItChanges) {
  const TMixedProject project = WriteMixedProject(dir, "switch.ort");
  for (bool external : {true, false}) {
    const std::string label = external ? "switched on" : "switched off";
    std::vector<std::string> saved[2];
    for (int viewed = 0; viewed < 2; ++viewed) {
      TdtpDocument doc;
      OpenLazily(doc, project.File, !external);
      if (viewed) DocumentState(doc);
      ApplyPictureStorage(doc, external);
      if (!viewed) {
        // On: every page with a picture is read. Off: page 1 (read) and page 4, whose
        // photo is embedded, have nothing to change; page 2's link is embedded.
        EXPECT_EQ(doc.GetPages(3)->IsLoaded(), external) << label;
        EXPECT_TRUE(doc.GetPages(1)->IsLoaded()) << label;
      }
      const std::string file = dir.File("switched" + std::to_string(viewed) + ".ort");
      SaveProjectFile(doc, file);
      TdtpDocument back;
      OpenEagerly(back, file, external);
      saved[viewed] = DocumentState(back);
    }
    EXPECT_EQ(saved[0], saved[1]) << label;
  }
}

// Counts what is read of the files a storage opens.
class TCountingStream : public TStream {
public:
  TCountingStream(std::unique_ptr<TStream> file, int64_t& count) : FFile(std::move(file)), FCount(count) {}
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = FFile->Read(buffer, count);
    FCount += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return FFile->Seek(offset, origin); }

private:
  std::unique_ptr<TStream> FFile;
  int64_t& FCount;
};

// The open reads the two indexes, the settings, the thumbnails and the first page, and
// of the other pages only their first bytes (for their names); it makes no temporary
// file, nor does viewing a page.
// The page counter of a save runs once from 1 to the page count: over the pages it
// writes, then over the copy of the whole (large enough here to be reported), for a
// first save that writes every page and for a resave of page 1 alone.
TEST_F(ProjectFile, TheSavesPageCounterRunsOnceFromOneToTheLast) {
  TBitmap32 noise;
  noise.SetSize(2400, 1600);
  test::FillRandom(noise, 5);
  const std::vector<uint8_t> big = JpegOf(noise, 95);
  const std::string file = dir.File("counted.ort");
  auto counted = [](TdtpDocument& doc, const std::function<void()>& save) {
    std::vector<int> counts;
    doc.OnProgress = [&](TdtpDocument*, TdtpProgressType type, int count, int total, float) {
      if (type != ptSave) return;
      EXPECT_EQ(total, doc.PageCount());
      counts.push_back(count);
    };
    save();
    doc.OnProgress = nullptr;
    return counts;
  };
  TdtpDocument doc;
  FillWithPhotos(doc, 4, big);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "every page written" : "page 1 written, the rest copied");
    if (pass == 1) doc.CurrentPage()->GetShapes(0)->MoveTo(12, 12);
    const std::vector<int> counts = counted(doc, [&] { SaveProjectFile(doc, file); });
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.front(), 1);
    EXPECT_EQ(counts.back(), 4);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << ::testing::PrintToString(counts);
  }
}

TEST_F(ProjectFile, TheOpenReadsOnlyTheIndexesAndTheFirstPage) {
  const std::string file = dir.File("open.ort");
  {
    TBitmap32 noise;
    noise.SetSize(400, 300);
    test::FillRandom(noise, 3);
    const std::vector<uint8_t> big = JpegOf(noise, 95);
    TdtpDocument doc;
    doc.SetStoreThumbnails(true);
    FillWithPhotos(doc, 3, big);
    SaveProjectFile(doc, file);
  }
  int64_t expected = 0;
  {
    TsdStorage inner;
    OpenDocumentOf(inner, file);
    // The outer index and the preview, the inner index, and two pages' first 4 KiB read
    // in buffers of up to 8 KiB.
    expected = ProjectLayoutOf(file).Place.Offset + 2000 + 2 * 8192;
    for (const char* name : {"Index.xml", "Page0001.xml", "Thumb0001.bmp", "Thumb0002.bmp", "Thumb0003.bmp"})
      expected += inner.StreamSize(name);
    ASSERT_GT(inner.StreamSize("Page0002.xml"), 100000);
  }
  const std::string tmp = dir.File("tmp");
  fs::create_directory(tmp);
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string keepTmp = oldTmp ? oldTmp : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  int64_t read = 0;
  TsdStorage::SetSourceWrapper([&](std::unique_ptr<TStream> source) -> std::unique_ptr<TStream> {
    return std::make_unique<TCountingStream>(std::move(source), read);
  });
  {
    TdtpDocument doc;
    OpenLazily(doc, file, false);
    EXPECT_LE(read, expected);
    EXPECT_GT(read, expected - 2000 - 100000);
    EXPECT_TRUE(fs::is_empty(tmp));
    doc.SetCurrentPageIndex(2);
    EXPECT_EQ(doc.CurrentPage()->GetShapeCount(), 1);
    EXPECT_TRUE(fs::is_empty(tmp));
  }
  TsdStorage::SetSourceWrapper(nullptr);
  if (oldTmp) setenv("TMPDIR", keepTmp.c_str(), 1); else unsetenv("TMPDIR");
}

// The size a save needs is known before anything is written and equals what it
// writes: at the limit the project is saved, one byte below it refused with that size,
// the old file left byte for byte and nothing beside it, for a first save and a resave.
TEST_F(ProjectFile, ASaveThatWouldPassTheLimitIsRefusedBeforeWriting) {
  struct Text { int64_t bytes; const char* text; } texts[] = {
    {1023, "1.0 KB"},
    {776470528, "740.5 MB"},
    {int64_t(0x7FFFFFFF), "2.00 GB"},
    {int64_t(1) << 31, "2.00 GB"},
    {(int64_t(1) << 31) + 1, "2.01 GB"},
  };
  for (const auto& t : texts) EXPECT_EQ(ProjectSizeText(t.bytes), t.text) << t.bytes;

  const std::string file = dir.File("limit.ort"), probe = dir.File("probe.ort");
  TBitmap32 picture;
  test::MakePhotoLike(picture, 120, 80, 9);
  const std::vector<uint8_t> jpeg = JpegOf(picture);
  TdtpDocument doc;
  doc.SetStoreThumbnails(true);
  FillWithPhotos(doc, 2, jpeg);
  for (int round = 0; round < 2; ++round) {
    const std::string label = round == 0 ? "first save" : "resave";
    // What the save comes to, written once elsewhere.
    SaveProjectFile(doc, probe);
    const int64_t size = int64_t(fs::file_size(probe));
    if (round == 1) doc.GetPages(1)->GetShapes(0)->MoveTo(20, 30);
    TdtpDocument old;
    SaveProjectFile(old, file);
    const std::vector<uint8_t> kept = test::ReadFile(file);
    if (round == 1) {
      // The resave's own size: the same project with page 2 written anew.
      SaveProjectFile(doc, probe);
      doc.GetPages(1)->SetModified(true);
    }
    const int64_t need = round == 0 ? size : int64_t(fs::file_size(probe));
    int64_t refused = 0;
    try {
      SaveProjectFile(doc, file, need - 1);
    } catch (const EProjectTooLarge& e) {
      refused = e.Size;
      EXPECT_EQ(e.Message(), "This project needs " + ProjectSizeText(need) +
                                 "; a project file holds at most 2 GB. Tick \"Storage External\" in the settings to "
                                 "link the photos to their files instead of embedding them.");
    }
    EXPECT_EQ(refused, need) << label;
    EXPECT_EQ(test::ReadFile(file), kept) << label;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2) << label;
    SaveProjectFile(doc, file, need);
    EXPECT_EQ(int64_t(fs::file_size(file)), need) << label;
    doc.SetModified(false);
    if (round == 0) {
      // The document now reads from the file: the resave round starts from it.
      TdtpDocument reopened;
      LoadProjectFile(reopened, file);
      EXPECT_EQ(reopened.PageCount(), 2);
    }
  }
}

// ---- in a process of its own -------------------------------------------------------------
// The memory and kill tests run the work in a fresh copy of this program (started with
// ORVELLE_PROJECT_CHILD set), so that the child has the row workers and nothing a fork
// would have copied half-way.

constexpr const char* kChildVariable = "ORVELLE_PROJECT_CHILD";

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, '|')) parts.push_back(part);
  return parts;
}

void WriteText(const std::string& file, const std::string& text) {
  std::ofstream(file) << text;
}

// A child started with a gate waits, once ready, for a byte on its standard input.
constexpr const char* kGateVariable = "ORVELLE_PROJECT_GATE";

void WaitForGate() {
  char go = 0;
  if (std::getenv(kGateVariable)) (void)!read(0, &go, 1);
}

// "save|<jpeg>|<pages>|<target>|<ready file>|<report file>": a project of that many
// pages each holding the picture, saved over target; the report gets the peak growth in
// MB. "storage|<target>|<megabytes>|<ready file>|<report file>": a container of one
// stream of noise saved over target. "load|<file>|<cap>|<report file>": the report gets
// the error and the growth.
[[noreturn]] void RunChild(const std::string& order) {
  RegisterShapeKinds();
  const std::vector<std::string> a = Split(order);
  // What the save spills goes beside the report, into the test's folder, which the test
  // removes: the child ends with _exit, and a killed one cannot clean up after itself.
  if (!a.empty()) setenv("TMPDIR", fs::path(a.back()).parent_path().c_str(), 1);
  if (a.size() == 6 && a[0] == "save") {
    const std::vector<uint8_t> jpeg = test::ReadFile(a[1]);
    TdtpDocument doc;
    FillWithPhotos(doc, std::stoi(a[2]), jpeg);
    WriteText(a[4], "ready");
    WaitForGate();
    const TWorkUsage usage = MeasureWork([&] { SaveProjectFile(doc, a[3]); });
    WriteText(a[5], (usage.Finished ? "" : usage.Failure) + "|" + std::to_string(usage.PeakMegabytes));
    _exit(0);
  }
  if (a.size() == 5 && a[0] == "storage") {
    std::vector<uint8_t> noise(size_t(std::stoll(a[2])) << 20);
    std::mt19937 random(3);
    for (auto& b : noise) b = uint8_t(random());
    TMemoryStream bytes(noise);
    TsdStorage storage;
    storage.WriteStream(ProjectDocumentStream, bytes);
    WriteText(a[3], "ready");
    WaitForGate();
    storage.SaveToFile(a[1]);
    _exit(0);
  }
  if (a.size() == 4 && a[0] == "resave") {
    // Page 1 changed, the others never viewed: copied from the file being replaced.
    TdtpDocument doc;
    LoadProjectFile(doc, a[1]);
    doc.CurrentPage()->SetName("Resaved");
    doc.CurrentPage()->GetShapes(0)->MoveTo(10, 10);
    WriteText(a[2], "ready");
    const TWorkUsage usage = MeasureWork([&] { SaveProjectFile(doc, a[1]); });
    WriteText(a[3], (usage.Finished ? "" : usage.Failure) + "|" + std::to_string(usage.PeakMegabytes));
    _exit(0);
  }
  if (a.size() == 4 && a[0] == "load") {
    TdtpDocument doc;
    const TWorkUsage usage = MeasureWork([&] { LoadProjectFile(doc, a[1], std::stoll(a[2])); });
    WriteText(a[3], usage.Failure + "|" + std::to_string(usage.PeakMegabytes));
    _exit(0);
  }
  _exit(3);
}

const bool kIsChild = [] {
  if (const char* order = std::getenv(kChildVariable)) RunChild(order);
  return false;
}();

// With gate, the child waits once ready until a byte is written to *gate.
pid_t StartChild(const std::string& order, int* gate = nullptr) {
  int pipeEnds[2] = {-1, -1};
  if (gate && pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    if (gate) {
      dup2(pipeEnds[0], 0);
      setenv(kGateVariable, "1", 1);
    }
    setenv(kChildVariable, order.c_str(), 1);
    execl("/proc/self/exe", "project_child", static_cast<char*>(nullptr));
    _exit(4);
  }
  if (gate) {
    close(pipeEnds[0]);
    *gate = pipeEnds[1];
  }
  return child;
}

int WaitChild(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// "<error>|<megabytes>" from a child's report.
std::pair<std::string, double> Report(const std::string& file) {
  const std::vector<std::string> parts = Split(test::ReadFileText(file));
  if (parts.size() != 2) return {"no report", -1};
  return {parts[0], std::stod(parts[1])};
}

// The first bytes of a container whose index lies at indexOffset, then its index: count
// entries, each a stream of size bytes at offset with a name of nameLength letters.
std::vector<uint8_t> ContainerHead(int64_t indexOffset, int32_t count = 0, int64_t offset = 0, int64_t size = 0) {
  std::vector<uint8_t> b = {'S', 'T', 'O', 'R', 1, 1};
  auto put = [&b](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  put(uint64_t(indexOffset), 8);
  if (indexOffset > (1 << 20)) return b;
  b.resize(size_t(indexOffset), 0);
  put(uint32_t(count), 4);
  if (count > 0) {
    put(uint64_t(offset), 8);
    put(uint64_t(size), 8);
    put(6, 4);
    for (char c : std::string("pageor")) b.push_back(uint8_t(c));
  }
  return b;
}

// Packed files that claim gigabytes, as a whole file and as "pageor": refused at their
// first bytes when those are no container's, at the index when it lies or reaches past
// the cap, and read only up to the container's end when a good one comes first. Each
// costs a few bytes inflated (the inflater's own count), no spill file, and memory far
// below what the stream claims.
TEST_F(ProjectFile, ZlibBombsStopAtTheirFirstBytes) {
  const std::string tmp = dir.File("tmp");
  fs::create_directory(tmp);
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string keepTmp = oldTmp ? oldTmp : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  const int64_t gib4 = int64_t(4) << 30;
  const std::vector<uint8_t> card = DocumentContainer();
  const std::string capError = "Decompressed data exceeds 2147483647 bytes";
  const struct {
    const char* What;
    std::vector<uint8_t> Packed;
    std::string Error;  // empty: the card loads
    int64_t MostInflated;
  } cases[] = {
      {"4 GiB of zeros", test::ZlibZeroBomb(gib4), "File is not a storage file", 14},
      {"a later version, then 4 GiB of zeros", test::ZlibBomb({'S', 'T', 'O', 'R', 2, 1}, gib4),
       "File is wrong (future) version", 14},
      {"an index at 4 GiB, then 4 GiB of zeros", test::ZlibBomb(ContainerHead(gib4), gib4), capError, 14},
      {"an index of more entries than the cap holds", test::ZlibBomb(ContainerHead(82, 1 << 27), gib4), capError, 86},
      {"an index of a stream past the cap", test::ZlibBomb(ContainerHead(82, 1, 112, gib4), gib4), capError, 106},
      {"a card, then 4 GiB of zeros", test::ZlibBomb(card, gib4), "", int64_t(card.size())},
  };
  for (const auto& c : cases) {
    for (bool pageor : {false, true}) {
      const std::string what =
          std::string(c.What) + (pageor ? " as \"pageor\"" : " as the whole file") + " (" + std::to_string(c.Packed.size()) + " bytes)";
      const std::string file = dir.File("bomb.ort");
      test::WriteFile(file, pageor ? Container({{"pageor", c.Packed}}) : c.Packed);
      TdtpDocument doc;
      std::string error;
      const int64_t before = ZlibBytesInflated();
      const TWorkUsage usage = MeasureWork([&] { error = ErrorOf([&] { LoadProjectFile(doc, file); }); });
      const int64_t inflated = ZlibBytesInflated() - before;
      ASSERT_TRUE(usage.Finished) << what << ": " << usage.Failure;
      EXPECT_EQ(error, c.Error) << what;
      EXPECT_LE(inflated, c.MostInflated) << what;
      EXPECT_LT(usage.PeakMegabytes, 512.0) << what;
      EXPECT_TRUE(fs::is_empty(tmp)) << what;
      if (c.Error.empty())
        ExpectCard(doc, what);
      else
        EXPECT_EQ(doc.PageCount(), 0) << what;
      RecordProperty(what + ": bytes inflated", std::to_string(inflated));
    }
  }
  if (oldTmp) setenv("TMPDIR", keepTmp.c_str(), 1); else unsetenv("TMPDIR");

  if (UnderSanitizer()) return;
  // And the resident memory of a fresh process, which no earlier test has grown.
  const std::string file = dir.File("bomb.ort");
  test::WriteFile(file, cases[0].Packed);
  const pid_t child = StartChild("load|" + file + "|" + std::to_string(TsdStorage::MaxStorageSize) + "|" + dir.File("report"));
  ASSERT_GT(child, 0);
  WaitChild(child);
  const auto [error, megabytes] = Report(dir.File("report"));
  EXPECT_EQ(error, "File is not a storage file");
  EXPECT_GE(megabytes, 0);
  EXPECT_LT(megabytes, 64) << "the child's peak resident memory grew by " << megabytes << " MB";
}

// A picture of noise that JPEG cannot shrink: about 6 MB at this size.
std::string NoisePicture(const test::TempDir& dir) {
  TBitmap32 noise;
  noise.SetSize(2400, 1600);
  test::FillRandom(noise, 11);
  const std::string file = dir.File("noise.jpg");
  test::WriteFile(file, JpegOf(noise, 95));
  return file;
}

int PagesFor(const std::string& jpeg, int64_t megabytes) {
  const int64_t perPage = int64_t(fs::file_size(jpeg));
  return int(std::min<int64_t>(TdtpDocument::MaxPageCount, (megabytes << 20) / perPage + 1));
}

// Runs the child once to the end, then five times killed at a random moment of its
// save, with `before` run ahead of each start; `check` judges the file each kill left
// and answers whether it was the old one.
void KillSaves(const std::string& order, const std::string& ready, const std::string& report,
               const std::function<void()>& before, const std::function<bool(int round)>& check) {
  auto waitReady = [&](pid_t child) {
    while (!fs::exists(ready)) {
      if (waitpid(child, nullptr, WNOHANG) == child) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  };
  before();
  fs::remove(ready);
  const pid_t whole = StartChild(order);
  ASSERT_TRUE(waitReady(whole));
  const auto start = std::chrono::steady_clock::now();
  WaitChild(whole);
  const double saveMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(Report(report).first, "");
  ASSERT_FALSE(check(-1)) << "the finished save left the old file";

  std::mt19937 random(2024);
  int sawOld = 0, sawNew = 0;
  for (int round = 0; round < 5; ++round) {
    before();
    fs::remove(ready);
    const pid_t child = StartChild(order);
    ASSERT_TRUE(waitReady(child));
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(
        std::uniform_real_distribution<double>(0, saveMs * 1.1)(random)));
    kill(child, SIGKILL);
    WaitChild(child);
    (check(round) ? sawOld : sawNew)++;
  }
  std::printf("killed saves: %d left the old file, %d the new one (%.0f ms a save)\n", sawOld, sawNew, saveMs);
}

// A child killed anywhere in a 16 MB save (long enough that the kills land inside it)
// leaves the old project or the new one, and either loads.
TEST_F(ProjectFile, AKilledSaveLeavesTheOldOrTheNewFile) {
  const std::string jpeg = NoisePicture(dir);
  const int pages = PagesFor(jpeg, 16);
  const std::string file = dir.File("card.ort");
  const std::string ready = dir.File("ready"), report = dir.File("report");
  KillSaves(
      "save|" + jpeg + "|" + std::to_string(pages) + "|" + file + "|" + ready + "|" + report, ready, report,
      [&] {
        TdtpDocument old;
        old.CurrentPage()->SetName("Old");
        SaveProjectFile(old, file);
      },
      [&](int round) {
        TdtpDocument loaded;
        EXPECT_EQ(ErrorOf([&] { LoadProjectFile(loaded, file); }), "") << "round " << round;
        if (loaded.PageCount() == 1) {
          EXPECT_EQ(loaded.GetPages(0)->Name(), "Old");
          return true;
        }
        EXPECT_EQ(loaded.PageCount(), pages) << "round " << round;
        return false;
      });
}

// The same for a resave over the file the project was opened from, whose unviewed
// pages it copies: the file left is the old or the new one, every page of it whole.
TEST_F(ProjectFile, AKilledResaveLeavesTheOldOrTheNewFile) {
  const std::string jpeg = NoisePicture(dir);
  const int pages = PagesFor(jpeg, 16);
  const std::string original = dir.File("original.ort"), file = dir.File("card.ort");
  const std::string ready = dir.File("ready"), report = dir.File("report");
  const std::vector<uint8_t> picture = test::ReadFile(jpeg);
  {
    TdtpDocument doc;
    FillWithPhotos(doc, pages, picture);
    SaveProjectFile(doc, original);
  }
  KillSaves(
      "resave|" + file + "|" + ready + "|" + report, ready, report,
      [&] { fs::copy_file(original, file, fs::copy_options::overwrite_existing); },
      [&](int round) {
        TdtpDocument loaded;
        EXPECT_EQ(ErrorOf([&] {
                    LoadProjectFile(loaded, file);
                    for (int i = 0; i < loaded.PageCount(); ++i) {
                      loaded.SetCurrentPageIndex(i);
                      auto* crop = dynamic_cast<TdtpCropBitmap*>(loaded.CurrentPage()->GetShapes(0));
                      if (!crop || crop->Resource().Stream().Bytes() != picture) throw std::runtime_error("page " + std::to_string(i + 1));
                    }
                  }),
                  "")
            << "round " << round;
        EXPECT_EQ(loaded.PageCount(), pages) << "round " << round;
        return loaded.PageCount() > 0 && loaded.GetPages(0)->Name() != "Resaved";
      });
}

// Watches a folder from before a child starts until the child has written at least
// bytes into a file whose name matches: the moment to kill it in the middle of its save.
// False when the child ends first.
class TWriteWatch {
public:
  TWriteWatch(const std::string& folder, const std::regex& names) : FFolder(folder), FNames(names) {
    FFd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (FFd >= 0) inotify_add_watch(FFd, folder.c_str(), IN_CREATE | IN_MODIFY);
  }
  ~TWriteWatch() {
    if (FFd >= 0) close(FFd);
  }
  bool WaitFor(pid_t child, int64_t bytes, std::string& name) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      pollfd p{FFd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) {
        if (waitpid(child, nullptr, WNOHANG) == child) return false;
        continue;
      }
      const ssize_t n = read(FFd, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += ssize_t(sizeof(inotify_event) + e->len);
        if (e->len == 0 || !std::regex_match(e->name, FNames)) continue;
        std::error_code ec;
        if (int64_t(fs::file_size(FFolder + "/" + e->name, ec)) >= bytes && !ec) {
          name = e->name;
          return true;
        }
      }
    }
  }

private:
  std::string FFolder;
  std::regex FNames;
  int FFd = -1;
};

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Three saves killed in the middle leave their temporary files, the project save's and
// a container's saved over the project (the three started before any wrote, so that
// none removes another's). The next save, in a process started after them, removes
// those three and nothing else: not a file of the user's of a name like theirs, one
// written after that process started, another project's, a folder or a link.
TEST_F(ProjectFile, TheNextSaveRemovesWhatKilledSavesLeft) {
  const std::string jpeg = NoisePicture(dir);
  const int pages = PagesFor(jpeg, 16);
  const std::string folder = dir.File("cards");
  fs::create_directory(folder);
  const std::string file = folder + "/p.ort";
  {
    TdtpDocument old;
    old.CurrentPage()->SetName("Old");
    SaveProjectFile(old, file);
  }
  const std::regex ours(R"(\.p\.ort\.([0-9a-f]{8}|[A-Za-z0-9]{6})\.tmp)");
  const std::string save = "save|" + jpeg + "|" + std::to_string(pages) + "|" + file + "|";
  struct {
    const char* What;
    std::string Order;
    int64_t Bytes;  // written into the temporary file when the kill comes
    pid_t Child = -1;
    int Gate = -1;
  } kills[] = {
      {"a project save at its first bytes", save + dir.File("ready0") + "|" + dir.File("report0"), 1},
      {"a project save half-way", save + dir.File("ready1") + "|" + dir.File("report1"), 8 << 20},
      {"a container saved over the project", "storage|" + file + "|16|" + dir.File("ready2") + "|" + dir.File("report2"), 1},
  };
  std::vector<std::unique_ptr<TWriteWatch>> ready;
  for (auto& k : kills) {
    ready.push_back(std::make_unique<TWriteWatch>(dir.Path().string(), std::regex("ready" + std::to_string(ready.size()))));
    k.Child = StartChild(k.Order, &k.Gate);
    ASSERT_GT(k.Child, 0);
  }
  for (size_t i = 0; i < 3; ++i) {
    std::string name;
    ASSERT_TRUE(ready[i]->WaitFor(kills[i].Child, 1, name)) << kills[i].What << ": ended before it was ready";
  }
  std::vector<std::string> left;
  for (auto& k : kills) {
    TWriteWatch watch(folder, ours);
    ASSERT_EQ(write(k.Gate, "g", 1), 1);
    close(k.Gate);
    std::string name;
    const bool writing = watch.WaitFor(k.Child, k.Bytes, name);
    kill(k.Child, SIGKILL);
    WaitChild(k.Child);
    ASSERT_TRUE(writing) << k.What << ": the child ended before it wrote its temporary file";
    ASSERT_TRUE(fs::exists(folder + "/" + name)) << k.What;
    left.push_back(name);
  }
  std::vector<std::string> expected = left;
  expected.push_back("p.ort");
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(Names(folder), expected);

  // What stays: the user's, another project's, a folder and a link of our names, and one
  // written after the next save's process starts (dated a day ahead, as it will be then).
  test::WriteFile(folder + "/.p.ort.notes.tmp", std::vector<uint8_t>{1});
  test::WriteFile(folder + "/.q.ort.0123abcd.tmp", std::vector<uint8_t>{2});
  test::WriteFile(folder + "/.p.ort.0badf00d.tmp", std::vector<uint8_t>{3});
  const timespec later[2] = {{time(nullptr) + 86400, 0}, {time(nullptr) + 86400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (folder + "/.p.ort.0badf00d.tmp").c_str(), later, 0), 0);
  fs::create_directory(folder + "/.p.ort.d1r2c3.tmp");
  test::WriteFile(dir.File("elsewhere"), std::vector<uint8_t>{4});
  fs::create_symlink(dir.File("elsewhere"), folder + "/.p.ort.1a2b3c4d.tmp");
  const std::vector<std::string> stay = {".p.ort.0badf00d.tmp", ".p.ort.1a2b3c4d.tmp", ".p.ort.d1r2c3.tmp",
                                         ".p.ort.notes.tmp", ".q.ort.0123abcd.tmp", "p.ort"};

  const pid_t next = StartChild("save|" + jpeg + "|1|" + file + "|" + dir.File("ready") + "|" + dir.File("report"));
  ASSERT_GT(next, 0);
  WaitChild(next);
  ASSERT_EQ(Report(dir.File("report")).first, "");
  EXPECT_EQ(Names(folder), stay);
  EXPECT_TRUE(fs::exists(dir.File("elsewhere")));
  TdtpDocument loaded;
  LoadProjectFile(loaded, file);
  EXPECT_EQ(loaded.PageCount(), 1);
  EXPECT_NE(loaded.GetPages(0)->Name(), "Old");
}

// Saving a 100 MB project never holds it in memory: the pictures go through the spill
// stream and the container's working file.
TEST_F(ProjectFile, ALargeSaveStaysOutOfMemory) {
  if (UnderSanitizer()) GTEST_SKIP() << "resident memory is not ours to measure under a sanitizer";
  const std::string jpeg = NoisePicture(dir);
  const int pages = PagesFor(jpeg, 100);
  const std::string file = dir.File("big.ort"), report = dir.File("report");
  const pid_t child = StartChild("save|" + jpeg + "|" + std::to_string(pages) + "|" + file + "|" +
                                 dir.File("ready") + "|" + report);
  ASSERT_GT(child, 0);
  WaitChild(child);
  const auto [error, megabytes] = Report(report);
  ASSERT_EQ(error, "");
  EXPECT_GT(fs::file_size(file), uint64_t(100) << 20);
  std::printf("a %d MB save grew the peak resident memory by %.1f MB\n", int(fs::file_size(file) >> 20), megabytes);
  EXPECT_LT(megabytes, 100) << "the save's peak resident memory grew by " << megabytes << " MB";
}

}  // namespace
}  // namespace orv
