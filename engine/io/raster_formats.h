// The engine's raster formats and the image filer that picks one for a file or a
// stream: "All images" hands every common picture to platform/imaging, "HCK Image"
// is the engine's own ".hck". Image resources decode their bytes through
// LoadRasterFromStream; the bitmap frame saves a shape's picture with SaveBitmapToFile.
//
// The two standard formats enter the registry the first time it is used, so no unit
// depends on the order in which the linker runs initialisers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/hck_image.h"
#include "engine/io/raster_error.h"
#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"
#include "platform/rtl/stream.h"

namespace orv {

class TdtpRaster;

// Capability bits of a registered format.
enum : uint16_t {
  rfLoadStream = 1,   // loads from a stream
  rfSaveStream = 4,   // saves to a stream
  rfSaveOffered = 8,  // offered for saving
};

// What the registry keeps of a format class: its name, how to make one, and its
// content test (called on the class; nullptr stands for "no stream").
struct TRasterClassInfo {
  const char* ClassName;
  std::unique_ptr<TdtpRaster> (*Create)();
  bool (*CanLoadStream)(TStream* stream);
};
using TRasterClass = const TRasterClassInfo*;

struct TRasterClassHolder {
  TRasterClass RasterClass = nullptr;
  std::string Description;
  std::string ClassName;
  std::string Extensions;      // lower case, each ".ext;"
  uint16_t Flags = 0;
  // Of Extensions, those a file can be written as (lower case, ".ext;"); the save
  // filter offers only these, so a saved file always holds what its name says.
  std::string SaveExtensions;
};

// The base of every format.
class TdtpRaster {
public:
  TdtpRaster();
  virtual ~TdtpRaster() = default;

  static const TRasterClassInfo Class;
  virtual TRasterClass ClassType() const { return &Class; }

  // Base: always true (also for no stream).
  static bool CanLoadStream(TStream* stream);
  virtual void LoadFromFile(const std::string& fileName, TBitmap32* bitmap, int32_t pageIndex, TPoint maxSize);
  virtual void LoadFromStream(TStream* stream, TBitmap32* bitmap, TPoint maxSize, int32_t pageIndex, float widthMM,
                              float heightMM, float dpi);
  virtual void SaveToStream(TStream* stream, const TBitmap32* bitmap);
  virtual void SaveToFile(const std::string& fileName, const TBitmap32* bitmap);

  uint16_t Flags() const { return FFlags; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t PageCount() const { return FPageCount; }
  int64_t ByteCount() const { return FByteCount; }

  // The caller's cap on the pixels of a picture read, for the formats that take one.
  int64_t MaxPixels = TBitmap32::MaxPixels;

protected:
  // Lets a derived class take its own registry flags once it is constructed.
  void TakeFlags(TRasterClass cls);

  uint16_t FFlags = 0;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FPageCount = 1;
  int64_t FByteCount = 0;
};

// Every common picture through platform/imaging. Content is told by its bytes.
class TdtpAllFormat : public TdtpRaster {
public:
  TdtpAllFormat() { TakeFlags(&Class); }
  static const TRasterClassInfo Class;
  TRasterClass ClassType() const override { return &Class; }

  // No stream: true (any name in the list is worth a try). A stream: true when its
  // first bytes are one of the library's formats, so that a content search passes
  // on to the formats after this one.
  static bool CanLoadStream(TStream* stream);
  void LoadFromStream(TStream* stream, TBitmap32* bitmap, TPoint maxSize, int32_t pageIndex, float widthMM,
                      float heightMM, float dpi) override;
  // PNG when any alpha is below 255, else JPEG at quality 100.
  void SaveToStream(TStream* stream, const TBitmap32* bitmap) override;
  // The format the file's extension names; raises "Cannot save format" for one the
  // library cannot write.
  void SaveToFile(const std::string& fileName, const TBitmap32* bitmap) override;
};

// ".hck" through THckImage.
class TdtpHckFormat : public TdtpRaster {
public:
  TdtpHckFormat() { TakeFlags(&Class); }
  static const TRasterClassInfo Class;
  TRasterClass ClassType() const override { return &Class; }

  static bool CanLoadStream(TStream* stream) { return THckImage::CanLoadStream(stream); }
  void LoadFromStream(TStream* stream, TBitmap32* bitmap, TPoint maxSize, int32_t pageIndex, float widthMM,
                      float heightMM, float dpi) override;
  void SaveToStream(TStream* stream, const TBitmap32* bitmap) override;

private:
  THckImage FImage;
};

// ---- registry ------------------------------------------------------------------

// Adds a format; a class already registered has its entry overwritten in place.
void RegisterRasterFormat(TRasterClass cls, const std::string& description, const std::string& extensions,
                          uint16_t flags, const std::string& saveExtensions = "");
// "All images" and "HCK Image", in that order; repeated calls change nothing.
void RegisterStandardFormats();
// The first entry whose list holds the lower-case extension of fileName and ";".
TRasterClass FindRasterClass(const std::string& fileName);
uint16_t GetRasterFlags(TRasterClass cls);
// ".a;.b;" -> "*.a;*.b"; text after the last ";" is dropped.
std::string ExtensionsToMask(const std::string& list);
// "Description (mask)|mask" for each format offered for saving, joined by "|".
std::string GetRasterSaveFilter();
std::vector<TRasterClassHolder> RasterFormats();  // a copy, in registration order

// Lower-case extension with its dot ("" without one); ".jpg" alone has one.
std::string RasterFileExt(const std::string& fileName);

// ---- the filer -----------------------------------------------------------------

class TdtpImageFiler {
public:
  TdtpImageFiler() = default;
  ~TdtpImageFiler() = default;
  TdtpImageFiler(const TdtpImageFiler&) = delete;
  TdtpImageFiler& operator=(const TdtpImageFiler&) = delete;

  void LoadBitmap(TBitmap32* bitmap);
  void SaveBitmap(const TBitmap32* bitmap);

  const std::string& FormatExt() const { return FFormatExt; }
  void SetFormatExt(const std::string& ext);
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& name);
  TStream* Stream() const { return FStream; }
  void SetStream(TStream* stream) { FStream = stream; }  // not owned

  float WidthMM = 0, HeightMM = 0, Dpi = 0;
  int32_t MaxWidth = 4000, MaxHeight = 4000;
  int32_t PageIndex = 0;
  int64_t MaxPixels = TBitmap32::MaxPixels;  // handed to the raster before each load

  int32_t PageCount() const { return FPageCount; }
  int64_t ByteCount() const { return FByteCount; }
  TdtpRaster* Raster() const { return FRaster.get(); }

private:
  void FindRaster();

  std::string FFormatExt;
  std::string FFileName;
  TStream* FStream = nullptr;
  std::unique_ptr<TdtpRaster> FRaster;
  int32_t FPageCount = 0;
  int64_t FByteCount = 0;
};

// A filer for one load from stream: maxSize replaces the 4000 x 4000 limits only
// when its X x Y is above 0.
void LoadRasterFromStream(TStream* stream, const std::string& ext, TBitmap32* bitmap, TPoint maxSize,
                          int32_t pageIndex, float widthMM, float heightMM, float dpi);
void SaveBitmapToFile(const std::string& fileName, const TBitmap32* bitmap);

}  // namespace orv
