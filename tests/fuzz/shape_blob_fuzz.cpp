// Shape blobs come from the clipboard and from saved object files: any bytes must be
// refused or read, never crash, leak or run past the end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/document.h"
#include "platform/rtl/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orv::TdtpDocument* doc = new orv::TdtpDocument();  // one document, reused
  doc->SetUndoEnabled(true);
  auto shape = std::make_unique<orv::TdtpShape>();
  orv::TdtpShape* s = shape.get();
  doc->ShapeAdd(std::move(shape));
  try {
    s->ShapeFromBlob(std::string(reinterpret_cast<const char*>(data), size));
    s->ShapeToBlob();
    doc->Undo();
  } catch (const std::exception&) {
  }
  doc->CurrentPage()->FreeShapes();
  doc->ClearUndo();
  doc->Storage()->Clear();
  return 0;
}
