#include "engine/resources/resource.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <typeinfo>
#include <unistd.h>

#include "engine/io/read_notes.h"
#include "engine/resources/bitmap_resource.h"
#include "engine/resources/resource_thread.h"
#include "engine/io/storage.h"
#include "engine/io/xml_factory.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/class_registry.h"
#include "platform/rtl/program_folder.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/scope.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

constexpr const char* kStorageWords[] = {"None", "External", "Archive", "Embedded"};

std::atomic<int64_t> FileReadCount{0};
std::atomic<int> KeepBytesCount{0};
std::atomic<int64_t> DecodeCount{0};

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

struct TFolderSettings {
  std::mutex Lock;
  TResourceFolders Folders;
  bool ProgramFolderSet = false;
};

TFolderSettings& FolderSettings() {
  static TFolderSettings settings;
  return settings;
}

bool FileExists(const std::string& name) {
  std::error_code error;
  return !name.empty() && fs::is_regular_file(name, error);
}

// Every occurrence of what, in any letter case, becomes with.
std::string ReplaceAllText(const std::string& text, const std::string& what, const std::string& with) {
  if (what.empty()) return text;
  const std::string lower = LowerCase(text), lowerWhat = LowerCase(what);
  std::string out;
  size_t from = 0;
  for (size_t hit = lower.find(lowerWhat); hit != std::string::npos; hit = lower.find(lowerWhat, from)) {
    out.append(text, from, hit - from);
    out += with;
    from = hit + what.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

std::string RelativeToFolder(const std::string& fileName, const std::string& folder) {
  if (folder.empty()) return fileName;
  const fs::path relative = fs::path(fileName).lexically_relative(fs::path(folder));
  return relative.empty() ? fileName : relative.string();
}

// Two hexadecimal digits per byte; white space between them is ignored.
std::vector<uint8_t> DecodeBinHex(const std::string& text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 2);
  int high = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    else throw EResourceError("Damaged embedded data");
    if (high < 0) {
      high = v;
    } else {
      out.push_back(uint8_t(high * 16 + v));
      high = -1;
    }
  }
  if (high >= 0) throw EResourceError("Damaged embedded data");
  return out;
}

// Names compare ignoring case; the bitmap resource is known from the first use on.
TClassRegistry<const TResourceClassInfo*>& ResourceClasses() {
  static TClassRegistry<const TResourceClassInfo*> classes({
      .Name = [](const TResourceClassInfo* const& c) -> std::string_view { return c->ClassName; },
      .SameName = [](std::string_view a, std::string_view b) { return SameText(std::string(a), std::string(b)); },
      .BuiltIns = [] { return std::vector<const TResourceClassInfo*>{&TdtpBitmapResource::Class}; },
  });
  return classes;
}

}  // namespace

TResourceCounts ResourceCounts() { return {FileReadCount.load(), DecodeCount.load()}; }

TKeepResourceBytes::TKeepResourceBytes() { ++KeepBytesCount; }
TKeepResourceBytes::~TKeepResourceBytes() { --KeepBytesCount; }

const char* ResourceStorageWord(TdtpResourceStorage storage) {
  const int i = static_cast<int>(storage);
  return i >= 0 && i < 4 ? kStorageWords[i] : "";
}

TResourceFolders ResourceFolders() {
  TFolderSettings& s = FolderSettings();
  std::lock_guard guard(s.Lock);
  if (!s.ProgramFolderSet) {
    s.Folders.ProgramFolder = FindProgramFolder();
    s.ProgramFolderSet = true;
  }
  return s.Folders;
}

void SetResourceFolders(const TResourceFolders& folders) {
  TFolderSettings& s = FolderSettings();
  std::lock_guard guard(s.Lock);
  s.Folders = folders;
  s.Folders.ProgramFolder = WithSlash(folders.ProgramFolder);
  s.ProgramFolderSet = !folders.ProgramFolder.empty();
}

std::string ResourceFileExt(const std::string& fileName) {
  const size_t at = fileName.find_last_of("./\\");
  if (at == std::string::npos || fileName[at] != '.') return "";
  return fileName.substr(at);
}

std::string ChangeResourceFileExt(const std::string& fileName, const std::string& ext) {
  const size_t at = fileName.find_last_of("./\\");
  if (at == std::string::npos || fileName[at] != '.') return fileName + ext;
  return fileName.substr(0, at) + ext;
}

// ---- registry -------------------------------------------------------------------------

void RegisterResourceClass(const TResourceClassInfo* cls) {
  if (cls) ResourceClasses().Register(cls);
}

int ResourceClassCount() { return static_cast<int>(ResourceClasses().Count()); }

const TResourceClassInfo* GetResourceClass(int index) {
  if (index < 0) return nullptr;
  const TResourceClassInfo* const* cls = ResourceClasses().At(static_cast<size_t>(index));
  return cls ? *cls : nullptr;
}

// ---- TdtpResourceUse ----------------------------------------------------------------

TdtpResourceUse::TdtpResourceUse(TdtpResource* resource) : FResource(resource) {
  if (FResource) ++FResource->FUseCount;
}

TdtpResourceUse& TdtpResourceUse::operator=(TdtpResourceUse&& other) noexcept {
  if (this != &other) {
    Release();
    FResource = other.FResource;
    other.FResource = nullptr;
  }
  return *this;
}

void TdtpResourceUse::Release() {
  if (FResource) --FResource->FUseCount;
  FResource = nullptr;
}

// ---- TdtpResource ---------------------------------------------------------------------

TdtpResource::TdtpResource() {
  ResourceThread().AddResource(this);
  FRegistered = true;
}

TdtpResource::~TdtpResource() { UnregisterFromThread(); }

void TdtpResource::UnregisterFromThread() {
  if (!FRegistered) return;
  ResourceThread().RemoveResource(this);
  FRegistered = false;
}

void TdtpResource::BeginAccess() {
  // Counted before the lock is awaited: a pass running now already skips us.
  ++FAccessCount;
  LockDocumentIO();
}

void TdtpResource::EndAccess() {
  if (FAccessCount.load() <= 0) throw EResourceError("Access count mismatch");
  UnlockDocumentIO();
  --FAccessCount;
}

void TdtpResource::Touch() { ResourceThread().TouchResource(this); }

TsdStorage* TdtpResource::GetStorage() const { return FDocument ? FDocument->Storage() : nullptr; }

bool TdtpResource::SpeedOverMemory() const {
  return FDocument && FDocument->KeepsDecodedResources();
}

int TdtpResource::GetLoadState() const {
  if (FObject || FObjectModified) return lsDecoded;
  // The size is read on a const object: the map stream's size is plain data.
  if (const_cast<TMapStream&>(FStream).Size() > 0 || FStreamModified) return lsBytes;
  return lsEmpty;
}

int64_t TdtpResource::GetMemorySize() { return FStream.Size() + GetObjectSize(); }

int64_t TdtpResource::GetObjectSize() { return FObject ? FStream.Size() : 0; }

std::string TdtpResource::GetFileExt() const { return LowerCase(ResourceFileExt(FFilename)); }

void TdtpResource::SetFileExt(const std::string& ext) {
  FFilename = FFilename.empty() ? ext : ChangeResourceFileExt(FFilename, ext);
  // The two names stay one name: a relative name left on the old file would find
  // that file again and hand its bytes over as the new format's.
  if (!FRelativeFilename.empty()) FRelativeFilename = ChangeResourceFileExt(FRelativeFilename, ext);
}

void TdtpResource::AddArchiveName(std::vector<std::string>& list) const {
  if (FStorage == TdtpResourceStorage::rsArchive && !FArchiveName.empty()) list.push_back(FArchiveName);
}

void TdtpResource::DoLoaded() {
  if (OnLoaded) OnLoaded(this);
  Store();
}

void TdtpResource::DoChanged() {
  ++FChangeCount;
  if (OnChanged) OnChanged(this);
  Store();
}

void TdtpResource::StoreObject() { throw EResourceError("No method for object storing defined"); }
void TdtpResource::LoadObject() { throw EResourceError("No method for object loading defined"); }

// ---- bytes and object -------------------------------------------------------------------

void TdtpResource::EncodeObject() {
  if (!FObjectModified) return;
  FStored = {};
  FStream.Clear();
  if (FObject) {
    if (OnStoreObject)
      OnStoreObject(this, FObject.get());
    else
      StoreObject();
  }
  FStreamModified = true;
  FObjectModified = false;
}

void TdtpResource::EnsureStream() {
  if (FObjectModified) {
    EncodeObject();
  } else if (FStreamModified || FStreamLoaded) {
    return;
  } else if (FStorage == TdtpResourceStorage::rsExternal) {
    ReadExternalFile();
  } else if (FStorage == TdtpResourceStorage::rsArchive) {
    ReadArchiveStream();
  } else if (FStorage == TdtpResourceStorage::rsEmbedded && FStream.Size() == 0 && FStored.StreamId != 0) {
    ReadStoredBytes();
  }
}

void TdtpResource::DecodeObject() {
  TAccess access(this);
  if (FObjectModified) return;
  FObject.reset();
  EnsureStream();
  if (FStream.Size() == 0 || Damaged()) return;
  if (FDecodeError && FDecodeErrorGeneration == FStream.Generation()) std::rethrow_exception(FDecodeError);
  FDecodeError = nullptr;
  FStream.SetPosition(0);
  ++DecodeCount;
  try {
    if (OnLoadObject) {
      std::unique_ptr<TdtpResourceObject> object;
      OnLoadObject(this, object);
      FObject = std::move(object);
    } else {
      LoadObject();
    }
  } catch (const Exception&) {
    FObject.reset();
    FDecodeError = std::current_exception();
    // Read after the failed decode: reading the stream moves no generation on.
    FDecodeErrorGeneration = FStream.Generation();
    throw;
  }
  FObjectModified = false;
}

void TdtpResource::Store() {
  EncodeObject();
  if (!FStreamModified) return;
  if (FStorage == TdtpResourceStorage::rsExternal) WriteExternalFile();
  else if (FStorage == TdtpResourceStorage::rsArchive) WriteArchiveStream();
}

void TdtpResource::UnloadObject() {
  EncodeObject();
  FObject.reset();
}

void TdtpResource::UnloadStream() {
  Store();
  if (FStreamModified) return;
  FStream.Clear();
  FStreamLoaded = false;
}

void TdtpResource::SetLoadState(int target) {
  TAccess access(this);
  const int current = GetLoadState();
  if (current == target) return;
  switch (target) {
    case lsEmpty:
      if (current == lsDecoded) UnloadObject();
      if (GetLoadState() == lsBytes) UnloadStream();
      break;
    case lsBytes:
      if (current == lsEmpty) EnsureStream();
      else if (current == lsDecoded) UnloadObject();
      break;
    case lsDecoded:
      if (current == lsEmpty) EnsureStream();
      if (GetLoadState() == lsBytes) DecodeObject();
      break;
    default:
      break;
  }
}

void TdtpResource::Unload() {
  if (InUse()) return;
  switch (FStorage) {
    case TdtpResourceStorage::rsExternal:
      // Bytes whose file has gone cannot be fetched again: they stay, as embedded
      // bytes do, so that the next save can still write them into the document.
      if (GetLoadState() != lsEmpty && FindExternalFile().empty()) {
        if (!SpeedOverMemory()) SetLoadState(lsBytes);
        break;
      }
      SetLoadState(lsEmpty);
      break;
    case TdtpResourceStorage::rsArchive:
      SetLoadState(lsEmpty);
      break;
    case TdtpResourceStorage::rsNone:
    case TdtpResourceStorage::rsEmbedded:
      // Bytes let go already stay where they are: reading them back only to let
      // them go again would cost a read and a decode of their text at every pass.
      if (!SpeedOverMemory() && GetLoadState() != lsEmpty) {
        SetLoadState(lsBytes);
        LetStoredBytesGo();
      }
      break;
  }
}

// Only bytes that the storage's own files hold as they were read, and only once the
// text there was seen to decode into these very bytes: what is let go here is never
// lost.
void TdtpResource::LetStoredBytesGo() {
  TAccess access(this);
  if (FStored.StreamId == 0 || FStreamModified || FObjectModified || FObject || FStream.Size() == 0 || Damaged() ||
      KeepBytesCount.load() > 0)
    return;
  TsdStorage* storage = GetStorage();
  if (!storage || !storage->StreamHeld(FStored.StreamId)) return;
  if (!FStored.Checked) {
    TMapStream held;
    held.Swap(FStream);
    bool same = false;
    try {
      ReadStoredBytes();
      same = FStream.Size() == held.Size() && FStream.Bytes() == held.Bytes();
    } catch (const std::exception&) {
    }
    FStream.Swap(held);
    FStream.SetPosition(0);
    if (!same) {
      FStored = {};
      return;
    }
    FStored.Checked = true;
  }
  FStream.Clear();
}

void TdtpResource::ReadStoredBytes() {
  TsdStorage* storage = GetStorage();
  if (!storage) throw EResourceError("The picture's stored bytes cannot be read again: the document has no storage");
  std::string text(size_t(FStored.Length), '\0');
  storage->ReadStreamRange(FStored.StreamId, FStored.Offset, text.data(), FStored.Length);
  FStream.Clear();
  if (DecodeBase64Into(text) != FStored.Size) {
    FStream.Clear();
    throw EResourceError("The picture's stored bytes cannot be read again");
  }
  FStream.SetPosition(0);
}

int64_t TdtpResource::DecodeBase64Into(std::string_view text) {
  TBase64Decoder decoder;
  const int64_t room = int64_t(Base64MaxBytes(text.size()));
  int64_t held = 0;
  FStream.SetSizeUnfilled(room);
  while (held < room) {
    const auto [into, space] = FStream.Piece(held);
    const size_t written = decoder.Decode(text, into, space);
    held += int64_t(written);
    if (written < space) break;
  }
  FStream.SetSize(held);
  return held;
}

bool TdtpResource::BeginDetachedDecode(TDetachedDecode& job) {
  TAccess access(this);
  if (FObject || FObjectModified || OnLoadObject) return false;
  EnsureStream();
  if (FStream.Size() == 0) return false;
  if (FDecodeError && FDecodeErrorGeneration == FStream.Generation()) return false;
  job.Bytes = FStream.Bytes();
  job.Ext = GetFileExt();
  job.Width = FBitmapWidth, job.Height = FBitmapHeight, job.Dpi = FBitmapDpi;
  job.Generation = FStream.Generation();
  job.Object.reset();
  return true;
}

void TdtpResource::DecodeDetached(TDetachedDecode&) const {}

bool TdtpResource::EndDetachedDecode(TDetachedDecode& job) {
  if (!job.Object) return false;
  TAccess access(this);
  if (FObject || FObjectModified || FStream.Generation() != job.Generation) return false;
  ++DecodeCount;
  FObject = std::move(job.Object);
  FDecodeError = nullptr;
  Touch();
  return true;
}

std::vector<TdtpResourceUse> DecodeTogether(const std::vector<TdtpResource*>& resources, int64_t maxBytes) {
  struct TJob {
    TdtpResource* Resource;
    TdtpResource::TDetachedDecode Decode;
    int64_t Bytes;
  };
  std::vector<TJob> jobs;
  for (TdtpResource* r : resources) {
    if (!r || std::any_of(jobs.begin(), jobs.end(), [r](const TJob& j) { return j.Resource == r; })) continue;
    TJob job{r, {}, 0};
    if (!r->BeginDetachedDecode(job.Decode)) continue;
    try {
      const TImageInfo info = ReadImageInfo(job.Decode.Bytes.data(), job.Decode.Bytes.size());
      job.Bytes = int64_t(info.Width) * info.Height * 4;
    } catch (const Exception&) {
      continue;  // a header the codecs do not read: the ordinary decode deals with it
    }
    jobs.push_back(std::move(job));
  }
  std::sort(jobs.begin(), jobs.end(), [](const TJob& a, const TJob& b) { return a.Bytes > b.Bytes; });
  // The largest first, as many as the budget holds (measured at full size, which a
  // reduced load only undercuts).
  int64_t total = 0;
  size_t count = 0;
  while (count < jobs.size() && total + jobs[count].Bytes <= maxBytes) total += jobs[count++].Bytes;
  jobs.resize(count);
  std::vector<TdtpResourceUse> uses;
  // One picture alone decodes as fast when it is first drawn: its own decode has the
  // row workers to itself.
  if (jobs.size() < 2) return uses;
  ParallelRows(0, int32_t(jobs.size()), [&jobs](int32_t i) {
    TJob& job = jobs[size_t(i)];
    try {
      job.Resource->DecodeDetached(job.Decode);
    } catch (const std::exception&) {
      job.Decode.Object.reset();
    }
  });
  for (TJob& job : jobs) {
    TdtpResourceUse use(job.Resource);
    if (job.Resource->EndDetachedDecode(job.Decode)) uses.push_back(std::move(use));
  }
  return uses;
}

TdtpResourceObject* TdtpResource::GetDecodedObject(TdtpResourceUse& use) {
  use = TdtpResourceUse(this);
  TAccess access(this);
  Touch();
  SetLoadState(lsDecoded);
  return FObject.get();
}

// ---- content ---------------------------------------------------------------------------

void TdtpResource::Clear() {
  TAccess access(this);
  FStream.Clear();
  FArchiveName.clear();
  FFilename.clear();
  FRelativeFilename.clear();
  FBitmapWidth = FBitmapHeight = FBitmapDpi = 0;
  FObjectModified = FStreamModified = FStreamLoaded = false;
  FDecodeError = nullptr;
  FDamage.clear();
  FStored = {};
  if (FObject) {
    FObject.reset();
    DoChanged();
  }
}

void TdtpResource::LoadFromFile(const std::string& fileName, float widthMM, float heightMM, float dpi) {
  TAccess access(this);
  Clear();
  std::error_code error;
  FFilename = fs::absolute(fs::path(fileName), error).lexically_normal().string();
  if (error) FFilename = fileName;
  FRelativeFilename = RelativeToFolder(FFilename, ResourceFolders().ProgramFolder);
  FBitmapWidth = widthMM;
  FBitmapHeight = heightMM;
  FBitmapDpi = dpi == 90321 ? 150 : dpi == 600 ? 0 : dpi;
  ReadExternalFile();
  if (FStream.Size() > 0 && FStreamModified && FStorage == TdtpResourceStorage::rsArchive) WriteArchiveStream();
  DoLoaded();
  DoChanged();
}

void TdtpResource::TakeLoadedFile(TdtpResource& source) {
  if (&source == this) return;
  TAccess access(this);
  TAccess sourceAccess(&source);
  Clear();
  FFilename = source.FFilename;
  FRelativeFilename = source.FRelativeFilename;
  FBitmapWidth = source.FBitmapWidth;
  FBitmapHeight = source.FBitmapHeight;
  FBitmapDpi = source.FBitmapDpi;
  FStream.Swap(source.FStream);
  FStreamModified = false;
  if (FStream.Size() > 0) FileBytesRead();
  // Only an object decoded the way this resource decodes is worth taking; any other
  // is decoded again on first use.
  if (source.FObject && !source.FObjectModified && !OnLoadObject && !source.OnLoadObject &&
      typeid(source) == typeid(*this))
    FObject = std::move(source.FObject);
  source.Clear();
  if (FStream.Size() > 0 && FStreamModified && FStorage == TdtpResourceStorage::rsArchive) WriteArchiveStream();
  Touch();
  DoLoaded();
  DoChanged();
}

void TdtpResource::LoadFromStream(TStream* source, const std::string& ext, int64_t count) {
  TAccess access(this);
  Clear();
  SetFileExt(ext);
  if (!source) return;
  if (count == 0) source->SetPosition(0);
  FStream.CopyFrom(*source, count);
  FStreamModified = true;
  if (FStream.Size() > 0 && FStorage == TdtpResourceStorage::rsArchive) WriteArchiveStream();
  DoLoaded();
  DoChanged();
}

void TdtpResource::SetObject(std::unique_ptr<TdtpResourceObject> object) {
  TAccess access(this);
  if (object.get() == FObject.get()) return;
  FObject = std::move(object);
  FObjectModified = true;
  FDamage.clear();
  Touch();
  DoChanged();
}

void TdtpResource::SetStorage(TdtpResourceStorage kind) {
  TAccess access(this);
  if (kind == FStorage) return;
  EnsureStream();
  FStorage = kind;
  FStreamModified = true;
  FStored = {};
  // No archive name is taken from the file name: two resources made from one file
  // would share one stream, and storing one would overwrite the other. The first
  // write gives the resource a temporary stream name of its own.
  Store();
}

bool TdtpResource::ArchiveStreamExists() {
  TAccess access(this);
  TsdStorage* storage = GetStorage();
  return !FArchiveName.empty() && storage && storage->StreamExists(FArchiveName);
}

bool TdtpResource::IsEmpty() {
  if (GetLoadState() != lsEmpty) return false;
  switch (FStorage) {
    case TdtpResourceStorage::rsExternal: return FindExternalFile().empty();
    case TdtpResourceStorage::rsArchive: return !ArchiveStreamExists();
    default: return FStored.StreamId == 0;
  }
}

// ---- external file ---------------------------------------------------------------------

std::string TdtpResource::FindExternalFile() const {
  if (FileExists(FFilename)) return FFilename;
  const TResourceFolders folders = ResourceFolders();
  if (!FRelativeFilename.empty() && !folders.ProgramFolder.empty()) {
    const std::string candidate = (fs::path(folders.ProgramFolder) / FRelativeFilename).lexically_normal().string();
    if (FileExists(candidate)) return candidate;
  }
  for (const std::string& former : {folders.FormerFolder1, folders.FormerFolder2}) {
    if (former.empty() || folders.ProgramFolder.empty()) continue;
    const std::string candidate = ReplaceAllText(FFilename, former, folders.ProgramFolder);
    if (candidate != FFilename && FileExists(candidate)) return candidate;
  }
  return "";
}

void TdtpResource::ResourceFileLookup() {
  const std::string found = FindExternalFile();
  if (found.empty()) throw EResourceError("File does not exist: " + FFilename);
  TFileStream file(found, fmOpenRead);
  FStream.Clear();
  FStream.CopyFrom(file, 0);
}

void TdtpResource::ReadExternalFile() {
  FStream.Clear();
  FStreamModified = false;
  if (FindExternalFile().empty()) return;
  ++FileReadCount;
  ResourceFileLookup();
  FileBytesRead();
}

// The file's bytes are here: whether they still have to go to their storage.
void TdtpResource::FileBytesRead() {
  FStreamLoaded = true;
  switch (FStorage) {
    case TdtpResourceStorage::rsNone:
    case TdtpResourceStorage::rsEmbedded:
      FStreamModified = true;
      break;
    case TdtpResourceStorage::rsArchive:
      // A stream of its own (see SetStorage), never one named after the file.
      FArchiveName.clear();
      FStreamModified = true;
      break;
    case TdtpResourceStorage::rsExternal:
      break;
  }
}

void TdtpResource::WriteExternalFile() {
  if (!FStreamModified || FFilename.empty() || FFilename[0] == '.' || !FileExists(FFilename) || !FAllowOverwrite)
    return;
  if (FStream.Size() > 0) {
    // Beside the file, then over it: a failed write never costs the picture on disk.
    const std::string temporary = FFilename + ".~" + std::to_string(getpid()) + ".tmp";
    {
      TScopeFailure discard([&temporary] { std::remove(temporary.c_str()); });
      TFileStream file(temporary, fmCreate);
      FStream.SetPosition(0);
      file.CopyFrom(FStream, 0);
      file.Flush();
    }
    std::error_code error;
    fs::rename(temporary, FFilename, error);
    if (error) {
      std::remove(temporary.c_str());
      throw EResourceError("Cannot write \"" + FFilename + "\": " + error.message());
    }
  }
  FStreamModified = false;
}

// ---- archive ------------------------------------------------------------------------------

void TdtpResource::ReadArchiveStream() {
  FStream.Clear();
  FStreamModified = false;
  TsdStorage* storage = GetStorage();
  if (FArchiveName.empty() || !storage) return;
  try {
    storage->ReadStream(FArchiveName, FStream);
  } catch (const Exception&) {
    FStream.Clear();
  }
  if (FStream.Size() == 0) FArchiveName.clear();
  FStreamLoaded = true;
}

void TdtpResource::WriteArchiveStream() {
  TsdStorage* storage = GetStorage();
  if (!FStreamModified || !storage) return;
  if (FStream.Size() > 0) {
    if (FArchiveName.empty()) FArchiveName = storage->GetTempStreamName(GetFileExt());
    FStream.SetPosition(0);
    storage->WriteStream(FArchiveName, FStream);
  } else {
    if (!FArchiveName.empty()) storage->DeleteStream(FArchiveName);
    FArchiveName.clear();
  }
  FStreamModified = false;
}

// ---- copies and XML ---------------------------------------------------------------------------

void TdtpResource::Assign(TdtpResource& source) {
  if (&source == this) return;
  TAccess access(this);
  TAccess sourceAccess(&source);
  auto xml = CreateXmlDocument("Resource");
  source.WriteResourceXml(xml->Root());
  ReadResourceXml(xml->Root());
  FDamage = source.FDamage;  // the copy's bytes are as damaged as the source's
  FArchiveName.clear();
  if (FStorage == TdtpResourceStorage::rsArchive ||
      (FStorage == TdtpResourceStorage::rsExternal && source.FDocument != FDocument)) {
    // An Archive copy always gets bytes of its own, stored under a new name when it
    // is next stored, also inside the same document: a copy without a stream would
    // be lost on the next save, one sharing the source's stream would be overwritten.
    FStream.Clear();
    source.FStream.SetPosition(0);
    FStream.CopyFrom(source.FStream, 0);
    FStreamModified = true;
  }
}

void TdtpResource::WriteResourceXml(TXmlNode node) {
  TAccess access(this);
  node.WriteString("ClassName", ClassName());
  EncodeObject();
  // A link is only worth its file. An External picture whose file cannot be found
  // but whose bytes are here (pasted, so named ".hck"; kept as ".hck" because its
  // format reads only from files; read before its file was deleted) is written with
  // its bytes, or the document would come back without it. Without bytes the link is
  // all there is and stays, in case the file returns.
  // Bytes let go are read again: the text written is made from them.
  if (FStorage == TdtpResourceStorage::rsEmbedded && FStream.Size() == 0 && FStored.StreamId != 0) ReadStoredBytes();
  TdtpResourceStorage written = FStorage;
  if (written == TdtpResourceStorage::rsExternal && FStream.Size() > 0 && FindExternalFile().empty())
    written = TdtpResourceStorage::rsEmbedded;
  switch (written) {
    case TdtpResourceStorage::rsExternal:
      WriteExternalFile();
      break;
    case TdtpResourceStorage::rsArchive:
      WriteArchiveStream();
      break;
    case TdtpResourceStorage::rsEmbedded:
      if (FStream.Size() > 0) {
        TXmlNode data = node.NodeFindOrCreate("Data");
        data.WriteInteger("Size", FStream.Size());
        data.WriteString("Filter", "Base64");
        // The text is made from the blocks themselves: where the document defers its
        // buffers, only when the page is written, straight into the file.
        TMapStream* stream = &FStream;
        const int64_t generation = FStream.Generation();
        data.NodeFindOrCreate("Buffer").BufferWrite(size_t(FStream.Size()), [stream, generation](const auto& piece) {
          if (stream->Generation() != generation) throw EResourceError("A picture changed while it was being saved");
          stream->ForEachPiece(piece);
        });
        // Bytes of an External resource are not at home yet: they stay marked.
        if (FStorage == TdtpResourceStorage::rsEmbedded) FStreamModified = false;
      }
      break;
    case TdtpResourceStorage::rsNone:
      break;
  }
  node.WriteString("ArchiveName", FArchiveName);
  node.WriteString("Filename", FFilename);
  node.WriteString("Storage", ResourceStorageWord(written));
  node.WriteString("RelativeFilename", FRelativeFilename);
  node.WriteFloat("BitmapWidth", FBitmapWidth);
  node.WriteFloat("BitmapHeight", FBitmapHeight);
  node.WriteFloat("BitmapDpi", FBitmapDpi);
}

void TdtpResource::MarkDamaged(const std::string& why) {
  FDamage = why;
  NoteDamagedPicture(why);
}

// On a page, whatever the element holds is kept: bytes that are cut, padded or end in
// broken text are the user's all the same, and a page written again must not lose
// them; they are marked damaged. Elsewhere such bytes are refused.
void TdtpResource::ReadEmbeddedData(TXmlNode data) {
  if (data.IsNull()) return;
  const int64_t size = data.ReadInt64("Size", 0);
  if (size == 0) return;
  const std::string filter = data.ReadString("Filter", "");
  const bool binHex = filter == "BinHex";
  if (!binHex && filter != "Base64" && !data.NodeByName("Filter").IsNull())
    throw EResourceError("Unsupported binary encoding");
  std::string damage;
  int64_t held = 0;
  if (binHex) {
    try {
      const std::vector<uint8_t> bytes = DecodeBinHex(data.ReadString("Buffer", ""));
      FStream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
      held = int64_t(bytes.size());
    } catch (const Exception&) {
      damage = "Damaged embedded data";
    }
  } else {
    // Decoded from the text where the parser left it into the stream's own blocks,
    // taken once for as much as the text can hold: no copy of the text, none of the
    // bytes.
    const std::string_view whole = data.NodeByName("Buffer").ValueView();
    try {
      held = DecodeBase64Into(whole);
      if (const std::optional<TPageTextPlace> place = PlaceInPage(whole); place && (!GetStorage() || place->Storage == GetStorage()))
        FStored = {place->StreamId, place->Offset, int64_t(whole.size()), held, false};
    } catch (const EConvertError&) {
      // Broken text: the bytes before it are kept, decoded again up to it.
      damage = "Damaged embedded data";
      const size_t bad = whole.find_first_not_of(
          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/ \t\r\n");
      try {
        held = DecodeBase64Into(whole.substr(0, bad));
      } catch (const EConvertError&) {
        held = 0;
      }
    }
    FStream.SetSize(held);
  }
  if (damage.empty() && size < 0) damage = "Damaged embedded data";
  if (damage.empty() && held != size)
    damage = "Embedded data holds " + std::to_string(held) + " bytes, its size says " + std::to_string(size);
  if (!damage.empty()) {
    FStored = {};
    // Outside a page (a style, a pasted shape) the picture is refused whole instead.
    if (!ReadingAPage()) throw EResourceError(damage);
    MarkDamaged(damage);
  }
  FStream.SetPosition(0);
}

void TdtpResource::ReadResourceXml(TXmlNode node) {
  if (node.IsNull()) return;
  TAccess access(this);
  Clear();
  FArchiveName = node.ReadString("ArchiveName", "");
  FFilename = node.ReadString("Filename", "");
  const std::string word = node.ReadString("Storage", "");
  for (int i = 0; i < 4; ++i)
    if (word == kStorageWords[i]) FStorage = static_cast<TdtpResourceStorage>(i);
  FRelativeFilename = node.ReadString("RelativeFilename", "");
  FBitmapWidth = float(node.ReadFloat("BitmapWidth", 0));
  FBitmapHeight = float(node.ReadFloat("BitmapHeight", 0));
  FBitmapDpi = std::min(300.0f, float(node.ReadFloat("BitmapDpi", 0)));
  switch (FStorage) {
    case TdtpResourceStorage::rsExternal:
      ReadExternalFile();
      break;
    case TdtpResourceStorage::rsArchive:
      ReadArchiveStream();
      break;
    case TdtpResourceStorage::rsEmbedded: {
      TScopeFailure clear([this] { FStream.Clear(); });
      ReadEmbeddedData(node.NodeByName("Data"));
      break;
    }
    case TdtpResourceStorage::rsNone:
      break;
  }
}

}  // namespace orv
