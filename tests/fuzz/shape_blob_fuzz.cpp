// Shape blobs come from the clipboard and from saved object files: any bytes must be
// refused or read, never crash, leak or run past the end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/document.h"
#include "platform/rtl/exception.h"
#include "shapes/shape_kinds.h"
#include "tests/support/effects/effects.h"

namespace orv::fuzz {

void FuzzShapeBlob(const uint8_t* data, size_t size) {
  static TdtpDocument* doc = [] {
    RegisterShapeKinds();  // children with effect chains read as such
    test::RegisterTestEffects();
    return new TdtpDocument();  // one document, reused
  }();
  doc->SetUndoEnabled(true);
  auto shape = std::make_unique<TdtpShape>();
  TdtpShape* s = shape.get();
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
}

}  // namespace orv::fuzz
