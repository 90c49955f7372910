/*
 * Exercises TsdStorage, a container of named streams, from its file layout up to saving, reopening
 * and locking. Bytes and HandMadeStor build input files without the storage's own writer, and
 * ParseIndex decodes its output without the storage's own reader, so an error shared by both sides
 * cannot hide. Put and Text are the usual round trip through the storage under test. Several tests
 * change state that belongs to the whole process (TMPDIR, the file size limit and its signal, the
 * source wrapper) and must put it back, since later tests in the same run would inherit it.
 */
#include "engine/io/storage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/resource.h>
#include <thread>

#include "tests/support/errors.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Little-endian bytes built by hand, so that the tests read files our writer did not make.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& U8(uint8_t v) { b.push_back(v); return *this; }
  // The shift works on the unsigned value, so a negative number goes out as its two's complement
  // bytes. I32(82) appends 52 00 00 00 in hex, and I32(-1) four bytes of FF.
  Bytes& I32(int32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i))); return *this; }
  Bytes& I64(int64_t v) { for (int i = 0; i < 8; ++i) b.push_back(uint8_t(uint64_t(v) >> (8 * i))); return *this; }
  Bytes& Str(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); return *this; }
};

// Reads an n-byte little-endian number by starting at the highest byte and shifting down to the
// lowest. With n == 4 the value passes through int32_t, so FF FF FF FF gives -1 and not
// 4294967295; any other n is taken as a full 64-bit value. The at() call throws when the read runs
// off the buffer, which fails the test instead of reading stray memory.
int64_t Get(const std::vector<uint8_t>& b, size_t at, int n) {
  uint64_t u = 0;
  for (int i = n - 1; i >= 0; --i) u = u << 8 | b.at(at + i);
  return n == 4 ? int64_t(int32_t(uint32_t(u))) : int64_t(u);
}

using test::ReadFile;
using test::WriteFile;

struct Entry {
  std::string name;
  // The offset counts from the start of the container, not from the end of the index.
  int64_t offset, size;
};

// The index as the file states it: index offset, then the entries.
std::pair<int64_t, std::vector<Entry>> ParseIndex(const std::vector<uint8_t>& b) {
  // The index offset is the eight bytes after the four of magic, the version and one more byte, so
  // it starts at 6.
  const int64_t at = Get(b, 6, 8);
  const int64_t n = Get(b, size_t(at), 4);
  std::vector<Entry> entries;
  // Entries start right after the four-byte count. Each has 20 fixed bytes (offset 8, size 8, name
  // length 4) followed by the name without a terminator, so the next entry begins at p + 20 + len.
  // A 9-character name at p = 86 puts the next entry at 115.
  size_t p = size_t(at) + 4;
  for (int64_t i = 0; i < n; ++i) {
    Entry e{"", Get(b, p, 8), Get(b, p + 8, 8)};
    const auto len = size_t(Get(b, p + 16, 4));
    e.name.assign(b.begin() + long(p) + 20, b.begin() + long(p + 20 + len));
    p += 20 + len;
    entries.push_back(e);
  }
  return {at, entries};
}

// A saved-layout file from the byte table: two streams, index at 82.
std::vector<uint8_t> HandMadeStor(uint8_t version = 1, const char* magic = "STOR") {
  // The note is 2 + 63 + 2 = 67 bytes and fills 14 to 80. The zero byte written after it sits at
  // 81, which is what makes the index start at 82.
  const std::string note = "\r\n" + std::string(63, 'x') + "\r\n";
  Bytes f;
  f.Str(std::string(magic, 4)).U8(version).U8(1).I64(82).Str(note).U8(0);
  // The first data byte: 86 is the end of the count, then two fixed parts of 20 and the names of 9
  // and 13 characters, which gives 148. With 4 + 3 bytes of data the whole file is 155 bytes long.
  const int64_t data = 86 + 20 * 2 + 9 + 13;
  f.I32(2);
  f.I64(data).I64(4).I32(9).Str("Index.xml");
  f.I64(data + 4).I64(3).I32(13).Str("Thumb0001.bmp");
  f.Str("<a/>").U8(1).U8(2).U8(3);
  return f.b;
}

// Goes through a fresh target on each call, so what comes back can only be the stream's content.
// An unknown name raises the storage's exception.
std::string Text(TsdStorage& s, const std::string& name) {
  TStringStream out;
  s.ReadStream(name, out);
  return out.DataString();
}

// Writes a new stream or replaces the one of the same name; names compare without regard to case.
void Put(TsdStorage& s, const std::string& name, const std::string& data) {
  TStringStream in(data);
  s.WriteStream(name, in);
}

// Points TMPDIR at another folder for the length of a scope. The variable belongs to the whole
// process, so the destructor brings back the earlier value. Declare it before the storage that
// uses it, so that the storage is destroyed first.
class TempFolderEnv {
public:
  explicit TempFolderEnv(const std::string& folder) {
    if (const char* old = std::getenv("TMPDIR")) {
      FOld = old;
      FHad = true;
    }
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TempFolderEnv() {
    if (FHad) ::setenv("TMPDIR", FOld.c_str(), 1); else ::unsetenv("TMPDIR");
  }
private:
  std::string FOld;
  // Tells a variable that was unset from one that was set to an empty text, because the first has
  // to be unset again and the second restored.
  bool FHad = false;
};

// The order of a directory listing is unspecified, so callers compare counts or look at a folder
// with a single file.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

TEST(StorageRead, HandMadeFileOpensBothWays) {
  test::TempDir dir;
  const std::string file = dir.File("a.stor");
  WriteFile(file, HandMadeStor());
  // OpenFile keeps the file as a source and reports its name; LoadFromFile copies the content and
  // leaves Filename empty. Everything else must look the same either way.
  for (bool direct : {false, true}) {
    TsdStorage s;
    direct ? s.LoadFromFile(file) : s.OpenFile(file);
    ASSERT_EQ(s.StreamCount(), 2);
    EXPECT_EQ(s.StreamNames(1), "Thumb0001.bmp");
    // An index outside the range gives an empty name and no exception, on both sides of it.
    EXPECT_EQ(s.StreamNames(-1), "");
    EXPECT_EQ(s.StreamNames(2), "");
    EXPECT_EQ(Text(s, "index.XML"), "<a/>");
    EXPECT_EQ(Text(s, "Thumb0001.bmp"), std::string("\1\2\3"));
    EXPECT_EQ(s.Filename(), direct ? "" : file);
  }
  WriteFile(file, HandMadeStor(0));
  TsdStorage s;
  s.OpenFile(file);
  EXPECT_EQ(Text(s, "Index.xml"), "<a/>") << "version 0 is accepted";
}

TEST(StorageRead, MissingFileIsAnEmptyStorage) {
  test::TempDir dir;
  TsdStorage s;
  s.OpenFile(dir.File("none.stor"));
  s.LoadFromFile(dir.File("none.stor"));
  EXPECT_EQ(s.StreamCount(), 0);
  EXPECT_EQ(s.Filename(), "");
}

TEST(StorageRead, DamagedFilesAreRefusedAndLeaveAnEmptyStorage) {
  const auto good = HandMadeStor();
  // Overwrites bytes of a fresh copy of the good file, so each case carries exactly one fault and
  // its message can be traced to that fault.
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    auto b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
    return b;
  };
  const std::string notStorage = "File is not a storage file";
  const std::string damaged = "Storage file is damaged (its index points outside the file)";
  // In the good file the index offset is at 6, the count at 82, and the first entry's offset, size
  // and name length at 86, 94 and 102. "Data past the end" sets the size to 255, so the block
  // would run from 148 to 403 in a file of 155 bytes. "Size that wraps" sets the offset to the
  // largest int64, where adding the size of 4 would overflow, so a check written as offset + size
  // > length would be fooled.
  struct Case { const char* what; std::vector<uint8_t> file; std::string message; } cases[] = {
    {"bad magic", HandMadeStor(1, "STOX"), notStorage},
    {"future version", HandMadeStor(2), "File is wrong (future) version"},
    {"too short", {'S', 'T', 'O', 'R', 1}, notStorage},
    {"empty", {}, notStorage},
    {"index offset past the end", patched(6, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0}), damaged},
    {"negative index offset", patched(6, {0, 0, 0, 0, 0, 0, 0, 0x80}), damaged},
    {"huge count", patched(82, {0xFF, 0xFF, 0xFF, 0x7F}), damaged},
    {"negative count", patched(82, {0xFF, 0xFF, 0xFF, 0xFF}), damaged},
    {"name length past the end", patched(86 + 16, {0xFF, 0xFF, 0, 0}), damaged},
    {"negative name length", patched(86 + 16, {0xFF, 0xFF, 0xFF, 0xFF}), damaged},
    {"data past the end", patched(86 + 8, {0xFF, 0, 0, 0}), damaged},
    {"size that wraps", patched(86, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), damaged},
    {"negative size", patched(86 + 8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), damaged},
    {"data inside the header", patched(86, {2, 0, 0, 0, 0, 0, 0, 0}), damaged},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    const std::string file = dir.File("bad.stor");
    WriteFile(file, c.file);
    for (int how = 0; how < 3; ++how) {
      TsdStorage s;
      // A stream is put in first, so that the later count of 0 proves the failed open dropped the
      // old content and is not just the state of a new storage.
      Put(s, "old", "x");
      try {
        if (how == 0) s.OpenFile(file);
        if (how == 1) s.LoadFromFile(file);
        // Loading from a stream has to give the same message as the two ways through a file.
        if (how == 2) { TMemoryStream m(c.file); s.LoadFromStream(m); }
        ADD_FAILURE() << c.what << " was accepted";
      } catch (const Exception& e) {
        EXPECT_EQ(e.what(), c.message) << c.what;
      }
      EXPECT_EQ(s.StreamCount(), 0) << c.what;
      EXPECT_EQ(s.Filename(), "") << c.what;
    }
  }
}

TEST(StorageRead, OverlappingBlocksAreRefusedForAWorkingStore) {
  auto b = HandMadeStor();
  const int64_t data = 86 + 40 + 22;
  // The second entry begins after the first one's 20 + 9 bytes, at 115, and its offset field comes
  // first. It is changed from 152 to 150, while the first block covers 148 to 151.
  for (int i = 0; i < 8; ++i) b[86 + 20 + 9 + i] = uint8_t(uint64_t(data + 2) >> (8 * i));  // second starts inside the first
  TMemoryStream m(b);
  TsdStorage s;
  // Loading makes the bytes the working store, where blocks are rewritten in place; with shared
  // bytes, a write to one stream would change the other.
  EXPECT_THROW(s.LoadFromStream(m), Exception);
  test::TempDir dir;
  WriteFile(dir.File("o.stor"), b);
  s.OpenFile(dir.File("o.stor"));  // only read from, so no harm done
  // Three bytes from 150 on: the last two of "<a/>" and the first byte of the second stream's own
  // data.
  EXPECT_EQ(Text(s, "Thumb0001.bmp"), std::string("/>\1", 3));
}

TEST(StorageRead, ReadStreamSizesAndRewindsTheTarget) {
  TsdStorage s;
  Put(s, "a", "abc");
  // The target is longer than the stream and positioned in its middle, so leftover text, a write
  // at the old position or a missing rewind would each show up.
  TStringStream out(std::string(100, 'z'));
  out.SetPosition(50);
  s.ReadStream("A", out);
  EXPECT_EQ(out.DataString(), "abc");
  EXPECT_EQ(out.Position(), 0);
  try {
    s.ReadStream("b", out);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Stream \"b\" not found in the storage");
  }
}

TEST(StorageLayout, WorkingStorePlacesBlocksFirstFit) {
  test::TempDir dir;
  const std::string file = dir.File("w.stor");
  TsdStorage s;
  // With OpenFileDirect the file itself is the working store, so its layout can be read back after
  // every call.
  s.OpenFileDirect(file);
  // An empty store is 18 bytes: the 14-byte header, whose index offset points right behind it at
  // 14, and a count of zero. No note is written here, unlike in a saved file.
  EXPECT_EQ(ReadFile(file), (Bytes{}.Str("STOR").U8(1).U8(1).I64(14).I32(0).b));
  const std::string k100(100, 'k');
  Put(s, "a", k100);
  Put(s, "b", k100);
  Put(s, "c", k100);
  // Parses the file anew on each call, so it also proves that the index on disk is up to date
  // after each write or delete.
  auto offsets = [&] {
    std::map<std::string, std::pair<int64_t, int64_t>> m;
    const auto [at, entries] = ParseIndex(ReadFile(file));
    EXPECT_EQ(at, 14);
    for (const auto& e : entries) m[e.name] = {e.offset, e.size};
    return m;
  };
  EXPECT_EQ(offsets()["a"].first, 524) << "E = 12 for an empty index, plus 512";
  EXPECT_EQ(offsets()["b"].first, 624);
  EXPECT_EQ(offsets()["c"].first, 724);
  s.DeleteStream("b");
  // Deleting "b" left 624 to 723 free. "d" takes the first 50 bytes of that, so 674 to 723 remains
  // as a gap too small for the 60 bytes of "e".
  Put(s, "d", std::string(50, 'd'));
  EXPECT_EQ(offsets()["d"].first, 624) << "the first gap that fits";
  Put(s, "e", std::string(60, 'e'));
  EXPECT_EQ(offsets()["e"].first, 824) << "the 50-byte gap is too small";
  Put(s, "a", std::string(80, 'A'));
  EXPECT_EQ(offsets()["a"], (std::pair<int64_t, int64_t>{524, 80})) << "a smaller stream stays in place";
  // "e" ends at 824 + 60 = 884, and the space before "d" is only 100 bytes, so the new "a" goes to
  // the end.
  Put(s, "a", std::string(150, 'A'));
  EXPECT_EQ(offsets()["a"].first, 884) << "no gap holds 150 bytes";
  s.DeleteStream("a");
  EXPECT_EQ(fs::file_size(file), 884u) << "deleting the last block shrinks the store";
  EXPECT_EQ(Text(s, "c"), k100);
  EXPECT_EQ(Text(s, "d"), std::string(50, 'd'));

  // The file as it stands opens both ways, with its gaps.
  TsdStorage u;
  u.LoadFromFile(file);
  EXPECT_EQ(Text(u, "e"), std::string(60, 'e'));
}

TEST(StorageLayout, GrowingIndexMovesTheLowestBlockOutOfItsWay) {
  test::TempDir dir;
  const std::string file = dir.File("g.stor");
  TsdStorage s;
  s.OpenFileDirect(file);
  Put(s, "empty", "");
  Put(s, "first", "0123456789");
  // The index grows to 18 + 2 * 25 + 30 * 53 + 50 = 1708 bytes, with 33 characters of common name
  // and one or two digits in each. That is far beyond 524, where the first block is placed, so
  // blocks have to move several times on the way.
  for (int i = 0; i < 30; ++i) Put(s, "a-rather-long-stream-name-number-" + std::to_string(i), std::string(20, char('a' + i % 26)));
  const auto bytes = ReadFile(file);
  const auto [at, entries] = ParseIndex(bytes);
  size_t indexEnd = 14 + 4;
  for (const auto& e : entries) indexEnd += 20 + e.name.size();
  for (const auto& e : entries) {
    // An empty stream occupies no bytes, so its offset cannot collide with the index.
    if (e.size == 0) continue;
    EXPECT_GE(e.offset, int64_t(indexEnd)) << e.name << " lies under the index";
  }
  EXPECT_EQ(Text(s, "first"), "0123456789");
  EXPECT_EQ(Text(s, "empty"), "");
  // 29 % 26 is 3, hence the letter d.
  EXPECT_EQ(Text(s, "a-rather-long-stream-name-number-29"), std::string(20, 'd'));
}

TEST(StorageLayout, SavedFileHasContiguousDataAfterTheIndex) {
  test::TempDir dir;
  TsdStorage s;
  Put(s, "one", "1111");
  Put(s, "two", "22");
  Put(s, "three", "333");
  // The delete, the later addition and the shrunken "one" leave gaps in the working store, which
  // the saved file must not carry over.
  s.DeleteStream("two");
  Put(s, "four", "4");
  Put(s, "one", "11");
  const std::string file = dir.File("s.stor");
  s.SaveToFile(file);
  const auto bytes = ReadFile(file);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), std::string("STOR\1\1"));
  EXPECT_EQ(bytes[14], '\r');
  EXPECT_EQ(bytes[81], 0);
  const auto [at, entries] = ParseIndex(bytes);
  EXPECT_EQ(at, 82);
  ASSERT_EQ(entries.size(), 3u);
  // Three fixed parts of 20 and the names "one", "three" and "four" after the count put the first
  // data byte at 158. Each block must then start where the last one ended, in index order, and the
  // file must end with the last block.
  int64_t expected = 86 + 20 * 3 + 3 + 5 + 4;
  for (const auto& e : entries) {
    EXPECT_EQ(e.offset, expected) << e.name;
    expected += e.size;
  }
  EXPECT_EQ(int64_t(bytes.size()), expected);
  TMemoryStream m;
  s.SaveToStream(m);
  EXPECT_EQ(m.Bytes(), bytes);
}

TEST(StorageNames, CaseInsensitiveAndRenames) {
  TsdStorage s;
  Put(s, "Page.xml", "1");
  Put(s, "PAGE.XML", "2");
  EXPECT_EQ(s.StreamCount(), 1);
  EXPECT_EQ(s.StreamNames(0), "PAGE.XML") << "writing under another case renames the entry";
  // The comparison without case also has to fold letters outside ASCII, which byte-wise lowering
  // would miss.
  Put(s, "Ärger", "u");
  EXPECT_TRUE(s.StreamExists("ärger"));
  Put(s, "other", "3");
  EXPECT_THROW(s.RenameStream("other", "page.xml"), Exception) << "would hide the other stream";
  EXPECT_EQ(Text(s, "other"), "3");
  EXPECT_EQ(Text(s, "page.xml"), "2");
  // A rename that changes only the case finds the stream itself under the new name, and that must
  // not count as a clash.
  s.RenameStream("page.xml", "Page.Xml");
  EXPECT_EQ(s.StreamNames(0), "Page.Xml");
  // Renaming a stream that does not exist is silently ignored and creates nothing.
  s.RenameStream("missing", "x");
  EXPECT_FALSE(s.StreamExists("x"));
}

TEST(StorageNames, TempStreamNamesFromASeededGenerator) {
  TsdStorage a, b;
  a.SetRandomSeed(42);
  b.SetRandomSeed(42);
  const std::string name = a.GetTempStreamName(".hck");
  EXPECT_EQ(name, b.GetTempStreamName(".hck"));
  // "TMP", seven digits and the extension: 3 + 7 + 4 = 14. The first character after the digits is
  // therefore at 10.
  ASSERT_EQ(name.size(), 14u);
  EXPECT_EQ(name.substr(0, 3), "TMP");
  EXPECT_EQ(name.find_first_not_of("0123456789", 3), 10u);
  EXPECT_EQ(name.substr(10), ".hck");
  Put(a, name, "x");
  // Seeding again makes the generator repeat its first name, which is now taken, so the storage
  // has to go on to another draw.
  a.SetRandomSeed(42);
  EXPECT_NE(a.GetTempStreamName(".hck"), name) << "a taken name is drawn again";
  EXPECT_TRUE(TsdStorage::IsTempStreamName("TMP0000000"));
  // Unlike the lookup of streams, the test for temporary names does regard case.
  EXPECT_FALSE(TsdStorage::IsTempStreamName("tmp0000000"));
  EXPECT_FALSE(TsdStorage::IsTempStreamName("TM"));
}

TEST(StorageCache, MemoryStoreMovesToATempFileAtMemoryCache) {
  test::TempDir dir;
  const fs::path tmp = dir.Path() / "tmp";
  fs::create_directory(tmp);
  TempFolderEnv env(tmp.string());
  {
    TsdStorage s;
    s.SetMemoryCache(4096);
    // The first block starts at 524, so 3572 bytes end exactly at 4096. The limit itself still
    // counts as fitting into memory.
    Put(s, "a", std::string(4096 - 524, 'a'));  // ends exactly at MemoryCache
    EXPECT_TRUE(FilesIn(tmp).empty());
    // A single byte more would end at 4097, so the whole store moves into a file, and "a" must
    // survive the move.
    Put(s, "b", "b");
    const auto files = FilesIn(tmp);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].substr(0, 4), "~DTP");
    EXPECT_EQ(files[0].substr(files[0].size() - 4), ".tmp");
    EXPECT_EQ(Text(s, "a"), std::string(4096 - 524, 'a'));
    EXPECT_EQ(s.Filename(), "");
    s.Clear();
    EXPECT_TRUE(FilesIn(tmp).empty()) << "Clear deletes the temporary file";
    // The limit still holds after Clear: a stream of 5000 bytes goes to a new temporary file.
    Put(s, "c", std::string(5000, 'c'));
    EXPECT_EQ(FilesIn(tmp).size(), 1u);
  }
  EXPECT_TRUE(FilesIn(tmp).empty()) << "the destructor deletes it too";

  TsdStorage s;
  // The store ends at 524 + 3000 = 3524, so the new limit of 1000 is exceeded when it is set,
  // without any further write.
  Put(s, "a", std::string(3000, 'a'));
  s.SetMemoryCache(1000);
  EXPECT_EQ(FilesIn(tmp).size(), 1u) << "a lower limit moves a larger store out";
}

TEST(StorageCache, FailedTempFileKeepsTheStreams) {
  test::TempDir dir;
  TempFolderEnv env(dir.File("no-such-folder"));
  TsdStorage s;
  s.SetMemoryCache(2048);
  Put(s, "a", "keep me");
  try {
    // The 4000 bytes pass the limit of 2048 and force the move to a file, which fails because the
    // folder does not exist. The write must then leave neither a trace of "big" nor damage to "a".
    Put(s, "big", std::string(4000, 'b'));
    ADD_FAILURE();
  } catch (const Exception& e) {
    // The folder and the system's reason, rather than a bare "unable".
    EXPECT_EQ(std::string(e.what()),
              "Cannot create a temporary file in \"" + dir.File("no-such-folder") + "\". No such file or directory");
  }
  EXPECT_EQ(Text(s, "a"), "keep me");
  EXPECT_FALSE(s.StreamExists("big"));
}

TEST(StorageSave, OntoTheOpenedSourceFile) {
  test::TempDir dir;
  const std::string file = dir.File("p.stor");
  WriteFile(file, HandMadeStor());
  TsdStorage s;
  s.OpenFile(file);
  Put(s, "new", "fresh");
  // The storage still reads its old streams from the very file being replaced, so their content
  // must be copied before the name goes over to the new file.
  s.SaveToFile(file);
  EXPECT_EQ(s.Filename(), "");
  EXPECT_EQ(Text(s, "Index.xml"), "<a/>");
  TsdStorage t;
  t.LoadFromFile(file);
  EXPECT_EQ(t.StreamCount(), 3);
  EXPECT_EQ(Text(t, "Thumb0001.bmp"), std::string("\1\2\3"));
  EXPECT_EQ(Text(t, "new"), "fresh");
  EXPECT_EQ(FilesIn(dir.Path()).size(), 1u) << "no file left beside it";
}

TEST(StorageSave, AFailedWriteLeavesTheOldFile) {
  test::TempDir dir;
  const std::string file = dir.File("old.stor");
  {
    TsdStorage s;
    Put(s, "page", "old page");
    s.SaveToFile(file);
  }
  TsdStorage s;
  s.OpenFile(file);
  Put(s, "page", std::string(300000, 'n'));
  // The file system refuses to let the new file grow past 64 KiB: the write fails halfway.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error that the storage can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered; the hard one stays, so the process may raise the soft limit
  // again afterwards.
  small.rlim_cur = 65536;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool raised = false;
  try {
    s.SaveToFile(file);
  } catch (const Exception&) {
    raised = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  // The limit and the handler are restored before any check runs, as the reads and the second save
  // below need normal conditions. The exception is caught above for the same reason.
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(raised);
  TsdStorage t;
  t.LoadFromFile(file);
  EXPECT_EQ(Text(t, "page"), "old page");
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"old.stor"}) << "the half-written file is gone";
  EXPECT_EQ(Text(s, "page"), std::string(300000, 'n')) << "the storage itself is intact";
  // Once the limit is gone the same storage saves again, so the failure left no lasting state
  // behind.
  s.SaveToFile(file);
  t.LoadFromFile(file);
  EXPECT_EQ(Text(t, "page").size(), 300000u);
}

TEST(StorageDirect, AutoSaveWritesTheFileAtOnce) {
  test::TempDir dir;
  const std::string file = dir.File("d.stor");
  WriteFile(file, HandMadeStor());
  TsdStorage s;
  // AutoSave is switched on before the name is set, so that SetFilename opens the file for direct
  // writing.
  s.SetAutoSave(true);
  s.SetFilename(file);
  EXPECT_EQ(s.Filename(), file);
  Put(s, "added", "on disk");
  s.SaveToFile(file);  // the same file: nothing to do
  TsdStorage t;
  t.LoadFromFile(file);
  EXPECT_EQ(Text(t, "added"), "on disk");
  EXPECT_EQ(Text(t, "Index.xml"), "<a/>");
  TsdStorage other;
  EXPECT_THROW(other.OpenFileDirect(file), Exception) << "one writer at a time";
  s.SetAutoSave(false);  // reopens the file read-only
  EXPECT_EQ(s.Filename(), file);
  EXPECT_EQ(Text(s, "added"), "on disk");
  s.Clear();
  EXPECT_TRUE(fs::exists(file)) << "the user's file is never deleted";
}

TEST(StorageGuard, ReentryFromAStreamIsRefused) {
  TsdStorage s;
  Put(s, "a", "1");
  // A source stream that calls back into the storage while the storage is reading from it. Without
  // the guard, the call would wait for a lock its own thread holds or see a half-done write.
  struct Reentrant : TStringStream {
    TsdStorage* storage;
    explicit Reentrant(TsdStorage* st) : TStringStream("data"), storage(st) {}
    int64_t Read(void* buffer, int64_t count) override {
      storage->StreamCount();
      return TStringStream::Read(buffer, count);
    }
  } in(&s);
  try {
    s.WriteStream("b", in);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Warning: recursive call to sdStorage from event");
  }
  // The call would be refused again or hang if the exception had skipped the release. The count
  // also shows that "b" was not entered.
  EXPECT_EQ(s.StreamCount(), 1) << "the lock and the busy flag are given back";

  // Each thread writes 50 times under its own 7 names, so 28 streams join the first one. The
  // threads share no name, which makes the result independent of their order.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&s, t] {
      for (int i = 0; i < 50; ++i) Put(s, "t" + std::to_string(t) + "-" + std::to_string(i % 7), std::string(100 + i, char('a' + t)));
    });
  for (auto& t : threads) t.join();
  s.WaitForIdle();
  EXPECT_EQ(s.StreamCount(), 1 + 4 * 7);
  // The last i with i % 7 == 0 is 49, so the final text has 100 + 49 = 149 letters, and thread 2
  // writes c.
  EXPECT_EQ(Text(s, "t2-0"), std::string(149, 'c'));
}

TEST(StorageLimits, MoreThanTwoGibIsRefused) {
  test::TempDir dir;
  const std::string file = dir.File("big.stor");
  WriteFile(file, HandMadeStor());
  // The header and index stay valid, so the length alone is the reason for the refusal. The
  // extension is a hole and takes up hardly any disk space.
  fs::resize_file(file, (uintmax_t(1) << 31) + 10);  // sparse
  TsdStorage s;
  try {
    s.OpenFile(file);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Storage is larger than 2 GiB, which is not supported");
  }
  fs::remove(file);

  // Claims 3 GiB through Size but delivers nothing, so the refusal has to come from the stated
  // size and needs no real data.
  struct Huge : TStream {
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
    int64_t Size() override { return int64_t(3) << 30; }
  } huge;
  Put(s, "a", "1");
  EXPECT_THROW(s.WriteStream("huge", huge), Exception);
  EXPECT_FALSE(s.StreamExists("huge"));
  EXPECT_EQ(Text(s, "a"), "1");
}

// A container kept inside a file (between other bytes) opens where it lies: its
// offsets count from the window's start, its streams are read from there, and where
// they lie in the file is told. A window past the file's end, or an index that points
// past the window (though inside the file), is refused.
TEST(StorageWindow, AContainerInsideAFileOpensWhereItLies) {
  test::TempDir dir;
  const std::vector<uint8_t> inner = HandMadeStor();
  std::vector<uint8_t> file(1000, 'x');
  file.insert(file.end(), inner.begin(), inner.end());
  file.insert(file.end(), 500, 'y');
  WriteFile(dir.File("outer.bin"), file);
  TsdStorage s;
  s.OpenFile(dir.File("outer.bin"), 1000, int64_t(inner.size()));
  EXPECT_EQ(Text(s, "Index.xml"), "<a/>");
  EXPECT_EQ(Text(s, "Thumb0001.bmp"), std::string("\1\2\3"));
  EXPECT_EQ(s.StreamSize("Index.xml"), 4);
  char direct[3];
  s.ReadStreamBytes("thumb0001.BMP", direct, 3);
  EXPECT_EQ(std::string(direct, 3), "\1\2\3");
  // SourcePlace counts from the start of the file, not from the window: 1000 + 148 + 4 = 1152 for
  // the second stream.
  const auto place = s.SourcePlace("Thumb0001.bmp");
  ASSERT_TRUE(place);
  EXPECT_EQ(place->Offset, 1000 + int64_t(inner.size()) - 3);
  EXPECT_EQ(place->Size, 3);
  Put(s, "new", "n");
  EXPECT_FALSE(s.SourcePlace("new")) << "a stream in the working store lies in no file";

  // The second stream says it is 3 bytes longer: past the window, inside the file.
  std::vector<uint8_t> longer = file;
  // The low byte of the second entry's size, changed from 3 to 6. Its data would then end at 158
  // in a window of 155 bytes, with 500 more bytes of file behind it, so only a check against the
  // window catches this.
  longer[1000 + 86 + 20 + 9 + 8] = 6;
  WriteFile(dir.File("longer.bin"), longer);
  struct Case { const char* what; std::string file; int64_t offset, size; } cases[] = {
    {"past the file's end", "outer.bin", 1000, int64_t(file.size())},
    {"starting past the end", "outer.bin", int64_t(file.size()) + 1, 0},
    {"a negative offset", "outer.bin", -1, 100},
    {"a negative size", "outer.bin", 0, -1},
    {"an index past its window", "longer.bin", 1000, int64_t(inner.size())},
  };
  for (const auto& c : cases) {
    TsdStorage t;
    EXPECT_EQ(test::ErrorOf([&] { t.OpenFile(dir.File(c.file), c.offset, c.size); }),
              "Storage file is damaged (its index points outside the file)")
        << c.what;
    EXPECT_EQ(t.StreamCount(), 0) << c.what;
  }
}

// A storage kept inside another reads the container around it, and any of its bytes,
// through its own descriptor: after another file took the name they are still the
// ones its streams come from. Outside the file, or without one, nothing is read.
TEST(StorageWindow, TheFileAroundIsReadThroughTheStoragesDescriptor) {
  test::TempDir dir;
  const std::string name = dir.File("outer.stor");
  const std::vector<uint8_t> innerBytes = HandMadeStor();
  int64_t innerOffset = 0;
  {
    TsdStorage outer;
    Put(outer, "before", "abc");
    TStringStream inner(std::string(innerBytes.begin(), innerBytes.end()));
    // "inner" is written last and therefore lies at the end of the saved file; the computation of
    // the file's length below relies on that.
    outer.WriteStream("inner", inner);
    outer.SaveToFile(name);
    outer.OpenFile(name);
    innerOffset = outer.SourcePlace("inner")->Offset;
  }
  TsdStorage s;
  s.OpenFile(name, innerOffset, int64_t(innerBytes.size()));
  TsdStorage other;
  Put(other, "before", "xyz");
  other.SaveToFile(name);  // written beside and renamed over: a new file under the name

  // A size of -1 takes the window up to the end of the file, here the whole outer container.
  const std::vector<TsdIndexItem> around = s.ReadSourceIndex(0, -1);
  ASSERT_EQ(around.size(), 2u);
  EXPECT_EQ(around[0].Name, "before");
  EXPECT_EQ(around[1].Name, "inner");
  EXPECT_EQ(around[1].Offset, innerOffset);
  char before[3];
  s.ReadSourceFile(around[0].Offset, before, 3);
  // "abc" comes from the file opened at first; "xyz" would mean that the name had been opened
  // again.
  EXPECT_EQ(std::string(before, 3), "abc");
  const std::vector<TsdIndexItem> own = s.ReadSourceIndex(innerOffset, int64_t(innerBytes.size()));
  ASSERT_EQ(own.size(), 2u);
  // The index offsets count from the window's start, so the window's own offset has to be added
  // before comparing with a place in the file.
  EXPECT_EQ(innerOffset + own[1].Offset, s.SourcePlace("Thumb0001.bmp")->Offset);

  const int64_t length = innerOffset + int64_t(innerBytes.size());
  // Begins inside the file but needs one byte past its end; a short read is an error, not a
  // partial result.
  EXPECT_EQ(test::ErrorOf([&] { s.ReadSourceFile(length - 2, before, 3); }), "Stream read error");
  EXPECT_EQ(test::ErrorOf([&] { s.ReadSourceIndex(length, 1); }),
            "Storage file is damaged (its index points outside the file)");
  // The window covers just the three bytes "abc", too short for a header.
  EXPECT_EQ(test::ErrorOf([&] { s.ReadSourceIndex(around[0].Offset, 3); }), "File is not a storage file");
  TsdStorage memory;
  Put(memory, "a", "1");
  EXPECT_TRUE(memory.ReadSourceIndex(0, -1).empty());
  EXPECT_EQ(test::ErrorOf([&] { memory.ReadSourceFile(0, before, 1); }), "Stream read error");
}

// A stream written by a writer of unknown length goes into the working store as it
// comes (a memory store into its temporary file on the way), replaces the old one only
// when complete, and a failed writer leaves the old one; the saved size is told
// beforehand, and a save into a file equals one into memory. After a save the storage
// reads from the saved file, its working store emptied.
TEST(StorageWrite, StreamsByAWriterTheSavedSizeAndTheReopening) {
  test::TempDir dir;
  const fs::path tmp = dir.Path() / "tmp";
  fs::create_directory(tmp);
  TempFolderEnv env(tmp.string());
  const std::string file = dir.File("p.stor");
  WriteFile(file, HandMadeStor());
  TsdStorage s;
  s.SetMemoryCache(64 * 1024);
  s.OpenFile(file);
  Put(s, "small", "s");
  // Hands the text over in pieces, so that the storage never learns the total length and has to
  // let the stream grow as it comes.
  auto writeBy = [&](const std::string& name, const std::string& text, size_t piece) {
    s.WriteStreamWith(name, [&](TStream& out) {
      for (size_t at = 0; at < text.size(); at += piece)
        out.WriteBuffer(text.data() + at, int64_t(std::min(piece, text.size() - at)));
    });
  };
  std::string big(200000, 0);
  for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
  // 29 pieces, the last one of 4000 bytes. The limit of 64 KiB is passed in the middle of the
  // stream, so the move to the temporary file happens while the writer is still running.
  writeBy("Big", big, 7000);
  EXPECT_EQ(FilesIn(tmp).size(), 1u) << "past MemoryCache the store went into its file";
  EXPECT_EQ(Text(s, "big"), big);
  EXPECT_EQ(Text(s, "small"), "s");
  writeBy("Index.xml", "<b>replaced</b>", 3);
  EXPECT_EQ(Text(s, "Index.xml"), "<b>replaced</b>");
  // The writer fails after four bytes have already gone out. The exception must reach the caller
  // unchanged, and the old content must stay.
  EXPECT_THROW(s.WriteStreamWith("small", [](TStream& out) {
    out.WriteBuffer("half", 4);
    throw EWriteError("the writer failed");
  }), EWriteError);
  EXPECT_EQ(Text(s, "small"), "s");
  EXPECT_EQ(s.StreamCount(), 4);

  // "small" exists with 1 byte, so 10 bytes add only 9 and no new entry. "Other" is new and costs
  // 20 fixed bytes, 5 of name and 5 of data.
  EXPECT_EQ(s.SavedSizeWith({{"small", 10}, {"Other", 5}}), s.SavedSize() + 9 + 20 + 5 + 5);
  TMemoryStream inMemory;
  s.SaveToStream(inMemory);
  EXPECT_EQ(inMemory.Size(), s.SavedSize());
  const std::string saved = dir.File("saved.bin");
  {
    TFileStream out(saved, fmCreate);
    // The six bytes in front show that SaveToStream writes from the current position and that its
    // offsets count from there, since the container's bytes equal those saved into memory.
    out.WriteBuffer("prefix", 6);
    s.SaveToStream(out);
  }
  std::vector<uint8_t> expected = {'p', 'r', 'e', 'f', 'i', 'x'};
  expected.insert(expected.end(), inMemory.Bytes().begin(), inMemory.Bytes().end());
  EXPECT_EQ(ReadFile(saved), expected);

  EXPECT_TRUE(s.StreamContains("Big", big.substr(150000, 30)));
  EXPECT_FALSE(s.StreamContains("Big", "zz"));
  // The 6 tells where the container starts in the file, and the identity ties the call to the file
  // that was written, not just to its name.
  s.ReopenSaved(saved, 6, *FileIdentityOf(saved));
  EXPECT_TRUE(FilesIn(tmp).empty()) << "the working store is given back";
  EXPECT_EQ(s.SourcePlace("Big")->Size, int64_t(big.size()));
  EXPECT_EQ(Text(s, "Big"), big);
  EXPECT_EQ(Text(s, "Thumb0001.bmp"), std::string("\1\2\3"));
  EXPECT_TRUE(s.StreamContains("Big", big.substr(199990)));
  EXPECT_FALSE(s.StreamContains("Big", big.substr(0, 10) + "!"));

  // Through a stream that is no plain file the search reads pieces of a megabyte: a
  // text across two of them is found all the same.
  std::string long1(1 << 20, '.');
  // The text "<Storage>" is split, with "<St" as the last three bytes of the first megabyte and
  // "orage>" at the start of the second.
  long1.replace((1 << 20) - 3, 3, "<St");
  long1 += "orage>and on";
  const std::string wrapped = dir.File("wrapped.stor");
  {
    TsdStorage w;
    Put(w, "Page0001.xml", long1);
    w.SaveToFile(wrapped);
  }
  // The wrapper is static and applies to every storage that opens a source, so it is taken off
  // again right after the one open that needs it. Copying into memory gives the storage a source
  // that is not a plain file.
  TsdStorage::SetSourceWrapper([](std::unique_ptr<TStream> file) -> std::unique_ptr<TStream> {
    auto m = std::make_unique<TMemoryStream>();
    m->LoadFromStream(*file);
    return m;
  });
  TsdStorage w;
  w.OpenFile(wrapped);
  TsdStorage::SetSourceWrapper(nullptr);
  EXPECT_TRUE(w.StreamContains("Page0001.xml", "<Storage>"));
  // Begins like the text that is there but goes on differently after the tag, so a partial match
  // across the boundary must not count.
  EXPECT_FALSE(w.StreamContains("Page0001.xml", "<Storage>External"));
  // A file that does not hold what was saved changes nothing.
  TsdStorage t;
  Put(t, "one", "1");
  EXPECT_THROW(t.ReopenSaved(saved, 6, *FileIdentityOf(saved)), Exception);
  EXPECT_EQ(Text(t, "one"), "1");
}

// Streams made as the file is written go into it alone, once: the working store never
// holds them, the file reads back as any saved storage, and a maker that writes another
// count than it said fails the save. When the file cannot be read back, the storage
// keeps the made streams in its working store instead.
TEST(StorageWrite, MadeStreamsAreWrittenOnceIntoTheSavedFile) {
  test::TempDir dir;
  const fs::path tmp = dir.Path() / "tmp";
  fs::create_directory(tmp);
  TempFolderEnv env(tmp.string());
  const std::string file = dir.File("p.stor");
  WriteFile(file, HandMadeStor());
  TsdStorage s;
  // The limit is small so that a made stream of 100000 bytes passing through the working store
  // would leave a temporary file to be seen.
  s.SetMemoryCache(1024);
  s.OpenFile(file);
  const std::string big(100000, 'b');
  std::vector<std::string> kept;
  // Builds a made stream from its name, its stated size, the function that writes it and the one
  // that is told whether the storage now holds it. The text is captured by value because the
  // writer runs later, during the save; the names reported as held collect in kept.
  auto maker = [&](const std::string& name, const std::string& text) {
    return TsdMadeStream{name, int64_t(text.size()), [text, &s](TStream& out) {
                           EXPECT_EQ(Text(s, "Thumb0001.bmp"), std::string("\1\2\3")) << "the maker may read the storage";
                           for (size_t at = 0; at < text.size(); at += 7000)
                             out.WriteBuffer(text.data() + at, int64_t(std::min<size_t>(7000, text.size() - at)));
                         },
                         [&kept, name](bool held) { if (held) kept.push_back(name); }};
  };
  const std::vector<TsdMadeStream> made = {maker("Page0001.xml", big), maker("INDEX.xml", "<b/>")};
  const int64_t size = s.SavedSizeWith({{"Page0001.xml", int64_t(big.size())}, {"INDEX.xml", 4}});
  const std::string saved = dir.File("saved.bin");
  {
    TFileStream out(saved, fmCreate);
    out.WriteBuffer("prefix", 6);
    s.SaveToStream(out, made);
    // The stated sizes alone must predict the length, including "INDEX.xml", which replaces the
    // entry "Index.xml" and adds no second one.
    EXPECT_EQ(out.Position(), 6 + size);
  }
  EXPECT_TRUE(FilesIn(tmp).empty()) << "nothing went through the working store";
  EXPECT_TRUE(kept.empty()) << "not held before the reopening";
  s.ReopenSaved(saved, 6, *FileIdentityOf(saved), made);
  EXPECT_EQ(kept, (std::vector<std::string>{"Page0001.xml", "INDEX.xml"}));
  // The made stream takes the place of the old entry and brings its own spelling of the name.
  EXPECT_EQ(s.StreamNames(0), "INDEX.xml");
  EXPECT_EQ(Text(s, "index.xml"), "<b/>");
  EXPECT_EQ(Text(s, "Page0001.xml"), big);
  EXPECT_EQ(Text(s, "Thumb0001.bmp"), std::string("\1\2\3"));
  EXPECT_TRUE(FilesIn(tmp).empty());

  // A maker short of its size, or past it, fails the save.
  for (const int64_t said : {int64_t(big.size()) + 1, int64_t(big.size()) - 1}) {
    TsdMadeStream wrong = maker("Page0002.xml", big);
    wrong.Size = said;
    TMemoryStream out;
    EXPECT_THROW(s.SaveToStream(out, {wrong}), EWriteError) << said;
  }
  // A file that does not hold what was saved: the made streams stay in the storage.
  const std::string other = dir.File("other.stor");
  WriteFile(other, HandMadeStor());
  TsdStorage t;
  t.OpenFile(other);
  kept.clear();
  // The saved file holds other streams than this storage, so the reopening is refused. The maker
  // then runs into the working store, and its stream is still reported as held, because a caller
  // may drop its own copy only after that report.
  EXPECT_THROW(t.ReopenSaved(saved, 6, *FileIdentityOf(saved), {maker("Page0009.xml", "nine")}), Exception);
  EXPECT_EQ(kept, std::vector<std::string>{"Page0009.xml"});
  EXPECT_EQ(Text(t, "Page0009.xml"), "nine");
  EXPECT_EQ(Text(t, "Index.xml"), "<a/>");
}

}  // namespace
}  // namespace orv
