#include "app/output/image_export.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

#include "app/io/postscript_writer.h"
#include "engine/page.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/row_workers.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "platform/ui/canvas.h"

namespace orv {

namespace {

bool HasTransparency(const TBitmap32& bitmap) {
  const TColor32* p = bitmap.Bits();
  for (int64_t i = 0, n = int64_t(bitmap.Width()) * bitmap.Height(); i < n; ++i)
    if (AlphaComponent(p[i]) != 255) return true;
  return false;
}

}  // namespace

const std::vector<TExportType>& ExportTypes() {
  static const std::vector<TExportType> types = {
    {{"JPEG", {"*.jpg", "*.jpeg"}}, ifJpeg},
    {{"PNG", {"*.png"}}, ifPng},
    {{"TIFF", {"*.tif", "*.tiff"}}, ifTiff},
    {{"BMP", {"*.bmp"}}, ifBmp},
    {{"GIF", {"*.gif"}}, ifGif},
    {{"WebP", {"*.webp"}}, ifWebP},
    {{"JPEG 2000", {"*.jp2"}}, ifJp2},
    {{"PDF", {"*.pdf"}}, ifUnknown, edPdf},
    {{"PostScript", {"*.ps"}}, ifUnknown, edPostScript},
  };
  return types;
}

int ExportTypeIndex(TImageFormat format) {
  const auto& types = ExportTypes();
  for (size_t i = 0; i < types.size(); ++i)
    if (types[i].Format == format) return int(i);
  return -1;
}

const TExportType& ExportTypeFor(const std::string& fileName, int chosenIndex) {
  const auto& types = ExportTypes();
  const std::string suffix = "*." + QFileInfo(QString::fromStdString(fileName)).suffix().toLower().toStdString();
  for (const auto& t : types)
    for (const auto& p : t.Filter.Patterns)
      if (p == suffix) return t;
  return types[chosenIndex >= 0 && size_t(chosenIndex) < types.size() ? size_t(chosenIndex) : 0];
}

QString ExportProposedName(const QString& projectFileName) {
  if (projectFileName.isEmpty()) return {};
  return QFileInfo(projectFileName).fileName().chopped(std::min<qsizetype>(4, QFileInfo(projectFileName).fileName().size()));
}

void RenderPageOpaque(TdtpPage& page, TBitmap32& bitmap, int32_t width, int32_t height) {
  // A page at print resolution is a few hundred megabytes: from the scratch arena, whose
  // blocks an earlier export has already faulted in, and cleared on the row workers.
  bitmap.SetSizeScratch(width, height);
  ForRows(bitmap.Height(), bitmap.PixelCount(),
          [&bitmap](int32_t y) { std::fill_n(bitmap.ScanLine(y), bitmap.Width(), Color32(255, 255, 255)); });
  bitmap.Changed();
  TCanvas canvas(bitmap);
  // dpm 0 fits the page into the bitmap; every shape cached at another resolution is
  // drawn afresh at the export's.
  page.DrawToCanvas(canvas, {0, 0, width, height}, 0, 0, false, false, true);
}

std::unique_ptr<TBitmap32> RenderPageTransparent(TdtpPage& page, int32_t width, int32_t height) {
  std::unique_ptr<TBitmap32> bitmap = page.RenderToBitmap(width, height, 0, dtTransparent);
  if (!bitmap || bitmap->Width() != width || bitmap->Height() != height)
    throw Exception("The page could not be drawn at " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels");
  return bitmap;
}

namespace {

// Paper shows what a transparent page leaves clear as white, rather than the black its
// clear pixels hold.
void LayOnWhite(const TBitmap32& bitmap, TBitmap32& onWhite) {
  onWhite.SetSize(bitmap.Width(), bitmap.Height());
  const TColor32* src = bitmap.Bits();
  TColor32* dst = onWhite.Bits();
  for (int64_t i = 0, n = int64_t(bitmap.Width()) * bitmap.Height(); i < n; ++i) {
    const uint32_t a = AlphaComponent(src[i]);
    auto mix = [a](uint32_t c) { return uint8_t(MulDiv255(c, a) + 255 - a); };
    dst[i] = Color32(mix(RedComponent(src[i])), mix(GreenComponent(src[i])), mix(BlueComponent(src[i])));
  }
}

void WritePdf(const TBitmap32& bitmap, const std::string& fileName, int dpi, double widthMm, double heightMm) {
  const QString name = QString::fromStdString(fileName);
  // Made in memory (a compressed page is smaller than its bitmap) and written by our
  // own file writer, which keeps the system's reason for a failed write.
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  const int widthPt = PagePoints(widthMm), heightPt = PagePoints(heightMm);
  {
    QPdfWriter writer(&pdf);
    writer.setCreator("Orvelle");
    writer.setTitle(QFileInfo(name).completeBaseName());
    writer.setResolution(dpi);
    writer.setPageSize(QPageSize(QSizeF(widthPt, heightPt), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // An opaque page goes in as RGB, which the writer stores as one JPEG image.
    const bool alpha = HasTransparency(bitmap);
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                       int(bitmap.Width() * sizeof(TColor32)), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QPainter painter;
    if (!painter.begin(&writer)) throw Exception("Cannot write PDF file \"" + fileName + "\"");
    painter.drawImage(QRectF(0, 0, writer.width(), writer.height()), image);
    painter.end();
  }
  const QByteArray& bytes = pdf.buffer();
  SaveBytesToFileSafely(fileName, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

}  // namespace

void WriteExportFile(const TBitmap32& bitmap, const TExportType& type, const std::string& fileName, int dpi,
                     double widthMm, double heightMm) {
  if (type.Pdf()) {
    WritePdf(bitmap, fileName, dpi, widthMm, heightMm);
    return;
  }
  const bool onWhite = (type.PostScript() || type.Format == ifJpeg) && HasTransparency(bitmap);
  const TBitmap32* page = &bitmap;
  TBitmap32 laid;
  if (onWhite) {
    LayOnWhite(bitmap, laid);
    page = &laid;
  }
  if (type.PostScript()) {
    WritePostScriptFile(*page, PagePoints(widthMm), PagePoints(heightMm), fileName);
    return;
  }
  TEncodeOptions options;
  options.Quality = 100;
  options.Dpi = dpi;
  EncodeImageFile(*page, type.Format, fileName, options);
}

}  // namespace orv
