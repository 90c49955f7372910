#include "app/io/image_index.h"

#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/gfx/resampler.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/iptc.h"
#include "platform/imaging/orientation.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "platform/rtl/strings.h"

namespace orv {

namespace {

bool IsMetafileName(const std::string& fileName) {
  const std::string lower = LowerCase(std::filesystem::path(fileName).extension().string());
  return lower == ".wmf" || lower == ".emf";
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + path + "\"");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EReadError("Cannot read file \"" + path + "\"");
  return bytes;
}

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

int64_t CountSubfolderEntries(const std::string& folder, TVisitedFolders& visited) {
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
    count += CountSubfolderEntries(sub, visited);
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

TIndexedFile TImageIndex::IndexFile(const std::string& folder, const std::string& name, int64_t modifyMs,
                                    int64_t fileSize) {
  TIndexedFile result;
  if (!FStatements) return result;
  const std::string path = folder + name;
  try {
    TDbStatement& find = FStatements->FindFile;
    find.Reset();
    find.Bind(1, path);
    int64_t storedModify = 0;
    if (find.Step()) {
      result.Known = true;
      result.Id = find.Int64(0);
      storedModify = find.Int64(1);
      result.Thumb = find.Blob(2);
      result.Keywords = find.Text(3);
    }
    find.Reset();
    result.Unchanged = result.Known && storedModify == modifyMs;
    if (result.Unchanged || !Writable()) return result;

    // New or changed: its keywords and thumbnail, read before the transaction opens.
    ++FileReads;
    const std::string bytes = ReadWholeFile(path);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const TIndexMetadata meta = ReadIndexMetadata(data, bytes.size());
    std::string thumb;
    if (!meta.HasExifThumbnail && fileSize > IndexThumbnailMinFileSize) {
      try {
        thumb = MakeIndexThumbnail(data, bytes.size(), name);
      } catch (const Exception&) {
        // A picture that does not decode is listed all the same; the view shows what it can.
      }
    }
    try {
      TDbTransaction transaction(FDb);
      const int64_t folderId = FolderId(folder);
      if (result.Known) {
        TDbStatement& update = FStatements->UpdateFile;
        update.Reset();
        update.Bind(1, modifyMs).Bind(2, meta.Keywords).BindBlob(3, thumb.data(), thumb.size()).Bind(4, result.Id);
        update.Run();
      } else {
        TDbStatement& insert = FStatements->InsertFile;
        insert.Reset();
        insert.Bind(1, path).Bind(2, modifyMs).Bind(3, meta.Keywords).BindBlob(4, thumb.data(), thumb.size());
        insert.Bind(5, folderId).Run();
        result.Id = FDb.LastInsertRowId();
      }
      transaction.Commit();
    } catch (...) {
      FLastFolder.clear();  // a folder row inserted in the rolled-back step is gone again
      throw;
    }
    result.Thumb = thumb;
    result.Keywords = meta.Keywords;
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
  FDb.Prepare("DELETE FROM Foldery WHERE ID = ?").Bind(1, id).Run();
  FLastFolder.clear();  // the walk's remembered folder may be the one gone
}

void TImageIndex::DeleteFileRow(int64_t id) {
  RequireWritable();
  FDb.Prepare("DELETE FROM Pliki WHERE ID = ?").Bind(1, id).Run();
}

void TImageIndex::Compact(const std::function<void(int position)>& step) {
  RequireWritable();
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
