/*
 * Turns an image resource's bytes into a 32-bit bitmap on demand and a changed bitmap back into
 * bytes, and lends resources smaller JPEG decodes for one output. Reading goes from Bitmap through
 * GetDecodedObject to LoadObject; a change sets the object-modified flag, and DoChanged then
 * stores, which ends in StoreObject. TOutputPictures copies bytes under each resource's access,
 * decodes the copies on the row workers and hands the results over under a new access, provided
 * the stream's generation has not moved on.
 */
#include "engine/resources/bitmap_resource.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/io/bitmap_io.h"
#include "engine/io/raster_formats.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/image_format.h"
#include "platform/imaging/jpeg_codec.h"

namespace orv {

namespace {

std::unique_ptr<TdtpResource> MakeBitmapResource() { return std::make_unique<TdtpBitmapResource>(); }

}  // namespace

const TResourceClassInfo TdtpBitmapResource::Class = {"TdtpBitmapResource", &MakeBitmapResource};

// Leaves the resource thread while the object is still whole: after this body virtual calls reach
// the base class, whose LoadObject and StoreObject throw.
TdtpBitmapResource::~TdtpBitmapResource() { UnregisterFromThread(); }

// The pointer is good only while use is held, since its count keeps Unload from dropping the
// object. No bytes give nullptr; bytes that fail to decode throw.
TBitmap32* TdtpBitmapResource::DecodedBitmap(TdtpResourceUse& use) {
  return ResourceObjectAs<TBitmap32>(GetDecodedObject(use));
}

TdtpBitmapAccess TdtpBitmapResource::Bitmap() {
  TdtpResourceUse use;
  TBitmap32* bitmap = DecodedBitmap(use);
  return TdtpBitmapAccess(std::move(use), bitmap);
}

void TdtpBitmapResource::SetBitmap(const TBitmap32* value) {
  {
    TAccess access(this);
    if (!value) {
      Clear();
    } else {
      TdtpResourceUse use;
      TBitmap32* current = nullptr;
      try {
        current = DecodedBitmap(use);
      } catch (const Exception&) {
        // Bytes that do not decode are replaced all the same: the new picture is whole.
        current = nullptr;
      }
      if (!current) {
        auto bitmap = std::make_unique<TBitmap32>();
        current = bitmap.get();
        // SetObject stores at once, while the bitmap is still empty: StoreObject writes no bytes
        // then and the modified flag is cleared, so it has to be set again after the copy.
        SetObject(std::make_unique<TdtpResourceObjectOf<TBitmap32>>(std::move(bitmap)));
        if (GetFileExt().empty()) SetFileExt(".hck");
      }
      // The caller may pass the resource's own bitmap after drawing into it: nothing is copied
      // then, but the bytes are still made anew.
      if (current != value) current->Assign(*value);
      SetObjectModified(true);
    }
  }
  DoChanged();
}

// The bitmap must not be the resource's own, which Clear frees before the copy. The extension goes
// in before SetBitmap, which would otherwise choose ".hck"; with nullptr SetBitmap clears again
// and the extension goes too.
void TdtpBitmapResource::LoadFromBitmap(const TBitmap32* bitmap, const std::string& ext) {
  TAccess access(this);
  Clear();
  SetFileExt(ext);
  SetBitmap(bitmap);
  DoLoaded();
}

// Needs the object loaded: EncodeObject empties the stream before it looks for an object, so
// marking an unloaded resource would lose its bytes. Each call encodes the whole picture again.
void TdtpBitmapResource::Changed() {
  {
    TAccess access(this);
    SetObjectModified(true);
  }
  DoChanged();
}

int64_t TdtpBitmapResource::GetObjectSize() {
  const TBitmap32* bitmap = ResourceObjectAs<TBitmap32>(Object());
  return bitmap ? bitmap->PixelCount() * 4 : 0;
}

void TdtpBitmapResource::LoadObject() {
  auto bitmap = std::make_unique<TBitmap32>();
  LoadRasterFromStream(&Stream(), GetFileExt(), bitmap.get(), TPoint{0, 0}, 0, BitmapWidth(), BitmapHeight(),
                       BitmapDpi());
  SetLoadedObject(std::make_unique<TdtpResourceObjectOf<TBitmap32>>(std::move(bitmap)));
}

// Runs on a row worker without the resource's access, so it touches only the job, whose bytes it
// uses up. The load arguments match LoadObject's, so both ways give the same picture.
void TdtpBitmapResource::DecodeDetached(TDetachedDecode& job) const {
  TMemoryStream bytes(std::move(job.Bytes));
  auto bitmap = std::make_unique<TBitmap32>();
  LoadRasterFromStream(&bytes, job.Ext, bitmap.get(), TPoint{0, 0}, 0, job.Width, job.Height, job.Dpi);
  job.Object = std::make_unique<TdtpResourceObjectOf<TBitmap32>>(std::move(bitmap));
}

void TdtpBitmapResource::StoreObject() {
  const TBitmap32* bitmap = ResourceObjectAs<TBitmap32>(Object());
  if (!bitmap || bitmap->Empty()) return;  // no picture, no bytes
  TRasterClass cls = FindRasterClass(Filename());
  if (!cls) return;
  if (!(GetRasterFlags(cls) & rfSaveStream)) SetFileExt(".hck");
  TdtpImageFiler filer;
  filer.SetFormatExt(GetFileExt());
  filer.SetStream(&Stream());
  filer.SaveBitmap(bitmap);
}

const TOutputPicture* TdtpBitmapResource::OutputPicture() {
  if (!FOutputPicture) return nullptr;
  TAccess access(this);
  if (ObjectModified() || Stream().Generation() != FOutputPicture->Generation) return nullptr;
  return FOutputPicture.get();
}

namespace {

struct TOutputJob {
  TdtpBitmapResource* Resource = nullptr;
  TdtpResource::TDetachedDecode Decode;
  TPoint Need;  // at least this many pixels
  TPoint Ordinary;
  int64_t Bytes = 0;
  std::unique_ptr<TOutputPicture> Picture;
};

// The JPEG at the DCT scale nearest above the need, into the scratch arena.
void DecodeOutputPicture(TOutputJob& job) {
  imaging::TJpegBandReader reader(job.Decode.Bytes.data(), job.Decode.Bytes.size());
  TDecodeOptions options;
  options.TargetWidth = job.Need.X;
  options.TargetHeight = job.Need.Y;
  reader.Start(options);
  auto picture = std::make_unique<TOutputPicture>();
  picture->Bitmap.SetSizeScratch(reader.Width(), reader.Height());
  if (reader.ReadRows(picture->Bitmap.Bits(), size_t(reader.Width()), reader.Height()) != reader.Height())
    throw EImageError("The JPEG picture ends before its last row");
  picture->Width = job.Ordinary.X;
  picture->Height = job.Ordinary.Y;
  picture->Generation = job.Decode.Generation;
  job.Picture = std::move(picture);
}

}  // namespace

TOutputPictures::TOutputPictures(const std::vector<TNeed>& needs, int64_t maxBytes) {
  std::vector<TOutputJob> jobs;
  for (const TNeed& need : needs) {
    // Written as a negation so that NaN is refused as well.
    if (!need.Resource || !(need.Scale > 0) || !std::isfinite(need.Scale)) continue;
    auto same = std::find_if(jobs.begin(), jobs.end(), [&](const TOutputJob& j) { return j.Resource == need.Resource; });
    if (same != jobs.end()) {  // the largest scale any of its shapes needs
      // With Ordinary 1000 wide and Need 300, a second shape at 0.5 raises the scale from 0.3 to
      // 0.5 and Need to 500.
      const double scale = std::max(need.Scale, double(same->Need.X) / same->Ordinary.X);
      same->Need = {int32_t(std::ceil(same->Ordinary.X * scale)), int32_t(std::ceil(same->Ordinary.Y * scale))};
      continue;
    }
    TOutputJob job;
    job.Resource = need.Resource;
    if (!need.Resource->BeginDetachedDecode(job.Decode)) continue;
    const std::vector<uint8_t>& bytes = job.Decode.Bytes;
    if (SniffImageFormat(bytes.data(), bytes.size()).Format != ifJpeg) continue;
    try {
      const TImageInfo info = imaging::ReadJpegInfo(bytes.data(), bytes.size());
      job.Ordinary = LoadedSize(info.Width, info.Height, job.Decode.Width, job.Decode.Height, job.Decode.Dpi);
      job.Bytes = int64_t(info.Width) * info.Height * 4;
    } catch (const Exception&) {
      continue;  // a header the codec does not read: the ordinary decode reports it
    }
    if (job.Ordinary.X <= 0 || job.Ordinary.Y <= 0) continue;
    job.Need = {int32_t(std::ceil(job.Ordinary.X * std::min(need.Scale, 1.0))),
                int32_t(std::ceil(job.Ordinary.Y * std::min(need.Scale, 1.0)))};
    // Kept even when Need reaches Ordinary: such jobs are dropped only after the loop, so a
    // smaller need of the same resource later in the list cannot start a reduced decode.
    jobs.push_back(std::move(job));
  }
  // Only those drawn smaller than they decode ordinarily.
  std::erase_if(jobs, [](const TOutputJob& j) { return j.Need.X >= j.Ordinary.X || j.Need.Y >= j.Ordinary.Y; });
  // The largest first, as many as the budget holds (measured at the stored size, which
  // the scaled decode only undercuts).
  std::sort(jobs.begin(), jobs.end(), [](const TOutputJob& a, const TOutputJob& b) { return a.Bytes > b.Bytes; });
  // Stops at the first job that does not fit: with 100 to spend and jobs of 60, 50 and 10, only
  // the 60 is taken.
  int64_t total = 0;
  size_t count = 0;
  while (count < jobs.size() && total + jobs[count].Bytes <= maxBytes) total += jobs[count++].Bytes;
  jobs.resize(count);
  ParallelRows(0, int32_t(jobs.size()), [&jobs](int32_t i) {
    TOutputJob& job = jobs[size_t(i)];
    try {
      DecodeOutputPicture(job);
    } catch (const std::exception&) {
      job.Picture.reset();
    }
  });
  for (TOutputJob& job : jobs) {
    if (!job.Picture) continue;
    TdtpBitmapResource& r = *job.Resource;
    TdtpBitmapResource::TAccess access(&r);
    // The resource was free to change while the workers ran; a result for other bytes, or beside
    // an object decoded meanwhile, is dropped.
    if (r.Object() || r.ObjectModified() || r.Stream().Generation() != job.Decode.Generation) continue;
    r.FOutputPicture = std::move(job.Picture);
    FHeld.push_back(&r);
  }
}

// FHeld holds plain pointers, so the resources must outlive this object.
TOutputPictures::~TOutputPictures() {
  for (TdtpBitmapResource* r : FHeld) {
    TdtpBitmapResource::TAccess access(r);
    r->FOutputPicture.reset();
  }
}

bool TOutputPictures::Holds(const TdtpResource* resource) const {
  return std::find(FHeld.begin(), FHeld.end(), resource) != FHeld.end();
}

bool ReadPictureFile(TdtpBitmapResource& scratch, TdtpResourceStorage storage, const std::string& fileName,
                     float widthMM, float heightMM, float dpi, std::string& why) {
  why.clear();
  try {
    scratch.SetStorage(storage);
    scratch.LoadFromFile(fileName, widthMM, heightMM, dpi);
    // A missing file raises no exception on loading, it just leaves no bytes, so missing and empty
    // are told apart here.
    if (scratch.Stream().Size() == 0) {
      std::error_code ec;
      why = std::filesystem::is_regular_file(fileName, ec) ? EmptyPictureFileText : "File does not exist: " + fileName;
      return false;
    }
    const TdtpBitmapAccess picture = scratch.Bitmap();
    if (!picture || picture->Empty()) {
      why = EmptyPictureFileText;
      return false;
    }
  } catch (const Exception& e) {
    why = e.Message();
    return false;
  }
  return true;
}

void TdtpBitmapResource::ResourceFileLookup() {
  TRasterClass cls = FindRasterClass(Filename());
  // Formats that load from a stream keep the file's bytes as they are; a listed format without
  // rfLoadStream is encoded anew below, like an unlisted one.
  if (cls && (GetRasterFlags(cls) & rfLoadStream)) {
    TdtpResource::ResourceFileLookup();
    return;
  }
  // A name no format lists: the content decides, and the picture is kept as ".hck"
  // bytes from now on (in memory; no file is written).
  const std::string found = FindExternalFile();
  if (found.empty()) throw EResourceError("File does not exist: " + Filename());
  TBitmap32 scratch;
  {
    TdtpImageFiler reader;
    reader.SetFileName(found);
    reader.LoadBitmap(&scratch);
  }
  Stream().Clear();
  TdtpImageFiler writer;
  writer.SetFormatExt(".hck");
  writer.SetStream(&Stream());
  writer.SaveBitmap(&scratch);
  // LoadObject passes the extension on to the raster reader, so it has to name the new bytes, not
  // the file they came from.
  SetFileExt(".hck");
}

}  // namespace orv
