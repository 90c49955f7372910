#include "app/io/project_file.h"

#include "engine/document.h"

namespace orv {

TPreviewSize ProjectPreviewSize(float pageWidth, float pageHeight) {
  if (pageHeight > pageWidth) return {200, 300};
  if (pageHeight == pageWidth) return {300, 300};
  return {300, 200};
}

void SaveProjectFile(TdtpDocument&, const std::string&) { throw EProjectFileError("not yet"); }
std::unique_ptr<TBitmap32> RenderProjectPreview(TdtpDocument&) { return nullptr; }
void LoadProjectFile(TdtpDocument&, const std::string&, int64_t) { throw EProjectFileError("not yet"); }
void PrepareLoadedDocument(TdtpDocument&, const TLoadPreparation&) {}
void ApplyPictureStorage(TdtpDocument&, bool) {}
bool IsProjectPreviewFile(const std::string&) { return false; }
std::unique_ptr<TBitmap32> ReadProjectPreview(const std::string&) { return nullptr; }

}  // namespace orv
