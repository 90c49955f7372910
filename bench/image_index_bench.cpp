// Listing a folder of 1,000 photos (2000 x 1500 JPEGs of about 300 KB, no EXIF
// thumbnail) through the image index as the "viewdir" walk does, without its view: the
// directory listed with a stat per file, and each picture's index step. The first
// listing goes into a fresh index (every file read: its keywords, its 60-pixel
// thumbnail decoded at 1/8 and written as JPEG, its row written in a transaction of its
// own); the second finds every file known and decodes its stored thumbnail under the
// pixel cap, which is what the view is then given. The floor of the second does the
// same work with plain calls: readdir and stat, one bound SELECT on Path per file
// through libsqlite3, and each blob decoded by libjpeg-turbo.
//   --photos=<folder>        the folder holding the photos (required)
//   --write-photos=<folder>  write the 1,000 files there and exit
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/io/image_index.h"
#include "platform/imaging/image_codec.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

std::string gPhotos;
constexpr int kPhotos = 1000;
// Distinct pictures among the files; encoding a thousand would take the run's time.
constexpr int kDistinct = 10;

std::string Folder() { return WithTrailingSlash(gPhotos); }
std::string IndexName() { return Folder() + "bench-images.adb"; }

void RemoveIndex() {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(IndexName() + suffix, ec);
}

bool WritePhotos(const std::string& folder) {
  std::filesystem::create_directories(folder);
  for (int k = 0; k < kDistinct; ++k) {
    TBitmap32 photo;
    test::MakePhotoLike(photo, 2000, 1500, uint32_t(k + 1));
    TEncodeOptions options;
    options.Quality = 42;  // about 300 KB a file
    const std::vector<uint8_t> bytes = EncodeImage(photo, ifJpeg, options);
    for (int i = k; i < kPhotos; i += kDistinct) {
      char name[32];
      std::snprintf(name, sizeof name, "/photo%04d.jpg", i);
      FILE* f = std::fopen((folder + name).c_str(), "wb");
      if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return false;
      std::fclose(f);
    }
  }
  return true;
}

// The walk's work per folder: every picture entry's index step, and, for a known file
// with a stored thumbnail, that thumbnail decoded as the view is given it.
int64_t ListThroughIndex(TImageIndex& index) {
  const std::string folder = Folder();
  int64_t pixels = 0;
  index.BeginWalk();
  for (const TFolderEntry& entry : ListFolderEntries(folder)) {
    if (entry.Folder || !IsIndexablePicture(entry.Name)) continue;
    const TIndexedFile step = index.IndexFile(folder, entry.Name, entry.ModifyMs, entry.Size);
    if (step.Known && !step.Thumb.empty()) {
      TDecodeOptions options;
      options.MaxPixels = IndexThumbnailMaxPixels;
      TBitmap32 thumb;
      DecodeImage(reinterpret_cast<const uint8_t*>(step.Thumb.data()), step.Thumb.size(), thumb, options);
      pixels += thumb.PixelCount();
    }
  }
  return pixels;
}

void Timed(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

void BM_IndexFirstListing(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    RemoveIndex();
    state.ResumeTiming();
    TImageIndex index;
    index.Open(IndexName(), false);
    benchmark::DoNotOptimize(ListThroughIndex(index));
    state.counters["reads"] = index.FileReads;
  }
}
BENCHMARK(BM_IndexFirstListing)->Apply(Timed);

// Makes the index once for the relisting cases.
void EnsureIndex() {
  static bool made = false;
  if (made) return;
  RemoveIndex();
  TImageIndex index;
  index.Open(IndexName(), false);
  ListThroughIndex(index);
  made = true;
}

void BM_IndexRelisting(benchmark::State& state) {
  EnsureIndex();
  TImageIndex index;
  index.Open(IndexName(), false);
  for (auto _ : state) {
    const int64_t pixels = ListThroughIndex(index);
    state.counters["thumb_pixels"] = double(pixels);
    state.counters["reads"] = index.FileReads;
  }
}
BENCHMARK(BM_IndexRelisting)->Apply(Timed);

// The floor of a relisting, in plain calls.
void BM_RelistFloor(benchmark::State& state) {
  EnsureIndex();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(IndexName().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the index");
    return;
  }
  sqlite3_stmt* find = nullptr;
  sqlite3_prepare_v2(db, "SELECT ID, Modify, Thumb FROM Pliki WHERE Path = ?", -1, &find, nullptr);
  tjhandle tj = tjInitDecompress();
  const std::string folder = Folder();
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    int64_t total = 0;
    DIR* dir = opendir(folder.c_str());
    while (dirent* e = readdir(dir)) {
      const std::string path = folder + e->d_name;
      struct stat info;
      if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
      sqlite3_reset(find);
      sqlite3_bind_text(find, 1, path.c_str(), int(path.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(find) != SQLITE_ROW) continue;
      const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(find, 2));
      const int size = sqlite3_column_bytes(find, 2);
      int w = 0, h = 0, sub = 0, space = 0;
      if (!blob || tjDecompressHeader3(tj, blob, size_t(size), &w, &h, &sub, &space) != 0) continue;
      pixels.resize(size_t(w) * size_t(h) * 4);
      tjDecompress2(tj, blob, size_t(size), pixels.data(), w, 0, h, TJPF_BGRA, 0);
      total += int64_t(w) * h;
    }
    closedir(dir);
    state.counters["thumb_pixels"] = double(total);
  }
  tjDestroy(tj);
  sqlite3_finalize(find);
  sqlite3_close(db);
}
BENCHMARK(BM_RelistFloor)->Apply(Timed);

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--photos=", 9) == 0) {
      orv::gPhotos = argv[i] + 9;
    } else if (std::strncmp(argv[i], "--write-photos=", 15) == 0) {
      return orv::WritePhotos(argv[i] + 15) ? 0 : 1;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (orv::gPhotos.empty()) {
    std::fprintf(stderr, "image_index_bench: --photos=<folder> is required (--write-photos=<folder> makes them)\n");
    return 2;
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  orv::RemoveIndex();
  return 0;
}
