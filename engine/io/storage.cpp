#include "engine/io/storage.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <locale.h>
#include <thread>
#include <unordered_map>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/handle_stream.h"
#include "platform/rtl/scope.h"
#include "platform/rtl/strings.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[4] = {'S', 'T', 'O', 'R'};
constexpr uint8_t kVersion = 1;
constexpr int64_t kSavedIndexOffset = 82;
constexpr int64_t kWorkingIndexOffset = 14;
constexpr int64_t kEntryFixedSize = 20;  // Int64 offset, Int64 size, Int32 name length
constexpr char kCreatorNote[] = "Orvelle storage: named byte streams behind one index, v1 layout";
static_assert(sizeof(kCreatorNote) - 1 == 63, "the creator note is 63 characters");

const char* const kNotStorage = "File is not a storage file";
const char* const kDamaged = "Storage file is damaged (its index points outside the file)";
const char* const kMadeSizeChanged = "A stream changed its size while it was being saved";
const char* const kTooLarge = "Storage is larger than 2 GiB, which is not supported";

void PutInt32(std::vector<uint8_t>& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void PutInt64(std::vector<uint8_t>& out, int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Runs a write into the working store. When that store is a temporary file, its failure
// names the temporary folder: the file goes with the storage, the folder is what is full.
template <class Write>
void IntoWork(bool temporaryFile, const std::string& workFileName, Write&& write) {
  if (!temporaryFile) return write();
  try {
    write();
  } catch (const EWriteError& e) {
    RaiseTempWriteError(std::filesystem::path(workFileName).parent_path().string(), e);
  }
}

int64_t GetInt(const uint8_t* p, int bytes) {
  uint64_t u = 0;
  for (int i = bytes - 1; i >= 0; --i) u = u << 8 | p[i];
  if (bytes == 4) return static_cast<int32_t>(static_cast<uint32_t>(u));
  return static_cast<int64_t>(u);
}

void PutEntry(std::vector<uint8_t>& out, const TsdIndexItem& item, int64_t offset) {
  PutInt64(out, offset);
  PutInt64(out, item.Size);
  PutInt32(out, static_cast<int32_t>(item.Name.size()));
  out.insert(out.end(), item.Name.begin(), item.Name.end());
}

// Case-insensitive over all of Unicode, as names in other scripts may differ in case.
locale_t FoldLocale() {
  static const locale_t loc = [] {
    locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

std::u32string FoldCase(const std::string& s) {
  const std::u16string w = Utf8ToUtf16(s);
  std::u32string out;
  out.reserve(w.size());
  const locale_t loc = FoldLocale();
  for (size_t i = 0; i < w.size(); ++i) {
    char32_t c = w[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    }
    if (loc) c = static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), loc));
    out.push_back(c);
  }
  return out;
}

bool IsAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool SameName(const std::string& a, const std::string& b) {
  if (IsAscii(a) && IsAscii(b)) return SameText(a, b);
  return FoldCase(a) == FoldCase(b);
}

// Two names of one file: the same file when both exist, else the same normal path.
// Letter case counts, as it does on this system's file systems.
bool SamePath(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    const bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;
}

// Opens a file of the user's and takes an advisory lock on it, so that two storages
// (in this or another instance) cannot write a file another one reads.
std::unique_ptr<THandleStream> OpenLocked(const std::string& fileName, int flags, int lockKind) {
  const int fd = ::open(fileName.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    const std::string reason = std::strerror(errno);
    if (flags & O_CREAT) throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
  }
  auto stream = std::make_unique<THandleStream>(fd, fileName);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode))
    throw EFOpenError("Cannot open file \"" + fileName + "\". It is not a regular file");
  if (::flock(fd, lockKind | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    throw EFOpenError("Cannot open file \"" + fileName + "\". It is in use by another storage");
  return stream;
}

// A read-only view of length bytes of a file from base on: a storage kept inside
// another one reads its index and streams where they lie, with its own offsets.
class TSourceWindow : public TStreamWindow {
public:
  TSourceWindow(std::unique_ptr<TStream> file, int64_t base, int64_t length)
      : TStreamWindow(*file, base, length), FFile(std::move(file)) {}

  // The source file under the window; nullptr when it is read through another stream
  // (a test's wrapper), which then sees every byte.
  TsdSourceFile* File() const { return dynamic_cast<TsdSourceFile*>(FFile.get()); }
  int64_t Base() const { return Offset(); }

private:
  std::unique_ptr<TStream> FFile;
};

// Whether count bytes at p hold text.
bool HoldsText(const char* p, size_t count, std::string_view text) {
  if (text.empty()) return true;
  const char* const end = p + count;
  while (size_t(end - p) >= text.size()) {
    const void* hit = std::memchr(p, text[0], size_t(end - p) - text.size() + 1);
    if (!hit) return false;
    p = static_cast<const char*>(hit);
    if (std::memcmp(p, text.data(), text.size()) == 0) return true;
    ++p;
  }
  return false;
}

std::mutex gSourceWrapperLock;
TsdStorage::TSourceWrapper gSourceWrapper;

}  // namespace

void TsdStorage::SetSourceWrapper(TSourceWrapper wrap) {
  std::lock_guard<std::mutex> lock(gSourceWrapperLock);
  gSourceWrapper = std::move(wrap);
}

// Every operation runs under the lock. A call made from inside a running operation
// of the same thread (a stream's callback re-entering the storage) is refused, since
// the storage is then halfway through changing its index.
class TsdStorage::TGuard {
public:
  explicit TGuard(const TsdStorage& s) : FLock(s.FLock), FBusy(Enter(s), true) {}

private:
  static bool& Enter(const TsdStorage& s) {
    if (s.FBusy) throw Exception("Warning: recursive call to sdStorage from event");
    return s.FBusy;
  }

  std::lock_guard<std::recursive_mutex> FLock;  // taken first, given back last
  TRestore<bool> FBusy;
};

TsdStorage::TsdStorage() : FBuffer(static_cast<size_t>(CopyBufferSize)), FRandom(std::random_device{}()) {
  Reset();
}

TsdStorage::~TsdStorage() {
  try {
    Reset();
  } catch (...) {
  }
}

void TsdStorage::SetRandomSeed(uint32_t seed) {
  TGuard guard(*this);
  FRandom.seed(seed);
}

// ---- state --------------------------------------------------------------------

void TsdStorage::Reset() {
  FWork.reset();
  if (FTemporary && !FWorkFileName.empty() && LowerCase(FWorkFileName).find(".tmp") != std::string::npos)
    ::unlink(FWorkFileName.c_str());
  FWorkFileName.clear();
  FTemporary = true;
  FSource.reset();
  FSourceFile = nullptr;
  FCopyOptions.reset();
  FSourceFileName.clear();
  FIndex.clear();
  FWork = std::make_unique<TMemoryStream>();
  FWorkInMemory = true;
  // The working store is a storage file of its own from the first byte on.
  const uint8_t header[6] = {'S', 'T', 'O', 'R', kVersion, 1};
  FWork->WriteBuffer(header, 6);
}

void TsdStorage::Clear() {
  TGuard guard(*this);
  Reset();
}

std::string TsdStorage::Filename() const {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FTemporary ? FSourceFileName : FWorkFileName;
}

void TsdStorage::SetFilename(const std::string& value) {
  TGuard guard(*this);
  if (value == (FTemporary ? FSourceFileName : FWorkFileName)) return;
  if (FAutoSave)
    DoOpenFileDirect(value);
  else
    DoOpenFile(value);
}

void TsdStorage::SetAutoSave(bool value) {
  TGuard guard(*this);
  if (value == FAutoSave) return;
  const std::string name = FTemporary ? FSourceFileName : FWorkFileName;
  FAutoSave = value;
  if (name.empty()) return;
  if (value)
    DoOpenFileDirect(name);
  else
    DoOpenFile(name);
}

void TsdStorage::SetMemoryCache(int64_t value) {
  TGuard guard(*this);
  if (value == FMemoryCache) return;
  FMemoryCache = value;
  ResizeCache(DataEnd());
  WriteIndex();
}

int TsdStorage::StreamCount() {
  TGuard guard(*this);
  return static_cast<int>(FIndex.size());
}

std::string TsdStorage::StreamNames(int index) {
  TGuard guard(*this);
  if (index < 0 || index >= static_cast<int>(FIndex.size())) return {};
  return FIndex[static_cast<size_t>(index)].Name;
}

void TsdStorage::WaitForIdle() { TGuard guard(*this); }

// ---- opening --------------------------------------------------------------------

void TsdStorage::LoadFromFile(const std::string& fileName) {
  TGuard guard(*this);
  Reset();
  std::error_code ec;
  if (!fs::exists(fileName, ec)) return;
  TScopeFailure reset([this] { Reset(); });
  TFileStream file(fileName, fmOpenRead);
  const int64_t size = file.Size();
  if (size > MaxStorageSize) throw EReadError(kTooLarge);
  ResizeCache(size);
  CopyData(file, 0, *FWork, 0, size);
  ReadStorageHeader(*FWork, true);
}

void TsdStorage::LoadFromStream(TStream& stream) {
  TGuard guard(*this);
  Reset();
  TScopeFailure reset([this] { Reset(); });
  const int64_t size = stream.Size();
  if (size > MaxStorageSize) throw EReadError(kTooLarge);
  ResizeCache(size);
  CopyData(stream, 0, *FWork, 0, size);
  ReadStorageHeader(*FWork, true);
}

void TsdStorage::OpenFile(const std::string& fileName) {
  TGuard guard(*this);
  DoOpenFile(fileName);
}

void TsdStorage::OpenFile(const std::string& fileName, int64_t offset, int64_t size) {
  TGuard guard(*this);
  if (size < 0) throw EReadError(kDamaged);
  DoOpenFile(fileName, offset, size);
}

void TsdStorage::DoOpenFile(const std::string& fileName, int64_t offset, int64_t size) {
  Reset();
  std::error_code ec;
  if (fileName.empty() || !fs::exists(fileName, ec)) return;
  TScopeFailure reset([this] { Reset(); });
  auto file = std::make_unique<TsdSourceFile>(fileName);
  const int64_t fileLength = file->Size();
  const int64_t length = size < 0 ? fileLength - offset : size;
  if (offset < 0 || length < 0 || offset > fileLength || length > fileLength - offset) throw EReadError(kDamaged);
  TsdSourceFile* sourceFile = file.get();
  std::unique_ptr<TStream> source = std::move(file);
  {
    std::lock_guard<std::mutex> lock(gSourceWrapperLock);
    if (gSourceWrapper) source = gSourceWrapper(std::move(source));
  }
  FSource = std::make_unique<TSourceWindow>(std::move(source), offset, length);
  FSourceFile = sourceFile;
  FSourceFileName = fileName;
  ReadStorageHeader(*FSource, false);
  WriteIndex();
}

// ---- the source file ----------------------------------------------------------------

void TsdStorage::AttachSource() {
  if (!FSourceFile || !FCopyOptions) return;
  FSourceFile->OnChanged = [this] {
    std::lock_guard<std::mutex> lock(FSourceChangedLock);
    if (FOnSourceChanged) FOnSourceChanged();
  };
  FSourceFile->StartCopy(*FCopyOptions);
}

void TsdStorage::SetOnSourceChanged(std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(FSourceChangedLock);
  FOnSourceChanged = std::move(handler);
}

void TsdStorage::StartWorkingCopy(const TWorkingCopyOptions& options) {
  TGuard guard(*this);
  if (!FSourceFile || FCopyOptions) return;
  FCopyOptions = options;
  AttachSource();
}

TWorkingCopyState TsdStorage::WorkingCopyState() {
  TGuard guard(*this);
  return FSourceFile ? FSourceFile->CopyState() : TWorkingCopyState::wcNone;
}

int64_t TsdStorage::WorkingCopyBytes() {
  TGuard guard(*this);
  return FSourceFile ? FSourceFile->Copied() : 0;
}

int64_t TsdStorage::SourceSize() {
  TGuard guard(*this);
  return FSourceFile ? FSourceFile->Identity().Size : 0;
}

void TsdStorage::WaitForWorkingCopy() {
  TsdSourceFile* file = nullptr;
  {
    TGuard guard(*this);
    file = FSourceFile;
  }
  if (file) file->WaitForCopy();
}

std::optional<TFileIdentity> TsdStorage::SourceIdentity() {
  TGuard guard(*this);
  if (!FSourceFile) return std::nullopt;
  return FSourceFile->Identity();
}

bool TsdStorage::SourceChanged() {
  TGuard guard(*this);
  return FSourceFile && FSourceFile->Changed();
}

bool TsdStorage::StreamReadable(const std::string& name) {
  TGuard guard(*this);
  const int i = FindEntry(name);
  if (i < 0) return false;
  const TsdIndexItem& item = FIndex[size_t(i)];
  if (!item.InSource || item.Size == 0) return true;
  if (!FSourceFile) return true;  // read through a test's stream, which knows no change
  return FSourceFile->Holds(static_cast<TSourceWindow&>(*FSource).Base() + item.Offset, item.Size);
}

uint64_t TsdStorage::NewId() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

int TsdStorage::FindId(uint64_t id) const {
  if (id == 0) return -1;
  for (size_t i = 0; i < FIndex.size(); ++i)
    if (FIndex[i].Id == id) return int(i);
  return -1;
}

uint64_t TsdStorage::StreamId(const std::string& name) {
  TGuard guard(*this);
  const int i = FindEntry(name);
  return i < 0 ? 0 : FIndex[size_t(i)].Id;
}

bool TsdStorage::StreamHeld(uint64_t id) {
  TGuard guard(*this);
  const int i = FindId(id);
  if (i < 0) return false;
  const TsdIndexItem& item = FIndex[size_t(i)];
  if (!item.InSource) return true;
  if (!FSourceFile) return false;
  return static_cast<TSourceWindow&>(*FSource).Base() + item.Offset + item.Size <= FSourceFile->Copied();
}

void TsdStorage::ReadStreamRange(uint64_t id, int64_t offset, void* buffer, int64_t size) {
  TGuard guard(*this);
  const int i = FindId(id);
  if (i < 0) throw EReadError("Stream read error: the stream was written anew");
  const TsdIndexItem& item = FIndex[size_t(i)];
  if (offset < 0 || size < 0 || offset > item.Size || size > item.Size - offset) throw EReadError("Stream read error");
  if (size == 0) return;
  TStream& holder = Holder(item);
  holder.SetPosition(item.Offset + offset);
  holder.ReadBuffer(buffer, size);
}

void TsdStorage::OpenFileDirect(const std::string& fileName) {
  TGuard guard(*this);
  DoOpenFileDirect(fileName);
}

void TsdStorage::DoOpenFileDirect(const std::string& fileName) {
  Reset();
  if (fileName.empty()) return;
  TScopeFailure reset([this] { Reset(); });
  std::error_code ec;
  const bool exists = fs::exists(fileName, ec);
  auto file = OpenLocked(fileName, exists ? O_RDWR : O_RDWR | O_CREAT | O_EXCL, LOCK_EX);
  FTemporary = false;
  FWorkFileName = fileName;
  FWork = std::move(file);
  FWorkInMemory = false;
  if (exists) {
    ReadStorageHeader(*FWork, true);
  } else {
    const uint8_t header[6] = {'S', 'T', 'O', 'R', kVersion, 1};
    FWork->SetPosition(0);
    FWork->WriteBuffer(header, 6);
    WriteIndex();
  }
}

int64_t CheckStorageHead(const uint8_t* head, size_t count) {
  if (std::memcmp(head, kMagic, std::min<size_t>(count, 4)) != 0) throw EReadError(kNotStorage);
  if (count > 4 && head[4] > kVersion) throw EReadError("File is wrong (future) version");
  if (count < 14) return -1;
  const int64_t indexOffset = GetInt(head + 6, 8);
  if (indexOffset < 0) throw EReadError(kDamaged);
  return indexOffset;
}

// Checks every number of the index against the stream's length in 64 bits before it
// is used, so a damaged file is refused without reading or allocating past its end.
void TsdStorage::ReadStorageHeader(TStream& stream, bool isWorkingStore) {
  const int64_t length = stream.Size();
  if (length > MaxStorageSize) throw EReadError(kTooLarge);
  uint8_t head[14];
  const size_t got = static_cast<size_t>(std::clamp<int64_t>(length, 0, 14));
  stream.SetPosition(0);
  stream.ReadBuffer(head, static_cast<int64_t>(got));
  // The version is judged once both of its bytes are there.
  const int64_t indexOffset = CheckStorageHead(head, got < 6 ? std::min<size_t>(got, 4) : got);
  if (got < 14) throw EReadError(kNotStorage);
  if (indexOffset > length - 4) throw EReadError(kDamaged);
  uint8_t countBytes[4];
  stream.SetPosition(indexOffset);
  stream.ReadBuffer(countBytes, 4);
  const int64_t count = GetInt(countBytes, 4);
  int64_t left = length - indexOffset - 4;
  if (count < 0 || count > left / kEntryFixedSize) throw EReadError(kDamaged);

  std::vector<TsdIndexItem> index(static_cast<size_t>(count));
  for (auto& item : index) {
    uint8_t fixed[kEntryFixedSize];
    if (left < kEntryFixedSize) throw EReadError(kDamaged);
    stream.ReadBuffer(fixed, kEntryFixedSize);
    left -= kEntryFixedSize;
    item.Offset = GetInt(fixed, 8);
    item.Size = GetInt(fixed + 8, 8);
    const int64_t nameLength = GetInt(fixed + 16, 4);
    if (nameLength < 0 || nameLength > left) throw EReadError(kDamaged);
    item.Name.resize(static_cast<size_t>(nameLength));
    stream.ReadBuffer(item.Name.data(), nameLength);
    left -= nameLength;
    if (item.Size < 0) throw EReadError(kDamaged);
    if (item.Size == 0) {
      item.Offset = 0;  // an empty stream takes no room, wherever the file said it was
    } else if (item.Offset < kWorkingIndexOffset || item.Offset > length || item.Size > length - item.Offset) {
      throw EReadError(kDamaged);
    }
    item.InSource = !isWorkingStore;
    item.Id = NewId();
  }
  if (isWorkingStore) {
    // Blocks that overlap would overwrite each other once one of them is rewritten.
    std::vector<const TsdIndexItem*> blocks;
    for (const auto& item : index)
      if (item.Size > 0) blocks.push_back(&item);
    std::sort(blocks.begin(), blocks.end(), [](auto* a, auto* b) { return a->Offset < b->Offset; });
    for (size_t i = 1; i < blocks.size(); ++i)
      if (blocks[i]->Offset < blocks[i - 1]->Offset + blocks[i - 1]->Size) throw EReadError(kDamaged);
  }
  FIndex = std::move(index);
}

// ---- saving -----------------------------------------------------------------------

void TsdStorage::SaveToFile(const std::string& fileName) {
  TGuard guard(*this);
  if (!FWorkFileName.empty() && SamePath(fileName, FWorkFileName)) return;
  if (FSource && SamePath(fileName, FSourceFileName)) DetachFile();

  fs::path target(fileName);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  std::unique_ptr<THandleStream> temp;
  try {
    temp = CreateTempFileStream(folder, "." + target.filename().string() + ".", ".tmp");
  } catch (const Exception& e) {
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + e.what());
  }
  const std::string tempName = temp->FileName();
  {
    TScopeFailure discard([&] {
      temp.reset();
      ::unlink(tempName.c_str());
    });
    try {
      WriteStorageHeader(*temp);
      struct stat st {};
      const mode_t mode = ::stat(fileName.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
      ::fchmod(temp->Handle(), mode);
      temp->Flush();
      temp->Close();
      if (::rename(tempName.c_str(), fileName.c_str()) != 0)
        throw EWriteError("Cannot write file \"" + fileName + "\". " + std::strerror(errno));
    } catch (const Exception& e) {
      throw WriteFailure(fileName, e);
    }
  }
  // The new name in the folder reaches the disk too; a failure here loses nothing.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void TsdStorage::SaveToStream(TStream& stream) {
  TGuard guard(*this);
  WriteStorageHeader(stream);
}

void TsdStorage::SaveToStream(TStream& stream, const std::vector<TsdMadeStream>& made) {
  TGuard guard(*this);
  WriteStorageHeader(stream, made);
}

std::vector<std::pair<TsdIndexItem, const TsdMadeStream*>> TsdStorage::SavedEntries(
    const std::vector<TsdMadeStream>& made) const {
  std::vector<std::pair<TsdIndexItem, const TsdMadeStream*>> entries;
  entries.reserve(FIndex.size() + made.size());
  for (const TsdIndexItem& item : FIndex) entries.emplace_back(item, nullptr);
  const size_t stored = entries.size();
  for (const TsdMadeStream& stream : made) {
    const std::u32string key = StreamNameKey(stream.Name);
    auto same = [&key](const auto& entry) { return StreamNameKey(entry.first.Name) == key; };
    auto hit = std::find_if(entries.begin(), entries.end(), same);
    if (hit == entries.end()) {
      entries.emplace_back(TsdIndexItem{stream.Name, false, 0, stream.Size}, &stream);
      continue;
    }
    // A stored name keeps its letter case, as WriteStream keeps the one it is given.
    if (hit - entries.begin() < std::ptrdiff_t(stored)) hit->first.Name = stream.Name;
    hit->first.InSource = false;
    hit->first.Offset = 0;
    hit->first.Size = stream.Size;
    hit->second = &stream;
  }
  return entries;
}

int64_t TsdStorage::SavedSize() { return SavedSizeWith({}); }

int64_t TsdStorage::SavedSizeWith(const std::vector<std::pair<std::string, int64_t>>& sizes) {
  TGuard guard(*this);
  std::vector<int64_t> size(FIndex.size());
  for (size_t i = 0; i < FIndex.size(); ++i) size[i] = FIndex[i].Size;
  int64_t total = kSavedIndexOffset + 4;
  for (const auto& [name, bytes] : sizes) {
    const int i = FindEntry(name);
    if (i >= 0)
      size[size_t(i)] = bytes;
    else
      total += kEntryFixedSize + int64_t(name.size()) + bytes;
  }
  for (size_t i = 0; i < FIndex.size(); ++i) total += kEntryFixedSize + int64_t(FIndex[i].Name.size()) + size[i];
  return total;
}

std::vector<uint8_t> TsdStorage::SavedHead(const std::vector<std::pair<std::string, int64_t>>& streams) {
  int64_t offset = kSavedIndexOffset + 4;
  for (const auto& [name, size] : streams) offset += kEntryFixedSize + static_cast<int64_t>(name.size());
  int64_t end = offset;
  for (const auto& [name, size] : streams) end += size;
  if (end > MaxStorageSize) throw EStorageTooLarge(kTooLarge, end);

  std::vector<uint8_t> head(kMagic, kMagic + 4);
  head.push_back(kVersion);
  head.push_back(1);
  PutInt64(head, kSavedIndexOffset);
  head.push_back('\r');
  head.push_back('\n');
  head.insert(head.end(), kCreatorNote, kCreatorNote + 63);
  head.push_back('\r');
  head.push_back('\n');
  head.push_back(0);
  PutInt32(head, static_cast<int32_t>(streams.size()));
  for (const auto& [name, size] : streams) {
    TsdIndexItem item;
    item.Name = name;
    item.Size = size;
    PutEntry(head, item, offset);
    offset += size;
  }
  return head;
}

// The saved layout: index at 82, the streams after it with no gaps, in index order.
void TsdStorage::WriteStorageHeader(TStream& target, const std::vector<TsdMadeStream>& made) {
  const int64_t base = target.Position();
  const auto entries = SavedEntries(made);
  std::vector<std::pair<std::string, int64_t>> streams;
  int64_t data = 0;
  for (const auto& [item, maker] : entries) {
    streams.emplace_back(item.Name, item.Size);
    data += item.Size;
  }
  const std::vector<uint8_t> head = SavedHead(streams);
  target.SetPosition(base);
  target.WriteBuffer(head.data(), static_cast<int64_t>(head.size()));
  int64_t pos = base + static_cast<int64_t>(head.size());
  int64_t done = 0;
  std::function<void(int64_t)> progress;
  for (const auto& [item, maker] : entries) {
    if (OnSaveProgress) progress = [&](int64_t n) { OnSaveProgress(done + n, data); };
    if (maker) {
      WriteMade(*maker, target, pos, progress);
    } else {
      CopyData(Holder(item), item.Offset, target, pos, item.Size, progress);
    }
    pos += item.Size;
    done += item.Size;
    if (OnSaveProgress) OnSaveProgress(done, data);
  }
}

// A made stream written at pos of target, held to its size. The storage is not busy
// meanwhile, so that the writer may read from it (the index is not changed by reads).
void TsdStorage::WriteMade(const TsdMadeStream& made, TStream& target, int64_t pos,
                           const std::function<void(int64_t)>& progress) {
  class TBounded : public TStream {
  public:
    TBounded(TStream& target, int64_t size, const std::function<void(int64_t)>& progress)
        : FTarget(target), FSize(size), FProgress(progress) {}
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* buffer, int64_t count) override {
      if (count <= 0) return 0;
      if (count > FSize - FWritten) throw EWriteError(kMadeSizeChanged);
      FTarget.WriteBuffer(buffer, count);
      FWritten += count;
      if (FProgress && (FWritten - FReported >= (int64_t(16) << 20) || FWritten == FSize)) {
        FProgress(FWritten);
        FReported = FWritten;
      }
      return count;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
      if (origin == soCurrent && offset == 0) return FWritten;
      throw EStreamError("Stream seek error");
    }
    int64_t Size() override { return FWritten; }

  private:
    TStream& FTarget;
    const int64_t FSize;
    const std::function<void(int64_t)>& FProgress;
    int64_t FWritten = 0, FReported = 0;
  } out(target, made.Size, progress);
  target.SetPosition(pos);
  {
    TRestore<bool> idle(FBusy, false);
    made.Write(out);
  }
  if (out.Size() != made.Size) throw EWriteError(kMadeSizeChanged);
}

void TsdStorage::ReopenSaved(const std::string& fileName, int64_t offset, const TFileIdentity& written) {
  ReopenSaved(fileName, offset, written, {});
}

void TsdStorage::ReopenSaved(const std::string& fileName, int64_t offset, const TFileIdentity& written,
                             const std::vector<TsdMadeStream>& made) {
  try {
    TGuard guard(*this);
    DoReopenSaved(fileName, offset, written, made);
  } catch (...) {
    // The made streams are nowhere else: they go into the working store, so that the
    // storage goes on from the old file holding all it saved.
    for (const TsdMadeStream& stream : made) {
      bool held = true;
      try {
        WriteStreamWith(stream.Name, stream.Write);
      } catch (const std::exception&) {
        held = false;
      }
      if (stream.Kept) stream.Kept(held);
    }
    throw;
  }
  for (const TsdMadeStream& stream : made)
    if (stream.Kept) stream.Kept(true);
}

void TsdStorage::DoReopenSaved(const std::string& fileName, int64_t offset, const TFileIdentity& written,
                               const std::vector<TsdMadeStream>& made) {
  const auto entries = SavedEntries(made);
  // Read into a storage of its own first: when the file does not open as what was
  // saved, this one keeps its source and working store as they are.
  int64_t size = kSavedIndexOffset + 4;
  for (const auto& [item, maker] : entries) size += kEntryFixedSize + int64_t(item.Name.size()) + item.Size;
  TsdStorage saved;
  saved.OpenFile(fileName, offset, size);
  // The very file written, not one another program put under its name meanwhile.
  if (!saved.FSourceFile || !(saved.FSourceFile->Identity() == written))
    throw EReadError("The saved file \"" + fileName + "\" was replaced by another program");
  bool same = saved.FIndex.size() == entries.size();
  for (size_t i = 0; same && i < entries.size(); ++i)
    same = saved.FIndex[i].Name == entries[i].first.Name && saved.FIndex[i].Size == entries[i].first.Size;
  if (!same) throw EReadError("The saved file does not hold what was saved");
  // The old file, replaced by the new one, is gone from its folder: closing it gives
  // its blocks back, which for a large file takes longer than the rest of this, and
  // no one need wait for it.
  if (FSourceFile) FSourceFile->StopCopy();
  if (FSource) std::thread([old = std::move(FSource)]() mutable { old.reset(); }).detach();
  std::optional<TWorkingCopyOptions> copy = FCopyOptions;
  Reset();
  FSource = std::move(saved.FSource);
  FSourceFile = std::exchange(saved.FSourceFile, nullptr);
  FSourceFileName = std::move(saved.FSourceFileName);
  FIndex = std::move(saved.FIndex);
  // What was stored keeps its Id (the same bytes, in the new file); what was made is new.
  for (size_t i = 0; i < FIndex.size(); ++i) FIndex[i].Id = entries[i].second ? NewId() : entries[i].first.Id;
  saved.FSourceFileName.clear();
  WriteIndex();
  FCopyOptions = copy;
  AttachSource();
}

// The working layout: index at 14 with the working-store entries only. Blocks that
// the index would grow into are moved out of its way first.
void TsdStorage::WriteIndex() {
  const int64_t limit = IndexEstimate() + 6;
  // In offset order, each block the index reaches goes after the end of the data: one
  // sort, however many blocks move.
  std::vector<TsdIndexItem*> inTheWay;
  for (auto& item : FIndex)
    if (!item.InSource && item.Size > 0 && item.Offset > 0 && item.Offset < limit) inTheWay.push_back(&item);
  if (!inTheWay.empty()) {
    std::sort(inTheWay.begin(), inTheWay.end(), [](auto* a, auto* b) { return a->Offset < b->Offset; });
    int64_t end = std::max(DataEnd(), limit);
    for (TsdIndexItem* item : inTheWay) {
      if (end > MaxStorageSize - item->Size) throw EWriteError(kTooLarge);
      if (end + item->Size > FWork->Size()) ResizeCache(end + item->Size);
      CopyBlock(item->Offset, end, item->Size);
      item->Offset = end;
      end += item->Size;
    }
  }
  std::vector<uint8_t> out;
  PutInt64(out, kWorkingIndexOffset);
  int32_t count = 0;
  for (const auto& item : FIndex) count += item.InSource ? 0 : 1;
  PutInt32(out, count);
  for (const auto& item : FIndex)
    if (!item.InSource) PutEntry(out, item, item.Offset);
  FWork->SetPosition(6);
  FWork->WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

// ---- streams ----------------------------------------------------------------------

int TsdStorage::FindEntry(const std::string& name) const {
  for (size_t i = 0; i < FIndex.size(); ++i)
    if (SameName(FIndex[i].Name, name)) return static_cast<int>(i);
  return -1;
}

bool TsdStorage::StreamExists(const std::string& name) {
  TGuard guard(*this);
  return FindEntry(name) >= 0;
}

std::vector<TsdIndexItem> TsdStorage::ReadSourceIndex(int64_t offset, int64_t size) {
  TGuard guard(*this);
  if (!FSource) return {};
  TStream& file = static_cast<TSourceWindow&>(*FSource).Source();
  const int64_t length = file.Size();
  if (size < 0) size = length - offset;
  if (offset < 0 || size < 0 || offset > length || size > length - offset) throw EReadError(kDamaged);
  TStreamWindow window(file, offset, size);
  TsdStorage probe;
  probe.ReadStorageHeader(window, false);
  return std::move(probe.FIndex);
}

void TsdStorage::ReadSourceFile(int64_t offset, void* buffer, int64_t size) {
  TGuard guard(*this);
  if (!FSource) throw EReadError("Stream read error");
  TStream& file = static_cast<TSourceWindow&>(*FSource).Source();
  if (offset < 0 || size < 0 || offset > file.Size() - size) throw EReadError("Stream read error");
  file.SetPosition(offset);
  file.ReadBuffer(buffer, size);
}

void TsdStorage::ReadStream(const std::string& name, TStream& stream) {
  TGuard guard(*this);
  const int i = FindEntry(name);
  if (i < 0) throw Exception("Stream \"" + name + "\" not found in the storage");
  const TsdIndexItem item = FIndex[static_cast<size_t>(i)];
  // Emptied and filled: the target grows by what is written, never cleared first.
  stream.SetSize(0);
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) memory->Reserve(item.Size);
  CopyData(Holder(item), item.Offset, stream, 0, item.Size);
  stream.SetPosition(0);
}

int64_t TsdStorage::StreamSize(const std::string& name) {
  TGuard guard(*this);
  const int i = FindEntry(name);
  if (i < 0) throw Exception("Stream \"" + name + "\" not found in the storage");
  return FIndex[static_cast<size_t>(i)].Size;
}

void TsdStorage::ReadStreamBytes(const std::string& name, void* buffer, int64_t size) {
  TGuard guard(*this);
  const int i = FindEntry(name);
  if (i < 0) throw Exception("Stream \"" + name + "\" not found in the storage");
  const TsdIndexItem& item = FIndex[static_cast<size_t>(i)];
  if (item.Size != size) throw EReadError("Stream read error");
  if (size == 0) return;
  TStream& holder = Holder(item);
  holder.SetPosition(item.Offset);
  holder.ReadBuffer(buffer, size);
}

int64_t TsdStorage::ReadStreamHead(const std::string& name, void* buffer, int64_t capacity) {
  TGuard guard(*this);
  const int i = FindEntry(name);
  if (i < 0) throw Exception("Stream \"" + name + "\" not found in the storage");
  const TsdIndexItem& item = FIndex[static_cast<size_t>(i)];
  const int64_t count = std::min(item.Size, capacity);
  if (count <= 0) return 0;
  TStream& holder = Holder(item);
  holder.SetPosition(item.Offset);
  holder.ReadBuffer(buffer, count);
  return count;
}

bool TsdStorage::VisitMapped(const TsdIndexItem& item, TStream& holder,
                             const std::function<void(std::string_view)>& visit) {
  // Only a file of our own is mapped: the user's file may be cut short by another
  // program while it is mapped, and a read of a page gone past its end is SIGBUS.
  int64_t base = 0;
  const THandleStream* file = nullptr;
  if (auto* window = dynamic_cast<TSourceWindow*>(&holder)) {
    TsdSourceFile* source = window->File();
    base = window->Base();
    if (source && base + item.Offset + item.Size <= source->Copied()) file = source->CopyFile();
  } else if (&holder == FWork.get() && !FWorkInMemory && FTemporary) {
    file = dynamic_cast<const THandleStream*>(&holder);
  }
  if (!file) return false;
  const int64_t page = std::max<long>(::sysconf(_SC_PAGESIZE), 4096);
  const int64_t from = base + item.Offset, start = from / page * page;
  const size_t length = size_t(from + item.Size - start);
  void* map = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, file->Handle(), start);
  if (map == MAP_FAILED) return false;
  TScopeExit unmap([&] { ::munmap(map, length); });
  ::madvise(map, length, MADV_SEQUENTIAL);
  visit(std::string_view(static_cast<const char*>(map) + (from - start), size_t(item.Size)));
  return true;
}

bool TsdStorage::StreamContains(const std::string& name, std::string_view text) {
  TGuard guard(*this);
  const int i = FindEntry(name);
  if (i < 0) return false;
  const TsdIndexItem& item = FIndex[static_cast<size_t>(i)];
  if (item.Size < int64_t(text.size())) return false;
  TStream& holder = Holder(item);
  // Searched in the file's pages where they are: nothing is copied, and the text
  // between the tags is passed over as fast as memory is read.
  bool found = false;
  if (VisitMapped(item, holder, [&](std::string_view bytes) { found = HoldsText(bytes.data(), bytes.size(), text); }))
    return found;
  // Through a buffer, each piece overlapping the last by the text's length.
  std::vector<char> piece(size_t(1) << 20);
  const size_t overlap = text.empty() ? 0 : text.size() - 1;
  size_t held = 0;
  for (int64_t left = item.Size, at = item.Offset; left > 0;) {
    const size_t n = size_t(std::min<int64_t>(left, int64_t(piece.size() - held)));
    holder.SetPosition(at);
    holder.ReadBuffer(piece.data() + held, int64_t(n));
    if (HoldsText(piece.data(), held + n, text)) return true;
    at += int64_t(n);
    left -= int64_t(n);
    const size_t keep = std::min(overlap, held + n);
    std::memmove(piece.data(), piece.data() + held + n - keep, keep);
    held = keep;
  }
  return false;
}

void TsdStorage::VisitStreamBytes(const std::string& name, const std::function<void(std::string_view)>& visit) {
  TGuard guard(*this);
  const int i = FindEntry(name);
  if (i < 0) throw Exception("Stream \"" + name + "\" not found in the storage");
  const TsdIndexItem& item = FIndex[static_cast<size_t>(i)];
  if (item.Size == 0) return visit({});
  TStream& holder = Holder(item);
  if (VisitMapped(item, holder, visit)) return;
  std::string bytes(size_t(item.Size), '\0');
  holder.SetPosition(item.Offset);
  holder.ReadBuffer(bytes.data(), item.Size);
  visit(bytes);
}

std::optional<TsdStreamPlace> TsdStorage::SourcePlace(const std::string& name) {
  TGuard guard(*this);
  const int i = FindEntry(name);
  if (i < 0 || !FIndex[size_t(i)].InSource) return std::nullopt;
  const TsdIndexItem& item = FIndex[size_t(i)];
  return TsdStreamPlace{static_cast<TSourceWindow&>(*FSource).Base() + item.Offset, item.Size};
}

void TsdStorage::WriteStreamWith(const std::string& name, const std::function<void(TStream& out)>& write) {
  TGuard guard(*this);
  const int i = FindEntry(name);
  // After all the data, clear of the index with its new entry: the old block, if any,
  // stays where it is until the new one is complete.
  const int64_t indexEnd = IndexEstimate() + (i < 0 ? kEntryFixedSize + int64_t(name.size()) : 0);
  const bool anyBlock =
      std::any_of(FIndex.begin(), FIndex.end(), [](const TsdIndexItem& item) { return !item.InSource && item.Size > 0; });
  const int64_t place = anyBlock ? std::max(DataEnd(), indexEnd + 6) : indexEnd + 512;

  // Appends to the working store; a memory store moves into its temporary file as it
  // would pass MemoryCache.
  class TAppender : public TStream {
  public:
    TAppender(TsdStorage& storage, int64_t place) : FStorage(storage), FPlace(place) {}
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* buffer, int64_t count) override {
      if (count <= 0) return 0;
      const int64_t at = FPlace + FWritten;
      if (at > MaxStorageSize - count) throw EWriteError(kTooLarge);
      if (FStorage.FWorkInMemory && at + count > FStorage.FMemoryCache) FStorage.MoveToTempFile();
      IntoWork(FStorage.FTemporary && !FStorage.FWorkInMemory, FStorage.FWorkFileName, [&] {
        FStorage.FWork->SetPosition(at);
        FStorage.FWork->WriteBuffer(buffer, count);
      });
      FWritten += count;
      return count;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
      if (origin == soCurrent && offset == 0) return FWritten;
      throw EStreamError("Stream seek error");
    }
    int64_t Size() override { return FWritten; }

  private:
    TsdStorage& FStorage;
    const int64_t FPlace;
    int64_t FWritten = 0;
  } out(*this, place);
  {
    TScopeFailure giveBack([this] {
      try {
        ResizeCache(DataEnd());
      } catch (...) {
      }
    });
    write(out);
  }
  const int64_t size = out.Size();
  if (i < 0) FIndex.emplace_back();
  TsdIndexItem& item = i < 0 ? FIndex.back() : FIndex[size_t(i)];
  item.InSource = false;
  item.Offset = size > 0 ? place : 0;
  item.Size = size;
  item.Name = name;
  item.Id = NewId();
  WriteIndex();
}

void TsdStorage::WriteStream(const std::string& name, TStream& stream) {
  TGuard guard(*this);
  const int64_t size = stream.Size();
  const int i = FindEntry(name);
  TsdIndexItem* found = i >= 0 ? &FIndex[static_cast<size_t>(i)] : nullptr;
  if (found && !found->InSource && size <= found->Size) {
    CopyData(stream, 0, *FWork, found->Offset, size);
    found->Size = size;
    if (size == 0) found->Offset = 0;
  } else {
    // The old block, if any, still counts as taken while a place is sought.
    int64_t place = 0;
    if (size > 0) {
      place = FindFreeSpace(size);
      if (place > MaxStorageSize - size) throw EWriteError(kTooLarge);
      if (place + size > DataEnd()) ResizeCache(place + size);
      CopyData(stream, 0, *FWork, place, size);
    }
    if (!found) {
      FIndex.emplace_back();
      found = &FIndex.back();
    }
    found->InSource = false;
    found->Offset = place;
    found->Size = size;
  }
  found->Name = name;
  found->Id = NewId();
  WriteIndex();
}

void TsdStorage::WriteStreams(const std::vector<std::pair<std::string, std::string>>& streams) {
  TGuard guard(*this);
  if (streams.empty()) return;
  std::unordered_map<std::u32string, size_t> entries;
  for (size_t i = 0; i < FIndex.size(); ++i) entries.emplace(StreamNameKey(FIndex[i].Name), i);
  // The index as it will be, so that the new blocks go past the room it grows into.
  int64_t indexEstimate = IndexEstimate();
  for (const auto& [name, bytes] : streams)
    if (entries.find(StreamNameKey(name)) == entries.end()) indexEstimate += kEntryFixedSize + int64_t(name.size());
  int64_t end = std::max(DataEnd(), FIndex.empty() ? indexEstimate + 512 : indexEstimate + 6);
  for (const auto& [name, bytes] : streams) {
    const int64_t size = int64_t(bytes.size());
    const std::u32string key = StreamNameKey(name);
    auto at = entries.find(key);
    if (at == entries.end()) {
      FIndex.emplace_back();
      at = entries.emplace(key, FIndex.size() - 1).first;
    }
    TsdIndexItem& item = FIndex[at->second];
    TMemoryStream source(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    if (!item.InSource && item.Size > 0 && size <= item.Size) {
      CopyData(source, 0, *FWork, item.Offset, size);
    } else {
      item.Offset = 0;
      if (size > 0) {
        if (end > MaxStorageSize - size) throw EWriteError(kTooLarge);
        if (end + size > FWork->Size()) ResizeCache(end + size);
        CopyData(source, 0, *FWork, end, size);
        item.Offset = end;
        end += size;
      }
    }
    item.InSource = false;
    item.Size = size;
    if (size == 0) item.Offset = 0;
    item.Name = name;
    item.Id = NewId();
  }
  WriteIndex();
}

void TsdStorage::DeleteStream(const std::string& name) {
  TGuard guard(*this);
  const int i = FindEntry(name);
  if (i < 0) return;
  FIndex.erase(FIndex.begin() + i);
  ResizeCache(DataEnd());
  WriteIndex();
}

void TsdStorage::RenameStream(const std::string& oldName, const std::string& newName) {
  TGuard guard(*this);
  const int i = FindEntry(oldName);
  if (i < 0) return;
  const int other = FindEntry(newName);
  if (other >= 0 && other != i) throw Exception("Stream \"" + newName + "\" already exists in the storage");
  FIndex[static_cast<size_t>(i)].Name = newName;
  WriteIndex();
}

std::string TsdStorage::GetTempStreamName(const std::string& ext) {
  TGuard guard(*this);
  for (;;) {
    std::string name = RandomTempStreamName(ext);
    if (FindEntry(name) < 0) return name;
  }
}

std::string TsdStorage::RandomTempStreamName(const std::string& ext) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  std::string name = "TMP";
  for (int d = 0; d < 7; ++d) name += static_cast<char>('0' + FRandom() % 10);
  return name + ext;
}

bool TsdStorage::IsTempStreamName(const std::string& name) { return name.compare(0, 3, "TMP") == 0; }

std::u32string TsdStorage::StreamNameKey(const std::string& name) { return FoldCase(name); }

// ---- space --------------------------------------------------------------------------

int64_t TsdStorage::IndexEstimate() const {
  int64_t e = 12;
  for (const auto& item : FIndex) e += kEntryFixedSize + static_cast<int64_t>(item.Name.size());
  return e;
}

int64_t TsdStorage::DataEnd() const {
  int64_t d = 6;
  for (const auto& item : FIndex)
    if (!item.InSource && item.Size > 0) d = std::max(d, item.Offset + item.Size);
  return d;
}

// First fit after the index: the end of the first block whose gap to the next one
// holds size bytes, else the end of the data. The room between the index and the
// first block is left for the index to grow into.
int64_t TsdStorage::FindFreeSpace(int64_t size) const {
  std::vector<std::pair<int64_t, int64_t>> blocks;
  for (const auto& item : FIndex)
    if (!item.InSource && item.Size > 0) blocks.emplace_back(item.Offset, item.Size);
  if (blocks.empty()) return IndexEstimate() + 512;
  std::stable_sort(blocks.begin(), blocks.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (size_t i = 0; i + 1 < blocks.size(); ++i) {
    const int64_t end = blocks[i].first + blocks[i].second;
    if (blocks[i + 1].first - end >= size) return end;
  }
  return DataEnd();
}

void TsdStorage::ResizeCache(int64_t newSize) {
  if (newSize > MaxStorageSize) throw EWriteError(kTooLarge);
  if (FWorkInMemory && newSize > FMemoryCache) MoveToTempFile();
  if (newSize != FWork->Size())
    IntoWork(FTemporary && !FWorkInMemory, FWorkFileName, [&] { FWork->SetSize(newSize); });
}

// The memory store goes into a new "~DTP" file in the temporary folder. When that
// fails, the memory store stays as it was: the write that needed the room fails, with
// the folder and the system's reason, the streams already held are kept.
void TsdStorage::MoveToTempFile() {
  const std::string folder = TempFolder();
  std::unique_ptr<THandleStream> temp = CreateTempFileStream(folder, "~DTP", ".tmp");
  TScopeFailure discard([&] {
    const std::string name = temp->FileName();
    temp.reset();
    ::unlink(name.c_str());
  });
  try {
    auto& memory = static_cast<TMemoryStream&>(*FWork);
    temp->WriteBuffer(memory.Memory(), memory.Size());
  } catch (const EWriteError& e) {
    RaiseTempWriteError(folder, e);
  }
  FWorkFileName = temp->FileName();
  FWork = std::move(temp);
  FWorkInMemory = false;
}

// ---- copies -------------------------------------------------------------------------

TStream& TsdStorage::Holder(const TsdIndexItem& item) { return item.InSource ? *FSource : *FWork; }

void TsdStorage::CopyData(TStream& from, int64_t fromPos, TStream& to, int64_t toPos, int64_t count,
                          const std::function<void(int64_t done)>& progress) {
  if (count <= 0) return;
  // Between two files the kernel copies, or the file system shares the blocks; out of
  // the source file only as far as it is still the file that was opened.
  auto* toFile = dynamic_cast<THandleStream*>(&to);
  if (toFile) {
    if (auto* window = dynamic_cast<TSourceWindow*>(&from); window && window->File()) {
      to.SetPosition(toPos);
      window->File()->CopyTo(window->Base() + fromPos, *toFile, count, progress);
      return;
    }
    if (auto* fromFile = dynamic_cast<THandleStream*>(&from); fromFile && fromFile != toFile) {
      to.SetPosition(toPos);
      CopyFileRange(*fromFile, fromPos, *toFile, count, progress);
      return;
    }
  }
  from.SetPosition(fromPos);
  to.SetPosition(toPos);
  int64_t done = 0, reported = 0;
  while (done < count) {
    const int64_t n = std::min<int64_t>(count - done, CopyBufferSize);
    from.ReadBuffer(FBuffer.data(), n);
    to.WriteBuffer(FBuffer.data(), n);
    done += n;
    if (progress && (done - reported >= (int64_t(16) << 20) || done == count)) {
      progress(done);
      reported = done;
    }
  }
}

void TsdStorage::CopyBlock(int64_t from, int64_t to, int64_t count) {
  if (to > from && to < from + count) throw Exception("Blocks overlap in copying action");
  while (count > 0) {
    const int64_t n = std::min<int64_t>(count, CopyBufferSize);
    FWork->SetPosition(from);
    FWork->ReadBuffer(FBuffer.data(), n);
    FWork->SetPosition(to);
    IntoWork(FTemporary && !FWorkInMemory, FWorkFileName, [&] { FWork->WriteBuffer(FBuffer.data(), n); });
    from += n;
    to += n;
    count -= n;
  }
}

// Before the source file is overwritten, every stream still in it moves into the
// working store.
void TsdStorage::DetachFile() {
  int64_t end = std::max(DataEnd(), IndexEstimate() + 512);
  for (auto& item : FIndex) {
    if (!item.InSource) continue;
    if (item.Size > 0) {
      if (end > MaxStorageSize - item.Size) throw EWriteError(kTooLarge);
      if (end + item.Size > FWork->Size()) ResizeCache(end + item.Size);
      CopyData(*FSource, item.Offset, *FWork, end, item.Size);
      item.Offset = end;
      end += item.Size;
    } else {
      item.Offset = 0;
    }
    item.InSource = false;
  }
  WriteIndex();
  FSource.reset();
  FSourceFileName.clear();
}

// ---- an inflated storage ------------------------------------------------------------

// The container reaches at least position + more; past the cap it is refused at once.
void TsdInflatedStorage::Need(int64_t position, int64_t more) {
  if (more > FCap - position) throw ZlibCapError(FCap);
  FNeed = std::max(FNeed, position + more);
}

void TsdInflatedStorage::Take(const uint8_t* data, int64_t count) {
  const int64_t at = FTaken;
  FData->WriteBuffer(data, count);
  FTaken += count;
  if (at < 14) {
    const int64_t n = std::min<int64_t>(count, 14 - at);
    std::memcpy(FHead + at, data, static_cast<size_t>(n));
    FIndexOffset = CheckStorageHead(FHead, static_cast<size_t>(at + n));
    if (FIndexOffset >= 0) {
      Need(FIndexOffset, 4);
      FParsed = FIndexOffset;
      // An index that starts inside the head is read from it.
      if (FIndexOffset < 14) ParseIndex(FHead + FIndexOffset, 14 - FIndexOffset);
    }
  }
  if (FIndexOffset < 0 || FIndexRead) return;
  const int64_t from = std::max(FParsed, at);
  if (from < FTaken) ParseIndex(data + (from - at), FTaken - from);
}

// The index as its bytes pass: the count, then each entry's offset, size and name
// length, its name skipped. Each step raises the least length the container has: the
// rest of the index, then each stream's end; once the index is read, that is its end.
void TsdInflatedStorage::ParseIndex(const uint8_t* data, int64_t count) {
  while (count > 0 && !FIndexRead) {
    if (FNameLeft > 0) {
      const int64_t n = std::min(count, FNameLeft);
      FNameLeft -= n;
      FParsed += n;
      data += n;
      count -= n;
    } else {
      const int want = FEntriesLeft < 0 ? 4 : int(kEntryFixedSize);
      const int n = int(std::min<int64_t>(count, want - FFieldFill));
      std::memcpy(FField + FFieldFill, data, size_t(n));
      FFieldFill += n;
      FParsed += n;
      data += n;
      count -= n;
      if (FFieldFill < want) break;
      FFieldFill = 0;
      if (FEntriesLeft < 0) {
        FEntriesLeft = GetInt(FField, 4);
        if (FEntriesLeft < 0) throw EReadError(kDamaged);
        if (FEntriesLeft > (FCap - FParsed) / kEntryFixedSize) throw ZlibCapError(FCap);
      } else {
        const int64_t offset = GetInt(FField, 8), size = GetInt(FField + 8, 8), nameLength = GetInt(FField + 16, 4);
        if (size < 0 || nameLength < 0 || (size > 0 && offset < kWorkingIndexOffset)) throw EReadError(kDamaged);
        if (size > 0) Need(offset, size);
        FNameLeft = nameLength;
        --FEntriesLeft;
      }
    }
    Need(FParsed, FNameLeft);
    Need(FParsed + FNameLeft, FEntriesLeft * kEntryFixedSize);
    FIndexRead = FEntriesLeft == 0 && FNameLeft == 0;
  }
}

std::unique_ptr<TSpillStream> TsdInflatedStorage::Release() {
  FData->SetPosition(0);
  return std::move(FData);
}

std::unique_ptr<TSpillStream> InflateStorage(TStream& source, int64_t cap) {
  TsdInflatedStorage storage(cap);
  ZlibInflate(source, storage, cap);
  return storage.Release();
}

}  // namespace orv
