// The image resource of photos, crop photos, bitmap masks, frames, textures and the
// default page background: bytes become a 32-bit bitmap through the raster formats
// (decoded at no more than the resolution the picture is shown at, 300 dpi at most)
// and a changed bitmap becomes PNG, JPEG or ".hck" bytes again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/resources/resource.h"
#include "platform/gfx/bitmap32.h"

namespace orv {

// The decoded bitmap of a resource, kept loaded for as long as this lives. Empty
// (nullptr) when the resource has no bytes.
class TdtpBitmapAccess {
public:
  TdtpBitmapAccess() = default;
  TdtpBitmapAccess(TdtpResourceUse use, TBitmap32* bitmap) : FUse(std::move(use)), FBitmap(bitmap) {}

  TBitmap32* get() const { return FBitmap; }
  TBitmap32* operator->() const { return FBitmap; }
  TBitmap32& operator*() const { return *FBitmap; }
  explicit operator bool() const { return FBitmap != nullptr; }
  void Release() { FUse.Release(); FBitmap = nullptr; }

private:
  TdtpResourceUse FUse;
  TBitmap32* FBitmap = nullptr;
};

// A picture decoded for one output (an export, a print) at the scale its shapes are
// drawn at there, smaller than the ordinary decode: the DCT scale of the JPEG nearest
// above what the output needs, into a block of the scratch arena. It stands for the
// ordinary decode of Width x Height pixels, in whose coordinates crops are given; a
// shape draws from it with the exact resample to its place.
struct TOutputPicture {
  TBitmap32 Bitmap;
  int32_t Width = 0, Height = 0;
  int64_t Generation = 0;  // of the bytes it was decoded from
};

class TdtpBitmapResource : public TdtpResource {
public:
  static const TResourceClassInfo Class;

  TdtpBitmapResource() = default;
  ~TdtpBitmapResource() override;

  std::string ClassName() const override { return "TdtpBitmapResource"; }
  std::unique_ptr<TdtpResource> CreateNew() const override { return std::make_unique<TdtpBitmapResource>(); }

  // Decodes on demand. Hold the access while drawing from or into the bitmap; call
  // Changed after drawing into it.
  TdtpBitmapAccess Bitmap();
  // Copies value into the resource's bitmap (made empty, with ".hck" for a resource
  // without a name, when there is none); nullptr clears the resource.
  void SetBitmap(const TBitmap32* value);
  void LoadFromBitmap(const TBitmap32* bitmap, const std::string& ext);
  virtual void Changed();
  void DecodeDetached(TDetachedDecode& job) const override;

  // The picture decoded for the output under way (TOutputPictures), nullptr when there
  // is none or the resource changed since (then the ordinary decode serves).
  const TOutputPicture* OutputPicture();

protected:
  void ResourceFileLookup() override;
  void LoadObject() override;
  void StoreObject() override;
  int64_t GetObjectSize() override;

private:
  friend class TOutputPictures;
  TBitmap32* DecodedBitmap(TdtpResourceUse& use);

  std::unique_ptr<TOutputPicture> FOutputPicture;
};

// The pictures of an output's shapes that are to be drawn smaller than they are
// decoded ordinarily, each decoded once at the scale it is drawn at (the largest
// where several shapes show it), together on the row workers, the largest first, as
// long as they take no more than maxBytes; for as long as this lives. A resource
// already decoded, changed, of another format than JPEG or needed at its ordinary size
// or above is left to the ordinary decode, and so is one whose decode fails (which
// then reports it).
class TOutputPictures {
public:
  struct TNeed {
    TdtpBitmapResource* Resource;
    double Scale;  // output pixels per pixel of the ordinary decode
  };
  TOutputPictures(const std::vector<TNeed>& needs, int64_t maxBytes);
  ~TOutputPictures();
  TOutputPictures(const TOutputPictures&) = delete;
  TOutputPictures& operator=(const TOutputPictures&) = delete;

  // Whether resource was given a picture of its own here.
  bool Holds(const TdtpResource* resource) const;

private:
  std::vector<TdtpBitmapResource*> FHeld;
};

// Why a picture file that holds no bytes gives no picture.
inline constexpr const char* EmptyPictureFileText = "The file is empty";

// Reads the file into scratch (given the storage kind of the resource it is meant for)
// and decodes it, so that a file that gives no picture costs its target nothing: false
// with the reader's reason in why ("Unknown picture format", "Damaged JPEG picture: ...",
// EmptyPictureFileText) otherwise. The target then takes it with TakeLoadedFile, read and
// decoded once.
bool ReadPictureFile(TdtpBitmapResource& scratch, TdtpResourceStorage storage, const std::string& fileName,
                     float widthMM, float heightMM, float dpi, std::string& why);

}  // namespace orv
