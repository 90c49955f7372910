// Small hostile inputs cost time and memory in proportion to their size: blobs of many
// tiny streams, XML with many children where the readers walk the children, and deep
// nesting of cached shapes. Each input is made here, and the time and the peak memory of
// its reading or drawing are held against a bound.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "engine/document.h"
#include "engine/guides.h"
#include "engine/io/storage.h"
#include "engine/io/xml_factory.h"
#include "engine/page.h"
#include "engine/shape_blob.h"
#include "platform/gfx/scratch_arena.h"
#include "platform/ui/canvas.h"
#include "platform/xml/xml.h"
#include "tests/support/engine/group_tree.h"
#include "tests/support/engine/shapes.h"
#include "tests/support/work_usage.h"

namespace orv {
namespace {

std::string StreamName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "TMP%07d.png", i);
  return name;
}

// A blob of count streams named by name(i), 23 bytes each, and its XML.
template <class Name> std::string ManyStreamBlob(int count, Name name, const std::string& xml = "<blob/>") {
  std::vector<std::pair<std::string, std::string>> streams;
  streams.reserve(size_t(count));
  for (int i = 0; i < count; ++i) streams.emplace_back(name(i), std::string(23, char('a' + i % 26)));
  return EncodeArchiveBlob(streams, xml);
}

// The bound the inputs below are held to in the release build: a few hundred KB of input
// may take at most this long and this much memory.
void ExpectBounded(const TWorkUsage& usage, const std::string& what, size_t inputBytes) {
  ASSERT_TRUE(usage.Finished) << what << ": " << usage.Failure;
  ::testing::Test::RecordProperty(what + " seconds", std::to_string(usage.Seconds));
  if (UnderSanitizer()) return;
  EXPECT_LT(usage.Seconds, 2.0) << what << " (" << inputBytes << " bytes)";
  EXPECT_LT(usage.PeakMegabytes, 256.0) << what << " (" << inputBytes << " bytes)";
}

TEST(HostileInput, BlobsOfManyStreamsAreStoredInLinearTime) {
  struct Case {
    const char* what;
    int count;
    bool sameName;       // every stream under one name
    bool alreadyTaken;   // the storage holds every name before (a paste into its own document)
    int streamsAfter;    // the storage's streams after the paste
  } cases[] = {
    {"8,000 streams", 8000, false, false, 8000},
    {"30,000 streams", 30000, false, false, 30000},
    {"one name 5,000 times", 5000, true, false, 1},
    {"8,000 names taken", 8000, false, true, 16000},
  };
  for (const Case& c : cases) {
    const std::string blob = ManyStreamBlob(c.count, [&](int i) { return c.sameName ? StreamName(0) : StreamName(i); });
    const TWorkUsage usage = MeasureWork([&] {
      TsdStorage storage;
      if (c.alreadyTaken) {
        std::vector<std::pair<std::string, std::string>> before;
        for (int i = 0; i < c.count; ++i) before.emplace_back(StreamName(i), "x");
        storage.WriteStreams(before);
      }
      TArchiveBlob parts = ReadArchiveBlob(blob);
      StoreArchiveStreams(storage, parts);
      if (storage.StreamCount() != c.streamsAfter) throw Exception("stream count " + std::to_string(storage.StreamCount()));
      TMemoryStream data;
      storage.ReadStream(c.alreadyTaken ? storage.StreamNames(c.count) : StreamName(0), data);
      if (data.Size() != 23) throw Exception("the first stream's bytes did not arrive");
    });
    ExpectBounded(usage, c.what, blob.size());
  }
}

TEST(HostileInput, ManyStreamsSavedAndReadBackAsOne) {
  // The batch writes the same storage as the writes one by one: saved, both are alike.
  std::vector<std::pair<std::string, std::string>> streams;
  for (int i = 0; i < 300; ++i) streams.emplace_back(StreamName(i % 250), std::string(size_t(i * 7 % 90), char(i)));
  TsdStorage batch, single;
  batch.WriteStreams(streams);
  for (auto& [name, bytes] : streams) {
    TMemoryStream s(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    single.WriteStream(name, s);
  }
  TMemoryStream a, b;
  batch.SaveToStream(a);
  single.SaveToStream(b);
  ASSERT_EQ(a.Size(), b.Size());
  EXPECT_EQ(std::memcmp(a.Memory(), b.Memory(), size_t(a.Size())), 0);
}

TEST(HostileInput, RenamedStreamsKeepTheirReferences) {
  // Two streams of the blob both taken in the storage, and one of them named like the
  // fresh name the other may get: every reference ends at its own stream's bytes.
  TsdStorage storage;
  storage.SetRandomSeed(1);
  storage.WriteStreams({{StreamName(1), "old1"}, {StreamName(2), "old2"}});
  const std::string xml = "<blob><a><ArchiveName>" + StreamName(1) + "</ArchiveName></a><b><ArchiveName>" +
                          StreamName(2) + "</ArchiveName></b></blob>";
  const std::string blob = EncodeArchiveBlob({{StreamName(1), "new1"}, {StreamName(2), "new2"}}, xml);
  TArchiveBlob parts = ReadArchiveBlob(blob);
  StoreArchiveStreams(storage, parts);
  for (const auto& [element, bytes] : {std::pair<const char*, const char*>{"a", "new1"}, {"b", "new2"}}) {
    const std::string name = parts.Xml->Root().NodeByName(element).ReadString("ArchiveName");
    TMemoryStream data;
    storage.ReadStream(name, data);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.Memory()), size_t(data.Size())), bytes) << element;
  }
}

TEST(HostileInput, ReadersWalkManyChildrenOnce) {
  constexpr int kChildren = 100000;
  std::string guides = "<Guides>", selection = "<Selection>", nested = "<blob>";
  for (int i = 0; i < kChildren; ++i) {
    guides += "<G" + std::to_string(i) + "><SPX>1</SPX></G" + std::to_string(i) + ">";
    selection += "<x/>";
    nested += "<n><ArchiveName>" + StreamName(i % 10) + "</ArchiveName></n>";
  }
  guides += "</Guides>";
  selection += "</Selection>";
  nested += "</blob>";
  struct Case {
    const char* what;
    const std::string* input;
    std::function<void()> read;
  } cases[] = {
    {"100,000 guides", &guides,
     [&] {
       auto xml = CreateXmlDocument("Guides");
       xml->ReadFromString(guides);
       TdtpPageGuides read(nullptr);
       read.ReadFromXml(xml->Root());
       if (read.Count() != kChildren) throw Exception("guides " + std::to_string(read.Count()));
     }},
    {"a selection of 100,000 elements", &selection,
     [&] {
       TdtpDocument doc;
       if (doc.SelectionFromXml(selection) != 0) throw Exception("something was pasted");
     }},
    {"100,000 stream references", &nested,
     [&] {
       TsdStorage storage;
       std::vector<std::pair<std::string, std::string>> taken;
       for (int i = 0; i < 10; ++i) taken.emplace_back(StreamName(i), "x");
       storage.WriteStreams(taken);
       std::string blob = ManyStreamBlob(10, StreamName, nested);
       TArchiveBlob parts = ReadArchiveBlob(blob);
       StoreArchiveStreams(storage, parts);
       if (parts.Xml->Root().Children()[0].ReadString("ArchiveName") == StreamName(0)) throw Exception("not renamed");
     }},
  };
  for (const Case& c : cases) ExpectBounded(MeasureWork(c.read), c.what, c.input->size());
}

TEST(HostileInput, NestedTranslucentGroupsDrawInMemoryBoundedByTheOutput) {
  // A thousand translucent levels of one A4 extent, drawn at 150 dpi: every level would
  // hold a cache of the whole page while the ones inside it draw.
  const TWorkUsage usage = MeasureWork([] {
    auto top = test::MakeShape(0, 0, 210, 297);
    TdtpShape* level = top.get();
    for (int i = 0; i < 1000; ++i) {
      auto inner = i == 999 ? std::unique_ptr<TdtpShape>(new test::TestFillShape()) : test::MakeShape(0, 0, 210, 297);
      inner->SetDocBounds(0, 0, 210, 297);
      inner->SetMasterAlpha(250);
      TdtpShape* next = inner.get();
      level->AddShape(std::move(inner));
      level = next;
    }
    top->SetMasterAlpha(250);
    const std::unique_ptr<TBitmap32> picture = top->RenderToBitmap(1240, 1754, 0, dtPrinter);
    if (!picture || picture->Width() != 1240) throw Exception("nothing drawn");
  });
  ExpectBounded(usage, "1,000 nested translucent levels at 150 dpi", 0);
}

// The tree of page-sized groups of the test kit, levels deep, with a small fill in each
// group of the last level; saved, as a file is.
std::vector<uint8_t> GroupTree(int levels, bool turned, float pageWidth, float pageHeight) {
  TdtpDocument doc;
  test::TGroupTree tree;
  tree.Levels = levels;
  tree.Turned = turned;
  tree.PageWidth = pageWidth;
  tree.PageHeight = pageHeight;
  test::AddGroupTree(
      doc, tree, [] { return std::make_unique<test::TestGroupShape>(); },
      [](float l, float t, float w, float h, int) { return test::MakeFill(l, t, w, h); });
  TMemoryStream out;
  doc.SaveToStream(out);
  return out.Bytes();
}

// The bytes of every shape's own cache in the tree, and the paints of its fills.
int64_t TreeCacheBytes(TdtpShape& shape) {
  int64_t n = shape.HasCache() ? shape.Cache()->PixelCount() * 4 : 0;
  for (int i = 0; i < shape.GetShapeCount(); ++i) n += TreeCacheBytes(*shape.GetShapes(i));
  return n;
}

int64_t FillPaints(TdtpShape& shape) {
  const auto* fill = dynamic_cast<test::TestFillShape*>(&shape);
  int64_t n = fill ? fill->PaintCount.load() : 0;
  for (int i = 0; i < shape.GetShapeCount(); ++i) n += FillPaints(*shape.GetShapes(i));
  return n;
}

// Every turned shape draws through a cache of its whole extent and keeps it after the
// draw, for the next paint: a tree of page-sized turned groups would draw a page a group
// (eleven thousand pages for the 10 x 5 tree, minutes at screen size) and keep them
// all, gigabytes for a file of megabytes. A draw makes its caches level by level while
// they fit a budget of pixels (many times the page), and draws the turned groups of the
// deeper levels in place; and it keeps caches under one budget set by the output (a few
// times the page at the draw's resolution, at least 64 MiB), the least recently used let
// go first, so the outermost group, finished last, stays and the next paint is one
// composite. The trees are opened, painted on the screen and drawn at 300 dpi; what they
// make and keep, what they paint and their peak memory are held against bounds and
// against the same trees unturned.
TEST(HostileInput, TurnedGroupTreesDrawAndKeepCachesWithinBudgetsOfTheOutput) {
  test::RegisterTestGroup();
  RegisterShapeClass<test::TestFillShape>();
  // A small card, which the screen shows whole in a 960 x 540 view.
  constexpr float kWidth = 45, kHeight = 60;
  constexpr int32_t kViewWidth = 960, kViewHeight = 540;
  const float screenDpm = kViewHeight / kHeight;
  const float printDpm = DpiToDpm(300.0f);
  const int32_t sheetWidth = int32_t(std::lround(kWidth * printDpm)), sheetHeight = int32_t(std::lround(kHeight * printDpm));
  constexpr int64_t kMiB = int64_t(1) << 20;
  const struct {
    const char* What;
    int Levels;
  } trees[] = {{"4 levels: 1,111 groups", 4}, {"5 levels: 11,111 groups", 5}};
  for (const auto& t : trees) {
    // Under a sanitizer, whose memory is not measured, the larger tree only repeats the
    // smaller one's paths, many times slower.
    if (UnderSanitizer() && t.Levels > 4) continue;
    double peak[2] = {};  // upright, turned
    for (bool turned : {false, true}) {
      const std::vector<uint8_t> file = GroupTree(t.Levels, turned, kWidth, kHeight);
      const std::string what = std::string(t.What) + (turned ? ", turned" : ", upright") + " (" + std::to_string(file.size()) + " bytes)";
      TdtpDocument doc;
      int64_t keptOnScreen = -1, keptByTheTree = -1, fillsDrawn = -1, fillsRedrawn = -1, keptAt300 = -1;
      int64_t arenaBefore = -1, arenaAfter = -1, madeOnScreen = -1, madeAgain = -1, madeAt300 = -1, fillsAt300 = -1;
      bool outerKept = false;
      malloc_trim(0);  // what an earlier row freed is not resident when this one starts
      const TWorkUsage usage = MeasureWork([&] {
        TMemoryStream in(file);
        doc.LoadFromStream(in);
        TdtpPage& page = *doc.CurrentPage();
        TBitmap32 view(kViewWidth, kViewHeight);
        TCanvas screen(view);
        doc.SetScreenDpm(screenDpm);
        int64_t made = TdtpShape::CachePixelsMade();
        doc.PaintBuffered(screen, {0, 0, kViewWidth, kViewHeight});
        madeOnScreen = TdtpShape::CachePixelsMade() - made;
        keptOnScreen = TdtpShape::CacheBytesKept();
        keptByTheTree = TreeCacheBytes(page);
        outerKept = page.GetShapes(0)->CacheValid();
        fillsDrawn = FillPaints(page);
        made = TdtpShape::CachePixelsMade();
        doc.PaintBuffered(screen, {0, 0, kViewWidth, kViewHeight});
        madeAgain = TdtpShape::CachePixelsMade() - made;
        fillsRedrawn = FillPaints(page) - fillsDrawn;
        TBitmap32 sheet(sheetWidth, sheetHeight);
        TCanvas print(sheet);
        arenaBefore = ScratchArena().TakenBytes();
        made = TdtpShape::CachePixelsMade();
        const int64_t fills = FillPaints(page);
        page.DrawToCanvas(print, {0, 0, sheetWidth, sheetHeight}, printDpm, 0, false, false, true);
        madeAt300 = TdtpShape::CachePixelsMade() - made;
        fillsAt300 = FillPaints(page) - fills;
        arenaAfter = ScratchArena().TakenBytes();
        keptAt300 = TdtpShape::CacheBytesKept();
        if (TreeCacheBytes(page) != keptByTheTree) throw Exception("the output touched the screen's caches");
      });
      ASSERT_TRUE(usage.Finished) << what << ": " << usage.Failure;
      // The work, counted: each fill is painted at most once a draw (turned off its
      // groups' pages, not at all), and the caches made are those of the first two
      // levels, eleven pages, not a page a group.
      const int64_t leaves = std::llround(std::pow(10.0, t.Levels - 1));
      EXPECT_LE(fillsDrawn, leaves) << what;
      EXPECT_GT(fillsDrawn, leaves * 3 / 4) << what;
      EXPECT_EQ(fillsAt300, fillsDrawn) << what;
      const double screenPage = double(kWidth * screenDpm) * double(kHeight * screenDpm);
      const double printPage = double(sheetWidth) * double(sheetHeight);
      EXPECT_LE(double(madeOnScreen), (turned ? 12 : 0) * screenPage) << what;
      EXPECT_LE(double(madeAt300), (turned ? 12 : 0) * printPage) << what;
      EXPECT_EQ(madeAgain, 0) << what;
      // The counter tells what the shapes hold; at these sizes the budget is its floor.
      EXPECT_EQ(keptOnScreen, keptByTheTree) << what;
      EXPECT_LE(keptOnScreen, 64 * kMiB) << what;
      EXPECT_LE(keptAt300, 64 * kMiB) << what;
      // The output's caches are arena blocks: each let go past the budget, and the rest
      // when the output ends, is back in the arena.
      EXPECT_EQ(arenaAfter, arenaBefore) << what;
      // The outermost group, finished last, stays: the next paint draws no fill.
      EXPECT_EQ(outerKept, turned) << what;
      EXPECT_EQ(fillsRedrawn, turned ? 0 : fillsDrawn) << what;
      peak[turned] = usage.PeakMegabytes;
      RecordProperty(what + ": peak MB", std::to_string(usage.PeakMegabytes));
      std::printf("%s: %.1f and %.1f pages of caches made, %.1f MB and %.1f MB kept on the screen and at 300 dpi; "
                  "peak %.1f MB\n",
                  what.c_str(), double(madeOnScreen) / screenPage, double(madeAt300) / printPage,
                  double(keptOnScreen) / double(kMiB), double(keptAt300) / double(kMiB), usage.PeakMegabytes);
    }
    if (UnderSanitizer()) continue;
    // Turned, the tree costs at most what the two stores of kept caches hold (the
    // screen's, kept on, and the output's) and what one draw holds while it nests.
    EXPECT_LT(peak[1], 512.0) << t.What;
    EXPECT_LT(peak[1] - peak[0], 192.0) << t.What << ": against the same tree upright";
  }
}

}  // namespace
}  // namespace orv
