// Listing a folder of 1,000 photos through the image index as the "viewdir" walk does,
// without its view: the directory listed with a stat per file, and each picture's index
// step in a batch (TIndexBatch). Two sets of photos, neither with an EXIF thumbnail:
//   small  1,000 files of 2000 x 1500 (about 300 KB), ten pictures written a hundred times;
//   large  1,000 distinct photos of 2 to 12 megapixels, about 1.3 MB each.
// The first listing goes into a fresh index (every file read: its keywords, its 60-pixel
// thumbnail decoded at 1/8 and written as JPEG, its row written in a transaction of its
// own), on one row worker or on the most; its floor does the same work in plain calls on
// one thread: readdir and stat, one read into a buffer reused from file to file,
// libjpeg-turbo decoding at the scale and with the DCT ours uses, a box reduction to 60
// pixels wide, a JPEG at quality 60, and one INSERT per file in a transaction of its own
// (write-ahead log, synchronous NORMAL). The relisting finds every file known and decodes
// its stored thumbnail under the pixel cap, which is what the view is then given; its
// floor: readdir and stat, one bound SELECT on Path per file, each blob decoded by
// libjpeg-turbo.
//   --photos=<folder>        the small set (required)
//   --large=<folder>         the large set (its benchmarks are left out without it)
//   --write-photos=<folder>  write the small set there and exit
//   --write-large=<folder>   write the large set there and exit
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/io/image_index.h"
#include "bench/most_workers.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/jpeg_codec.h"
#include "tests/support/pictures.h"

namespace orv {
namespace {

std::string gSets[2];  // small, large
constexpr int kPhotos = 1000;
// Distinct pictures among the small set's files; encoding a thousand would take the run's time.
constexpr int kDistinct = 10;

std::string Folder(int set) { return WithTrailingSlash(gSets[set]); }
std::string IndexName(int set) { return Folder(set) + "bench-images.adb"; }

void RemoveIndex(int set) {
  if (gSets[set].empty()) return;
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(IndexName(set) + suffix, ec);
}

bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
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
      if (!WriteFile(folder + name, bytes)) return false;
    }
  }
  return true;
}

// Photo i of the large set: from 2 to 12 megapixels across the set (in a shuffled
// order), 4:3 or 3:2, every fifth upright, at the quality that gives this picture about
// 1.3 MB: these pictures' grain costs about 430 KB a megapixel at quality 90 and halves
// with every 18 points below.
bool WriteLargePhoto(const std::string& folder, int i) {
  const double megapixels = 2.0 + 10.0 * double((i * 379) % kPhotos) / (kPhotos - 1);
  const double aspect = i % 2 ? 4.0 / 3.0 : 1.5;
  int32_t w = int32_t(std::lround(std::sqrt(megapixels * 1e6 * aspect))), h = int32_t(std::lround(w / aspect));
  if (i % 5 == 0) std::swap(w, h);
  const double perMegapixel = 1.3e6 / megapixels;
  TEncodeOptions options;
  options.Quality = std::clamp(int(std::lround(90 + 18 * std::log2(perMegapixel / 430e3))), 20, 97);
  TBitmap32 photo;
  test::MakePhotoLike(photo, w, h, uint32_t(1000 + i));
  char name[32];
  std::snprintf(name, sizeof name, "/large%04d.jpg", i);
  return WriteFile(folder + name, EncodeImage(photo, ifJpeg, options));
}

bool WriteLargePhotos(const std::string& folder) {
  std::filesystem::create_directories(folder);
  std::atomic<int> next{0};
  std::atomic<bool> ok{true};
  std::vector<std::thread> threads;
  for (int t = 0; t < ProcessorCount(); ++t)
    threads.emplace_back([&] {
      for (int i; (i = next++) < kPhotos;)
        if (!WriteLargePhoto(folder, i)) ok = false;
    });
  for (auto& t : threads) t.join();
  return ok;
}

// The walk's work per folder: every picture entry's index step, and, for a known file
// with a stored thumbnail, that thumbnail decoded as the view is given it.
int64_t ListThroughIndex(TImageIndex& index, int set) {
  const std::string folder = Folder(set);
  int64_t pixels = 0;
  index.BeginWalk();
  std::vector<TFolderEntry> pictures;
  for (TFolderEntry& entry : ListFolderEntries(folder))
    if (!entry.Folder && IsIndexablePicture(entry.Name)) pictures.push_back(std::move(entry));
  TIndexBatch steps(&index, folder, std::move(pictures));
  for (size_t k = 0; k < steps.Count(); ++k) {
    const TIndexedFile step = steps.Step(k);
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

bool NeedSet(benchmark::State& state, int set) {
  if (!gSets[set].empty()) return true;
  state.SkipWithError("no folder given for this set");
  return false;
}

// Args: the set (0 small, 1 large), the row workers (0: the most).
void BM_IndexFirstListing(benchmark::State& state) {
  const int set = int(state.range(0));
  if (!NeedSet(state, set)) return;
  const int workers = state.range(1) == 0 ? bench::MostWorkers() : int(state.range(1));
  TRowWorkerCountScope scope(workers);
  for (auto _ : state) {
    state.PauseTiming();
    RemoveIndex(set);
    state.ResumeTiming();
    TImageIndex index;
    index.Open(IndexName(set), false);
    benchmark::DoNotOptimize(ListThroughIndex(index, set));
    state.counters["reads"] = index.FileReads;
  }
  state.counters["workers"] = workers;
}
BENCHMARK(BM_IndexFirstListing)->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0})->Apply(Timed);

bool IsJpegName(const char* name) {
  const size_t n = std::strlen(name);
  return n > 4 && std::strcmp(name + n - 4, ".jpg") == 0;
}

// The first listing's floor on one thread, in plain calls. Arg: the set.
void BM_FirstListingFloor(benchmark::State& state) {
  const int set = int(state.range(0));
  if (!NeedSet(state, set)) return;
  const std::string folder = Folder(set);
  tjhandle decoder = tjInitDecompress(), encoder = tjInitCompress();
  std::vector<uint8_t> bytes, pixels, thumb;
  unsigned char* jpeg = nullptr;
  unsigned long jpegCapacity = 0;
  int64_t files = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveIndex(set);
    {
      TImageIndex schema;  // the same tables and indexes as ours, empty
      schema.Open(IndexName(set), false);
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(IndexName(set).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_stmt *begin = nullptr, *insert = nullptr, *commit = nullptr;
    sqlite3_prepare_v2(db, "BEGIN", -1, &begin, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO Pliki(Path, Modify, Keywords, Thumb, TableID) VALUES(?, ?, '', ?, 1)", -1,
                       &insert, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    state.ResumeTiming();

    files = 0;
    DIR* dir = opendir(folder.c_str());
    std::string path;
    while (const dirent* e = readdir(dir)) {
      path.assign(folder).append(e->d_name);
      struct stat info;
      if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !IsJpegName(e->d_name)) continue;
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      if (bytes.size() < size_t(info.st_size)) bytes.resize(size_t(info.st_size));
      const ssize_t got = read(fd, bytes.data(), size_t(info.st_size));
      close(fd);
      if (got != info.st_size) continue;

      int w = 0, h = 0, sub = 0, space = 0;
      if (tjDecompressHeader3(decoder, bytes.data(), size_t(got), &w, &h, &sub, &space) != 0) continue;
      const int denominator = imaging::JpegScaleDenominator(w, h, IndexThumbnailWidth, IndexThumbnailWidth);
      const tjscalingfactor scale{1, denominator};
      const int sw = TJSCALED(w, scale), sh = TJSCALED(h, scale);
      pixels.resize(size_t(sw) * size_t(sh) * 4);
      tjDecompress2(decoder, bytes.data(), size_t(got), pixels.data(), sw, 0, sh, TJPF_BGRA, TJFLAG_FASTDCT);

      // Each thumbnail pixel the mean of the box of source pixels it covers.
      const int tw = IndexThumbnailWidth, th = std::max(1, sh * tw / std::max(1, sw));
      thumb.resize(size_t(tw) * size_t(th) * 4);
      for (int y = 0; y < th; ++y) {
        const int y0 = y * sh / th, y1 = std::max(y0 + 1, (y + 1) * sh / th);
        for (int x = 0; x < tw; ++x) {
          const int x0 = x * sw / tw, x1 = std::max(x0 + 1, (x + 1) * sw / tw);
          unsigned sum[3] = {0, 0, 0};
          for (int sy = y0; sy < y1; ++sy) {
            const uint8_t* p = pixels.data() + (size_t(sy) * size_t(sw) + size_t(x0)) * 4;
            for (int sx = x0; sx < x1; ++sx, p += 4) sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
          }
          const unsigned n = unsigned((y1 - y0) * (x1 - x0));
          uint8_t* q = thumb.data() + (size_t(y) * size_t(tw) + size_t(x)) * 4;
          q[0] = uint8_t(sum[0] / n), q[1] = uint8_t(sum[1] / n), q[2] = uint8_t(sum[2] / n), q[3] = 255;
        }
      }
      unsigned long jpegSize = jpegCapacity;
      if (tjCompress2(encoder, thumb.data(), tw, 0, th, TJPF_BGRA, &jpeg, &jpegSize, TJSAMP_420, 60, 0) != 0) continue;
      jpegCapacity = std::max(jpegCapacity, jpegSize);

      sqlite3_reset(begin);
      sqlite3_step(begin);
      sqlite3_reset(insert);
      sqlite3_bind_text(insert, 1, path.c_str(), int(path.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 2, int64_t(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000);
      sqlite3_bind_blob(insert, 3, jpeg, int(jpegSize), SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(commit);
      sqlite3_step(commit);
      ++files;
    }
    closedir(dir);

    state.PauseTiming();
    sqlite3_finalize(begin);
    sqlite3_finalize(insert);
    sqlite3_finalize(commit);
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.counters["files"] = double(files);
  tjFree(jpeg);
  tjDestroy(decoder);
  tjDestroy(encoder);
}
BENCHMARK(BM_FirstListingFloor)->Arg(0)->Arg(1)->Apply(Timed);

// Makes the small set's index once for the relisting cases.
void EnsureIndex() {
  static bool made = false;
  if (made) return;
  RemoveIndex(0);
  TImageIndex index;
  index.Open(IndexName(0), false);
  ListThroughIndex(index, 0);
  made = true;
}

void BM_IndexRelisting(benchmark::State& state) {
  EnsureIndex();
  TImageIndex index;
  index.Open(IndexName(0), false);
  for (auto _ : state) {
    const int64_t pixels = ListThroughIndex(index, 0);
    state.counters["thumb_pixels"] = double(pixels);
    state.counters["reads"] = index.FileReads;
  }
}
BENCHMARK(BM_IndexRelisting)->Apply(Timed);

// The floor of a relisting, in plain calls.
void BM_RelistFloor(benchmark::State& state) {
  EnsureIndex();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(IndexName(0).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the index");
    return;
  }
  sqlite3_stmt* find = nullptr;
  sqlite3_prepare_v2(db, "SELECT ID, Modify, Thumb FROM Pliki WHERE Path = ?", -1, &find, nullptr);
  tjhandle tj = tjInitDecompress();
  const std::string folder = Folder(0);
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
    const auto value = [&](const char* option) {
      const size_t n = std::strlen(option);
      return std::strncmp(argv[i], option, n) == 0 ? argv[i] + n : nullptr;
    };
    if (const char* v = value("--photos=")) {
      orv::gSets[0] = v;
    } else if (const char* v = value("--large=")) {
      orv::gSets[1] = v;
    } else if (const char* v = value("--write-photos=")) {
      return orv::WritePhotos(v) ? 0 : 1;
    } else if (const char* v = value("--write-large=")) {
      return orv::WriteLargePhotos(v) ? 0 : 1;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (orv::gSets[0].empty()) {
    std::fprintf(stderr, "image_index_bench: --photos=<folder> is required (--write-photos=<folder> makes them)\n");
    return 2;
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  orv::RemoveIndex(0);
  orv::RemoveIndex(1);
  return 0;
}
