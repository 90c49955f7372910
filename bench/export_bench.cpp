// The export's hot paths: an A4 page at 600 dpi encoded as JPEG at quality 100 (full
// colour resolution), an A4 page at 300 dpi with transparency around its shapes as PNG,
// and one update of the web export's preview (the 300 dpi rendering scaled to half with
// the linear filter, encoded as JPEG at quality 95 and decoded back). One thread each.
//
// And the whole export of a page of ten photos (6 to 24 megapixels, each with a shadow
// and a frame and either a vignette or a blur) at 600 dpi: the photos decoded from their
// JPEG bytes, the page rendered and written as a JPEG file at quality 100, on the row
// workers; beside its floor, the same photos decoded once by TurboJPEG at the DCT scale
// their cells need, spread over as many threads, and the rendered page compressed by
// TurboJPEG and written to the same folder.
//
//   export_bench                        Google Benchmark run on generated pages
//   export_bench --write-input=DIR      writes the pages (DIR/a4_600.ppm, DIR/a4_300.ppm,
//                                       DIR/a4_300_alpha.png) for the peer and stops
//   export_bench --page-memory          exports the page of ten photos once and prints
//                                       the peak resident memory during the export
#include <benchmark/benchmark.h>

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/io/web_preview.h"
#include "app/output/image_export.h"
#include "effects/border_effects.h"
#include "effects/effect_defaults.h"
#include "effects/filter_effects.h"
#include "effects/frame_effect.h"
#include "effects/shadow_effect.h"
#include "engine/document.h"
#include "engine/image_shape.h"
#include "engine/page.h"
#include "platform/gfx/scratch_arena.h"
#include "shapes/crop_bitmap.h"
#include "shapes/shape_kinds.h"
#include "platform/gfx/bitmap32.h"
#include "platform/gfx/resampler.h"
#include "platform/gfx/row_workers.h"
#include "platform/gfx/transfer.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/stream.h"
#include "tests/support/pictures.h"

namespace {

using namespace orv;

// A page: white with a photo over most of it, as an exported card is.
void MakePage(TBitmap32& page, int32_t w, int32_t h, bool transparent) {
  page.SetSize(w, h);
  page.Clear(transparent ? 0 : Color32(255, 255, 255));
  TBitmap32 photo;
  test::MakePhotoLike(photo, 1200, 900, 5);
  const TRect where{w / 10, h / 10, w - w / 10, h * 6 / 10};
  StretchTransferBitmap(page, where, where, photo, {0, 0, photo.Width(), photo.Height()}, TLinearResampler(),
                        dmOpaque);
}

const TBitmap32& Page600() {
  static TBitmap32 page;
  if (page.Empty()) MakePage(page, 4961, 7016, false);
  return page;
}
const TBitmap32& Page300(bool transparent) {
  static TBitmap32 pages[2];
  TBitmap32& page = pages[transparent];
  if (page.Empty()) MakePage(page, 2480, 3508, transparent);
  return page;
}

bool WritePpm(const TBitmap32& b, const std::string& path) {
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << b.Width() << " " << b.Height() << "\n255\n";
  std::vector<char> row(size_t(b.Width()) * 3);
  for (int y = 0; y < b.Height(); ++y) {
    const TColor32* s = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) {
      row[size_t(x) * 3] = char(RedComponent(s[x]));
      row[size_t(x) * 3 + 1] = char(GreenComponent(s[x]));
      row[size_t(x) * 3 + 2] = char(BlueComponent(s[x]));
    }
    f.write(row.data(), std::streamsize(row.size()));
  }
  return bool(f);
}

void BM_ExportJpegA4At600(benchmark::State& state) {
  const TBitmap32& page = Page600();
  TEncodeOptions options;
  options.Quality = 100;
  options.Dpi = 600;
  size_t bytes = 0;
  for (auto _ : state) bytes = EncodeImage(page, ifJpeg, options).size();
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ExportJpegA4At600)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportPngA4At300(benchmark::State& state) {
  const TBitmap32& page = Page300(true);
  TEncodeOptions options;
  options.Dpi = 300;
  options.PngCompression = 6;
  size_t bytes = 0;
  for (auto _ : state) bytes = EncodeImage(page, ifPng, options).size();
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ExportPngA4At300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WebPreview(benchmark::State& state) {
  const TBitmap32& page = Page300(false);
  const TRowWorkerCountScope oneThread(1);
  TBitmap32 preview;
  for (auto _ : state) {
    const std::vector<uint8_t> bytes = EncodeWebPreview(page, 1240, 1754, 95);
    DecodeImage(bytes, preview);
    benchmark::DoNotOptimize(preview.Bits());
  }
}
BENCHMARK(BM_WebPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the page of ten photos at 600 dpi ------------------------------------------------

constexpr float kPageW = 210, kPageH = 297;
constexpr int kExportDpi = 600;
constexpr float kCellHeight = 46;  // mm, each photo at its own aspect

struct TPhoto {
  int32_t Width, Height;
  std::vector<uint8_t> Jpeg;
};

// Smooth light, hard edges and grain, as a camera's photo has, made on the row workers
// (each row from its own seed, so the same bytes on any count) and stored at quality 90
// with the encoder's usual 4:2:0 chroma.
std::vector<uint8_t> PhotoJpeg(int32_t w, int32_t h, uint32_t seed) {
  TBitmap32 b(w, h);
  ParallelRows(0, h, [&](int32_t y) {
    TColor32* row = b.ScanLine(y);
    uint32_t s = seed * 2654435761u ^ uint32_t(y) * 40503u;
    const double fy = y / double(h);
    for (int32_t x = 0; x < w; ++x) {
      s = s * 1664525u + 1013904223u;
      const int noise = int(s >> 28) - 8;
      const double fx = x / double(w);
      const double light = 0.55 + 0.35 * std::sin(fx * 5.0 + fy * 2.0 + seed) * std::cos(fy * 3.0);
      const bool edge = ((x / (300 + 20 * int(seed))) + (y / 280)) % 4 == 0;
      auto c = [](double v) { return uint8_t(std::clamp(int(v), 0, 255)); };
      row[x] = Color32(c(255 * light * (edge ? 0.6 : 1.0) + noise), c(255 * (0.3 + 0.5 * fy) * light + noise),
                       c(255 * (0.8 - 0.5 * fx) + noise));
    }
  });
  TEncodeOptions options;
  options.Quality = 90;
  return EncodeImage(b, ifJpeg, options);
}

// Ten photos of 6 to 24 megapixels, landscape but one, 149 megapixels in all.
const std::vector<TPhoto>& Photos() {
  static const std::vector<TPhoto> photos = [] {
    const int32_t sizes[10][2] = {{3000, 2000}, {3456, 2304}, {4000, 2664}, {4000, 3000}, {4240, 2832},
                                  {4896, 3264}, {4928, 3264}, {5472, 3648}, {6000, 4000}, {4000, 6000}};
    std::vector<TPhoto> list;
    for (int i = 0; i < 10; ++i)
      list.push_back({sizes[i][0], sizes[i][1], PhotoJpeg(sizes[i][0], sizes[i][1], uint32_t(i + 1))});
    return list;
  }();
  return photos;
}

// Two columns of five on an A4 page, each photo at its own aspect in a cell 46 mm high,
// placed at tenths of millimetres that fall between pixels; each with a shadow and a
// frame, and a vignette or a blur in turn.
std::unique_ptr<TdtpDocument> TenPhotoDocument() {
  static const bool registered = [] {
    RegisterShapeKinds();
    SetDefaultValues();
    return true;
  }();
  (void)registered;
  auto doc = std::make_unique<TdtpDocument>();
  doc->SetPageWidth(kPageW);
  doc->SetPageHeight(kPageH);
  TdtpPage* page = doc->CurrentPage();
  const std::vector<TPhoto>& photos = Photos();
  for (size_t i = 0; i < photos.size(); ++i) {
    const float h = kCellHeight, w = h * float(photos[i].Width) / float(photos[i].Height);
    const float left = 12.3f + float(i % 2) * 98.1f, top = 11.7f + float(i / 2) * 55.3f;
    auto crop = std::make_unique<TdtpCropBitmap>();
    TdtpCropBitmap* raw = crop.get();
    raw->SetDocBounds(left, top, w, h);
    page->AddShape(std::move(crop));
    // As a photo placed at the working resolution is kept: its bytes, for the page's
    // size and no reduction (the resolution a load at 300 dpi asks for stores none).
    TMemoryStream bytes(photos[i].Jpeg);
    TdtpBitmapResource& resource = raw->Resource();
    resource.LoadFromStream(&bytes, ".jpg", 0);
    resource.SetBitmapWidth(kPageW);
    resource.SetBitmapHeight(kPageH);
    resource.SetBitmapDpi(0);
    raw->AddEffect(std::make_unique<TdtpShadowEffect>());
    raw->AddEffect(std::make_unique<TdtpFrameEffect>());
    if (i % 2) raw->AddEffect(std::make_unique<TdtpBlurEffect>());
    else raw->AddEffect(std::make_unique<TdtpVignetteEffect>());
  }
  doc->ClearUndo();
  // None decoded: the export decodes what it draws, as after the pictures were let go
  // to save memory (ten photos of this size hold more than the resource thread keeps).
  for (int i = 0; i < page->GetShapeCount(); ++i)
    if (IImageShape* image = AsImageShape(page->GetShapes(i))) image->ImageResource().SetLoadState(lsBytes);
  return doc;
}

std::string ScratchFolder() {
  static const std::string folder = [] {
    char name[] = "/dev/shm/orvelle-export-bench.XXXXXX";
    const char* made = ::mkdtemp(name);
    return std::string(made ? made : "/tmp");
  }();
  return folder;
}

void RemoveScratchFolder() {
  if (ScratchFolder() == "/tmp") return;
  for (const char* name : {"/ours.jpg", "/floor.jpg", "/memory.jpg"}) std::remove((ScratchFolder() + name).c_str());
  ::rmdir(ScratchFolder().c_str());
}

// What the export does: the page drawn at 600 dpi and written as a JPEG file.
void ExportTenPhotos(TdtpDocument& doc, const std::string& file, TBitmap32* keep = nullptr) {
  const int32_t w = int32_t(std::nearbyint(kPageW / 25.4 * kExportDpi));
  const int32_t h = int32_t(std::nearbyint(kPageH / 25.4 * kExportDpi));
  doc.SetRenderDPI(float(kExportDpi));
  TBitmap32 bitmap;
  RenderPageOpaque(*doc.CurrentPage(), bitmap, w, h);
  WriteExportFile(bitmap, ExportTypes()[size_t(ExportTypeIndex(ifJpeg))], file, kExportDpi, kPageW, kPageH);
  if (keep) keep->Assign(bitmap);
}

void BM_ExportPage600TenPhotos(benchmark::State& state) {
  Photos();
  const std::string file = ScratchFolder() + "/ours.jpg";
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TdtpDocument> doc = TenPhotoDocument();  // the photos' bytes, none decoded
    state.ResumeTiming();
    ExportTenPhotos(*doc, file);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["workers"] = RowWorkerCount();
}
BENCHMARK(BM_ExportPage600TenPhotos)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: every photo decoded once by TurboJPEG at the DCT scale its cell needs (the
// smallest of 1, 1/2, 1/4 and 1/8 that covers the cell at 600 dpi, as our decode for
// the output takes it), into buffers made and touched beforehand, the photos spread
// over as many threads as our row workers, largest first; then our rendered page
// compressed at quality 100 without chroma subsampling into a buffer of the right size
// and written to a file.
void BM_ExportPage600Floor(benchmark::State& state) {
  const std::vector<TPhoto>& photos = Photos();
  const std::string file = ScratchFolder() + "/floor.jpg";
  TBitmap32 page;
  {
    std::unique_ptr<TdtpDocument> doc = TenPhotoDocument();
    ExportTenPhotos(*doc, file, &page);
  }
  struct TDecode {
    const TPhoto* Photo;
    int32_t Width, Height;  // at the DCT scale
    std::vector<uint8_t> Pixels;
  };
  std::vector<TDecode> decodes;
  for (const TPhoto& p : photos) {
    const double dpm = kExportDpi / 25.4;
    const double cellW = std::nearbyint(kCellHeight * float(p.Width) / float(p.Height) * dpm);
    const double cellH = std::nearbyint(kCellHeight * dpm);
    int d = 8;
    while (d > 1 && ((p.Width + d - 1) / d < cellW || (p.Height + d - 1) / d < cellH)) d /= 2;
    const int32_t w = (p.Width + d - 1) / d, h = (p.Height + d - 1) / d;
    decodes.push_back({&p, w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 1)});
  }
  std::sort(decodes.begin(), decodes.end(),
            [](const TDecode& a, const TDecode& b) { return a.Pixels.size() > b.Pixels.size(); });
  std::vector<unsigned char> out(tjBufSize(page.Width(), page.Height(), TJSAMP_444), 1);
  std::atomic<bool> failed{false};
  for (auto _ : state) {
    ParallelRows(0, int32_t(decodes.size()), [&](int32_t i) {
      TDecode& d = decodes[size_t(i)];
      tjhandle tj = tjInitDecompress();
      if (tjDecompress2(tj, d.Photo->Jpeg.data(), static_cast<unsigned long>(d.Photo->Jpeg.size()), d.Pixels.data(),
                        d.Width, 0, d.Height, TJPF_BGRX, 0) != 0)
        failed = true;
      tjDestroy(tj);
    });
    tjhandle tj = tjInitCompress();
    unsigned char* buffer = out.data();
    unsigned long size = static_cast<unsigned long>(out.size());
    if (tjCompress2(tj, reinterpret_cast<const unsigned char*>(page.Bits()), page.Width(), 0, page.Height(), TJPF_BGRX,
                    &buffer, &size, TJSAMP_444, 100, TJFLAG_NOREALLOC) != 0)
      failed = true;
    tjDestroy(tj);
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
      if (std::fwrite(buffer, 1, size, f) != size) failed = true;
      if (std::fclose(f) != 0) failed = true;
    } else {
      failed = true;
    }
  }
  if (failed) state.SkipWithError("TurboJPEG or the file failed");
  state.counters["workers"] = RowWorkerCount();
}
BENCHMARK(BM_ExportPage600Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident kilobytes as /proc says: the peak (VmHWM) or now (VmRSS).
long ResidentKB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(status, line))
    if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n + 1);
  return -1;
}

// One export of the page of ten photos; the peak resident memory it reached (the
// peak is reset after the photos' bytes and the document are made).
int PageMemory() {
  std::unique_ptr<TdtpDocument> doc = TenPhotoDocument();
  const long before = ResidentKB("VmRSS:");
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);  // resets the peak to what is resident now
    std::fclose(f);
  }
  try {
    ExportTenPhotos(*doc, ScratchFolder() + "/memory.jpg");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "export_bench: %s\n", e.what());
    return 1;
  }
  const long peak = ResidentKB("VmHWM:");
  RemoveScratchFolder();
  std::printf("peak_MB=%.1f before_MB=%.1f arena_idle_MB=%.1f\n", peak / 1024.0, before / 1024.0,
              double(ScratchArena().IdleBytes()) / (1024.0 * 1024.0));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  std::vector<char*> rest;
  bool memory = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--write-input=", 14) == 0) output = argv[i] + 14;
    else if (std::strcmp(argv[i], "--page-memory") == 0) memory = true;
    else rest.push_back(argv[i]);
  }
  if (memory) return PageMemory();
  if (!output.empty()) {
    TEncodeOptions raw;
    raw.PngCompression = 0;
    try {
      EncodeImageFile(Page300(true), ifPng, output + "/a4_300_alpha.png", raw);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "export_bench: %s\n", e.what());
      return 1;
    }
    return WritePpm(Page600(), output + "/a4_600.ppm") && WritePpm(Page300(false), output + "/a4_300.ppm") ? 0 : 1;
  }
  int n = int(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveScratchFolder();
  return 0;
}
