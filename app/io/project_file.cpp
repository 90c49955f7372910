#include "app/io/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

#include "app/io/stale_save_files.h"
#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/scope.h"
#include "platform/rtl/zlib_stream.h"
#include "shapes/crop_bitmap.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {

namespace fs = std::filesystem;

// A preview stream larger than this is no preview of ours: it is not read at all.
constexpr int64_t kMaxPreviewBytes = 16 * 1024 * 1024;
// Nor is a preview picture above this many pixels decoded (ours are 300 x 300 at most).
constexpr int64_t kMaxPreviewPixels = 4096 * 4096;

bool StartsWithStor(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead);
  char magic[4] = {};
  return file.Read(magic, 4) == 4 && std::memcmp(magic, "STOR", 4) == 0;
}

// Every crop bitmap lying directly on a page, each page read first.
template <class F> void ForEachCropBitmap(TdtpDocument& document, F action) {
  for (int i = 0; i < document.PageCount(); ++i) {
    TdtpPage* page = document.GetPages(i);
    page->CheckLoaded();
    for (int j = 0; j < page->GetShapeCount(); ++j)
      if (auto* crop = dynamic_cast<TdtpCropBitmap*>(page->GetShapes(j))) action(*crop);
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

TPreviewSize ProjectPreviewSize(float pageWidth, float pageHeight) {
  if (pageHeight > pageWidth) return {200, 300};
  if (pageHeight == pageWidth) return {300, 300};
  return {300, 200};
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

namespace {

void WriteProjectFile(TdtpDocument& document, const std::string& fileName) {
  // The file is replaced by a rename, which a read-only file would not stop: refuse it
  // here as deleting it would have been refused.
  std::error_code ec;
  if (fs::exists(fileName, ec) && ::access(fileName.c_str(), W_OK) != 0)
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  RemoveStaleSaveFiles(fileName);

  document.SetFontEmbedding(false);
  // The container is built in a new file beside the project, which takes the project's
  // name only once it is complete and on the disk.
  const fs::path target(fileName);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  std::string tempName;
  TsdStorage container;
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0;; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
    tempName = folder + "/." + target.filename().string() + "." + suffix + ".tmp";
    // An existing file would be opened as it is, not created: only a free name is taken
    // (the creation itself refuses a name taken in between).
    if (fs::exists(tempName, ec) && attempt < 100) continue;
    try {
      container.OpenFileDirect(tempName);
      break;
    } catch (const Exception& e) {
      // A name another file took meanwhile is tried again; anything else is the folder's.
      if (attempt < 100 && fs::exists(tempName, ec)) continue;
      throw EFCreateError("Cannot create file \"" + fileName + "\". " + e.what());
    }
  }
  TScopeFailure discard([&] {
    container.Clear();
    ::unlink(tempName.c_str());
  });
  {
    const auto preview = RenderProjectPreview(document);
    TMemoryStream thumb;
    TEncodeOptions options;
    options.Quality = ProjectPreviewQuality;
    EncodeImage(*preview, ifJpeg, thumb, options);
    container.WriteStream(ProjectThumbStream, thumb);
  }
  {
    TSpillStream body(TSpillStream::DefaultMemoryLimit, folder);
    document.SaveToStream(body);
    container.WriteStream(ProjectDocumentStream, body);
  }
  container.WaitForIdle();
  container.Clear();
  PutInPlace(tempName, fileName, folder);
}

}  // namespace

void SaveProjectFile(TdtpDocument& document, const std::string& fileName) {
  // A write that failed names the project, not the file it was built in beside it.
  try {
    WriteProjectFile(document, fileName);
  } catch (const EWriteError& e) {
    throw WriteFailure(fileName, e);
  }
}

// ---- reading ---------------------------------------------------------------------------

void LoadProjectFile(TdtpDocument& document, const std::string& fileName, int64_t inflateCap) {
  std::error_code ec;
  if (!fs::is_regular_file(fileName, ec)) throw EProjectFileError("Cannot find file \"" + fileName + "\"");

  TUpdateBracket update(document);
  TUndoDisabled undoOff(document);
  document.Clear();
  document.ClearUndo();
  document.SetPageCount(0);
  try {
    TsdStorage outer;
    bool isContainer = false;
    try {
      outer.OpenFile(fileName);
      isContainer = true;
    } catch (const std::exception&) {
      // Not a container: one of the two older forms below.
    }
    if (isContainer && outer.StreamExists(ProjectZlibDocumentStream)) {
      std::unique_ptr<TSpillStream> data;
      {
        TSpillStream packed;
        outer.ReadStream(ProjectZlibDocumentStream, packed);
        outer.Clear();
        packed.SetPosition(0);
        data = InflateStorage(packed, inflateCap);
      }
      document.LoadFromStream(*data);
    } else if (isContainer && outer.StreamExists(ProjectDocumentStream)) {
      TSpillStream data;
      outer.ReadStream(ProjectDocumentStream, data);
      outer.Clear();
      document.LoadFromStream(data);
    } else {
      outer.Clear();
      if (StartsWithStor(fileName)) {
        document.LoadFromFile(fileName);
      } else {
        std::unique_ptr<TSpillStream> data;
        {
          TFileStream file(fileName, fmOpenRead);
          data = InflateStorage(file, inflateCap);
        }
        document.LoadFromStream(*data);
      }
    }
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
    ForEachCropBitmap(document, [&](TdtpCropBitmap& crop) {
      if (!crop.Resource().IsEmpty()) return;
      if (TdtpTextBaseShape* memo = crop.GetPlaceholderMemo()) {
        memo->SetFontSizePt(8);
        memo->SetFontName("Tahoma");
        memo->SetText(preparation.PlaceholderText);
      }
    });
    ApplyPictureStorage(document, preparation.StorageExternal);
    undoOff.Close();
  }
  document.ClearUndo();
  document.SetAutoPageUpdate(false);
  document.SetModified(false);
}

void ApplyPictureStorage(TdtpDocument& document, bool storageExternal) {
  TUndoDisabled undoOff(document);
  ForEachCropBitmap(document, [&](TdtpCropBitmap& crop) {
    // A link whose file is gone holds nothing to embed: it stays a link, for the file
    // may come back (a disk not mounted), where embedding would lose it for good.
    if (crop.Resource().Storage() == TdtpResourceStorage::rsExternal && crop.Resource().IsEmpty()) return;
    crop.Resource().SetStorage(storageExternal && !crop.ModifiedEditor() ? TdtpResourceStorage::rsExternal
                                                                         : TdtpResourceStorage::rsEmbedded);
  });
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
