#include "engine/resources/resource_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "engine/resources/bitmap_resource.h"
#include "engine/document.h"
#include "engine/io/read_notes.h"
#include "engine/io/storage.h"
#include "engine/io/xml_factory.h"
#include "engine/resources/resource.h"
#include "platform/xml/xml.h"
#include "tests/support/pictures.h"
#include "platform/gfx/scratch_arena.h"
#include "platform/imaging/image_codec.h"
#include "platform/ui/time_source.h"
#include "tests/support/fake_host.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// A resource that reports the memory a test says its decoded object holds, so that
// a pass over hundreds of MiB runs without them.
class TSizedResource : public TdtpResource {
public:
  explicit TSizedResource(int64_t reported) : FReported(reported) {
    SetStorage(TdtpResourceStorage::rsNone);
    TMemoryStream bytes(std::vector<uint8_t>{1, 2, 3});
    LoadFromStream(&bytes, ".bin", 0);
  }
  void Decode() {
    TdtpResourceUse use;
    GetDecodedObject(use);
  }

protected:
  void LoadObject() override { SetLoadedObject(std::make_unique<TdtpResourceObjectOf<int>>(std::make_unique<int>(1))); }
  void StoreObject() override { Stream().WriteBuffer("x", 1); }
  int64_t GetObjectSize() override { return Object() ? FReported : 0; }

private:
  int64_t FReported;
};

constexpr int64_t MiB = 1024 * 1024;

class ResourceThreadTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(ResourceThread().GetResourceCount(), 0) << "resources left by another test"; }

  // count resources, decoded in order: the last one is the most recently used.
  std::vector<std::unique_ptr<TSizedResource>> Make(int count, int64_t size) {
    std::vector<std::unique_ptr<TSizedResource>> list;
    for (int i = 0; i < count; ++i) list.push_back(std::make_unique<TSizedResource>(size));
    for (auto& r : list) r->Decode();
    return list;
  }

  static std::vector<int> States(const std::vector<std::unique_ptr<TSizedResource>>& list) {
    std::vector<int> states;
    for (const auto& r : list) states.push_back(r->GetLoadState());
    return states;
  }
};

TEST_F(ResourceThreadTest, PassKeepsTheTenMostRecent) {
  struct Case { int count; std::vector<int> states; } cases[] = {
      {10, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
      {11, {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},  // None keeps its bytes
      {13, {1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
  };
  for (const auto& c : cases) {
    auto list = Make(c.count, 1000);
    TouchResources();
    EXPECT_EQ(States(list), c.states) << c.count;
  }
}

TEST_F(ResourceThreadTest, TwelveOf100MiBLeaveSixLoaded) {
  auto list = Make(12, 100 * MiB);
  EXPECT_EQ(list[11]->GetMemorySize(), 100 * MiB + 3);
  ResourceThread().UnloadOldResources();
  // Most recent first: the sixth passes 512 MiB and still stays; the rest go.
  EXPECT_EQ(States(list), (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}));
}

TEST_F(ResourceThreadTest, PassGivesBackTheScratchArenaUnlessADocumentFavoursSpeed) {
  { const TScratch<uint8_t> block(4 * MiB); }
  ASSERT_GE(ScratchArena().IdleBytes(), 4 * MiB);
  TdtpDocument doc;
  doc.SetPerformance(dpSpeedOverMemory);
  auto list = Make(1, 1000);
  list[0]->SetDocument(&doc);
  ResourceThread().UnloadOldResources();
  EXPECT_GE(ScratchArena().IdleBytes(), 4 * MiB);
  doc.SetPerformance(dpMemoryOverSpeed);
  ResourceThread().UnloadOldResources();
  EXPECT_EQ(ScratchArena().IdleBytes(), 0);
  list.clear();
}

TEST_F(ResourceThreadTest, ResourceInUseElsewhereIsSkipped) {
  auto list = Make(11, 1000);
  std::promise<void> holding, done;
  std::thread user([&] {
    TdtpResourceUse use;
    list[0]->GetDecodedObject(use);  // moves it to the front
    holding.set_value();
    done.get_future().wait();
  });
  holding.get_future().wait();
  for (int i = 1; i < 11; ++i) list[size_t(i)]->Decode();  // and back to the end
  ASSERT_EQ(ResourceThread().IndexOf(list[0].get()), 10);
  TouchResources();
  EXPECT_EQ(list[0]->GetLoadState(), lsDecoded);
  done.set_value();
  user.join();
  TouchResources();
  EXPECT_EQ(list[0]->GetLoadState(), lsBytes);
}

TEST_F(ResourceThreadTest, AccessAwaitingTheLockIsAlreadyCounted) {
  auto list = Make(11, 1000);
  LockDocumentIO();
  std::thread user([&] {
    list[0]->BeginAccess();  // counts, then waits for the lock held below
    list[0]->EndAccess();
  });
  while (list[0]->AccessCount() == 0) std::this_thread::yield();
  TouchResources();  // the lock is re-entrant for its holder
  EXPECT_EQ(list[0]->GetLoadState(), lsDecoded);
  UnlockDocumentIO();
  user.join();
  EXPECT_EQ(list[0]->AccessCount(), 0);
}

TEST_F(ResourceThreadTest, TimedPassNeedsTimeAndTouches) {
  test::FakeTimeSource clock;
  clock.Now = 100000;
  SetTimeSource(&clock);
  auto list = Make(2, 1000);
  TdtpResourceThread& thread = ResourceThread();
  auto touch = [&](int n) {
    for (int i = 0; i < n; ++i) list[thread.IndexOf(list[0].get()) == 0 ? 1 : 0]->Touch();  // each one moves
  };
  // A first pass sets the counters back.
  touch(21);
  clock.Now += 100000;
  ASSERT_TRUE(thread.Step());
  EXPECT_EQ(thread.TouchCount(), 0);

  list[1]->Touch();
  list[1]->Touch();  // already first: not counted
  EXPECT_EQ(thread.TouchCount(), 1);
  touch(20);
  clock.Now += 2000;
  EXPECT_FALSE(thread.Step());  // exactly 2,000 ms is not more
  clock.Now += 1;
  EXPECT_TRUE(thread.Step());

  touch(20);
  clock.Now += 5000;
  EXPECT_FALSE(thread.Step());  // 20 touches are not more than 20
  touch(1);
  EXPECT_TRUE(thread.Step());

  // The tick counter wraps: the difference is unsigned.
  clock.Now = 0xFFFFFFFFu - 500;
  touch(21);
  EXPECT_TRUE(thread.Step());
  clock.Now += 1600;  // wrapped past 0: 1,600 ms, not a negative span
  touch(21);
  EXPECT_FALSE(thread.Step());
  SetTimeSource(nullptr);
}

TEST_F(ResourceThreadTest, BackgroundLoopRunsPassesAndStops) {
  test::FakeTimeSource clock;
  clock.Now = 50000000;
  auto list = Make(12, 1000);
  for (int i = 0; i < 30; ++i) list[size_t(i % 2)]->Touch();
  SetTimeSource(&clock);
  StartResourceThread();
  EXPECT_TRUE(ResourceThread().Running());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ResourceThread().TouchCount() != 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  StopResourceThread();
  EXPECT_FALSE(ResourceThread().Running());
  SetTimeSource(nullptr);
  EXPECT_EQ(ResourceThread().TouchCount(), 0);
  EXPECT_EQ(list[2]->GetLoadState(), lsBytes);  // least recently used after the touches
}

TEST_F(ResourceThreadTest, StorageKindsDecideWhatAPassDrops) {
  test::TempDir dir;
  TBitmap32 picture(16, 16);
  picture.Clear(Color32(10, 200, 30));
  EncodeImageFile(picture, ifPng, dir.File("p.png"));

  TdtpDocument doc;
  TdtpBitmapResource external, archived, embedded, fast;
  external.SetStorage(TdtpResourceStorage::rsExternal);
  archived.SetStorage(TdtpResourceStorage::rsArchive);
  for (TdtpBitmapResource* r : {&external, &archived, &embedded, &fast}) {
    r->SetDocument(&doc);
    r->LoadFromFile(dir.File("p.png"), 0, 0, 0);
  }
  TdtpDocument speedy;
  speedy.SetPerformance(dpSpeedOverMemory);
  fast.SetDocument(&speedy);
  std::vector<std::unique_ptr<TSizedResource>> recent;
  for (TdtpBitmapResource* r : {&external, &archived, &embedded, &fast}) ASSERT_TRUE(r->Bitmap());
  for (int i = 0; i < 10; ++i) recent.push_back(std::make_unique<TSizedResource>(10));
  TouchResources();

  EXPECT_EQ(external.GetLoadState(), lsEmpty);
  EXPECT_EQ(archived.GetLoadState(), lsEmpty);
  EXPECT_EQ(embedded.GetLoadState(), lsBytes);
  EXPECT_EQ(fast.GetLoadState(), lsDecoded);  // speed over memory keeps the bitmap
  // Each renders again: from its file, from its archive stream, from its bytes.
  for (TdtpBitmapResource* r : {&external, &archived, &embedded, &fast}) {
    TdtpBitmapAccess bitmap = r->Bitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Pixel(8, 8), Color32(10, 200, 30));
  }
}

// The container a document reads its pages from.
class TStorageOwner : public IResourceOwner {
public:
  TsdStorage* Storage() const override { return &FStorage; }
  bool KeepsDecodedResources() const override { return false; }

private:
  mutable TsdStorage FStorage;
};

// Embedded bytes read from a stored page go with their decoded picture once the
// storage's own files hold that page (its working copy, here one that ran out of room
// halfway, as on a disk that fills), and come back from there, the same bytes, when the
// picture is next drawn or written. Bytes the copy did not reach, bytes given anew, and
// bytes while a save has them, stay.
TEST_F(ResourceThreadTest, EmbeddedBytesGoWhereTheStoreHoldsThemAndComeBack) {
  test::TempDir dir;
  constexpr int kPages = 6;
  std::vector<TBitmap32> pictures(kPages);
  const std::string file = dir.File("doc.stor");
  {
    TsdStorage stored;
    for (int p = 0; p < kPages; ++p) {
      test::MakePhotoLike(pictures[size_t(p)], 96, 64, uint32_t(7 + p));
      TMemoryStream png;
      EncodeImage(pictures[size_t(p)], ifPng, png);
      TdtpBitmapResource r;
      r.LoadFromStream(&png, ".png", 0);
      auto xml = CreateXmlDocument("PageK");
      r.WriteResourceXml(xml->Root().NodeNew("Image"));
      TStringStream text(xml->WriteToString());
      stored.WriteStream(TdtpDocument::PageStreamName(p + 1), text);
    }
    stored.SaveToFile(file);
  }
  TStorageOwner owner;
  TsdStorage& storage = *owner.Storage();
  storage.OpenFile(file);
  storage.StartWorkingCopy({dir.File("cache"), int64_t(std::filesystem::file_size(file) / 2), false});
  storage.WaitForWorkingCopy();
  ASSERT_EQ(storage.WorkingCopyState(), TWorkingCopyState::wcNoRoom);

  // Each page read as the document reads one: in place, under the page's notes.
  std::vector<std::unique_ptr<TdtpBitmapResource>> photos;
  for (int p = 0; p < kPages; ++p) {
    const std::string name = TdtpDocument::PageStreamName(p + 1);
    const int64_t size = storage.StreamSize(name);
    auto xml = CreateXmlDocument("");
    const char* text = nullptr;
    xml->LoadFromBuffer(size_t(size), [&](char* buffer) {
      storage.ReadStreamBytes(name, buffer, size);
      text = buffer;
    });
    TPageReadNotes notes;
    notes.PageText = std::string_view(text, size_t(size));
    notes.Storage = &storage;
    notes.StreamId = storage.StreamId(name);
    photos.push_back(std::make_unique<TdtpBitmapResource>());
    photos.back()->SetDocument(&owner);
    photos.back()->ReadResourceXml(xml->Root().NodeByName("Image"));
  }
  // The last one's bytes given anew: they are nowhere else.
  {
    TMemoryStream png;
    EncodeImage(pictures[0], ifPng, png);
    photos.back()->LoadFromStream(&png, ".png", 0);
    pictures.back().Assign(pictures[0]);
  }
  auto drawAndLetGo = [&] {
    for (auto& photo : photos) ASSERT_TRUE(photo->Bitmap());
    for (auto& photo : photos) photo->Unload();
  };
  {
    TKeepResourceBytes saving;
    drawAndLetGo();
    for (auto& photo : photos) EXPECT_EQ(photo->GetLoadState(), lsBytes) << "a save holds them";
  }
  drawAndLetGo();
  int gone = 0, kept = 0;
  for (int p = 0; p < kPages; ++p) {
    TdtpBitmapResource& photo = *photos[size_t(p)];
    const bool held = p < kPages - 1 && storage.StreamHeld(storage.StreamId(TdtpDocument::PageStreamName(p + 1)));
    EXPECT_EQ(photo.GetLoadState(), held ? lsEmpty : lsBytes) << p;
    EXPECT_FALSE(photo.IsEmpty()) << p;
    (held ? gone : kept) += 1;
  }
  EXPECT_GT(gone, 0);
  // A pass over bytes let go leaves them where they are, also while a save runs.
  {
    TKeepResourceBytes saving;
    for (auto& photo : photos) photo->Unload();
    for (int p = 0; p < kPages - 1; ++p)
      EXPECT_EQ(photos[size_t(p)]->GetLoadState(),
                storage.StreamHeld(storage.StreamId(TdtpDocument::PageStreamName(p + 1))) ? lsEmpty : lsBytes);
  }
  EXPECT_GT(kept, 1) << "past the copy's reach, and the bytes given anew";
  for (int p = 0; p < kPages; ++p) {
    TdtpBitmapAccess bitmap = photos[size_t(p)]->Bitmap();
    ASSERT_TRUE(bitmap) << p;
    EXPECT_TRUE(std::equal(bitmap->Bits(), bitmap->Bits() + bitmap->PixelCount(), pictures[size_t(p)].Bits())) << p;
  }
  // Written out (a copy, a page saved) from bytes read back again.
  photos[0]->Unload();
  ASSERT_EQ(photos[0]->GetLoadState(), lsEmpty);
  auto xml = CreateXmlDocument("PageK");
  photos[0]->WriteResourceXml(xml->Root());
  TdtpBitmapResource copy;
  copy.ReadResourceXml(xml->Root());
  TdtpBitmapAccess bitmap = copy.Bitmap();
  ASSERT_TRUE(bitmap);
  EXPECT_TRUE(std::equal(bitmap->Bits(), bitmap->Bits() + bitmap->PixelCount(), pictures[0].Bits()));
}

}  // namespace
}  // namespace orv
