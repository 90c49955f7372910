#include "app/io/postscript_writer.h"

#include <cairo-ps.h>
#include <cairo.h>

#include <sys/resource.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/gfx/bitmap32.h"
#include "platform/rtl/stream.h"

namespace orv {

namespace {

// cairo's writer calls back with each piece of the file; a failure of the file is kept
// here and raised once cairo has let go, as no exception may cross cairo's C frames.
struct TCairoSink {
  TStream* Stream = nullptr;
  std::exception_ptr Failure;
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<TCairoSink*>(closure);
  if (sink->Failure) return CAIRO_STATUS_WRITE_ERROR;
  try {
    sink->Stream->WriteBuffer(data, length);
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    sink->Failure = std::current_exception();
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

struct TSurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct TContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using TSurface = std::unique_ptr<cairo_surface_t, TSurfaceFree>;
using TContext = std::unique_ptr<cairo_t, TContextFree>;

void Check(cairo_status_t status, const TCairoSink& sink) {
  if (sink.Failure) std::rethrow_exception(sink.Failure);
  if (status != CAIRO_STATUS_SUCCESS) throw EWriteError(std::string("PostScript: ") + cairo_status_to_string(status));
}

// cairo builds the page in a temporary file of its own (tmpfile(), in P_tmpdir) and
// frees memory twice when a write to that file fails. So the room it may need there is
// asked for first: the image as ASCII85 text of its bytes, a quarter more than the
// bytes, however little they deflate; without it the write fails here, cleanly.
void CheckCairoRoom(const TBitmap32& bitmap) {
  const uint64_t need = uint64_t(bitmap.Width()) * uint64_t(bitmap.Height()) * 3 * 5 / 4 + (1 << 20);
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < need) {
    const std::string reason = std::strerror(EFBIG);
    throw EWriteError("Cannot write file \"" + std::string(P_tmpdir) + "\". " + reason, reason);
  }
  struct statvfs room {};
  if (statvfs(P_tmpdir, &room) == 0 && uint64_t(room.f_bavail) * room.f_frsize < need) {
    const std::string reason = std::string(std::strerror(ENOSPC)) + " (in " + P_tmpdir + ")";
    throw EWriteError("Cannot write file \"" + std::string(P_tmpdir) + "\". " + reason, reason);
  }
}

void WritePage(const TBitmap32& bitmap, int widthPt, int heightPt, TStream& stream) {
  CheckCairoRoom(bitmap);
  TCairoSink sink;
  sink.Stream = &stream;
  {
    TSurface page(cairo_ps_surface_create_for_stream(WriteToSink, &sink, widthPt, heightPt));
    Check(cairo_surface_status(page.get()), sink);
    cairo_ps_surface_set_eps(page.get(), false);
    cairo_ps_surface_dsc_comment(page.get(), "%%Creator: Orvelle");
    // Our pixels are cairo's native-endian 0xAARRGGBB words; RGB24 reads them without
    // the alpha, and cairo only reads a surface that it is given as a source.
    TSurface image(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<TColor32*>(bitmap.Bits())), CAIRO_FORMAT_RGB24, bitmap.Width(),
        bitmap.Height(), bitmap.Width() * int(sizeof(TColor32))));
    Check(cairo_surface_status(image.get()), sink);
    TContext cr(cairo_create(page.get()));
    cairo_scale(cr.get(), double(widthPt) / bitmap.Width(), double(heightPt) / bitmap.Height());
    cairo_set_source_surface(cr.get(), image.get(), 0, 0);
    // Drawn as it is, pixel for pixel, at the export's resolution: no smoothing asked of
    // the printer between pixels it places itself.
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_NEAREST);
    cairo_paint(cr.get());
    cairo_show_page(cr.get());
    Check(cairo_status(cr.get()), sink);
    cr.reset();
    cairo_surface_finish(page.get());
    Check(cairo_surface_status(page.get()), sink);
  }
}

}  // namespace

int PagePoints(double mm) { return int(std::nearbyint(mm / 25.4 * 72)); }

void WritePostScriptFile(const TBitmap32& bitmap, int widthPt, int heightPt, const std::string& fileName) {
  if (bitmap.Empty() || widthPt <= 0 || heightPt <= 0)
    throw EWriteError("Cannot write file \"" + fileName + "\". The page has no size");
  SaveToFileSafely(fileName, [&](THandleStream& file) { WritePage(bitmap, widthPt, heightPt, file); });
}

}  // namespace orv
