// The image index "images.adb": for every picture the photo browser and the libraries
// have listed, its time stamp, keywords and a 60-pixel thumbnail, by folder, so that a
// folder seen before lists from the index without opening a file. Two program instances
// share the file (write-ahead log); the second one, in old mode, only reads it.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/gfx/bitmap32.h"
#include "platform/rtl/folders.h"

namespace orv {

// Whether a file is listed as a picture: a format the codecs decode, by its name, or a
// Windows or enhanced metafile.
bool IsIndexablePicture(const std::string& fileName);

// The placeholder of a template whose file does not open ("noimage.jpg"): 175 x 120,
// grey, with the outline of a picture frame and a cross where its picture would be.
void DrawNoImagePicture(TBitmap32& picture);
constexpr int NoImageQuality = 80;

// The stored thumbnail of a picture's bytes, upright by its EXIF orientation: 60 pixels
// wide, the height in proportion, PNG (Paeth, level 9) when the file stores
// transparency, else JPEG at quality 60; JPEGs decode at 1/8 through the fast DCT.
// Raises EImageError (or the metafile reader's error) for bytes that are no picture.
std::string MakeIndexThumbnail(const uint8_t* data, size_t size, const std::string& fileName);

// A stored thumbnail is decoded with this pixel cap, whatever its header claims.
constexpr int64_t IndexThumbnailMaxPixels = 1000000;
// Files up to this size get no stored thumbnail: the view reads them quickly itself.
constexpr int64_t IndexThumbnailMinFileSize = 100000;
constexpr int IndexThumbnailWidth = 60;


// One entry of a folder as the walks see it: its time stamp and size from the listing.
struct TFolderEntry {
  std::string Name;
  bool Folder = false;    // a link to a folder counts as one
  int64_t ModifyMs = 0;   // the last write, in ms since the epoch
  int64_t Size = 0;
};

// The entries of folder, in name order (the walks then fill a view the same way every
// time). A folder that cannot be read gives none; an entry that vanishes meanwhile is
// left out.
std::vector<TFolderEntry> ListFolderEntries(const std::string& folder);

// The entries (files and folders) of every folder below folder, at every depth; the
// entries directly in folder are not counted. A folder reached twice (a link back up
// the tree) counts once, so a loop ends. eachFolder, when given, is called after every
// folder counted.
int64_t CountSubfolderEntries(const std::string& folder, TVisitedFolders& visited,
                              const std::function<void()>& eachFolder = {});

// One record of a table as the clean-up sees it.
struct TIndexRow {
  int64_t Id = 0;
  std::string Name;          // Path of a file, TableName of a folder
  bool NullTableId = false;  // a record never linked to its folder
};

enum class TIndexState {
  Closed,
  Writable,   // opened, created or repaired, and written by the index steps
  ReadOnly,   // old mode: read, never written
  Unwritten,  // could not be opened safely (busy, no permission): the run lists by name
};

// What one index step found for a file.
struct TIndexedFile {
  // The file had a record before this step; with Thumb not empty the view shows the
  // item from Thumb, otherwise it reads the file itself.
  bool Known = false;
  std::string Thumb;
  int64_t Id = 0;        // the record's ID; 0 when none was written
  bool Written = false;  // this step inserted or updated the record
  // The record's time stamp equals the listing's: the file was not opened.
  bool Unchanged = false;
  // The keywords the record holds after the step (the stored ones for an unchanged file).
  std::string Keywords;
};

class TFileBuffer;
class TIndexBatch;

class TImageIndex {
public:
  TImageIndex();
  ~TImageIndex();
  TImageIndex(const TImageIndex&) = delete;
  TImageIndex& operator=(const TImageIndex&) = delete;

  // Raised our version after a schema change: an older file is checked and reindexed.
  static constexpr int Version = 2;

  // Opens the file, creating it when missing and replacing it, with a line to OnLog,
  // when it is not a database, is damaged or fails its check (every opening for writing
  // reads the whole file through the engine's quick check; an older version gets the
  // full integrity check as well). Any other failure (another program's lock past the
  // busy timeout, no permission, a full disk) leaves the file alone and gives
  // Unwritten, with the reason told to OnLog. oldMode opens read-only and creates,
  // converts and repairs nothing.
  TIndexState Open(const std::string& fileName, bool oldMode, int busyTimeoutMs = 2000);
  void Close();
  TIndexState State() const { return FState; }
  bool Writable() const { return FState == TIndexState::Writable; }
  TDatabase& Database() { return FDb; }

  // A walk starts: the folder record is looked up again at its first file.
  void BeginWalk() { FLastFolder.clear(); }

  // The index step for the file name inside folder (with its trailing separator), its
  // time stamp in ms and size from the listing. A new or changed file is read (its
  // keywords, its thumbnail) and written in one transaction; an unchanged one is not
  // opened. A step the database refuses (busy, full) writes nothing, is told to OnLog,
  // and leaves the file to be shown by its name. The first step of a run that finds the
  // file damaged makes a new, empty index in its place, with one line to OnLog; its
  // file is shown by its name, and the steps after it write the new index. A walk
  // hands its files on to TIndexBatch, which makes the same steps.
  TIndexedFile IndexFile(const std::string& folder, const std::string& name, int64_t modifyMs, int64_t fileSize);

  // ---- upkeep (never in old mode) ----
  // The records of "Foldery" and of "Pliki", by ID.
  std::vector<TIndexRow> FolderRows();
  std::vector<TIndexRow> FileRows();
  // Each delete is a statement of its own, so no write stays open while the caller
  // lets the window run between records.
  void DeleteFolderRow(int64_t id);
  void DeleteFileRow(int64_t id);
  // Checks the file, reindexes it (the repair) and compacts it; step is told 40 after
  // the repair and 80 after the compaction. Raises EDatabaseError when the engine
  // refuses (another connection holds the file).
  void Compact(const std::function<void(int position)>& step = {});

  // Told where the index cannot do its work: the reason, with the file's name.
  std::function<void(const std::string& message)> OnLog;
  // Counts the picture files the steps opened, for tests that check a relisting opens none.
  int FileReads = 0;

private:
  friend class TIndexBatch;
  struct TStatements;
  // What a step finds of its file in "Pliki".
  struct TLookup {
    bool Known = false;
    int64_t Id = 0;
    int64_t StoredModify = 0;
    std::string Thumb, Keywords;
  };
  // What a step takes from the file itself; Failure is raised in the step, in its place.
  struct TFileRead {
    std::string Keywords, Thumb;
    std::exception_ptr Failure;
  };
  TLookup Lookup(const std::string& path);
  // alone, when given, is held while a large picture is read and decoded.
  static TFileRead ReadFile(const std::string& path, const std::string& name, int64_t fileSize, TFileBuffer& buffer,
                            std::mutex* alone = nullptr);
  // The step with what a batch found beforehand: its lookup (or the failure of that
  // lookup), made while Changes still had the value given, and the file's read; each
  // one not given is made here.
  struct TPrepared {
    uint64_t Changes = 0;
    bool Looked = false;
    TLookup Found;
    std::exception_ptr LookupFailure;
    bool Read = false;
    TFileRead File;
  };
  TIndexedFile Step(const std::string& folder, const std::string& name, int64_t modifyMs, int64_t fileSize,
                    TPrepared* prepared);
  bool PrepareExisting(std::string& problem);
  void PrepareStatements();
  std::vector<TIndexRow> Rows(const char* sql);
  void RequireWritable() const;
  void CreateSchema();
  void Recreate(const std::string& fileName, int busyTimeoutMs);
  // A new, empty index in the place of a damaged or foreign one, told to OnLog.
  void Replace(const std::string& fileName, const std::string& problem);
  void RebuildDamaged(const std::string& reason);
  int64_t FolderId(const std::string& folder);
  void Log(const std::string& message) const;

  TDatabase FDb;
  std::unique_ptr<TStatements> FStatements;  // prepared once per opening
  TIndexState FState = TIndexState::Closed;
  std::string FLastFolder;
  int64_t FLastFolderId = 0;
  int FBusyTimeoutMs = 2000;
  // A damaged file is made anew once a run: damage found again in the new one is only
  // told, so that a disk that keeps failing does not lose the index at every step.
  bool FRebuiltDamaged = false;
  // Counts the writes through this connection (and its reopenings): a lookup made
  // before holds while the count is the same.
  uint64_t FChanges = 0;
  // The steps' own reads reuse one buffer.
  std::unique_ptr<TFileBuffer> FBuffer;
};

// The index steps of one folder's pictures in the walk's order. The files the steps will
// open are read, and their keywords and thumbnails made, several at once on the row
// workers, before the first of them is written; the lookups and writes stay on the
// calling thread, one transaction a file, in order, so the rows are those the one-file
// steps give. A walk lets the window run between steps as before: nothing runs on the
// workers then, and a lookup that a write through the index (a fill started inside the
// walk) may have outdated is made again.
class TIndexBatch {
public:
  // index may be null: every step then gives the empty result (the file shown by name).
  TIndexBatch(TImageIndex* index, std::string folder, std::vector<TFolderEntry> files);
  ~TIndexBatch();
  TIndexBatch(const TIndexBatch&) = delete;
  TIndexBatch& operator=(const TIndexBatch&) = delete;

  size_t Count() const { return FFiles.size(); }
  const TFolderEntry& File(size_t k) const { return FFiles[k]; }
  // The step of file k; k only rises from one call to the next (files passed over are
  // not written).
  TIndexedFile Step(size_t k);

  // Files read ahead at most at once: twice the row workers, one on a single worker.
  static size_t ReadsAhead();
  // Files looked up ahead at most (known, unchanged ones need no read).
  static constexpr size_t LookAhead = 64;
  // A scan or a panorama can take hundreds of megabytes to read and decode. A file of
  // more than LargeFileBytes, or a picture of more than LargePixels (LargeJpegPixels
  // for a JPEG, which is decoded at 1/8), is read and decoded while no other such one
  // is, so that a batch never holds several at once.
  static constexpr int64_t LargeFileBytes = int64_t(64) << 20;
  static constexpr int64_t LargePixels = int64_t(16) << 20, LargeJpegPixels = int64_t(48) << 20;

private:
  void Prepare(size_t k);

  TImageIndex* FIndex;
  std::string FFolder;
  std::vector<TFolderEntry> FFiles;
  // Prepared steps for files [FBegin, FBegin + FPrepared.size()).
  size_t FBegin = 0;
  std::vector<TImageIndex::TPrepared> FPrepared;
  // One buffer a worker reading at the same time, kept for the batch's life.
  struct TBuffers;
  std::unique_ptr<TBuffers> FBuffers;
};

}  // namespace orv
