// Any bytes as "images.adb", then the index opened and three pictures listed in a
// batch, as a walk lists them. The run ends with a working index (the bytes taken when
// they pass the engine's quick check, or replaced), or with the file untouched and
// nothing written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/io/image_index.h"
#include "tests/fuzz/index_fuzz_folder.h"

namespace orv::fuzz {

void FuzzImageIndex(const uint8_t* data, size_t size) {
  const TIndexFuzzFolder& f = TIndexFuzzFolder::Get();
  f.RemoveIndex();
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::ofstream(f.IndexFile(), std::ios::binary) << input;
  bool listed = false;
  {
    TImageIndex index;
    const TIndexState state = index.Open(f.IndexFile(), false, 20);
    if (state == TIndexState::Writable) {
      {
        // An index taken for writing passes the engine's own check, asked here again
        // (and finished before the steps write).
        TDbStatement check = index.Database().Prepare("PRAGMA quick_check");
        if (!check.Step() || check.Text(0) != "ok") std::abort();
      }
      // As a walk lists them: in a batch, the files read ahead on the row workers.
      index.BeginWalk();
      std::vector<TFolderEntry> files;
      for (const char* picture : f.Pictures) files.push_back({picture, false, 1000, f.Size(picture)});
      TIndexBatch steps(&index, f.Folder, files);
      for (size_t k = 0; k < steps.Count(); ++k) {
        const TIndexedFile step = steps.Step(k);
        listed = listed || step.Known || step.Written;
      }
    } else if (state != TIndexState::Unwritten) {
      std::abort();
    }
    // An index that was made afresh (the bytes were no database at all) must work.
    const bool sqlite = size >= 16 && std::memcmp(data, "SQLite format 3", 16) == 0;
    if (state == TIndexState::Writable && !sqlite && !listed) std::abort();
    if (state == TIndexState::Unwritten) {
      index.Close();
      std::ifstream in(f.IndexFile(), std::ios::binary);
      const std::string now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (now != input) std::abort();  // a run that writes nothing leaves the file as it was
    }
  }
  f.RemoveIndex();
}

}  // namespace orv::fuzz
