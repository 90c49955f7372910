#include "app/io/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <random>

#include "app/io/stale_save_files.h"
#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/io/xml_factory.h"
#include "engine/page.h"
#include "engine/resources/resource.h"
#include "engine/resources/resource_thread.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/handle_stream.h"
#include "platform/rtl/scope.h"
#include "platform/ui/cursors.h"
#include "platform/rtl/zlib_stream.h"
#include "shapes/crop_bitmap.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {

namespace fs = std::filesystem;

// The copy of a save reports its progress from this size on.
constexpr int64_t kReportedCopy = int64_t(16) << 20;
// A preview stream larger than this is no preview of ours: it is not read at all.
constexpr int64_t kMaxPreviewBytes = 16 * 1024 * 1024;
// Nor is a preview picture above this many pixels decoded (ours are 300 x 300 at most).
constexpr int64_t kMaxPreviewPixels = 4096 * 4096;

// Every crop bitmap lying directly on a page that has been read.
template <class F> void ForEachCropBitmap(TdtpPage& page, F action) {
  for (int j = 0; j < page.GetShapeCount(); ++j)
    if (auto* crop = dynamic_cast<TdtpCropBitmap*>(page.GetShapes(j))) action(*crop);
}

// The storage a crop bitmap's picture takes under the setting.
TdtpResourceStorage RuleStorage(const TdtpCropBitmap& crop, bool storageExternal) {
  return storageExternal && !crop.ModifiedEditor() ? TdtpResourceStorage::rsExternal : TdtpResourceStorage::rsEmbedded;
}

// The storage rule on a page that has been read; a page it changes is written by the
// next save, as its stream no longer says how its pictures are kept.
void ApplyStorageToPage(TdtpPage& page, bool storageExternal) {
  bool changed = false;
  ForEachCropBitmap(page, [&](TdtpCropBitmap& crop) {
    // A link whose file is gone holds nothing to embed: it stays a link, for the file
    // may come back (a disk not mounted), where embedding would lose it for good.
    if (crop.Resource().Storage() == TdtpResourceStorage::rsExternal && crop.Resource().IsEmpty()) return;
    const TdtpResourceStorage kind = RuleStorage(crop, storageExternal);
    if (crop.Resource().Storage() == kind) return;
    crop.Resource().SetStorage(kind);
    changed = true;
  });
  if (changed) page.SetStoredFormOutdated(true);
}

// What the rule on pictures needs between the reads of pages and the saves: the
// setting, the placeholder text, and per page not read yet whether its stored stream
// holds something the rule would change (with the setting it was searched under).
struct TPictureRule {
  bool StorageExternal = false;
  std::u16string PlaceholderText;
  struct TSearch {
    bool StorageExternal;
    bool Found;
  };
  std::map<const TdtpPage*, TSearch> Searched;
  std::function<void(TdtpPage&)> PageReadLater;

  void PageRead(TdtpPage& page) {
    Searched.erase(&page);
    ForEachCropBitmap(page, [&](TdtpCropBitmap& crop) {
      if (!crop.Resource().IsEmpty() && !crop.Resource().Damaged()) return;
      if (TdtpTextBaseShape* memo = crop.GetPlaceholderMemo()) {
        memo->SetFontSizePt(8);
        memo->SetFontName("Tahoma");
        memo->SetText(PlaceholderText);
      }
    });
    ApplyStorageToPage(page, StorageExternal);
  }
};

// The document's OnPageRead while a loaded project is open; ApplyPictureStorage finds
// it there again (std::function::target) for the setting and what was searched.
struct TPageReadRule {
  std::shared_ptr<TPictureRule> Rule;
  void operator()(TdtpDocument*, TdtpPage* page) const {
    if (!page) return;
    Rule->PageRead(*page);
    if (Rule->PageReadLater) Rule->PageReadLater(*page);
  }
};

// Whether the stored stream of a page not read yet holds what the rule would change:
// with the setting off a link to be embedded, with it on any picture's storage (an
// embedded one to be linked; the others are small).
bool RuleMayChangeStoredPage(TdtpDocument& document, TdtpPage& page, bool storageExternal, TPictureRule* rule) {
  if (rule) {
    const auto found = rule->Searched.find(&page);
    if (found != rule->Searched.end() && found->second.StorageExternal == storageExternal) return found->second.Found;
  }
  TsdStorage* storage = document.Storage();
  const std::string name = TdtpDocument::PageStreamName(page.PageIndex() + 1);
  bool hit = true;
  try {
    hit = !storage || !storage->StreamExists(name) ||
          storage->StreamContains(name, storageExternal ? "<Storage>" : "<Storage>External");
  } catch (const std::exception&) {
    // Bytes that cannot be searched cannot be read either: the page stays as stored,
    // and the save names it among the pages it cannot keep.
    return false;
  }
  if (rule) rule->Searched[&page] = {storageExternal, hit};
  return hit;
}

std::atomic<int64_t> gPreviewsRendered{0};

const TsdIndexItem* FindStream(const std::vector<TsdIndexItem>& index, const std::string& name) {
  const std::u32string key = TsdStorage::StreamNameKey(name);
  for (const TsdIndexItem& item : index)
    if (TsdStorage::StreamNameKey(item.Name) == key) return &item;
  return nullptr;
}

// The document's settings as the preview shows them: all that "Index.xml" holds (the
// paper, the default page, its colour and background, the window's paper keys) but the
// zoom, which is where the screen shows the page, not what the page shows.
std::string SettingsShownByPreview(TNativeXml& settings) {
  if (TXmlNode root = settings.Root())
    if (TXmlNode zoom = root.NodeByName("ScreenDpm")) root.NodeRemove(zoom);
  return settings.WriteToString();
}

// The preview stored in the file the document reads from, while it still shows page 1:
// page 1 goes into the new file as it is stored there (unchanged, and under the name it
// had there, not a page moved to the front), and the settings are the ones stored beside
// it. Anything else, or any doubt, gives nullopt and the preview is drawn anew.
std::optional<std::vector<uint8_t>> StoredPreviewOfPageOne(TdtpDocument& document) {
  try {
    TsdStorage* storage = document.Storage();
    if (!storage || document.PageCount() == 0 || document.FullSaveForced()) return std::nullopt;
    const TdtpPage& page = *document.GetPages(0);
    if (page.Modified() || page.StoredFormOutdated()) return std::nullopt;
    const std::string pageName = TdtpDocument::PageStreamName(1), indexName = TdtpDocument::IndexStreamName;
    const std::optional<TsdStreamPlace> pagePlace = storage->SourcePlace(pageName);
    const std::optional<TsdStreamPlace> indexPlace = storage->SourcePlace(indexName);
    if (!pagePlace || !indexPlace) return std::nullopt;
    const std::vector<TsdIndexItem> outer = storage->ReadSourceIndex(0, -1);
    const TsdIndexItem* thumb = FindStream(outer, ProjectThumbStream);
    const TsdIndexItem* inner = FindStream(outer, ProjectDocumentStream);
    if (!thumb || !inner || thumb->Size <= 0 || thumb->Size > kMaxPreviewBytes) return std::nullopt;
    const std::vector<TsdIndexItem> stored = storage->ReadSourceIndex(inner->Offset, inner->Size);
    auto asStored = [&](const std::string& name, const TsdStreamPlace& place) {
      const TsdIndexItem* item = FindStream(stored, name);
      return item && inner->Offset + item->Offset == place.Offset && item->Size == place.Size;
    };
    if (!asStored(pageName, *pagePlace) || !asStored(indexName, *indexPlace)) return std::nullopt;
    TMemoryStream storedIndex;
    storage->ReadStream(indexName, storedIndex);
    auto then = CreateXmlDocument("");
    then->LoadFromStream(storedIndex);
    auto now = CreateXmlDocument("Document");
    document.WriteDocumentXml(now->Root());
    if (SettingsShownByPreview(*then) != SettingsShownByPreview(*now)) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(thumb->Size));
    storage->ReadSourceFile(thumb->Offset, bytes.data(), thumb->Size);
    return bytes;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The finished file on the disk, with the mode of the project it replaces, then renamed
// over it, and the new name on the disk too.
void PutInPlace(const std::string& tempName, const std::string& fileName, const std::string& folder) {
  const int fd = ::open(tempName.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) throw EWriteError("Cannot save file \"" + fileName + "\". " + std::strerror(errno));
  // A new project has the mode the file was created with (0666 less the umask).
  struct stat st {};
  if (::stat(fileName.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  std::string failure;
  if (::fsync(fd) != 0) failure = std::strerror(errno);
  if (::close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
  if (!failure.empty()) throw EWriteError("Cannot save file \"" + fileName + "\". " + failure);
  if (::rename(tempName.c_str(), fileName.c_str()) != 0)
    throw EWriteError("Cannot write file \"" + fileName + "\". " + std::strerror(errno));
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

int64_t ProjectPreviewsRendered() { return gPreviewsRendered; }

TPreviewSize ProjectPreviewSize(float pageWidth, float pageHeight) {
  if (pageHeight > pageWidth) return {200, 300};
  if (pageHeight == pageWidth) return {300, 300};
  return {300, 200};
}

TProjectLayout ProjectLayoutOf(const std::string& fileName) {
  TsdStorage outer;
  bool isContainer = false;
  try {
    outer.OpenFile(fileName);
    isContainer = true;
  } catch (const std::exception&) {
    // Not a container: one of the two forms that are nothing else.
  }
  TProjectLayout layout;
  for (const auto& [form, name] : {std::pair{TProjectForm::pfContainedZlib, ProjectZlibDocumentStream},
                                   std::pair{TProjectForm::pfContained, ProjectDocumentStream}}) {
    if (!isContainer || !outer.StreamExists(name)) continue;
    const std::optional<TsdStreamPlace> place = outer.SourcePlace(name);
    if (!place) throw EProjectFileError("Storage file is damaged");
    layout.Form = form;
    layout.Place = *place;
    layout.Identity = *outer.SourceIdentity();
    return layout;
  }
  TFileStream file(fileName, fmOpenRead);
  layout.Place = {0, file.Size()};
  layout.Identity = FileIdentityOf(file.Handle(), fileName);
  uint8_t magic[4] = {};
  bool bare = false;
  if (file.Read(magic, 4) == 4) {
    try {
      CheckStorageHead(magic, 4);
      bare = true;
    } catch (const std::exception&) {
    }
  }
  layout.Form = bare ? TProjectForm::pfBare : TProjectForm::pfZlib;
  return layout;
}

// ---- writing ---------------------------------------------------------------------------

std::unique_ptr<TBitmap32> RenderProjectPreview(TdtpDocument& document) {
  if (document.PageCount() == 0 || !(document.GetPages(0)->DocWidth() > 0) || !(document.GetPages(0)->DocHeight() > 0)) {
    // Nothing to show: a blank picture of the default page's proportions.
    const TPreviewSize size = ProjectPreviewSize(document.DefaultPageWidth(), document.DefaultPageHeight());
    auto blank = std::make_unique<TBitmap32>();
    blank->SetSize(size.Width, size.Height);
    blank->Clear(0xFFFFFFFF);
    return blank;
  }
  const int oldIndex = document.CurrentPageIndex();
  TScopeExit back([&] {
    if (oldIndex >= 0 && oldIndex < document.PageCount()) document.SetCurrentPageIndex(oldIndex);
  });
  document.SetCurrentPageIndex(0);
  TdtpPage* page = document.GetPages(0);
  page->CheckLoaded();
  ++gPreviewsRendered;
  const float pageWidth = document.PageWidth(), pageHeight = document.PageHeight();
  const TPreviewSize size = ProjectPreviewSize(pageWidth, pageHeight);
  // The page keeps its proportions inside the preview: rendered at the fitted size and
  // centred on the ground a render is cleared with.
  const double scale = std::min(size.Width / double(pageWidth), size.Height / double(pageHeight));
  const int32_t w = std::clamp(int32_t(std::lround(pageWidth * scale)), 1, size.Width);
  const int32_t h = std::clamp(int32_t(std::lround(pageHeight * scale)), 1, size.Height);
  const auto page1 = page->RenderToBitmap(w, h, 0, dtPrinter);
  if (!page1) throw EProjectFileError("Cannot render the preview of page 1");
  auto bitmap = std::make_unique<TBitmap32>();
  bitmap->SetSize(size.Width, size.Height);
  bitmap->Clear(WithAlpha(ColorToColor32(page->BHandleEdgeColor()), 0));
  const int32_t left = (size.Width - page1->Width()) / 2, top = (size.Height - page1->Height()) / 2;
  for (int32_t y = 0; y < page1->Height() && top + y < size.Height; ++y)
    for (int32_t x = 0; x < page1->Width() && left + x < size.Width; ++x)
      bitmap->SetPixel(left + x, top + y, page1->Pixel(x, y));
  back.Close();
  return bitmap;
}

EProjectTooLarge::EProjectTooLarge(int64_t size)
    : EProjectFileError("This project needs " + ProjectSizeText(size) +
                        "; a project file holds at most 2 GB. Tick \"Storage External\" in the settings to link the "
                        "photos to their files instead of embedding them."),
      Size(size) {}

std::string ProjectSizeText(int64_t bytes) {
  struct Unit { int64_t Size; const char* Name; int Decimals; };
  static const Unit units[] = {{int64_t(1) << 30, "GB", 2}, {int64_t(1) << 20, "MB", 1}, {int64_t(1) << 10, "KB", 1}};
  for (const Unit& unit : units) {
    if (bytes < unit.Size && &unit != &units[2]) continue;
    const double scale = unit.Decimals == 2 ? 100.0 : 10.0;
    const double value = std::ceil(double(bytes) / double(unit.Size) * scale) / scale;
    char text[48];
    std::snprintf(text, sizeof text, "%.*f %s", unit.Decimals, value, unit.Name);
    return text;
  }
  return {};
}

namespace {

void WriteProjectFile(TdtpDocument& document, const std::string& fileName, int64_t sizeLimit, bool overwriteChanged) {
  // Another program's write is not overwritten unasked.
  if (!overwriteChanged)
    if (const std::optional<TFileIdentity> changed = ProjectFileChange(document, fileName))
      throw EProjectFileChanged(fileName, changed->ModifiedNs);
  // The file is replaced by a rename, which a read-only file would not stop: refuse it
  // here as deleting it would have been refused.
  std::error_code ec;
  if (fs::exists(fileName, ec) && ::access(fileName.c_str(), W_OK) != 0)
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  RemoveStaleSaveFiles(fileName);

  document.SetFontEmbedding(false);
  // Page 1 drawn costs its photos decoded again: a preview that still shows it is
  // copied instead.
  TMemoryStream thumb;
  if (std::optional<std::vector<uint8_t>> stored = StoredPreviewOfPageOne(document)) {
    thumb.WriteBuffer(stored->data(), int64_t(stored->size()));
  } else {
    const auto preview = RenderProjectPreview(document);
    TEncodeOptions options;
    options.Quality = ProjectPreviewQuality;
    EncodeImage(*preview, ifJpeg, thumb, options);
  }
  // The project file: its own header and index, the preview, then the document's
  // container, whose size its index tells.
  auto headOf = [&](int64_t documentSize) {
    return TsdStorage::SavedHead({{ProjectThumbStream, thumb.Size()}, {ProjectDocumentStream, documentSize}});
  };
  const int64_t around = int64_t(headOf(0).size()) + thumb.Size();

  document.CheckNotWorking();
  TWorkingBracket working(document, crHourGlass);
  TDocumentIOLock lock;
  TsdStorage& storage = *document.Storage();
  // One page counter for the whole save, from 1 to the page count: the pages count as
  // the file reaches them, and the copy of the whole counts on in pages by its share
  // done. The last event (which puts the progress away) is the caller's.
  const auto progress = document.OnProgress;
  const int pages = std::max(document.PageCount(), 1);
  // The pages are made as the file is written, between the copies of what is kept:
  // both report, and neither the page nor the share goes back.
  int pageReached = 0;
  float doneReached = 0;
  auto reportPage = [&](int count, float done) {
    pageReached = std::clamp(count, pageReached, pages);
    doneReached = std::clamp(done, doneReached, 0.999f);
    progress(&document, ptSave, pageReached, pages, doneReached);
  };
  TScopeExit restore([&, limit = document.SaveSizeLimit()] {
    document.OnProgress = progress;
    document.SetSaveSizeLimit(limit);
    storage.OnSaveProgress = nullptr;
  });
  document.OnProgress = [&](TdtpDocument* sender, TdtpProgressType type, int count, int total, float done) {
    if (!progress || done >= 1) return;
    if (type == ptSave) reportPage(count, done / 2);
    else progress(sender, type, count, total, done);
  };
  // Copies too small to watch go unreported.
  storage.OnSaveProgress = [&](int64_t done, int64_t total) {
    if (!progress || total < kReportedCopy || done >= total) return;
    const double share = double(done) / double(total);
    reportPage(std::max(1, int(std::ceil(share * pages))), float(0.5 + share / 2));
  };
  document.SetSaveSizeLimit(sizeLimit - around);
  // The pages to write are made straight into the new file as it is written: their
  // bytes (mostly the photos' Base64 text) are written once, never first into the
  // working store and then copied.
  std::vector<TsdMadeStream> made;
  // Their pictures' bytes are read as they are written, until the file is complete.
  TKeepResourceBytes keep;
  try {
    made = document.SaveToArchiveMade();
  } catch (const EStorageTooLarge& e) {
    throw EProjectTooLarge(around + e.Size);
  }
  std::vector<std::pair<std::string, int64_t>> madeSizes;
  for (const TsdMadeStream& stream : made) madeSizes.emplace_back(stream.Name, stream.Size);
  const int64_t documentSize = storage.SavedSizeWith(madeSizes);
  if (around + documentSize > sizeLimit) throw EProjectTooLarge(around + documentSize);

  // Built in a new file beside the project, which takes the project's name only once
  // it is complete and on the disk.
  const fs::path target(fileName);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  std::string tempName;
  std::unique_ptr<THandleStream> file;
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0;; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
    tempName = folder + "/." + target.filename().string() + "." + suffix + ".tmp";
    // Only a free name is taken: the creation itself refuses one taken in between.
    const int fd = ::open(tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file = std::make_unique<THandleStream>(fd, tempName);
      break;
    }
    if (errno == EEXIST && attempt < 100) continue;
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  }
  TScopeFailure discard([&] {
    file.reset();
    ::unlink(tempName.c_str());
  });
  const std::vector<uint8_t> head = headOf(documentSize);
  file->WriteBuffer(head.data(), int64_t(head.size()));
  file->WriteBuffer(thumb.Memory(), thumb.Size());
  storage.SaveToStream(*file, made);
  if (file->Position() != around + documentSize) throw EWriteError("Cannot save file \"" + fileName + "\". Stream write error");
  const TFileIdentity written = FileIdentityOf(file->Handle(), tempName);
  file->Close();
  PutInPlace(tempName, fileName, folder);
  document.FiledAs = TdtpDocument::TFiledAs{fileName, written};
  // From now on the document reads from the new file; should that fail, it goes on
  // reading the old one, which it still holds open, with the pages made for the new
  // one stored beside it.
  try {
    storage.ReopenSaved(fileName, around, written, made);
  } catch (const std::exception&) {
  }
}

}  // namespace

void SaveProjectFile(TdtpDocument& document, const std::string& fileName, int64_t sizeLimit, bool overwriteChanged) {
  // A write that failed names the project, not the file it was built in beside it.
  try {
    WriteProjectFile(document, fileName, sizeLimit, overwriteChanged);
  } catch (const EWriteError& e) {
    throw WriteFailure(fileName, e);
  }
}

namespace {

bool SameFileName(const std::string& a, const std::string& b) {
  std::error_code ea, eb;
  const fs::path pa = fs::weakly_canonical(a, ea), pb = fs::weakly_canonical(b, eb);
  if (ea || eb) return fs::absolute(a).lexically_normal() == fs::absolute(b).lexically_normal();
  return pa == pb;
}

std::string TimeText(int64_t ns) {
  const time_t seconds = time_t(ns / 1000000000);
  struct tm local {};
  localtime_r(&seconds, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

EProjectFileChanged::EProjectFileChanged(const std::string& fileName, int64_t when)
    : EProjectFileError("The file \"" + fileName + "\" was changed by another program at " + TimeText(when) +
                        ", after it was opened; saving over it would lose that change"),
      FileName(fileName), When(when) {}

std::optional<TFileIdentity> ProjectFileChange(TdtpDocument& document, const std::string& fileName) {
  if (!document.FiledAs || !SameFileName(document.FiledAs->FileName, fileName)) return std::nullopt;
  const std::optional<TFileIdentity> now = FileIdentityOf(fileName);
  if (!now || *now == document.FiledAs->Identity) return std::nullopt;
  return now;
}

std::vector<int> LeaveOutLostPages(TdtpDocument& document) {
  std::vector<int> lost = document.LostPages(), numbers;
  for (int i : lost) numbers.push_back(i + 1);
  for (auto i = lost.rbegin(); i != lost.rend(); ++i) document.PageDelete(*i);
  return numbers;
}

std::string ProjectCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string folder = cache && *cache ? cache : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.cache";
  if (folder.back() != '/') folder += '/';
  return folder + "Tarnwick/Orvelle/";
}

void StartProjectWorkingCopy(TdtpDocument& document, const std::function<void()>& onChange,
                             const std::string& folder) {
  TsdStorage* storage = document.Storage();
  if (!storage) return;
  storage->SetOnSourceChanged(onChange);
  storage->StartWorkingCopy({folder, -1, true});
}

// ---- reading ---------------------------------------------------------------------------

void LoadProjectFile(TdtpDocument& document, const std::string& fileName, int64_t inflateCap) {
  std::error_code ec;
  if (!fs::is_regular_file(fileName, ec)) throw EProjectFileError("Cannot find file \"" + fileName + "\"");

  TUpdateBracket update(document);
  TUndoDisabled undoOff(document);
  // What was searched belongs to the pages going now.
  if (auto* installed = document.OnPageRead.target<TPageReadRule>()) installed->Rule->Searched.clear();
  document.Clear();
  document.ClearUndo();
  document.SetPageCount(0);
  try {
    const TProjectLayout layout = ProjectLayoutOf(fileName);
    // The file whose layout was read, and no other put under its name meanwhile.
    auto sameFile = [&](const TFileIdentity& read) {
      if (!(read == layout.Identity))
        throw EProjectFileError("The file \"" + fileName + "\" was changed by another program while it was opened");
    };
    switch (layout.Form) {
      case TProjectForm::pfContained:
      case TProjectForm::pfBare:
        if (layout.Form == TProjectForm::pfContained)
          document.LoadFromFile(fileName, layout.Place.Offset, layout.Place.Size);
        else
          document.LoadFromFile(fileName);
        if (const std::optional<TFileIdentity> read = document.Storage()->SourceIdentity()) sameFile(*read);
        break;
      case TProjectForm::pfContainedZlib:
      case TProjectForm::pfZlib: {
        std::unique_ptr<TSpillStream> data;
        {
          TFileStream file(fileName, fmOpenRead);
          sameFile(FileIdentityOf(file.Handle(), fileName));
          TStreamWindow packed(file, layout.Place.Offset, layout.Place.Size);
          data = InflateStorage(packed, inflateCap);
          sameFile(FileIdentityOf(file.Handle(), fileName));
        }
        document.LoadFromStream(*data);
        break;
      }
    }
    document.FiledAs = TdtpDocument::TFiledAs{fileName, layout.Identity};
  } catch (...) {
    // Whatever was read before the failure goes: an empty document, never half a file.
    document.Clear();
    document.ClearUndo();
    throw;
  }
  undoOff.Close();
  update.Close();
  document.SetModified(false);
}

void PrepareLoadedDocument(TdtpDocument& document, const TLoadPreparation& preparation) {
  {
    TUndoDisabled undoOff(document);
    document.ZoomToWidth();
    if (document.PageCount() > 0) {
      if (document.PageHeight() != document.DefaultPageHeight()) document.SetDefaultPageHeight(document.PageHeight());
      if (document.PageWidth() != document.DefaultPageWidth()) document.SetDefaultPageWidth(document.PageWidth());
    }
    document.SetThumbnailWidth(160);
    document.SetThumbnailHeight(110);
    document.SetStoreThumbnails(true);
    if (document.PageCount() > 0 && document.GetPages(0)->Name() == "Front") document.GetPages(0)->SetName("");
    document.SetArchiveDirect(false);
    // 300 / 25.4 in single precision: the document keeps its resolution per millimetre.
    document.SetRenderDPI(300.0f);
    // The pictures' rule on the pages read so far, and on each other one when it is.
    auto rule = std::make_shared<TPictureRule>();
    rule->StorageExternal = preparation.StorageExternal;
    rule->PlaceholderText = preparation.PlaceholderText;
    document.OnPageRead = TPageReadRule{rule};
    for (int i = 0; i < document.PageCount(); ++i)
      if (TdtpPage* page = document.GetPages(i); page->IsLoaded()) rule->PageRead(*page);
    rule->PageReadLater = preparation.PageReadLater;
    undoOff.Close();
  }
  document.ClearUndo();
  document.SetAutoPageUpdate(false);
  document.SetModified(false);
}

void ApplyPictureStorage(TdtpDocument& document, bool storageExternal) {
  TUndoDisabled undoOff(document);
  TPictureRule* rule = nullptr;
  if (auto* installed = document.OnPageRead.target<TPageReadRule>()) rule = installed->Rule.get();
  if (rule) rule->StorageExternal = storageExternal;
  for (int i = 0; i < document.PageCount(); ++i) {
    TdtpPage* page = document.GetPages(i);
    if (!page->IsLoaded()) {
      // Kept as stored unless the rule could change what is stored; otherwise read
      // (the installed rule sees to it as it is read) and written by the save.
      if (!RuleMayChangeStoredPage(document, *page, storageExternal, rule)) continue;
      page->CheckLoaded();
    }
    ApplyStorageToPage(*page, storageExternal);
  }
  undoOff.Close();
}

// ---- the preview -----------------------------------------------------------------------

bool IsProjectPreviewFile(const std::string& fileName) {
  std::string ext = fs::path(fileName).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".vlr" || ext == ".cst" || ext == ".ort";
}

std::unique_ptr<TBitmap32> ReadProjectPreview(const std::string& fileName) {
  try {
    TsdStorage storage;
    storage.OpenFile(fileName);
    if (!storage.StreamExists(ProjectThumbStream)) return nullptr;
    // Read into a stream that spills, so that a file claiming a huge preview costs disk
    // for a moment, never memory; such a preview is none of ours and is not decoded.
    TSpillStream thumb;
    storage.ReadStream(ProjectThumbStream, thumb);
    storage.Clear();
    if (thumb.Size() > kMaxPreviewBytes) return nullptr;
    auto bitmap = std::make_unique<TBitmap32>();
    TDecodeOptions options;
    options.MaxPixels = kMaxPreviewPixels;
    thumb.SetPosition(0);
    DecodeImage(thumb, *bitmap, options);
    if (bitmap->Width() <= 0 || bitmap->Height() <= 0) return nullptr;
    return bitmap;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace orv
