#include "app/io/image_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/gfx/resampler.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/iptc.h"
#include "platform/imaging/orientation.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "platform/rtl/scope.h"
#include "platform/rtl/strings.h"

namespace orv {

namespace {

bool IsMetafileName(const std::string& fileName) {
  const std::string lower = LowerCase(std::filesystem::path(fileName).extension().string());
  return lower == ".wmf" || lower == ".emf";
}

}  // namespace

// A file's bytes in a buffer kept from one read to the next: a thousand photos each read
// into fresh memory fault in and copy their bytes twice over.
class TFileBuffer {
public:
  // The whole regular file: its size from one stat of the opened file, then read into
  // the buffer, grown when too small. A file cut short meanwhile gives what it holds.
  void Read(const std::string& path);
  const uint8_t* Data() const { return FData.get(); }
  size_t Size() const { return FSize; }
  // Frees a buffer that one large file grew past KeepBytes.
  void Trim() {
    if (FCapacity <= KeepBytes) return;
    FData.reset();
    FCapacity = FSize = 0;
  }
  static constexpr size_t KeepBytes = size_t(64) << 20;

private:
  std::unique_ptr<uint8_t[]> FData;
  size_t FCapacity = 0, FSize = 0;
};

void TFileBuffer::Read(const std::string& path) {
  FSize = 0;
  // Not blocking at the opening: a pipe named like a picture would hold the walk until
  // something wrote to it. It is refused below, as is anything else but a plain file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw EFOpenError("Cannot open file \"" + path + "\"");
  TScopeExit closeFile([fd] { ::close(fd); });
  struct stat info;
  if (::fstat(fd, &info) != 0) throw EReadError("Cannot read file \"" + path + "\"");
  if (!S_ISREG(info.st_mode)) throw EFOpenError("\"" + path + "\" is not a file");
  const size_t size = size_t(info.st_size);
  if (size > FCapacity || !FData) {
    FData.reset();
    FCapacity = std::max<size_t>(size, 1);
    FData = std::make_unique_for_overwrite<uint8_t[]>(FCapacity);
  }
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, FData.get() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError("Cannot read file \"" + path + "\"");
    if (n == 0) break;
    got += size_t(n);
  }
  FSize = got;
}

namespace {

// The schema. Texts have no length limit; the indexes are plain, named per database.
const char* const kCreatePliki =
    "CREATE TABLE IF NOT EXISTS Pliki(Path TEXT, Modify INTEGER, Keywords TEXT, Thumb BLOB, TableID INTEGER,"
    " ID INTEGER PRIMARY KEY AUTOINCREMENT);"
    "CREATE INDEX IF NOT EXISTS Pliki_Path ON Pliki(Path);"
    "CREATE INDEX IF NOT EXISTS Pliki_TableID ON Pliki(TableID);";
const char* const kCreateFoldery =
    "CREATE TABLE IF NOT EXISTS Foldery(TableName TEXT, TableID INTEGER, ID INTEGER PRIMARY KEY AUTOINCREMENT);"
    "CREATE INDEX IF NOT EXISTS Foldery_TableName ON Foldery(TableName);"
    "CREATE INDEX IF NOT EXISTS Foldery_TableID ON Foldery(TableID);";

// The engine's plain error: here, a statement of ours that names a column or table the
// file's layout lacks.
bool WrongLayout(const EDatabaseError& e) { return (e.Code() & 0xFF) == SQLITE_ERROR; }

}  // namespace

std::vector<TFolderEntry> ListFolderEntries(const std::string& folder) {
  std::vector<TFolderEntry> entries;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return entries;
  const std::string prefix = WithTrailingSlash(folder);
  std::string path;
  // One stat an entry gives the kind, the size and the time together (following links,
  // as the walks do); a listing of a thousand photos is mostly these calls.
  while (const dirent* d = ::readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    path.assign(prefix).append(d->d_name);
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) continue;  // vanished, or a link to nothing
    TFolderEntry entry;
    entry.Name = d->d_name;
    entry.Folder = S_ISDIR(info.st_mode);
    entry.Size = entry.Folder ? 0 : int64_t(info.st_size);
    entry.ModifyMs = int64_t(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const TFolderEntry& a, const TFolderEntry& b) { return a.Name < b.Name; });
  return entries;
}

int64_t CountSubfolderEntries(const std::string& folder, TVisitedFolders& visited,
                              const std::function<void()>& eachFolder) {
  const std::string root = WithTrailingSlash(folder);
  visited.Enter(root);
  int64_t count = 0;
  std::vector<std::string> subFolders;
  ListSubFolders(root, "*.*", subFolders);
  for (const std::string& name : subFolders) {
    const std::string sub = root + name + "/";
    if (!visited.Enter(sub)) continue;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(sub, ec), end; !ec && it != end; it.increment(ec)) ++count;
    if (eachFolder) eachFolder();
    count += CountSubfolderEntries(sub, visited, eachFolder);
  }
  return count;
}

void DrawNoImagePicture(TBitmap32& picture) {
  constexpr int32_t w = 175, h = 120;
  picture.SetSize(w, h);
  picture.Clear(0xFFB4B4B4);
  const TColor32 line = 0xFF707070;
  // The frame: two outlines, an outer and an inner one, six pixels apart.
  for (const int32_t inset : {4, 10}) {
    for (int32_t x = inset; x < w - inset; ++x) {
      picture.SetPixel(x, inset, line);
      picture.SetPixel(x, h - 1 - inset, line);
    }
    for (int32_t y = inset; y < h - inset; ++y) {
      picture.SetPixel(inset, y, line);
      picture.SetPixel(w - 1 - inset, y, line);
    }
  }
  // The empty picture inside: its two diagonals.
  const int32_t left = 11, top = 11, right = w - 12, bottom = h - 12;
  for (int32_t x = left; x <= right; ++x) {
    const int32_t y = top + int32_t(int64_t(x - left) * (bottom - top) / (right - left));
    picture.SetPixel(x, y, 0xFF8C8C8C);
    picture.SetPixel(x, bottom - (y - top), 0xFF8C8C8C);
  }
}

bool IsIndexablePicture(const std::string& fileName) {
  if (IsMetafileName(fileName)) return true;
  const TImageFormat format = ImageFormatFromFileName(fileName).Format;
  return format != ifUnknown && format != ifCustom;
}

std::string MakeIndexThumbnail(const uint8_t* data, size_t size, const std::string& fileName) {
  TBitmap32 loaded;
  bool alpha = false;
  if (IsMetafileName(fileName)) {
    const TMetafile picture = TMetafile::Decode(data, size);
    const TFloatPoint natural = picture.SizeInPixels(96);
    if (natural.X <= 0 || natural.Y <= 0) throw EImageError("The metafile has no size");
    const int32_t height = std::clamp<int32_t>(int32_t(natural.Y * IndexThumbnailWidth / natural.X + 0.5), 1, 4096);
    loaded.SetSize(IndexThumbnailWidth, height);
    loaded.Clear(clTransparent32);
    PlayMetafile(picture, loaded, TRect{0, 0, IndexThumbnailWidth, height});
    alpha = true;
  } else {
    TDecodeOptions options;
    options.TargetWidth = IndexThumbnailWidth;
    options.TargetHeight = IndexThumbnailWidth;
    options.FastDct = true;
    alpha = DecodeImage(data, size, loaded, options).HasAlpha;
    OrientBitmap(loaded, ExifOrientationOf(data, size));
  }
  TBitmap32 thumb;
  const int32_t height =
      std::max<int32_t>(1, int32_t(int64_t(loaded.Height()) * IndexThumbnailWidth / std::max(1, loaded.Width())));
  thumb.SetSize(IndexThumbnailWidth, height);
  thumb.Clear(clTransparent32);
  const TRect whole{0, 0, IndexThumbnailWidth, height};
  CreateResampler(dtpsfLinear)->Resample(thumb, whole, whole, loaded, TRect{0, 0, loaded.Width(), loaded.Height()},
                                         dmOpaque, {});
  TEncodeOptions encode;
  std::vector<uint8_t> bytes;
  if (alpha) {
    encode.PngFilter = pfPaeth;
    encode.PngCompression = 9;
    bytes = EncodeImage(thumb, ifPng, encode);
  } else {
    encode.Quality = 60;
    bytes = EncodeImage(thumb, ifJpeg, encode);
  }
  return {bytes.begin(), bytes.end()};
}

// ---- opening --------------------------------------------------------------------------

struct TImageIndex::TStatements {
  TDbStatement FindFile, InsertFile, UpdateFile, FindFolder, InsertFolder, SetFolderId;
};

TImageIndex::TImageIndex() = default;
TImageIndex::~TImageIndex() { Close(); }

void TImageIndex::Log(const std::string& message) const {
  if (OnLog) OnLog(message);
}

void TImageIndex::Close() {
  ++FChanges;
  FStatements.reset();
  FDb.Close();
  FState = TIndexState::Closed;
  FLastFolder.clear();
}

void TImageIndex::CreateSchema() {
  FDb.Execute(kCreatePliki);
  FDb.Execute(kCreateFoldery);
  FDb.SetUserVersion(Version);
}

void TImageIndex::Replace(const std::string& fileName, const std::string& problem) {
  Recreate(fileName, FBusyTimeoutMs);
  Log("The image index \"" + fileName + "\" was replaced by an empty one: " + problem);
}

void TImageIndex::Recreate(const std::string& fileName, int busyTimeoutMs) {
  ++FChanges;
  FStatements.reset();
  FDb.Close();
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(fileName + suffix, ignored);
  FDb.Open(fileName, TDbOpenMode::ReadWriteCreate, busyTimeoutMs);
  FDb.UseWriteAheadLog();
  CreateSchema();
}

// An existing file made ready for writing: checked, the log, a missing table, an older
// version checked in full and reindexed. False, with the check's complaint in problem,
// when the file fails a check.
bool TImageIndex::PrepareExisting(std::string& problem) {
  // Of every version, before anything is written to it: a page damaged by a crash or
  // by another program would otherwise fail each step that reaches it, run after run.
  if (!FDb.QuickCheckOk(&problem)) return false;
  FDb.UseWriteAheadLog();
  // Each table on its own: an index that has one keeps it as it is.
  if (!FDb.TableExists("Pliki")) FDb.Execute(kCreatePliki);
  if (!FDb.TableExists("Foldery")) FDb.Execute(kCreateFoldery);
  if (FDb.UserVersion() < Version) {
    if (!FDb.IntegrityOk(&problem)) return false;
    // Thumbnails of version 1 were stored as the camera wrote the pixels, sideways for
    // a turned photo: each is made again at the next step that meets its file.
    if (FDb.UserVersion() < 2) FDb.Execute("UPDATE Pliki SET Modify = 0 WHERE length(Thumb) > 0");
    FDb.Reindex();
    FDb.SetUserVersion(Version);
  }
  return true;
}

void TImageIndex::PrepareStatements() {
  // A folder seen before lists from the rows' thumbnails alone: a page cache that holds
  // a few thousand of them saves reading their pages from the file on every listing.
  FDb.Execute("PRAGMA cache_size = -16384");
  FStatements.reset(new TStatements{
      FDb.Prepare("SELECT ID, Modify, Thumb, Keywords FROM Pliki WHERE Path = ? ORDER BY ID LIMIT 1"),
      FDb.Prepare("INSERT INTO Pliki(Path, Modify, Keywords, Thumb, TableID) VALUES(?, ?, ?, ?, ?)"),
      FDb.Prepare("UPDATE Pliki SET Modify = ?, Keywords = ?, Thumb = ? WHERE ID = ?"),
      FDb.Prepare("SELECT TableID FROM Foldery WHERE TableName = ? ORDER BY ID LIMIT 1"),
      FDb.Prepare("INSERT INTO Foldery(TableName) VALUES(?)"),
      FDb.Prepare("UPDATE Foldery SET TableID = ID WHERE ID = ?")});
}

TIndexState TImageIndex::Open(const std::string& fileName, bool oldMode, int busyTimeoutMs) {
  Close();
  FBusyTimeoutMs = busyTimeoutMs;
  std::error_code ec;
  const bool exists = std::filesystem::exists(fileName, ec);
  try {
    if (oldMode) {
      if (!exists) {
        FState = TIndexState::Unwritten;  // old mode makes no file
        return FState;
      }
      FDb.Open(fileName, TDbOpenMode::ReadOnly, busyTimeoutMs);
      FState = TIndexState::ReadOnly;
    } else {
      if (!exists) {
        Recreate(fileName, busyTimeoutMs);
      } else {
        bool sound = false;
        std::string problem;
        try {
          FDb.Open(fileName, TDbOpenMode::ReadWrite, busyTimeoutMs);
          sound = PrepareExisting(problem);
          // Tables of another layout (a column missing) fail here, as a statement of
          // ours names what is not there.
          if (sound) PrepareStatements();
        } catch (const EDatabaseError& e) {
          if (!e.Damaged() && !WrongLayout(e)) throw;
          problem = e.Message();
          sound = false;
        }
        // Not a database, damaged, of a layout not ours, or failing its check: nothing
        // in it can be trusted.
        if (!sound) Replace(fileName, problem);
      }
      FState = TIndexState::Writable;
    }
    if (!FStatements) PrepareStatements();
  } catch (const Exception& e) {
    Close();
    FState = TIndexState::Unwritten;
    Log("The image index \"" + fileName + "\" is not written in this run: " + e.Message());
  }
  return FState;
}

// ---- the index step -------------------------------------------------------------------

int64_t TImageIndex::FolderId(const std::string& folder) {
  if (folder == FLastFolder) return FLastFolderId;
  TDbStatement& find = FStatements->FindFolder;
  find.Reset();
  find.Bind(1, folder);
  int64_t id = 0;
  if (find.Step()) {
    id = find.Int64(0);
  } else {
    TDbStatement& insert = FStatements->InsertFolder;
    insert.Reset();
    insert.Bind(1, folder).Run();
    id = FDb.LastInsertRowId();
    TDbStatement& set = FStatements->SetFolderId;
    set.Reset();
    set.Bind(1, id).Run();
  }
  find.Reset();
  FLastFolder = folder;
  FLastFolderId = id;
  return id;
}

TImageIndex::TLookup TImageIndex::Lookup(const std::string& path) {
  TLookup found;
  TDbStatement& find = FStatements->FindFile;
  find.Reset();
  find.Bind(1, path);
  if (find.Step()) {
    found.Known = true;
    found.Id = find.Int64(0);
    found.StoredModify = find.Int64(1);
    found.Thumb = find.Blob(2);
    found.Keywords = find.Text(3);
  }
  find.Reset();
  return found;
}

namespace {

bool LargePicture(const uint8_t* data, size_t size) {
  try {
    const TImageInfo info = ReadImageInfo(data, size);
    const int64_t pixels = int64_t(info.Width) * info.Height;
    return pixels > (info.Format == ifJpeg ? TIndexBatch::LargeJpegPixels : TIndexBatch::LargePixels);
  } catch (const Exception&) {
    return false;  // no header of a picture: a metafile (drawn at 60 pixels), or bytes the decode refuses
  }
}

}  // namespace

TImageIndex::TFileRead TImageIndex::ReadFile(const std::string& path, const std::string& name, int64_t fileSize,
                                             TFileBuffer& buffer, std::mutex* alone) {
  TFileRead read;
  std::unique_lock<std::mutex> large;  // given up after the buffer is trimmed
  try {
    if (alone && fileSize > TIndexBatch::LargeFileBytes) large = std::unique_lock(*alone);
    buffer.Read(path);
    const TIndexMetadata meta = ReadIndexMetadata(buffer.Data(), buffer.Size());
    read.Keywords = meta.Keywords;
    if (!meta.HasExifThumbnail && fileSize > IndexThumbnailMinFileSize) {
      if (alone && !large && LargePicture(buffer.Data(), buffer.Size())) large = std::unique_lock(*alone);
      try {
        read.Thumb = MakeIndexThumbnail(buffer.Data(), buffer.Size(), name);
      } catch (const Exception&) {
        // A picture that does not decode is listed all the same; the view shows what it can.
      }
    }
  } catch (...) {
    read.Failure = std::current_exception();
  }
  buffer.Trim();
  return read;
}

TIndexedFile TImageIndex::IndexFile(const std::string& folder, const std::string& name, int64_t modifyMs,
                                    int64_t fileSize) {
  return Step(folder, name, modifyMs, fileSize, nullptr);
}

TIndexedFile TImageIndex::Step(const std::string& folder, const std::string& name, int64_t modifyMs,
                               int64_t fileSize, TPrepared* prepared) {
  TIndexedFile result;
  if (!FStatements) return result;
  const std::string path = folder + name;
  // Written through this connection since: the row may not be what the lookup found.
  if (prepared && prepared->Changes != FChanges) {
    prepared->Looked = false;
    prepared->LookupFailure = nullptr;
  }
  try {
    if (prepared && prepared->LookupFailure) std::rethrow_exception(prepared->LookupFailure);
    TLookup found = prepared && prepared->Looked ? std::move(prepared->Found) : Lookup(path);
    result.Known = found.Known;
    result.Id = found.Id;
    result.Thumb = std::move(found.Thumb);
    result.Keywords = std::move(found.Keywords);
    result.Unchanged = result.Known && found.StoredModify == modifyMs;
    if (result.Unchanged || !Writable()) return result;

    // New or changed: its keywords and thumbnail, read before the transaction opens.
    TFileRead read;
    if (prepared && prepared->Read) {
      read = std::move(prepared->File);
    } else {
      ++FileReads;
      if (!FBuffer) FBuffer = std::make_unique<TFileBuffer>();
      read = ReadFile(path, name, fileSize, *FBuffer);
    }
    if (read.Failure) std::rethrow_exception(read.Failure);
    ++FChanges;
    try {
      TDbTransaction transaction(FDb);
      const int64_t folderId = FolderId(folder);
      if (result.Known) {
        TDbStatement& update = FStatements->UpdateFile;
        update.Reset();
        update.Bind(1, modifyMs).Bind(2, read.Keywords).BindBlob(3, read.Thumb.data(), read.Thumb.size());
        update.Bind(4, result.Id).Run();
      } else {
        TDbStatement& insert = FStatements->InsertFile;
        insert.Reset();
        insert.Bind(1, path).Bind(2, modifyMs).Bind(3, read.Keywords).BindBlob(4, read.Thumb.data(), read.Thumb.size());
        insert.Bind(5, folderId).Run();
        result.Id = FDb.LastInsertRowId();
      }
      transaction.Commit();
    } catch (...) {
      FLastFolder.clear();  // a folder row inserted in the rolled-back step is gone again
      throw;
    }
    result.Thumb = std::move(read.Thumb);
    result.Keywords = std::move(read.Keywords);
    result.Written = true;
  } catch (const Exception& e) {
    const auto* database = dynamic_cast<const EDatabaseError*>(&e);
    if (database && database->Damaged() && Writable() && !FRebuiltDamaged)
      RebuildDamaged(e.Message());
    else
      Log("The image index did not take \"" + path + "\": " + e.Message());
    return TIndexedFile{};  // shown by its name
  }
  return result;
}

// ---- the steps in batches ------------------------------------------------------------------

struct TIndexBatch::TBuffers {
  std::mutex Lock;
  std::vector<std::unique_ptr<TFileBuffer>> Idle;
  std::mutex Large;  // held by the one large picture being read

  // A buffer of the pool for one read, back in the pool after it.
  class TLease {
  public:
    explicit TLease(TBuffers& pool) : FPool(pool) {
      std::lock_guard lock(pool.Lock);
      if (!pool.Idle.empty()) {
        FBuffer = std::move(pool.Idle.back());
        pool.Idle.pop_back();
      }
      if (!FBuffer) FBuffer = std::make_unique<TFileBuffer>();
    }
    ~TLease() {
      std::lock_guard lock(FPool.Lock);
      FPool.Idle.push_back(std::move(FBuffer));
    }
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    TFileBuffer& Buffer() { return *FBuffer; }

  private:
    TBuffers& FPool;
    std::unique_ptr<TFileBuffer> FBuffer;
  };
};

TIndexBatch::TIndexBatch(TImageIndex* index, std::string folder, std::vector<TFolderEntry> files)
    : FIndex(index), FFolder(std::move(folder)), FFiles(std::move(files)), FBuffers(std::make_unique<TBuffers>()) {}

TIndexBatch::~TIndexBatch() = default;

size_t TIndexBatch::ReadsAhead() {
  const int workers = RowWorkerCount();
  return workers <= 1 ? 1 : size_t(workers) * 2;
}

void TIndexBatch::Prepare(size_t k) {
  FBegin = k;
  FPrepared.clear();
  if (!FIndex || !FIndex->FStatements) return;
  const size_t reads = ReadsAhead();
  std::vector<size_t> toRead;  // positions in FPrepared
  for (size_t j = k; j < FFiles.size() && FPrepared.size() < LookAhead && toRead.size() < reads; ++j) {
    TImageIndex::TPrepared& prepared = FPrepared.emplace_back();
    prepared.Changes = FIndex->FChanges;
    try {
      prepared.Found = FIndex->Lookup(FFolder + FFiles[j].Name);
      prepared.Looked = true;
    } catch (...) {
      // Told by this file's step; the files after it look again at theirs.
      prepared.LookupFailure = std::current_exception();
      break;
    }
    const bool unchanged = prepared.Found.Known && prepared.Found.StoredModify == FFiles[j].ModifyMs;
    if (!unchanged && FIndex->Writable()) toRead.push_back(FPrepared.size() - 1);
  }
  if (toRead.empty()) return;
  // Each file's read writes its own slot only; the index itself is not touched here.
  ParallelRows(0, int32_t(toRead.size()), [&](int32_t i) {
    TImageIndex::TPrepared& prepared = FPrepared[toRead[size_t(i)]];
    const TFolderEntry& file = FFiles[FBegin + toRead[size_t(i)]];
    TBuffers::TLease buffer(*FBuffers);
    prepared.File = TImageIndex::ReadFile(FFolder + file.Name, file.Name, file.Size, buffer.Buffer(), &FBuffers->Large);
    prepared.Read = true;
  });
  FIndex->FileReads += int(toRead.size());
}

TIndexedFile TIndexBatch::Step(size_t k) {
  if (!FIndex || k >= FFiles.size()) return {};
  if (k < FBegin || k >= FBegin + FPrepared.size()) Prepare(k);
  TImageIndex::TPrepared* prepared = k - FBegin < FPrepared.size() ? &FPrepared[k - FBegin] : nullptr;
  const uint64_t before = FIndex->FChanges;
  const TFolderEntry& file = FFiles[k];
  TIndexedFile result = FIndex->Step(FFolder, file.Name, file.ModifyMs, file.Size, prepared);
  // This step's own write changed its row only: the lookups of the files after it hold.
  if (FIndex->FChanges == before + 1)
    for (size_t j = k - FBegin + 1; j < FPrepared.size(); ++j)
      if (FPrepared[j].Changes == before) FPrepared[j].Changes = FIndex->FChanges;
  return result;
}

void TImageIndex::RebuildDamaged(const std::string& reason) {
  FRebuiltDamaged = true;
  const std::string fileName = FDb.FileName();
  try {
    Replace(fileName, reason);
    PrepareStatements();
    FLastFolder.clear();
  } catch (const Exception& e) {
    Close();
    FState = TIndexState::Unwritten;
    Log("The image index \"" + fileName + "\" was damaged and is not written in this run: " + e.Message());
  }
}

// ---- upkeep ----------------------------------------------------------------------------

void TImageIndex::RequireWritable() const {
  if (!Writable()) throw EDatabaseError("The image index is not open for writing (" + FDb.FileName() + ")");
}

std::vector<TIndexRow> TImageIndex::Rows(const char* sql) {
  RequireWritable();
  std::vector<TIndexRow> rows;
  TDbStatement s = FDb.Prepare(sql);
  while (s.Step()) {
    TIndexRow row;
    row.Id = s.Int64(0);
    row.Name = s.IsNull(1) ? std::string() : s.Text(1);
    row.NullTableId = s.IsNull(2);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<TIndexRow> TImageIndex::FolderRows() { return Rows("SELECT ID, TableName, TableID FROM Foldery ORDER BY ID"); }
std::vector<TIndexRow> TImageIndex::FileRows() { return Rows("SELECT ID, Path, TableID FROM Pliki ORDER BY ID"); }

void TImageIndex::DeleteFolderRow(int64_t id) {
  RequireWritable();
  ++FChanges;
  FDb.Prepare("DELETE FROM Foldery WHERE ID = ?").Bind(1, id).Run();
  FLastFolder.clear();  // the walk's remembered folder may be the one gone
}

void TImageIndex::DeleteFileRow(int64_t id) {
  RequireWritable();
  ++FChanges;
  FDb.Prepare("DELETE FROM Pliki WHERE ID = ?").Bind(1, id).Run();
}

void TImageIndex::Compact(const std::function<void(int position)>& step) {
  RequireWritable();
  ++FChanges;
  // VACUUM refuses while a statement of this connection is open.
  FStatements.reset();
  FLastFolder.clear();
  try {
    std::string problem;
    if (!FDb.IntegrityOk(&problem)) Log("The image index \"" + FDb.FileName() + "\" failed its check: " + problem);
    FDb.Reindex();
    if (step) step(40);
    FDb.Vacuum();
    if (step) step(80);
  } catch (...) {
    PrepareStatements();
    throw;
  }
  PrepareStatements();
}

}  // namespace orv
