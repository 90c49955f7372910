/*
 * Chooses a raster class by file extension or by content, and runs a bitmap load or save through
 * it. A registry built on first use ties lower-case extension lists to class references and
 * capability flags, and the rasters copy their flags from it while being constructed.
 * TdtpImageFiler keeps the raster it picked until the name or extension changes, and passes its
 * limits and page index along on a load. The name, extension or stream therefore has to be set
 * before LoadBitmap or SaveBitmap is called.
 */
#include "engine/io/raster_formats.h"

#include <filesystem>

#include "engine/io/bitmap_io.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/image_format.h"
#include "platform/rtl/class_registry.h"
#include "platform/rtl/strings.h"

namespace orv {

namespace {

// Mixed case and the blank before .PNG do not affect lookups: MakeEntry lowers the text and
// ListHas searches for ".png;" anywhere in it. An item without its closing ";" would not be found.
constexpr const char* kAllExtensions =
    ".TIF;.TIFF;.FAX;.G3N;.G3F;.XIF;.GIF;.JPG;.JPEG;.JPE;.JIF;.PCX;.BMP;.Dib;.RLE;.ICO;.CUR; .PNG;.DCM;.DIC;.DICOM;"
    ".WMF;.EMF;.TGA;.TARGA;.VDA;.ICB;.VST;.PIX;.PXM;.PPM;.PGM;.PBM;.WBMP;.JP2;.J2K;.JPC;.J2C;.PS;.EPS;.PDF;.DCX;"
    ".CRW;.CR2;.NEF;.RAW;.PEF;.RAF;.X3F;.BAY;.ORF;.SRF;.MRW;.DCR;.SR2;.PSD;.WDP;.HDP;.msk;";
// Of the list above, what platform/imaging writes.
constexpr const char* kAllSaveExtensions =
    ".tif;.tiff;.gif;.jpg;.jpeg;.jpe;.jif;.bmp;.dib;.png;.jp2;.j2k;.jpc;.j2c;";

// Both lists are lowered here because ListHas compares exactly. With saveExtensions empty, the
// whole load list also serves as the save list.
TRasterClassHolder MakeEntry(TRasterClass cls, const std::string& description, const std::string& extensions,
                             uint16_t flags, const std::string& saveExtensions) {
  TRasterClassHolder entry;
  entry.RasterClass = cls;
  entry.Description = description;
  entry.ClassName = cls ? cls->ClassName : "";
  entry.Extensions = LowerCase(extensions);
  entry.Flags = flags;
  entry.SaveExtensions = LowerCase(saveExtensions.empty() ? extensions : saveExtensions);
  return entry;
}

// A class is its class reference; registering it again overwrites its entry in place.
// The two standard formats come first.
TClassRegistry<TRasterClassHolder>& Registry() {
  static TClassRegistry<TRasterClassHolder> registry({
      .Name = [](const TRasterClassHolder& e) -> std::string_view { return e.ClassName; },
      .SameClass = [](const TRasterClassHolder& a, const TRasterClassHolder& b) { return a.RasterClass == b.RasterClass; },
      .Repeated = rcReplaceInPlace,
      .BuiltIns =
          [] {
            // The order matters, since lookups take the first match and the content search asks
            // "All images" before "HCK Image". Both flag words contain the bits 1, 4 and 8, so
            // both formats load and save through streams and are offered for saving.
            return std::vector<TRasterClassHolder>{
                MakeEntry(&TdtpAllFormat::Class, "All images", kAllExtensions, 3615, kAllSaveExtensions),
                MakeEntry(&TdtpHckFormat::Class, "HCK Image", ".hck;", 111, ".hck;"),
            };
          },
  });
  return registry;
}

// ext must be lower case and carry its dot. The appended ";" prevents partial hits: ".jp" is
// searched as ".jp;", which ".jpg;.jp2;" does not contain. An empty ext is refused first, because
// a lone ";" would be found in either built-in list.
bool ListHas(const std::string& list, const std::string& ext) {
  return !ext.empty() && list.find(ext + ";") != std::string::npos;
}

// All bits of needFlags must be present; 0 accepts any entry. The result points into entries, so
// the caller has to keep that vector alive while using it.
const TRasterClassHolder* FindEntry(const std::vector<TRasterClassHolder>& entries, const std::string& ext,
                                    uint16_t needFlags) {
  for (const auto& e : entries)
    if (ListHas(e.Extensions, ext) && (e.Flags & needFlags) == needFlags) return &e;
  return nullptr;
}

// Turns the writer's EWriteError into ERasterError, the type the rest of the raster code raises;
// other exception types pass through unchanged.
void WriteFileSafely(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  try {
    SaveBytesToFileSafely(fileName, bytes.data(), bytes.size());
  } catch (const EWriteError& e) {
    throw ERasterError(e.what());
  }
}

// The error_code overload does not throw for a file it cannot measure; such a file counts as 0
// bytes.
int64_t FileSizeOf(const std::string& fileName) {
  std::error_code error;
  const auto size = std::filesystem::file_size(fileName, error);
  return error ? 0 : int64_t(size);
}

// A null result lets FindRaster carry on or give up without raising when the file cannot be
// opened.
std::unique_ptr<TFileStream> OpenForReading(const std::string& fileName) {
  try {
    return std::make_unique<TFileStream>(fileName, fmOpenRead);
  } catch (const EStreamError&) {
    return nullptr;
  }
}

// Asks a class about content from its start; the stream's position is kept.
bool ContentIs(TRasterClass cls, TStream& stream) {
  const int64_t pos = stream.Position();
  stream.SetPosition(0);
  bool yes = false;
  try {
    yes = cls->CanLoadStream(&stream);
  } catch (const Exception&) {
    yes = false;
  }
  // Also reached after the test has raised, so a failing class counts as "no" and the next one
  // still finds the stream where it was.
  stream.SetPosition(pos);
  return yes;
}

// Its instances fill the Create slot of each TRasterClassInfo, which needs one function signature
// returning the base type.
template <typename T> std::unique_ptr<TdtpRaster> Make() { return std::make_unique<T>(); }

}  // namespace

// ---- TdtpRaster -------------------------------------------------------------------

const TRasterClassInfo TdtpRaster::Class = {"TdtpRaster", &Make<TdtpRaster>, &TdtpRaster::CanLoadStream};

// While the base is being constructed, a virtual ClassType() would still answer the base class.
// Derived constructors therefore call TakeFlags again with their own Class.
TdtpRaster::TdtpRaster() { TakeFlags(&Class); }

void TdtpRaster::TakeFlags(TRasterClass cls) { FFlags = GetRasterFlags(cls); }

bool TdtpRaster::CanLoadStream(TStream*) { return true; }

// Needs rfLoadStream. LoadBitmap comes here just for formats without that flag, so such a format
// has to override this method. The byte count is the position where reading stopped, which can be
// less than the file size.
void TdtpRaster::LoadFromFile(const std::string& fileName, TBitmap32* bitmap, int32_t pageIndex, TPoint maxSize) {
  if (!(FFlags & rfLoadStream)) throw ERasterError("Method not implemented");
  TFileStream file(fileName, fmOpenRead);
  LoadFromStream(&file, bitmap, maxSize, pageIndex, 0, 0, 0);
  FByteCount = file.Position();
}

void TdtpRaster::LoadFromStream(TStream*, TBitmap32*, TPoint, int32_t, float, float, float) {
  throw ERasterError("Loading from stream is not implemented");
}

void TdtpRaster::SaveToStream(TStream*, const TBitmap32*) { throw ERasterError("Method not implemented"); }

void TdtpRaster::SaveToFile(const std::string& fileName, const TBitmap32* bitmap) {
  if (!(FFlags & rfSaveStream)) throw ERasterError("Method not implemented");
  // The picture is encoded into memory first, so an encoding failure is raised before the target
  // file is touched.
  TMemoryStream bytes;
  SaveToStream(&bytes, bitmap);
  WriteFileSafely(fileName, bytes.Bytes());
  FByteCount = bytes.Size();
}

// ---- TdtpAllFormat ----------------------------------------------------------------

const TRasterClassInfo TdtpAllFormat::Class = {"TdtpAllFormat", &Make<TdtpAllFormat>, &TdtpAllFormat::CanLoadStream};

bool TdtpAllFormat::CanLoadStream(TStream* stream) {
  if (!stream) return true;
  uint8_t head[SniffBytes];
  const int64_t pos = stream->Position();
  const int64_t got = stream->Read(head, int64_t(sizeof head));
  stream->SetPosition(pos);
  if (got <= 0) return false;
  const TFormatMatch match = SniffImageFormat(head, size_t(got));
  // ifCustom counts as no match too, which leaves such content to the other registered classes.
  return match.Format != ifUnknown && match.Format != ifCustom;
}

void TdtpAllFormat::LoadFromStream(TStream* stream, TBitmap32* bitmap, TPoint, int32_t pageIndex, float widthMM,
                                   float heightMM, float dpi) {
  if (!stream) throw ERasterError("Input stream not assigned");
  if (!bitmap) throw ERasterError("Input bitmap not assigned");
  // Page 0 is the one page served here. The argument checks come before Delete(), so a refused
  // call leaves the target's picture in place.
  if (pageIndex > 0) throw ERasterError("Requested non-existing page");
  stream->SetPosition(0);
  // The decoder fills only an empty bitmap: what the target held before goes first,
  // so a load never reports success over the old picture.
  bitmap->Delete();
  LoadBitmap32FromStream(*bitmap, *stream, widthMM, heightMM, dpi);
  FWidth = bitmap->Width();
  FHeight = bitmap->Height();
}

void TdtpAllFormat::SaveToStream(TStream* stream, const TBitmap32* bitmap) {
  if (!stream) throw ERasterError("Input stream not assigned");
  if (!bitmap) throw ERasterError("Input bitmap not assigned");
  SaveBitmap32ToStream(*bitmap, *stream);
}

void TdtpAllFormat::SaveToFile(const std::string& fileName, const TBitmap32* bitmap) {
  if (!bitmap) throw ERasterError("Input bitmap not assigned");
  const std::string ext = RasterFileExt(fileName);
  const TFormatMatch match = ImageFormatFromFileName(fileName);
  // The extension must be in the save list and also map to a library format. "scan.pdf" is refused
  // here although .pdf is in the load list.
  if (!ListHas(kAllSaveExtensions, ext) || match.Format == ifUnknown || match.Format == ifCustom)
    throw ERasterError("Cannot save format \"" + ext + "\"");
  TEncodeOptions options;
  options.Quality = 100;
  WriteFileSafely(fileName, EncodeImage(*bitmap, match.Format, options));
  FByteCount = FileSizeOf(fileName);
}

// ---- TdtpHckFormat ----------------------------------------------------------------

const TRasterClassInfo TdtpHckFormat::Class = {"THckImage", &Make<TdtpHckFormat>, &TdtpHckFormat::CanLoadStream};

void TdtpHckFormat::LoadFromStream(TStream* stream, TBitmap32* bitmap, TPoint maxSize, int32_t pageIndex,
                                   float widthMM, float heightMM, float dpi) {
  // FImage keeps its own limit, so the cap is passed on before each load; SetMaxPixels clamps it,
  // turning -5 into 0.
  FImage.SetMaxPixels(MaxPixels);
  FImage.LoadFromStream(stream, bitmap, maxSize, pageIndex, widthMM, heightMM, dpi);
  FWidth = FImage.Width();
  FHeight = FImage.Height();
  FPageCount = FImage.PageCount();
}

void TdtpHckFormat::SaveToStream(TStream* stream, const TBitmap32* bitmap) {
  if (!stream) throw ERasterError("Input stream not assigned");
  if (!bitmap) throw ERasterError("Input bitmap not assigned");
  FImage.SaveToStream(stream, bitmap);
}

// ---- registry -----------------------------------------------------------------------

void RegisterRasterFormat(TRasterClass cls, const std::string& description, const std::string& extensions,
                          uint16_t flags, const std::string& saveExtensions) {
  Registry().Register(MakeEntry(cls, description, extensions, flags, saveExtensions));
}

void RegisterStandardFormats() { Registry().Count(); }  // the first use registers them

// In "scans.v2/page" the last of the three characters is "/", so the result is empty; "Page.TIF"
// gives ".tif".
std::string RasterFileExt(const std::string& fileName) {
  // What follows the last "." of the last path piece: ".jpg" alone is an extension
  // (a resource made in memory is named by its extension only).
  const size_t at = fileName.find_last_of("./\\");
  if (at == std::string::npos || fileName[at] != '.') return "";
  return LowerCase(fileName.substr(at));
}

TRasterClass FindRasterClass(const std::string& fileName) {
  const std::string ext = RasterFileExt(fileName);
  if (ext.empty()) return nullptr;
  const TRasterClassHolder* e = Registry().FindIf([&](const TRasterClassHolder& h) { return ListHas(h.Extensions, ext); });
  return e ? e->RasterClass : nullptr;
}

// An unregistered class gets 0, which makes the base LoadFromFile and SaveToFile refuse to work.
uint16_t GetRasterFlags(TRasterClass cls) {
  const TRasterClassHolder* e = Registry().FindIf([&](const TRasterClassHolder& h) { return h.RasterClass == cls; });
  return e ? e->Flags : 0;
}

std::string ExtensionsToMask(const std::string& list) {
  std::string out;
  size_t start = 0;
  // For ".tif;.tiff;" the first ";" at 4 yields "*.tif" and moves start to 5; the next at 10
  // appends ";*.tiff" and moves start to 11, where the search ends.
  for (size_t semi = list.find(';'); semi != std::string::npos; semi = list.find(';', start)) {
    if (!out.empty()) out += ";";
    out += "*" + list.substr(start, semi - start);
    start = semi + 1;
  }
  return out;
}

std::string GetRasterSaveFilter() {
  std::string out;
  for (const TRasterClassHolder* entry : Registry().Entries()) {
    const TRasterClassHolder& e = *entry;
    if (!(e.Flags & rfSaveOffered)) continue;
    const std::string mask = ExtensionsToMask(e.SaveExtensions);
    if (!out.empty()) out += "|";
    // The HCK entry becomes "HCK Image (*.hck)|*.hck".
    out += e.Description + " (" + mask + ")|" + mask;
  }
  return out;
}

std::vector<TRasterClassHolder> RasterFormats() {
  std::vector<TRasterClassHolder> copy;
  for (const TRasterClassHolder* e : Registry().Entries()) copy.push_back(*e);
  return copy;
}

// ---- TdtpImageFiler -----------------------------------------------------------------

void TdtpImageFiler::SetFormatExt(const std::string& ext) {
  if (ext == FFormatExt) return;
  FFormatExt = ext;
  // The raster was chosen for the old extension, so it is dropped and the next load or save picks
  // again.
  FRaster.reset();
}

void TdtpImageFiler::SetFileName(const std::string& name) {
  if (name == FFileName) return;
  FFileName = name;
  FRaster.reset();
}

void TdtpImageFiler::FindRaster() {
  if (FRaster) return;
  // A file name overrides an extension set by hand, and one without an extension clears it.
  // LoadBitmap quotes the value left here in its error.
  if (!FFileName.empty()) FFormatExt = RasterFileExt(FFileName);
  std::vector<TRasterClassHolder> entries = RasterFormats();

  if (!FFormatExt.empty()) {
    const TRasterClassHolder* e = FindEntry(entries, LowerCase(FFormatExt), 0);
    if (e) {
      TRasterClass cls = e->RasterClass;
      auto raster = cls->Create();
      // A class that answers true without a stream is taken on its extension alone; otherwise the
      // content has to confirm the choice.
      if (cls->CanLoadStream(nullptr)) {
        FRaster = std::move(raster);
        return;
      }
      std::unique_ptr<TFileStream> file;
      TStream* content = nullptr;
      // The raster is created before this test because its flags tell whether it can read the
      // caller's stream. If not, the named file is examined instead.
      if (FStream && (raster->Flags() & rfLoadStream)) {
        content = FStream;
      } else if (!FFileName.empty()) {
        file = OpenForReading(FFileName);
        content = file.get();
      }
      if (content && ContentIs(cls, *content)) {
        FRaster = std::move(raster);
        return;
      }
    }
  }

  // The name said nothing or said wrong: the content decides.
  if (FFileName.empty()) return;
  auto file = OpenForReading(FFileName);
  if (!file) return;
  for (const auto& e : entries)
    if (e.RasterClass && ContentIs(e.RasterClass, *file)) {
      FRaster = e.RasterClass->Create();
      return;
    }
}

void TdtpImageFiler::LoadBitmap(TBitmap32* bitmap) {
  if (!bitmap) throw ERasterError("Input bitmap not assigned");
  FindRaster();
  if (!FRaster) throw ERasterError("Unknown raster format \"" + FFormatExt + "\"");
  const TPoint maxSize{MaxWidth, MaxHeight};
  // Set on every load, since a kept raster may still hold the cap of an earlier one.
  FRaster->MaxPixels = MaxPixels;
  // A stream takes precedence over the file name. The counts are updated only after the load
  // returns, so a load that raises leaves the earlier values.
  if (FStream) {
    const int64_t pos = FStream->Position();
    FRaster->LoadFromStream(FStream, bitmap, maxSize, PageIndex, WidthMM, HeightMM, Dpi);
    FByteCount = FStream->Position() - pos;
  } else if (FRaster->Flags() & rfLoadStream) {
    TFileStream file(FFileName, fmOpenRead);
    FRaster->LoadFromStream(&file, bitmap, maxSize, PageIndex, WidthMM, HeightMM, Dpi);
    FByteCount = file.Size();
  } else {
    FRaster->LoadFromFile(FFileName, bitmap, PageIndex, maxSize);
    FByteCount = FRaster->ByteCount();
  }
  FPageCount = FRaster->PageCount();
}

void TdtpImageFiler::SaveBitmap(const TBitmap32* bitmap) {
  if (!bitmap) throw ERasterError("Input bitmap not assigned");
  // A raster kept from an earlier load or save is reused without a new lookup.
  if (!FRaster) {
    std::string ext = RasterFileExt(FFileName);
    if (ext.empty()) ext = LowerCase(FFormatExt);
    const std::vector<TRasterClassHolder> entries = RasterFormats();
    // This checks the load list and the save flag, not SaveExtensions. "a.pdf" thus gets past here
    // and is refused by TdtpAllFormat::SaveToFile.
    const TRasterClassHolder* e = FindEntry(entries, ext, rfSaveOffered);
    if (!e) throw ERasterError("Cannot save format \"" + ext + "\"");
    FRaster = e->RasterClass->Create();
  }
  if (FStream && (FRaster->Flags() & rfSaveStream)) {
    const int64_t pos = FStream->Position();
    FRaster->SaveToStream(FStream, bitmap);
    FByteCount = FStream->Size() - pos;
  } else {
    FRaster->SaveToFile(FFileName, bitmap);
    FByteCount = FileSizeOf(FFileName);
  }
}

void LoadRasterFromStream(TStream* stream, const std::string& ext, TBitmap32* bitmap, TPoint maxSize,
                          int32_t pageIndex, float widthMM, float heightMM, float dpi) {
  TdtpImageFiler filer;
  // Both sides must be positive: {800, 0} keeps the 4000 x 4000 defaults, while {800, 600}
  // replaces both.
  if (maxSize.X > 0 && maxSize.Y > 0) {
    filer.MaxWidth = maxSize.X;
    filer.MaxHeight = maxSize.Y;
  }
  filer.SetFormatExt(ext);
  filer.SetStream(stream);
  filer.PageIndex = pageIndex;
  filer.WidthMM = widthMM;
  filer.HeightMM = heightMM;
  filer.Dpi = dpi;
  filer.LoadBitmap(bitmap);
}

// The new filer has no stream, so SaveBitmap takes its file branch and the name's extension
// selects the format.
void SaveBitmapToFile(const std::string& fileName, const TBitmap32* bitmap) {
  TdtpImageFiler filer;
  filer.SetFileName(fileName);
  filer.SaveBitmap(bitmap);
}

}  // namespace orv
