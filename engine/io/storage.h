// Named byte streams behind one index, saved as a single "STOR" file. A document
// keeps its page XML, thumbnails, fonts and archived images in one; a project file
// is one holding the document's whole container beside a preview picture.
//
// The storage works on a working store: memory that moves into a temporary file
// once it grows past MemoryCache. The file last opened with OpenFile stays open
// read-only as the source file, and streams that were not rewritten are copied out
// of it on demand, so opening a large project costs only its index. With AutoSave
// the named file itself is the working store and every change goes to disk at once.
//
// The source file is another program's to change (TsdSourceFile): it is read, never
// mapped, each read checked against the file as it was opened, and once a working
// copy of it is started (StartWorkingCopy) its streams come from that copy as far as
// the copy has reached. A stream whose bytes can no longer be read as they were
// (StreamReadable false) raises ESourceChanged, naming the file, when it is read or
// saved; it is never read or saved as anything else.
//
// Files are outside input: an index is checked against the file's length before a
// single offset, size, count or name length is used. Storages above 2 GiB are not
// supported and are refused, never wrapped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/source_file.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/zlib_stream.h"

namespace orv {

// A save that would pass what a storage file can hold: raised before anything is
// written, with the size the file would have needed.
class EStorageTooLarge : public EWriteError {
public:
  EStorageTooLarge(const std::string& message, int64_t size) : EWriteError(message), Size(size) {}
  int64_t Size;
};

// Where a stream's bytes lie in the file a storage was opened on.
struct TsdStreamPlace {
  int64_t Offset = 0;  // from the start of the file
  int64_t Size = 0;
};

// A stream that a save makes as it writes the file, straight into its place there:
// Size bytes, which Write writes into the stream it is given, never more. Write may
// read the storage (a picture's bytes) but not change it.
struct TsdMadeStream {
  std::string Name;
  int64_t Size = 0;
  std::function<void(TStream& out)> Write;
  // Called by ReopenSaved with whether the storage now holds the made bytes: false
  // when the saved file could not be read back and they could not be stored either,
  // so that the stream's owner knows to make it again on the next save.
  std::function<void(bool held)> Kept;
};

struct TsdIndexItem {
  std::string Name;
  bool InSource = false;  // the data still lies in the source file
  int64_t Offset = 0;     // in the source file or in the working store
  int64_t Size = 0;
  // Names the stream's bytes for as long as they stay what they are: new at every write
  // and at every open, kept by a rename and by the reopening of a saved file.
  uint64_t Id = 0;
};

class TsdStorage {
public:
  static constexpr int64_t DefaultMemoryCache = 20 * 1024 * 1024;
  static constexpr int64_t MaxStorageSize = int64_t(0x7FFFFFFF);
  static constexpr int64_t CopyBufferSize = 61440;

  TsdStorage();
  ~TsdStorage();
  TsdStorage(const TsdStorage&) = delete;
  TsdStorage& operator=(const TsdStorage&) = delete;

  void Clear();
  // A missing file leaves an empty storage and is no error. Any failure leaves an
  // empty storage and is raised.
  void LoadFromFile(const std::string& fileName);   // copies the whole file in
  void LoadFromStream(TStream& stream);             // the whole stream from position 0
  void OpenFile(const std::string& fileName);       // reads only the index
  // The storage that fills size bytes of the file from offset on, opened there as the
  // source file: a storage held inside another one is read where it lies, without a
  // copy. Every offset of its index is taken from the window's start and checked
  // against the window's length; a window past the end of the file is refused.
  void OpenFile(const std::string& fileName, int64_t offset, int64_t size);
  void OpenFileDirect(const std::string& fileName); // the file becomes the working store
  // Writes beside the file and renames over it, so the previous file survives any failure.
  void SaveToFile(const std::string& fileName);
  // The storage from the stream's current position on. Streams still in the source file
  // go into a file target as byte ranges copied by the kernel (or shared blocks),
  // never through memory.
  void SaveToStream(TStream& stream);
  // The same with the made streams in it (a name stored already takes the made bytes,
  // a new one is added after the others, as WriteStream would add it), each written
  // once, into the target only: the working store never holds them. Raises EWriteError
  // when one writes another count of bytes than its Size.
  void SaveToStream(TStream& stream, const std::vector<TsdMadeStream>& made);
  // The number of bytes SaveToStream writes.
  int64_t SavedSize();
  // The header and index of a saved storage file whose streams have these names and
  // sizes, in order; their bytes follow it in the same order. Raises EStorageTooLarge
  // when the file would pass MaxStorageSize.
  static std::vector<uint8_t> SavedHead(const std::vector<std::pair<std::string, int64_t>>& streams);
  // After SaveToStream wrote this storage into fileName at offset: its streams are read
  // from there from now on (as OpenFile on that window), the working store emptied and
  // the old source file closed; a working copy started before starts again, of the new
  // file. When the file does not open as what was saved (its identity is not written,
  // its index not this one), nothing changes and the failure is raised.
  void ReopenSaved(const std::string& fileName, int64_t offset, const TFileIdentity& written);
  // After SaveToStream with made streams: as above, the made streams then read from
  // the new file. When it fails, the made streams are written into the working store
  // (their Write called again) before the failure is raised, so that the storage
  // holds every stream it saved either way.
  void ReopenSaved(const std::string& fileName, int64_t offset, const TFileIdentity& written,
                   const std::vector<TsdMadeStream>& made);
  // The saved size once the named streams hold the given sizes (a name not stored yet
  // is added), for a caller that knows what it is about to write.
  int64_t SavedSizeWith(const std::vector<std::pair<std::string, int64_t>>& sizes);
  // While SaveToStream copies the streams' bytes: the bytes done of all of them. It
  // runs inside the storage's operation and must not call the storage.
  std::function<void(int64_t done, int64_t total)> OnSaveProgress;

  bool StreamExists(const std::string& name);
  // Raises "Stream "<name>" not found in the storage". The target takes the stream's
  // size and is left at position 0.
  void ReadStream(const std::string& name, TStream& stream);
  // The byte count of a stream; raises "Stream "<name>" not found in the storage".
  int64_t StreamSize(const std::string& name);
  // All size bytes of the stream straight into buffer (size must be its StreamSize).
  void ReadStreamBytes(const std::string& name, void* buffer, int64_t size);
  // Up to capacity bytes from the stream's start into buffer; the count read. Raises as
  // ReadStream does for a stream that is not there.
  int64_t ReadStreamHead(const std::string& name, void* buffer, int64_t capacity);
  // Whether the stream's bytes hold text, found without reading them into memory.
  bool StreamContains(const std::string& name, std::string_view text);
  // The stream's bytes handed to visit in one piece: mapped where they lie in the file,
  // else read into a buffer of their size. Raises as ReadStream does.
  void VisitStreamBytes(const std::string& name, const std::function<void(std::string_view bytes)>& visit);
  // The stream's place in the file opened by OpenFile, while it is still there (not
  // written anew since): for a reader that looks into it without copying it out.
  std::optional<TsdStreamPlace> SourcePlace(const std::string& name);
  // The index of the container that lies in the source file at size bytes from offset
  // (the whole file for a size of -1), checked as OpenFile checks one; offsets are from
  // that container's start. For a storage kept inside another container: the one around
  // it. Read through the descriptor the streams are read from, so that it is that very
  // file whatever its name names now. Empty without a source file.
  std::vector<TsdIndexItem> ReadSourceIndex(int64_t offset, int64_t size);
  // size bytes of the source file from offset on (from the file's start), read as above;
  // raises EReadError "Stream read error" without a source file or past its end.
  void ReadSourceFile(int64_t offset, void* buffer, int64_t size);
  // ---- the source file, as another program may change it ------------------------------
  // Starts the source file's working copy (TsdSourceFile::StartCopy); nothing without a
  // source file. The handler set here is called, once per source file, when the copy's
  // thread or a read sees the file changed before the copy was complete: on that thread
  // or inside the read, so it must not call the storage. Setting it waits for a call
  // under way, so that after setting none, none comes.
  void StartWorkingCopy(const TWorkingCopyOptions& options);
  void SetOnSourceChanged(std::function<void()> handler);
  TWorkingCopyState WorkingCopyState();
  // The bytes the copy holds (from the source file's start) and the file's size.
  int64_t WorkingCopyBytes();
  int64_t SourceSize();
  void WaitForWorkingCopy();
  // The source file's name and identity as it was opened; nullopt without one.
  std::optional<TFileIdentity> SourceIdentity();
  // Whether the source file holds other bytes now than it was opened with.
  bool SourceChanged();
  // Whether the stream's bytes can be read as they were stored: held by the working
  // store or the copy, or in a source file that has not changed. False for a name that
  // is not there.
  bool StreamReadable(const std::string& name);

  // ---- bytes named by their stream's Id, for a reader that keeps where its own lie ------
  // The Id of the stream's bytes as they are now; 0 for a name that is not there.
  uint64_t StreamId(const std::string& name);
  // Whether the stream of that Id is still there and its bytes are held by a file of
  // this storage's own (its working store, or the working copy as far as it reached):
  // no other program's write can take them away.
  bool StreamHeld(uint64_t id);
  // size bytes from offset within the stream of that Id; raises EReadError when it is
  // gone (written anew, deleted) or the range passes its end.
  void ReadStreamRange(uint64_t id, int64_t offset, void* buffer, int64_t size);

  // Stores all of stream (from position 0) under name, exactly as name is written.
  void WriteStream(const std::string& name, TStream& stream);
  // Stores what write writes into the stream it is given, under name, for a writer
  // that does not know its size beforehand: the bytes go straight into the working
  // store, never through a buffer of their own. write must not call the storage. When
  // it fails, the stream keeps what it held.
  void WriteStreamWith(const std::string& name, const std::function<void(TStream& out)>& write);
  // Stores each (name, bytes) as WriteStream would one after the other (a later one of
  // the same name wins), with a single index write: a pasted blob of many small
  // streams costs in proportion to their number, not its square.
  void WriteStreams(const std::vector<std::pair<std::string, std::string>>& streams);
  void DeleteStream(const std::string& name);  // absent names are ignored
  // Raises when newName already belongs to another stream.
  void RenameStream(const std::string& oldName, const std::string& newName);
  // "TMP", seven digits and ext, not yet taken.
  std::string GetTempStreamName(const std::string& ext);
  // The next candidate of the same generator, not checked against the index: for a
  // caller that knows every taken name already.
  std::string RandomTempStreamName(const std::string& ext);
  static bool IsTempStreamName(const std::string& name);
  // Two names are one stream's when their keys are equal: letter case does not count,
  // in any script.
  static std::u32string StreamNameKey(const std::string& name);
  // Returns once no other thread is inside an operation.
  void WaitForIdle();

  // The source file's name while the working store is temporary, else the working file's.
  std::string Filename() const;
  void SetFilename(const std::string& value);
  bool AutoSave() const { return FAutoSave; }
  void SetAutoSave(bool value);
  int64_t MemoryCache() const { return FMemoryCache; }
  void SetMemoryCache(int64_t value);
  int StreamCount();
  std::string StreamNames(int index);  // "" outside 0..StreamCount-1

  // The generator behind GetTempStreamName; seeded from the system at creation.
  void SetRandomSeed(uint32_t seed);

  // For tests: every source file opened from now on is handed to wrap, whose stream
  // the storage then reads it through (a stream that counts what is read). Empty
  // undoes it.
  using TSourceWrapper = std::function<std::unique_ptr<TStream>(std::unique_ptr<TStream> file)>;
  static void SetSourceWrapper(TSourceWrapper wrap);

private:
  class TGuard;

  void Reset();
  void DoOpenFile(const std::string& fileName, int64_t offset = 0, int64_t size = -1);
  void DoOpenFileDirect(const std::string& fileName);
  void ReadStorageHeader(TStream& stream, bool isWorkingStore);
  void WriteStorageHeader(TStream& target, const std::vector<TsdMadeStream>& made = {});
  // The index as it is once the made streams are in it: each entry's name and size, and
  // the made stream that writes it (nullptr for one whose bytes are stored).
  std::vector<std::pair<TsdIndexItem, const TsdMadeStream*>> SavedEntries(const std::vector<TsdMadeStream>& made) const;
  void WriteIndex();
  void WriteMade(const TsdMadeStream& made, TStream& target, int64_t pos, const std::function<void(int64_t)>& progress);
  void DoReopenSaved(const std::string& fileName, int64_t offset, const TFileIdentity& written,
                     const std::vector<TsdMadeStream>& made);
  void ResizeCache(int64_t newSize);
  void MoveToTempFile();
  int64_t FindFreeSpace(int64_t size) const;
  int64_t IndexEstimate() const;
  int64_t DataEnd() const;
  int FindEntry(const std::string& name) const;
  void CopyBlock(int64_t from, int64_t to, int64_t count);
  void CopyData(TStream& from, int64_t fromPos, TStream& to, int64_t toPos, int64_t count,
                const std::function<void(int64_t done)>& progress = {});
  // The stream that holds item's bytes, and the file under it when it is a plain file.
  TStream& Holder(const TsdIndexItem& item);
  // The item's bytes handed to visit where they lie in a file of our own (the working
  // store's, or the working copy where it holds them), mapped; false (nothing visited)
  // when they lie in no such file or the mapping fails.
  bool VisitMapped(const TsdIndexItem& item, TStream& holder, const std::function<void(std::string_view)>& visit);
  void AttachSource();
  void DetachFile();

  mutable std::recursive_mutex FLock;
  mutable bool FBusy = false;
  std::atomic<bool> FAutoSave{false};
  std::atomic<int64_t> FMemoryCache{DefaultMemoryCache};
  std::unique_ptr<TStream> FWork;
  bool FWorkInMemory = true;
  std::string FWorkFileName;
  bool FTemporary = true;
  std::unique_ptr<TStream> FSource;  // a window on the source file (offsets from its start)
  TsdSourceFile* FSourceFile = nullptr;  // the file under that window (through a test's wrapper)
  std::optional<TWorkingCopyOptions> FCopyOptions;  // a working copy was started so
  std::mutex FSourceChangedLock;
  std::function<void()> FOnSourceChanged;
  std::string FSourceFileName;
  std::vector<TsdIndexItem> FIndex;
  std::vector<uint8_t> FBuffer;
  std::mt19937 FRandom;
  // Ids are drawn for the whole process: no two storages' streams share one.
  static uint64_t NewId();
  int FindId(uint64_t id) const;
};

// The first count bytes of a storage file (any number of them), checked as soon as they
// are there: the signature and the version raise what opening the storage raises, a
// negative index offset that it is damaged. Returns the index offset once the first 14
// bytes are there, -1 before.
int64_t CheckStorageHead(const uint8_t* head, size_t count);

// Takes a storage file as an inflater brings it, into a stream that spills. Its first
// bytes are checked before any more are inflated, and its index is followed as it goes
// by, so that a container that would end past cap is refused as soon as it says so and
// the inflation stops where the container ends: a small packed file that claims
// gigabytes costs its first bytes, not the cap. What is taken is left for
// TsdStorage::LoadFromStream to read as it reads any storage.
class TsdInflatedStorage : public TInflateSink {
public:
  explicit TsdInflatedStorage(int64_t cap) : FCap(cap) {}
  int64_t Room() override { return FNeed - FTaken; }
  void Take(const uint8_t* data, int64_t count) override;
  // The bytes taken, at position 0.
  std::unique_ptr<TSpillStream> Release();

private:
  void Need(int64_t position, int64_t more);
  void ParseIndex(const uint8_t* data, int64_t count);

  int64_t FCap;
  std::unique_ptr<TSpillStream> FData = std::make_unique<TSpillStream>();
  int64_t FTaken = 0;
  int64_t FNeed = 14;  // the least length the container has, as far as it has shown itself
  uint8_t FHead[14] = {};
  int64_t FIndexOffset = -1;
  int64_t FParsed = 0;        // the index is read up to here
  uint8_t FField[20] = {};    // the count or an entry's fixed part, as its bytes come
  int FFieldFill = 0;
  int64_t FEntriesLeft = -1;  // -1 until the count is read
  int64_t FNameLeft = 0;
  bool FIndexRead = false;
};

// The zlib stream at source's position inflated as a storage file (TsdInflatedStorage).
std::unique_ptr<TSpillStream> InflateStorage(TStream& source, int64_t cap);

}  // namespace orv
