// Saving a document's edited photos: each of twenty 1600 x 1200 photos is drawn into,
// reported changed and written as the page XML writes it, so the time covers the
// resource's whole save path (encoding as JPEG at quality 100, then Base64 into the
// "Data" element or a stream of the container). Reported per photo.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/resources/bitmap_resource.h"
#include "engine/document.h"
#include "engine/io/xml_factory.h"

namespace {

using namespace orv;

constexpr int kPhotos = 20, kWidth = 1600, kHeight = 1200;

void MakePhoto(TBitmap32& b, int seed) {
  b.SetSize(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    TColor32* row = b.ScanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      uint32_t h = uint32_t(x + seed) * 73856093u ^ uint32_t(y) * 19349663u;
      h ^= h >> 13, h *= 0x5bd1e995u, h ^= h >> 15;
      const int grain = int(h & 15) - 8;
      const int r = std::clamp(int(255.0 * x / kWidth) + grain, 0, 255);
      const int g = std::clamp(int(127.5 + 127.5 * std::sin(x * 0.013 + y * 0.009 + seed)) + grain, 0, 255);
      const int bl = std::clamp(int(255.0 * y / kHeight) + grain, 0, 255);
      row[x] = Color32(uint8_t(r), uint8_t(g), uint8_t(bl));
    }
  }
}

void BM_SaveEditedPhotos(benchmark::State& state) {
  const auto storage = static_cast<TdtpResourceStorage>(state.range(0));
  TdtpDocument doc;
  std::vector<std::unique_ptr<TdtpBitmapResource>> photos;
  for (int i = 0; i < kPhotos; ++i) {
    TBitmap32 picture;
    MakePhoto(picture, i);
    auto r = std::make_unique<TdtpBitmapResource>();
    r->SetDocument(&doc);
    r->SetStorage(storage);
    r->LoadFromBitmap(&picture, ".jpg");
    photos.push_back(std::move(r));
  }
  int edit = 0;
  for (auto _ : state) {
    auto xml = CreateXmlDocument("Page");
    for (auto& r : photos) {
      {
        TdtpBitmapAccess bitmap = r->Bitmap();
        bitmap->FillRect({edit % 100, 0, edit % 100 + 50, 50}, Color32(255, 255, 0));
      }
      r->Changed();  // encodes and, for an archived photo, writes its stream
      r->WriteResourceXml(xml->Root().NodeNew("Resource"));
    }
    benchmark::DoNotOptimize(xml.get());
    ++edit;
  }
  state.SetLabel(ResourceStorageWord(storage));
  state.counters["per_photo"] = benchmark::Counter(
      double(kPhotos), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * kPhotos);
}
BENCHMARK(BM_SaveEditedPhotos)
    ->Arg(int(TdtpResourceStorage::rsEmbedded))
    ->Arg(int(TdtpResourceStorage::rsArchive))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
