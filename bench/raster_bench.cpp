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
#include "tests/support/pictures.h"

namespace {

using namespace orv;

constexpr int kPhotos = 20, kWidth = 1600, kHeight = 1200;

void BM_SaveEditedPhotos(benchmark::State& state) {
  const auto storage = static_cast<TdtpResourceStorage>(state.range(0));
  TdtpDocument doc;
  std::vector<std::unique_ptr<TdtpBitmapResource>> photos;
  for (int i = 0; i < kPhotos; ++i) {
    TBitmap32 picture;
    test::MakePhotoLike(picture, kWidth, kHeight, uint32_t(i));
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
