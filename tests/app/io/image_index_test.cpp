// The image index on real files in a fresh folder. What reached the file is read back
// through libsqlite3 itself, not through the layer under test.
#include "app/io/image_index.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <exiv2/exiv2.hpp>

#include <sys/stat.h>

#include <fstream>
#include <random>

#include "platform/gfx/row_workers.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/iptc.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/work_usage.h"

namespace orv {
namespace {

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// Rows of a query through libsqlite3 directly, each row's columns joined by "|".
std::vector<std::string> Query(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, sql,
        [](void* out, int n, char** values, char**) {
          std::string row;
          for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
          static_cast<std::vector<std::string>*>(out)->push_back(row);
          return 0;
        },
        &rows, nullptr);
  }
  sqlite3_close(db);
  return rows;
}

void Exec(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A picture file of about the given size: noise compresses badly, so the size follows
// the pixel count.
std::string MakeFile(const test::TempDir& dir, const std::string& name, TImageFormat format, int32_t w, int32_t h,
                     bool alpha = false) {
  TBitmap32 b;
  b.SetSize(w, h);
  test::FillRandom(b, 11);
  if (!alpha)
    for (int64_t i = 0; i < b.PixelCount(); ++i) b.Bits()[i] |= 0xFF000000;
  const std::string path = dir.File(name);
  EncodeImageFile(b, format, path);
  return path;
}

// An EXIF thumbnail written into a picture file through exiv2.
void AddExifThumbnail(const std::string& path) {
  auto image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  TBitmap32 small;
  test::MakePicture(small, 16, 12);
  const std::vector<uint8_t> jpeg = EncodeImage(small, ifJpeg);
  Exiv2::ExifThumb(image->exifData()).setJpegThumbnail(jpeg.data(), long(jpeg.size()));
  image->writeMetadata();
}

// The picture entries of a folder, as the walks hand them to the steps.
std::vector<TFolderEntry> Pictures(const std::string& folder) {
  std::vector<TFolderEntry> pictures;
  for (TFolderEntry& e : ListFolderEntries(folder))
    if (!e.Folder && IsIndexablePicture(e.Name)) pictures.push_back(std::move(e));
  return pictures;
}

// What a step told, as one comparable line.
std::string Told(const TIndexedFile& step) {
  return std::to_string(step.Known) + std::to_string(step.Written) + std::to_string(step.Unchanged) + " " +
         std::to_string(step.Id) + " [" + step.Keywords + "] " + std::to_string(std::hash<std::string>{}(step.Thumb));
}

struct IndexFixture : ::testing::Test {
  test::TempDir Dir;
  std::string File = Dir.File("images.adb");
  std::string Folder = Dir.Path().string() + "/";
  std::vector<std::string> Log;
  TImageIndex Index;
  void SetUp() override {
    Index.OnLog = [this](const std::string& m) { Log.push_back(m); };
  }
  TIndexedFile Step(const std::string& name, int64_t modify = 1000) {
    return Index.IndexFile(Folder, name, modify, int64_t(std::filesystem::file_size(Folder + name)));
  }
};

TEST_F(IndexFixture, ANewIndexHoldsBothTablesAndTheirIndexes) {
  ASSERT_EQ(Index.Open(File, false), TIndexState::Writable);
  EXPECT_EQ(Query(File, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"),
            (std::vector<std::string>{"table|Foldery", "index|Foldery_TableID", "index|Foldery_TableName", "table|Pliki",
                                      "index|Pliki_Path", "index|Pliki_TableID"}));
  EXPECT_EQ(Query(File, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  MakeFile(Dir, "a.png", ifPng, 8, 8);
  EXPECT_TRUE(Step("a.png").Written);
  EXPECT_EQ(Query(File, "SELECT TableName, TableID = ID FROM Foldery"), std::vector<std::string>{Folder + "|1"});
  EXPECT_TRUE(Log.empty());
}

TEST_F(IndexFixture, DamagedFilesAreReplacedAndBusyOnesLeftAlone) {
  std::mt19937 random(3);
  std::string noise(10000, '\0');
  for (char& c : noise) c = char(random());
  WriteFile(File, noise);
  ASSERT_EQ(Index.Open(File, false), TIndexState::Writable);
  EXPECT_EQ(Query(File, "SELECT count(*) FROM Pliki"), std::vector<std::string>{"0"});
  Index.Close();
  ASSERT_EQ(Log.size(), 1u);  // the replacement
  EXPECT_NE(Log[0].find(File), std::string::npos) << Log[0];
  Log.clear();

  // Another program holds the file in an exclusive transaction: nothing is replaced or
  // written, and the log names the index.
  MakeFile(Dir, "a.png", ifPng, 8, 8);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(File.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; INSERT INTO Foldery(TableName) VALUES('x')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(Index.Open(File, false, 100), TIndexState::Unwritten);
  ASSERT_EQ(Log.size(), 1u);
  EXPECT_NE(Log[0].find(File), std::string::npos) << Log[0];
  EXPECT_FALSE(Step("a.png").Written);
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(Query(File, "SELECT TableName FROM Foldery"), std::vector<std::string>{"x"});  // the file survived
}

TEST_F(IndexFixture, MissingTablesAreAddedAndOlderVersionsChecked) {
  Exec(File, "CREATE TABLE Foldery(TableName TEXT, TableID INTEGER, ID INTEGER PRIMARY KEY AUTOINCREMENT);"
             "INSERT INTO Foldery(TableName, TableID) VALUES('kept/', 7)");
  ASSERT_EQ(Index.Open(File, false), TIndexState::Writable);
  EXPECT_EQ(Index.Database().IntegrityChecks, 1);  // version 0 is older than ours
  EXPECT_EQ(Index.Database().Reindexes, 1);
  Index.Close();
  EXPECT_EQ(Query(File, "SELECT TableName, TableID FROM Foldery"), std::vector<std::string>{"kept/|7"});
  EXPECT_EQ(Query(File, "SELECT count(*) FROM sqlite_master WHERE name = 'Pliki'"), std::vector<std::string>{"1"});

  // An index of our version is not checked again; one without "Foldery" gets it.
  Exec(File, "DROP TABLE Foldery");
  ASSERT_EQ(Index.Open(File, false), TIndexState::Writable);
  EXPECT_EQ(Index.Database().IntegrityChecks, 1);
  EXPECT_TRUE(Index.Database().TableExists("Foldery"));
}

TEST_F(IndexFixture, AnIndexOfAnotherLayoutIsReplaced) {
  // Our table names with columns missing: no step could ever write it.
  Exec(File, "CREATE TABLE Pliki(Path TEXT, Modify INTEGER); INSERT INTO Pliki VALUES('x', 1)");
  ASSERT_EQ(Index.Open(File, false), TIndexState::Writable);
  MakeFile(Dir, "a.png", ifPng, 8, 8);
  EXPECT_TRUE(Step("a.png").Written);
  EXPECT_EQ(Query(File, "SELECT count(*) FROM Pliki"), std::vector<std::string>{"1"});
  // In old mode the same file is only read: left as it is, and listed by name.
  Index.Close();
  Exec(File, "DROP TABLE Pliki; CREATE TABLE Pliki(Path TEXT)");
  const std::string before = ReadFile(File);
  EXPECT_EQ(Index.Open(File, true), TIndexState::Unwritten);
  EXPECT_EQ(ReadFile(File), before);
}

TEST_F(IndexFixture, StepsWriteNewAndChangedFilesAndOpenNoOther) {
  ASSERT_EQ(Index.Open(File, false), TIndexState::Writable);
  const std::string hostile = "a'); DROP TABLE Pliki;--.jpg";
  MakeFile(Dir, hostile, ifJpeg, 16, 16);
  const TIndexedFile first = Step(hostile);
  EXPECT_FALSE(first.Known);
  EXPECT_TRUE(first.Written);
  // A path of more than 300 characters is stored whole.
  const std::string deep = Folder + std::string(100, 'd') + "/", longName = std::string(200, 'n') + ".png";
  std::filesystem::create_directory(deep);
  MakeFile(Dir, std::string(100, 'd') + "/" + longName, ifPng, 16, 16);
  ASSERT_GT((deep + longName).size(), 300u);
  EXPECT_TRUE(Index.IndexFile(deep, longName, 1000, 500).Written);
  EXPECT_EQ(Index.FileReads, 2);
  EXPECT_EQ(Query(File, "SELECT Path FROM Pliki ORDER BY ID"), (std::vector<std::string>{Folder + hostile, deep + longName}));
  EXPECT_EQ(Query(File, "SELECT count(*) FROM Foldery"), std::vector<std::string>{"2"});

  // Listing again opens nothing; touching a file re-reads it and keeps its ID.
  Index.BeginWalk();
  const TIndexedFile again = Step(hostile);
  EXPECT_TRUE(again.Known);
  EXPECT_FALSE(again.Written);
  EXPECT_EQ(Index.FileReads, 2);
  const TIndexedFile touched = Step(hostile, 2000);
  EXPECT_TRUE(touched.Written);
  EXPECT_EQ(touched.Id, again.Id);
  EXPECT_EQ(Index.FileReads, 3);
  EXPECT_EQ(Query(File, "SELECT count(*), max(Modify) FROM Pliki WHERE Path LIKE '%DROP%'"),
            std::vector<std::string>{"1|2000"});
}

TEST_F(IndexFixture, WhichFilesGetAStoredThumbnail) {
  ASSERT_EQ(Index.Open(File, false), TIndexState::Writable);
  MakeFile(Dir, "small.jpg", ifJpeg, 150, 150);         // well under 100,000 bytes
  MakeFile(Dir, "alpha.png", ifPng, 800, 700, true);    // about 2 MB, with alpha
  MakeFile(Dir, "opaque.png", ifPng, 800, 700, false);  // written without an alpha channel
  AddExifThumbnail(MakeFile(Dir, "thumbed.jpg", ifJpeg, 900, 800));  // enough for the view
  // ifUnknown: no stored thumbnail.
  struct Case { const char* name; TImageFormat format; } cases[] = {
      {"small.jpg", ifUnknown}, {"thumbed.jpg", ifUnknown}, {"alpha.png", ifPng}, {"opaque.png", ifJpeg}};
  for (const auto& c : cases) {
    if (std::string(c.name) != "small.jpg") {
      ASSERT_GT(std::filesystem::file_size(Folder + c.name), 100000u) << c.name;
    }
    const TIndexedFile step = Step(c.name);
    ASSERT_TRUE(step.Written) << c.name;
    if (c.format == ifUnknown) {
      EXPECT_TRUE(step.Thumb.empty()) << c.name;
      continue;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(step.Thumb.data());
    EXPECT_EQ(SniffImageFormat(data, step.Thumb.size()).Format, c.format) << c.name;
    const TImageInfo info = ReadImageInfo(data, step.Thumb.size());
    EXPECT_EQ(info.Width, 60) << c.name;
    EXPECT_EQ(info.Height, 52) << c.name;  // 700 / 800 of 60
  }
}

// A photo stored sideways gets an upright thumbnail; thumbnails an older version stored
// (as the pixels lie) are made again once, and no other file is read for it.
TEST_F(IndexFixture, ATurnedPhotosThumbnailIsUprightAndOldOnesAreMadeAgain) {
  ASSERT_EQ(Index.Open(File, false), TIndexState::Writable);
  const std::string turned = MakeFile(Dir, "turned.jpg", ifJpeg, 800, 400);
  MakeFile(Dir, "small.jpg", ifJpeg, 40, 40);
  {
    auto image = Exiv2::ImageFactory::open(turned);
    image->readMetadata();
    image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
    image->writeMetadata();
  }
  ASSERT_GT(std::filesystem::file_size(turned), 100000u);
  auto thumbSize = [](const std::string& thumb) {
    const TImageInfo info = ReadImageInfo(reinterpret_cast<const uint8_t*>(thumb.data()), thumb.size());
    return std::to_string(info.Width) + " x " + std::to_string(info.Height);
  };
  EXPECT_EQ(thumbSize(Step("turned.jpg").Thumb), "60 x 120");
  EXPECT_TRUE(Step("small.jpg").Written);
  Index.Close();

  // As an older version left it: the thumbnail sideways, the version 1.
  Exec(File, "UPDATE Pliki SET Thumb = X'00' WHERE length(Thumb) > 0; PRAGMA user_version = 1");
  ASSERT_EQ(Index.Open(File, false), TIndexState::Writable);
  const int reads = Index.FileReads;
  const TIndexedFile again = Step("turned.jpg");
  EXPECT_TRUE(again.Written);
  EXPECT_EQ(thumbSize(again.Thumb), "60 x 120");
  EXPECT_TRUE(Step("small.jpg").Unchanged);
  EXPECT_EQ(Index.FileReads, reads + 1);
  Index.Close();
  ASSERT_EQ(Index.Open(File, false), TIndexState::Writable);
  EXPECT_TRUE(Step("turned.jpg").Unchanged);  // once
}

// A folder that mixes good pictures (keywords in IPTC and in XMP), EXIF thumbnails, a
// small file, broken ones (cut short, text, empty), a pipe named like a picture and a
// file gone after the listing: listed in batches on four workers, it gives the rows,
// the steps' answers and the log of the one-file steps, in the same order.
TEST_F(IndexFixture, BatchedStepsGiveTheRowsOfOneFileSteps) {
  const std::string folder = Folder + "pictures/";
  std::filesystem::create_directory(folder);
  const auto make = [&](const std::string& name, int32_t w, int32_t h, TImageFormat format = ifJpeg,
                        bool alpha = false) { return MakeFile(Dir, "pictures/" + name, format, w, h, alpha); };
  for (int i = 0; i < 9; ++i) make("good" + std::to_string(i) + ".jpg", 450 + 10 * i, 400);
  WriteIptcKeywords(folder + "good1.jpg", {"sea", "sand"});
  WriteIptcKeywords(folder + "good4.jpg", {"\xC5\x82\xC3\xB3" "d\xC5\xBA"});
  for (const char* name : {"good2.jpg", "good6.jpg"}) {
    auto image = Exiv2::ImageFactory::open(folder + name);
    image->readMetadata();
    image->xmpData()["Xmp.dc.subject"] = "harbour";
    image->writeMetadata();
  }
  for (const char* name : {"thumbed0.jpg", "thumbed1.jpg"}) AddExifThumbnail(make(name, 400, 300));
  make("small.jpg", 40, 40);
  make("alpha.png", 300, 300, ifPng, true);
  const std::string whole = ReadFile(make("cut.jpg", 300, 300));
  WriteFile(folder + "cut.jpg", whole.substr(0, whole.size() / 2));
  WriteFile(folder + "text.jpg", std::string(150000, 'x'));
  WriteFile(folder + "empty.jpg", "");
  ASSERT_EQ(::mkfifo((folder + "pipe.jpg").c_str(), 0600), 0);
  make("gone.jpg", 300, 300);
  const std::vector<TFolderEntry> pictures = Pictures(folder);
  std::filesystem::remove(folder + "gone.jpg");
  ASSERT_EQ(pictures.size(), 18u);
  ASSERT_GT(std::filesystem::file_size(folder + "good0.jpg"), 100000u);

  struct TListing {
    std::vector<std::string> Told, Log;
    int Reads = 0;
  };
  const char* rows = "SELECT ID, Path, Modify, Keywords, hex(Thumb), TableID FROM Pliki ORDER BY ID";
  // Two listings into a fresh index: the second with four files touched.
  const auto list = [&](const std::string& file, bool batched) {
    std::vector<TListing> listings;
    TImageIndex index;
    TListing* now = nullptr;
    index.OnLog = [&](const std::string& m) { now->Log.push_back(m); };
    EXPECT_EQ(index.Open(file, false), TIndexState::Writable);
    for (int pass = 0; pass < 2; ++pass) {
      now = &listings.emplace_back();
      std::vector<TFolderEntry> files = pictures;
      if (pass == 1)
        for (size_t k = 0; k < files.size(); k += 5) files[k].ModifyMs += 1000;
      index.BeginWalk();
      const int reads = index.FileReads;
      TIndexBatch steps(&index, folder, files);
      for (size_t k = 0; k < files.size(); ++k)
        now->Told.push_back(batched ? Told(steps.Step(k))
                                    : Told(index.IndexFile(folder, files[k].Name, files[k].ModifyMs, files[k].Size)));
      now->Reads = index.FileReads - reads;
    }
    return listings;
  };
  const std::vector<TListing> single = list(File, false);
  std::vector<TListing> batched;
  {
    TRowWorkerCountScope workers(4);
    batched = list(Dir.File("batched.adb"), true);
  }
  for (size_t pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(batched[pass].Told, single[pass].Told);
    EXPECT_EQ(batched[pass].Log, single[pass].Log);
    EXPECT_EQ(batched[pass].Reads, single[pass].Reads);
  }
  // Failing files are told and listed by name: the cut and the text ones are rows (a
  // picture that does not decode keeps its keywords), the pipe and the vanished file
  // are not.
  EXPECT_EQ(single[0].Log.size(), 2u);
  EXPECT_EQ(single[1].Reads, 6);  // the four touched, and the two that failed before
  const std::vector<std::string> written = Query(File, rows);
  EXPECT_EQ(written.size(), 16u);
  EXPECT_EQ(Query(Dir.File("batched.adb"), rows), written);
  EXPECT_EQ(Query(File, "SELECT Keywords FROM Pliki WHERE Path LIKE '%good1.jpg'"), std::vector<std::string>{"seasand"});
  EXPECT_EQ(Query(File, "SELECT count(*) FROM Pliki WHERE length(Thumb) > 0 AND Path NOT LIKE '%cut.jpg'"),
            std::vector<std::string>{"10"});
}

// A write through the index between two steps of a batch (a fill started inside the
// walk) outdates what the batch looked up ahead: its step looks again rather than
// adding a second row; files passed over are not written.
TEST_F(IndexFixture, ABatchLooksAgainAfterAWriteBetweenItsSteps) {
  ASSERT_EQ(Index.Open(File, false), TIndexState::Writable);
  for (int i = 0; i < 4; ++i) MakeFile(Dir, "p" + std::to_string(i) + ".jpg", ifJpeg, 300, 300);
  TRowWorkerCountScope workers(4);
  TIndexBatch steps(&Index, Folder, Pictures(Folder));
  ASSERT_EQ(steps.Count(), 4u);
  EXPECT_TRUE(steps.Step(0).Written);
  EXPECT_EQ(Index.FileReads, 4);  // read ahead
  const TFolderEntry& third = steps.File(2);
  EXPECT_TRUE(Index.IndexFile(Folder, third.Name, third.ModifyMs, third.Size).Written);
  const TIndexedFile again = steps.Step(2);
  EXPECT_TRUE(again.Unchanged);
  EXPECT_FALSE(again.Written);
  EXPECT_EQ(Query(File, "SELECT Path FROM Pliki ORDER BY ID"), (std::vector<std::string>{Folder + "p0.jpg", Folder + "p2.jpg"}));
}

TEST_F(IndexFixture, OldModeReadsAndNeverWrites) {
  ASSERT_EQ(Index.Open(File, false), TIndexState::Writable);
  MakeFile(Dir, "known.png", ifPng, 8, 8);
  Step("known.png");
  Index.Close();
  const std::string before = ReadFile(File);
  MakeFile(Dir, "new.png", ifPng, 8, 8);
  ASSERT_EQ(Index.Open(File, true), TIndexState::ReadOnly);
  Index.FileReads = 0;
  EXPECT_TRUE(Step("known.png").Known);
  const TIndexedFile fresh = Step("new.png");
  EXPECT_FALSE(fresh.Known);
  EXPECT_FALSE(fresh.Written);
  EXPECT_EQ(Index.FileReads, 0);
  Index.Close();
  EXPECT_EQ(ReadFile(File), before);
  // Old mode makes no file either.
  TImageIndex other;
  EXPECT_EQ(other.Open(Dir.File("none.adb"), true), TIndexState::Unwritten);
  EXPECT_FALSE(std::filesystem::exists(Dir.File("none.adb")));
}

// The index of our version with 5,000 rows, damaged in a middle page before it is
// opened, or under a connection that is open already (another program, a failing disk).
// At the opening the quick check finds it and the file is replaced, with one line to the
// log; found by a step, the file is replaced once in the run, with one line, that step's
// picture shown by its name, the steps after it written into the new index. Damage
// found again later is only told. Peak memory and the checks run are held as well.
TEST_F(IndexFixture, ADamagedIndexIsReplacedOnceWithOneLine) {
  constexpr int kRows = 5000;
  for (int i = 0; i < 4; ++i) MakeFile(Dir, "p" + std::to_string(i) + ".png", ifPng, 8, 8);
  auto makeIndex = [&] {
    std::filesystem::remove(File);
    ASSERT_EQ(Index.Open(File, false), TIndexState::Writable);
    Index.Close();
    std::string rows = "BEGIN; INSERT INTO Foldery(TableName, TableID) VALUES('" + Folder + "', 1);";
    for (int i = 0; i < kRows; ++i)
      rows += "INSERT INTO Pliki(Path, Modify, Keywords, Thumb, TableID) VALUES('" + Folder + "old" + std::to_string(i) +
              ".jpg', 1000, 'sea', randomblob(200), 1);";
    Exec(File, (rows + "COMMIT;").c_str());
    ASSERT_EQ(Query(File, "PRAGMA user_version"), std::vector<std::string>{std::to_string(TImageIndex::Version)});
  };
  // 64 bytes of garbage over the start of a page (its header).
  auto damagePage = [&](int64_t page) {
    std::fstream f(File, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((page - 1) * 4096);
    f.write(std::string(64, '\xA5').data(), 64);
  };
  auto rootPage = [&](const char* name) {
    return std::stoll(Query(File, ("SELECT rootpage FROM sqlite_master WHERE name = '" + std::string(name) + "'").c_str())[0]);
  };
  // Another connection's write, so that the open one reads the file again at its next step.
  auto touch = [&] { Exec(File, "INSERT INTO Foldery(TableName) VALUES('elsewhere/')"); };

  struct Case {
    const char* what;
    bool afterOpening;
  } cases[] = {{"damaged before the opening", false}, {"damaged after the opening", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log.clear();
    makeIndex();
    ASSERT_EQ(Query(File, "PRAGMA page_size"), std::vector<std::string>{"4096"});
    const int64_t pages = std::stoll(Query(File, "PRAGMA page_count")[0]);
    if (!c.afterOpening) damagePage(pages / 2);
    const uintmax_t bytes = std::filesystem::file_size(File);
    const int checks = Index.Database().QuickChecks;
    const TWorkUsage usage = MeasureWork([&] {
      if (Index.Open(File, false) != TIndexState::Writable) throw Exception("not writable");
      if (c.afterOpening) {
        if (!Log.empty()) throw Exception("replaced at the opening: " + Log[0]);
        touch();
        damagePage(rootPage("Pliki_Path"));
      }
      Index.BeginWalk();
      for (size_t i = 0; i < 3; ++i) {
        const TIndexedFile step = Step("p" + std::to_string(i) + ".png");
        if (step.Written != !(c.afterOpening && i == 0)) throw Exception("step " + std::to_string(i));
      }
    });
    ASSERT_TRUE(usage.Finished) << usage.Failure;
    EXPECT_LT(usage.PeakMegabytes, 512.0) << bytes << " bytes";
    EXPECT_EQ(Index.Database().QuickChecks - checks, 1);  // one at the opening, none in a step
    ASSERT_EQ(Log.size(), 1u) << (Log.empty() ? "" : Log[1]);
    EXPECT_NE(Log[0].find("\"" + File + "\" was replaced by an empty one"), std::string::npos) << Log[0];
    Index.Close();
    // The old rows are gone; the steps written are in the new file.
    EXPECT_EQ(Query(File, "SELECT count(*) FROM Pliki"), std::vector<std::string>{c.afterOpening ? "2" : "3"});

    if (c.afterOpening) {
      // Damage again in the same run: told, and the file kept with its rows (counted
      // past the damaged index).
      ASSERT_EQ(Index.Open(File, false), TIndexState::Writable);
      Log.clear();
      touch();
      damagePage(rootPage("Pliki_Path"));
      EXPECT_FALSE(Step("p3.png").Written);
      ASSERT_EQ(Log.size(), 1u);
      EXPECT_NE(Log[0].find("did not take \"" + Folder + "p3.png\""), std::string::npos) << Log[0];
      Index.Close();
      EXPECT_EQ(Query(File, "SELECT count(*) FROM Pliki NOT INDEXED"), std::vector<std::string>{"2"});
    }
  }
}

}  // namespace
}  // namespace orv
