// An image resource: the encoded bytes of one picture shown by one shape, effect,
// mask or document, where those bytes live between runs (nowhere, an external file,
// a stream of the document's container, or the page XML itself), and the decoded
// object once somebody asks for it. Decoding happens on first use; the resource
// thread later drops decoded objects, and bytes that can be fetched again.
//
// Every access runs inside an access bracket: the count goes up before the global
// document lock is awaited, so an unloading pass skips a resource about to be used.
// A decoded object is handed out under a TdtpResourceUse, which keeps the count
// raised for as long as the caller holds it.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/map_stream.h"
#include "engine/resources/resource_owner.h"
#include "platform/rtl/exception.h"
#include "platform/xml/xml.h"

namespace orv {

class TsdStorage;

ORV_DECLARE_EXCEPTION(EResourceError, Exception)

// Where the bytes live between runs; the values match the shapes' rs* constants.
enum class TdtpResourceStorage : int { rsNone = 0, rsExternal = 1, rsArchive = 2, rsEmbedded = 3 };

// "None", "External", "Archive", "Embedded".
const char* ResourceStorageWord(TdtpResourceStorage storage);

// Load states.
enum : int { lsEmpty = 0, lsBytes = 1, lsDecoded = 2 };

// The decoded form of a resource's bytes; a resource owns one at most.
class TdtpResourceObject {
public:
  virtual ~TdtpResourceObject() = default;
};

template <class T> class TdtpResourceObjectOf final : public TdtpResourceObject {
public:
  explicit TdtpResourceObjectOf(std::unique_ptr<T> value) : FValue(std::move(value)) {}
  T* Get() const { return FValue.get(); }

private:
  std::unique_ptr<T> FValue;
};

template <class T> T* ResourceObjectAs(TdtpResourceObject* object) {
  auto* holder = dynamic_cast<TdtpResourceObjectOf<T>*>(object);
  return holder ? holder->Get() : nullptr;
}

// Where external files are looked for when their full name is gone: the program's
// folder (with RelativeFilename), and two folders of former installations whose
// prefix in a stored name is replaced by the program's folder. Each ends with "/".
struct TResourceFolders {
  std::string ProgramFolder;    // default: FindProgramFolder()
  std::string FormerFolder1 = "/usr/lib/orvelle/";
  std::string FormerFolder2 = "/opt/orvelle/";
};
TResourceFolders ResourceFolders();
void SetResourceFolders(const TResourceFolders& folders);

class TdtpResource;

// How often the costly steps ran in this process, over every resource: an external
// file read into bytes, bytes decoded into an object. A test takes the difference
// across the work it watches.
struct TResourceCounts {
  int64_t FileReads = 0;
  int64_t Decodes = 0;
};
TResourceCounts ResourceCounts();


// Keeps a resource's decoded object from being unloaded while it is in use. The
// global lock is not held: other threads keep working, only unloading waits.
class TdtpResourceUse {
public:
  TdtpResourceUse() = default;
  explicit TdtpResourceUse(TdtpResource* resource);
  ~TdtpResourceUse() { Release(); }
  TdtpResourceUse(TdtpResourceUse&& other) noexcept : FResource(other.FResource) { other.FResource = nullptr; }
  TdtpResourceUse& operator=(TdtpResourceUse&& other) noexcept;
  TdtpResourceUse(const TdtpResourceUse&) = delete;
  TdtpResourceUse& operator=(const TdtpResourceUse&) = delete;

  void Release();
  TdtpResource* Resource() const { return FResource; }

private:
  TdtpResource* FResource = nullptr;
};

// Decodes those of the resources not decoded yet together on the row workers, the
// largest first, as long as their pictures take no more than maxBytes in all (read
// from the headers; the rest decode when first used, as always). Keeps every resource
// it decoded in use in the uses returned, so that none is let go before it is drawn.
// A decode that fails leaves its resource to the ordinary decode, which reports it.
std::vector<TdtpResourceUse> DecodeTogether(const std::vector<TdtpResource*>& resources, int64_t maxBytes);

// While one lives, no resource lets go of bytes it holds (see TdtpResource::Unload): a
// save has handed them to writers that read them later, as they write the file.
class TKeepResourceBytes {
public:
  TKeepResourceBytes();
  ~TKeepResourceBytes();
  TKeepResourceBytes(const TKeepResourceBytes&) = delete;
  TKeepResourceBytes& operator=(const TKeepResourceBytes&) = delete;
};

struct TResourceClassInfo {
  const char* ClassName;
  std::unique_ptr<TdtpResource> (*Create)();
};
// Adds a class once; a second registration, or one of a name that differs only in
// case, is ignored. TdtpBitmapResource is in the list from its first use on.
void RegisterResourceClass(const TResourceClassInfo* cls);
int ResourceClassCount();
const TResourceClassInfo* GetResourceClass(int index);  // nullptr outside the list

class TdtpResource {
public:
  TdtpResource();  // listed with the resource thread
  virtual ~TdtpResource();
  TdtpResource(const TdtpResource&) = delete;
  TdtpResource& operator=(const TdtpResource&) = delete;

  virtual std::string ClassName() const { return "TdtpResource"; }
  // A new, empty resource of the same class.
  virtual std::unique_ptr<TdtpResource> CreateNew() const { return std::make_unique<TdtpResource>(); }

  // ---- access --------------------------------------------------------------------
  void BeginAccess();
  void EndAccess();  // raises "Access count mismatch" without a matching BeginAccess
  int AccessCount() const { return FAccessCount.load(); }
  // Inside a bracket or held by a TdtpResourceUse.
  bool InUse() const { return FAccessCount.load() > 0 || FUseCount.load() > 0; }

  // ---- content -------------------------------------------------------------------
  virtual void Clear();
  // Dpi 600 stores no reduction (0), 90321 the preview quality 150.
  void LoadFromFile(const std::string& fileName, float widthMM, float heightMM, float dpi);
  // Becomes what source became through LoadFromFile (its names, its bytes and the
  // object already decoded from them, for this resource's storage), as if this had
  // read the file itself: a picture tried on a scratch resource is then neither read
  // nor decoded a second time. Source is left empty.
  void TakeLoadedFile(TdtpResource& source);
  // count bytes from source's position, or all of source from 0 when count is 0.
  void LoadFromStream(TStream* source, const std::string& ext, int64_t count);
  void SetObject(std::unique_ptr<TdtpResourceObject> object);
  // The decoded object, decoding on demand; nullptr when there are no bytes. The use
  // keeps it loaded.
  TdtpResourceObject* GetDecodedObject(TdtpResourceUse& use);

  int GetLoadState() const;
  void SetLoadState(int state);

  // A decode whose middle, the decode itself, runs without the document lock that an
  // ordinary decode holds from start to end, so that several resources can decode at
  // once (an output that needs every picture of a page). Begin copies the bytes and
  // what the decode reads under the lock, false when there is nothing to decode: an
  // object already there, no bytes, bytes that failed before, or a loader of the
  // caller's own. Decode runs on any thread and touches only the job. End hands the
  // object over under the lock, unless the bytes changed or an object came meanwhile.
  struct TDetachedDecode {
    std::vector<uint8_t> Bytes;
    std::string Ext;
    float Width = 0, Height = 0, Dpi = 0;
    int64_t Generation = 0;
    std::unique_ptr<TdtpResourceObject> Object;
  };
  bool BeginDetachedDecode(TDetachedDecode& job);
  // Nothing for a class that cannot decode apart; raises what its decoder raises.
  virtual void DecodeDetached(TDetachedDecode& job) const;
  // True when the job's object was taken.
  bool EndDetachedDecode(TDetachedDecode& job);
  // Called by the resource thread; nothing while the resource is in use. Embedded bytes
  // read from a stored page go too, when that page's stream is held by the storage's
  // own files: they are read from there again when next needed.
  virtual void Unload();
  // Whether the bytes are where they can be read again without being held here (the
  // page stream they were read from).
  bool BytesStored() const { return FStored.StreamId != 0; }

  TdtpResourceStorage Storage() const { return FStorage; }
  void SetStorage(TdtpResourceStorage kind);
  bool IsEmpty();
  bool ArchiveStreamExists();
  TsdStorage* GetStorage() const;
  int64_t GetMemorySize();
  std::string GetFileExt() const;
  void SetFileExt(const std::string& ext);
  virtual void AddArchiveName(std::vector<std::string>& list) const;
  void Touch();
  void DoLoaded();
  void DoChanged();
  // Raised by every change event: whoever keeps something made from the picture (a
  // thumbnail) compares it with the count it was made at.
  int64_t ChangeCount() const { return FChangeCount.load(); }
  // Encodes a changed object and writes changed bytes to their storage.
  void Store();

  // Through XML; the copy gets bytes of its own for External and Archive kinds, so
  // that it never shares a stream of the container with its source.
  virtual void Assign(TdtpResource& source);
  virtual void ReadResourceXml(TXmlNode node);
  // An External resource whose file cannot be found is written as Embedded when it
  // has bytes: they are the only copy left.
  virtual void WriteResourceXml(TXmlNode node);

  // ---- properties ------------------------------------------------------------------
  bool AllowOverwrite() const { return FAllowOverwrite; }
  void SetAllowOverwrite(bool v) { FAllowOverwrite = v; }
  const std::string& ArchiveName() const { return FArchiveName; }
  void SetArchiveName(const std::string& v) { FArchiveName = v; }
  const std::string& Filename() const { return FFilename; }
  void SetFilename(const std::string& v) { FFilename = v; }
  const std::string& RelativeFilename() const { return FRelativeFilename; }
  void SetRelativeFilename(const std::string& v) { FRelativeFilename = v; }
  float BitmapWidth() const { return FBitmapWidth; }
  float BitmapHeight() const { return FBitmapHeight; }
  float BitmapDpi() const { return FBitmapDpi; }
  void SetBitmapWidth(float v) { FBitmapWidth = v; }
  void SetBitmapHeight(float v) { FBitmapHeight = v; }
  void SetBitmapDpi(float v) { FBitmapDpi = v; }
  bool ObjectModified() const { return FObjectModified; }
  // Why the stored bytes came damaged (cut short, padded, in broken Base64, or no
  // picture at all), empty when they did not: the bytes that were there are kept as
  // they are and written back so, and nothing is decoded from them (the picture shows
  // as missing) until the resource gets new bytes.
  const std::string& Damage() const { return FDamage; }
  bool Damaged() const { return !FDamage.empty(); }
  bool StreamModified() const { return FStreamModified; }
  bool StreamLoaded() const { return FStreamLoaded; }
  TMapStream& Stream() { return FStream; }
  IResourceOwner* Document() const { return FDocument; }
  void SetDocument(IResourceOwner* document) { FDocument = document; }

  std::function<void(TdtpResource* sender, std::unique_ptr<TdtpResourceObject>& object)> OnLoadObject;
  std::function<void(TdtpResource* sender, TdtpResourceObject* object)> OnStoreObject;
  std::function<void(TdtpResource* sender)> OnLoaded;
  std::function<void(TdtpResource* sender)> OnChanged;

protected:
  // Encode the object into Stream / decode Stream into the object (SetLoadedObject).
  virtual void StoreObject();
  virtual void LoadObject();
  // Reads the external file into Stream.
  virtual void ResourceFileLookup();
  // Memory held by the decoded object.
  virtual int64_t GetObjectSize();

  TdtpResourceObject* Object() const { return FObject.get(); }
  void SetLoadedObject(std::unique_ptr<TdtpResourceObject> object) { FObject = std::move(object); }
  void SetObjectModified(bool v) { FObjectModified = v; }
  // Reads the bytes in (an external file, an archive stream) when they are not here.
  void EnsureStream();
  // Marks the bytes as read damaged, and notes it for the page being read.
  void MarkDamaged(const std::string& why);
  // The first existing candidate for the external file, "" when there is none.
  std::string FindExternalFile() const;
  // The most derived destructor calls it first, so that no unloading pass reaches a
  // resource that is half destroyed.
  void UnregisterFromThread();

  // An access bracket for a scope.
  class TAccess {
  public:
    explicit TAccess(TdtpResource* r) : FResource(r) { r->BeginAccess(); }
    ~TAccess() { FResource->EndAccess(); }
    TAccess(const TAccess&) = delete;
    TAccess& operator=(const TAccess&) = delete;

  private:
    TdtpResource* FResource;
  };

private:
  friend class TdtpResourceUse;

  void EncodeObject();
  void DecodeObject();
  void UnloadObject();
  void UnloadStream();
  void ReadExternalFile();
  void FileBytesRead();
  void WriteExternalFile();
  void ReadArchiveStream();
  void WriteArchiveStream();
  void ReadEmbeddedData(TXmlNode data);
  bool SpeedOverMemory() const;
  void LetStoredBytesGo();
  void ReadStoredBytes();
  // Base64 text decoded into FStream; the byte count.
  int64_t DecodeBase64Into(std::string_view text);

  std::atomic<int> FAccessCount{0};
  std::atomic<int> FUseCount{0};
  std::atomic<int64_t> FChangeCount{0};
  bool FRegistered = false;
  bool FAllowOverwrite = false;
  std::string FArchiveName;
  std::string FFilename;
  std::string FRelativeFilename;
  float FBitmapWidth = 0, FBitmapHeight = 0, FBitmapDpi = 0;
  bool FObjectModified = false;
  bool FStreamModified = false;
  bool FStreamLoaded = false;
  TMapStream FStream;
  TdtpResourceStorage FStorage = TdtpResourceStorage::rsEmbedded;
  IResourceOwner* FDocument = nullptr;
  std::unique_ptr<TdtpResourceObject> FObject;
  // Bytes that did not decode are not decoded again while they stay what they were:
  // every paint and size query would otherwise pay for the same failure.
  std::exception_ptr FDecodeError;
  int64_t FDecodeErrorGeneration = -1;
  std::string FDamage;
  // Where the Base64 text of embedded bytes lies in the page stream they were read from
  // (its Id, the text's offset and length) and the byte count it holds; Checked once
  // the text there was found to decode into the bytes held.
  struct TStoredText {
    uint64_t StreamId = 0;
    int64_t Offset = 0, Length = 0, Size = 0;
    bool Checked = false;
  } FStored;
};

// Path helpers with the run-time library's meaning: the extension is what follows the
// last "." of the last path piece, dot included ("" without one).
std::string ResourceFileExt(const std::string& fileName);
std::string ChangeResourceFileExt(const std::string& fileName, const std::string& ext);

}  // namespace orv
