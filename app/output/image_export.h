// The current page as a picture file at print resolution: opaque on white, or with
// everything outside the shapes transparent; written in any format the picture writers
// know, or as a one-page PDF. The main window's export commands run these.
#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/imaging/image_format.h"
#include "platform/ui/picture_dialogs.h"

namespace orv {

class TdtpDocument;
class TdtpPage;
class TExportController;

// The working resolution the document returns to after every export.
constexpr int WorkingDpi = 300;

// The page documents the export writes besides pictures.
enum TExportDocument { edPicture, edPdf, edPostScript };

// One entry of the export's save dialog: a picture format, or a page document (Format
// ifUnknown).
struct TExportType {
  TDialogFilter Filter;
  TImageFormat Format = ifUnknown;
  TExportDocument Document = edPicture;
  bool Pdf() const { return Document == edPdf; }
  bool PostScript() const { return Document == edPostScript; }
};

// JPEG, PNG, TIFF, BMP, GIF, WebP, JPEG 2000, PDF and PostScript, in this order.
const std::vector<TExportType>& ExportTypes();
// The entry of that format (PDF for ifUnknown); -1 when none.
int ExportTypeIndex(TImageFormat format);
// The type a chosen name is written as: its extension where that names one of the
// types, else the type chosen in the dialog.
const TExportType& ExportTypeFor(const std::string& fileName, int chosenIndex);

// The name the dialog proposes for a project file: its file part without its last four
// characters ("card" for ".../card.ort"); empty for an untitled project.
QString ExportProposedName(const QString& projectFileName);

// The page drawn at dpi into a white bitmap of width x height (the document's render
// resolution is the caller's to set).
void RenderPageOpaque(TdtpPage& page, TBitmap32& bitmap, int32_t width, int32_t height);
// The page's shapes over transparency: alpha 0 where no shape is.
std::unique_ptr<TBitmap32> RenderPageTransparent(TdtpPage& page, int32_t width, int32_t height);

// Writes the bitmap as type to fileName: beside it first, then renamed over it, so that
// a failed write leaves an existing file as it was. A picture records dpi (JPEG at
// quality 100, full colour resolution); a PDF is one page of widthMm x heightMm in
// whole points holding the bitmap as one JPEG image, a PostScript file the same page
// holding it as one lossless image. JPEG and PostScript, which keep no alpha, lay a
// transparent page on white. Raises Exception naming fileName with the reason.
void WriteExportFile(const TBitmap32& bitmap, const TExportType& type, const std::string& fileName, int dpi,
                     double widthMm, double heightMm);

}  // namespace orv
