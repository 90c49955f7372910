// Hostile records in a sound index: paths, time stamps, keywords, thumbnails and folder
// links of any kind and value. Listing the folder, reading the records the clean-up
// counts and the keywords the search reads all survive, and a stored thumbnail decodes
// within its pixel cap or not at all.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/io/image_index.h"
#include "platform/imaging/image_codec.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/index_fuzz_folder.h"

namespace orv::fuzz {

namespace {

// Reads the input as a run of fields; past its end every field is empty or zero.
class TFieldReader {
public:
  TFieldReader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  bool More() const { return FPos < FSize; }
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  int64_t Number() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | Byte();
    return int64_t(v);
  }
  std::string Bytes() {
    size_t n = Byte();
    if (n == 255) n = size_t(Byte()) << 8 | Byte();  // now and then a long one
    std::string out;
    while (n-- > 0 && FPos < FSize) out += char(FData[FPos++]);
    return out;
  }

private:
  const uint8_t* FData;
  size_t FSize, FPos = 0;
};

// One value of the kind the selector picks: a number, text, bytes or NULL, the way
// another program (or a damaged page) might have written any column.
void BindAny(TDbStatement& s, int index, uint8_t kind, TFieldReader& in) {
  switch (kind % 4) {
    case 0: s.Bind(index, in.Number()); break;
    case 1: s.Bind(index, in.Bytes()); break;
    case 2: {
      const std::string blob = in.Bytes();
      s.BindBlob(index, blob.data(), blob.size());
      break;
    }
    default: s.BindNull(index); break;
  }
}

}  // namespace

void FuzzIndexRows(const uint8_t* data, size_t size) {
  const TIndexFuzzFolder& f = TIndexFuzzFolder::Get();
  f.RemoveIndex();
  {
    TImageIndex index;
    if (index.Open(f.IndexFile(), false, 20) != TIndexState::Writable) std::abort();
    TDatabase& db = index.Database();
    TFieldReader in(data, size);
    {
      TDbTransaction t(db);
      TDbStatement file = db.Prepare("INSERT INTO Pliki(Path, Modify, Keywords, Thumb, TableID) VALUES(?, ?, ?, ?, ?)");
      TDbStatement folder = db.Prepare("INSERT INTO Foldery(TableName, TableID) VALUES(?, ?)");
      for (int row = 0; row < 64 && in.More(); ++row) {
        const uint8_t kinds = in.Byte();
        if (kinds & 0x80) {
          folder.Reset();
          // Most folder records name the listed folder, so that the listing meets them.
          if (kinds & 0x40) folder.Bind(1, f.Folder);
          else BindAny(folder, 1, kinds, in);
          BindAny(folder, 2, kinds >> 2, in);
          folder.Run();
          continue;
        }
        file.Reset();
        if (kinds & 0x40) file.Bind(1, f.Folder + f.Pictures[kinds % 3]);
        else BindAny(file, 1, kinds, in);
        BindAny(file, 2, kinds >> 1, in);
        BindAny(file, 3, kinds >> 2, in);
        BindAny(file, 4, kinds >> 3, in);
        BindAny(file, 5, kinds >> 4, in);
        file.Run();
      }
      t.Commit();
    }

    index.BeginWalk();
    for (const char* picture : f.Pictures) {
      const TIndexedFile step = index.IndexFile(f.Folder, picture, 1000, f.Size(picture));
      if (!step.Known || step.Thumb.empty()) continue;
      Try([&] {
        TDecodeOptions options;
        options.MaxPixels = IndexThumbnailMaxPixels;
        TBitmap32 thumb;
        DecodeImage(reinterpret_cast<const uint8_t*>(step.Thumb.data()), step.Thumb.size(), thumb, options);
        if (thumb.PixelCount() > IndexThumbnailMaxPixels) std::abort();
      });
    }
    Try([&] {
      index.FolderRows();
      index.FileRows();
      TDbStatement keywords = db.Prepare("SELECT Keywords FROM Pliki");
      while (keywords.Step()) keywords.Text(0);
    });
  }
  f.RemoveIndex();
}

}  // namespace orv::fuzz
