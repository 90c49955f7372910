#include "engine/io/source_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/io/storage.h"
#include "tests/support/errors.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ErrorOf;

// Three streams of 600,000 bytes each, every byte telling its stream and place.
std::string StreamText(char name) {
  std::string text(600000, name);
  for (size_t i = 0; i < text.size(); i += 1000)
    text.replace(i, 5, "<" + std::string(1, name) + std::to_string(i / 1000 % 10) + "/>");
  return text;
}

void WriteStorage(const std::string& file) {
  TsdStorage storage;
  for (char name : {'A', 'B', 'C'}) {
    TStringStream bytes(StreamText(name));
    storage.WriteStream(std::string(1, name), bytes);
  }
  storage.SaveToFile(file);
}

std::string Text(TsdStorage& storage, const std::string& name) {
  TStringStream out;
  storage.ReadStream(name, out);
  return out.DataString();
}

// What another program does to the open file: the name and the action.
struct TAction {
  const char* What;
  std::function<void(const std::string& file, const test::TempDir& dir)> Do;
  bool ChangesTheBytes;  // what the open descriptor reads
};

std::vector<TAction> Actions() {
  auto truncateTo = [](int64_t size) {
    return [size](const std::string& file, const test::TempDir&) { ASSERT_EQ(::truncate(file.c_str(), size), 0); };
  };
  return {
      {"truncated to 0", truncateTo(0), true},
      {"truncated to the middle", truncateTo(900000), true},
      {"overwritten in place, longer",
       [](const std::string& file, const test::TempDir&) {
         test::WriteFile(file, std::vector<uint8_t>(2500000, 'x'));
       },
       true},
      {"deleted", [](const std::string& file, const test::TempDir&) { fs::remove(file); }, false},
      {"renamed over",
       [](const std::string& file, const test::TempDir& dir) {
         test::WriteFile(dir.File("other"), std::vector<uint8_t>(10, 'y'));
         fs::rename(dir.File("other"), file);
       },
       false},
      {"made unreadable", [](const std::string& file, const test::TempDir&) { ::chmod(file.c_str(), 0); }, false},
  };
}

// A file another program changes under an open storage: what it changed is read no
// more, with an error naming the file, by every reader (never a signal: nothing of it
// is mapped); what it only renamed, deleted or locked keeps its bytes for the open
// descriptor.
TEST(SourceFile, AChangedFileIsReadNoMoreAndNamed) {
  for (const TAction& action : Actions()) {
    test::TempDir dir;
    const std::string file = dir.File("p.stor");
    WriteStorage(file);
    TsdStorage storage;
    storage.OpenFile(file);
    EXPECT_EQ(Text(storage, "A"), StreamText('A')) << action.What;
    action.Do(file, dir);
    const std::string named = "The file \"" + file + "\" was changed by another program";
    EXPECT_EQ(storage.SourceChanged(), action.ChangesTheBytes) << action.What;
    EXPECT_EQ(storage.StreamReadable("B"), !action.ChangesTheBytes) << action.What;
    std::vector<std::pair<const char*, std::function<void()>>> readers = {
        {"read", [&] { Text(storage, "B"); }},
        {"searched", [&] { storage.StreamContains("B", "<B5/>"); }},
        {"visited", [&] { storage.VisitStreamBytes("C", [](std::string_view) {}); }},
        {"saved", [&] {
           TFileStream out(dir.File("saved.stor"), fmCreate);
           storage.SaveToStream(out);
         }},
    };
    for (const auto& [how, read] : readers) {
      const std::string error = ErrorOf(read);
      if (action.ChangesTheBytes) {
        EXPECT_EQ(error.rfind(named, 0), 0u) << action.What << ", " << how << ": " << error;
      } else {
        EXPECT_EQ(error, "") << action.What << ", " << how;
      }
    }
    if (!action.ChangesTheBytes) {
      EXPECT_EQ(Text(storage, "C"), StreamText('C')) << action.What;
    }
  }
}

// With its working copy complete the storage reads nothing of the file: whatever is
// done to it, every stream reads, is searched (the copy mapped) and saves as before. The
// copy has no name in the folder.
TEST(SourceFile, TheWorkingCopyKeepsEveryStream) {
  for (const TAction& action : Actions()) {
    test::TempDir dir;
    const std::string file = dir.File("p.stor"), cache = dir.File("cache");
    WriteStorage(file);
    const std::vector<uint8_t> before = test::ReadFile(file);
    TsdStorage storage;
    storage.OpenFile(file);
    storage.StartWorkingCopy({cache, -1, true});
    storage.WaitForWorkingCopy();
    ASSERT_EQ(storage.WorkingCopyState(), TWorkingCopyState::wcComplete) << action.What;
    EXPECT_EQ(storage.WorkingCopyBytes(), int64_t(before.size()));
    action.Do(file, dir);
    for (const char* name : {"A", "B", "C"}) {
      EXPECT_TRUE(storage.StreamReadable(name)) << action.What;
      EXPECT_EQ(Text(storage, name), StreamText(name[0])) << action.What;
    }
    EXPECT_TRUE(storage.StreamContains("C", "<C7/>")) << action.What;
    size_t visited = 0;
    storage.VisitStreamBytes("B", [&](std::string_view bytes) { visited = bytes.size(); });
    EXPECT_EQ(visited, 600000u);
    {
      TFileStream out(dir.File("saved.stor"), fmCreate);
      storage.SaveToStream(out);
    }
    EXPECT_EQ(test::ReadFile(dir.File("saved.stor")), before) << action.What;
    EXPECT_TRUE(fs::is_empty(cache)) << action.What;
  }
}

// A copy that runs out of room stops where it is: the streams it holds read after the
// file changed, the others raise, and the thread, watching the file since, tells the
// change once without being asked.
TEST(SourceFile, ACopyOutOfRoomKeepsWhatItHasAndWatchesTheFile) {
  test::TempDir dir;
  const std::string file = dir.File("p.stor");
  WriteStorage(file);
  TsdStorage storage;
  storage.OpenFile(file);
  std::atomic<int> told{0};
  storage.SetOnSourceChanged([&] { ++told; });
  storage.StartWorkingCopy({dir.File("cache"), int64_t(1) << 20, true});
  storage.WaitForWorkingCopy();
  EXPECT_EQ(storage.WorkingCopyState(), TWorkingCopyState::wcNoRoom);
  EXPECT_EQ(storage.WorkingCopyBytes(), int64_t(1) << 20);
  ASSERT_EQ(::truncate(file.c_str(), 100), 0);
  for (int i = 0; i < 500 && told == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(storage.WorkingCopyState(), TWorkingCopyState::wcChanged);
  EXPECT_TRUE(storage.StreamReadable("A"));
  EXPECT_EQ(Text(storage, "A"), StreamText('A'));
  EXPECT_FALSE(storage.StreamReadable("C"));
  EXPECT_NE(ErrorOf([&] { Text(storage, "C"); }).find(file), std::string::npos);
  EXPECT_EQ(told, 1);

  // No room at all: nothing is copied, the file stays the source, read with its checks.
  WriteStorage(file);
  TsdStorage none;
  none.OpenFile(file);
  none.StartWorkingCopy({dir.File("cache"), 0, true});
  EXPECT_EQ(none.WorkingCopyState(), TWorkingCopyState::wcNoRoom);
  EXPECT_EQ(Text(none, "C"), StreamText('C'));
}

// A short read is an error naming the file, whichever way the file is read.
TEST(SourceFile, AShortReadNamesTheFile) {
  test::TempDir dir;
  const std::string file = dir.File("short.bin");
  test::WriteFile(file, std::vector<uint8_t>(100, 1));
  TFileStream stream(file, fmOpenRead);
  uint8_t buffer[200];
  EXPECT_EQ(ErrorOf([&] { ReadFileAt(stream, 50, buffer, 60); }),
            "Cannot read file \"" + file + "\". It ends before byte 101");
  TsdSourceFile source(file);
  EXPECT_EQ(ErrorOf([&] { source.ReadAt(90, buffer, 20); }), "Cannot read file \"" + file + "\". It ends before byte 110");
  ASSERT_EQ(::truncate(file.c_str(), 10), 0);
  EXPECT_EQ(ErrorOf([&] { source.ReadAt(0, buffer, 20); }).rfind("The file \"" + file + "\" was changed", 0), 0u);
}

}  // namespace
}  // namespace orv
