// Clipboard text comes from any program: pasted, it adds whole shapes or nothing, never
// a half-read one, and one undo takes every shape it added away again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/document.h"
#include "engine/shape_registry.h"
#include "platform/ui/clipboard.h"
#include "tests/support/engine/shapes.h"

namespace orv::fuzz {

void FuzzClipboardPaste(const uint8_t* data, size_t size) {
  static TdtpDocument* doc = [] {
    test::RegisterTestGroup();
    auto* d = new TdtpDocument();  // one document, reused
    d->SetUseClipboard(true);
    d->ShapeAdd(test::MakeFill(10, 10, 30, 20));
    d->ClearUndo();
    return d;
  }();
  static TMemoryClipboard clipboard;
  SetClipboard(&clipboard);
  clipboard.SetText(std::string(reinterpret_cast<const char*>(data), size));
  const int before = doc->ShapeCount();
  try {
    doc->Paste();
  } catch (const std::exception&) {
    std::abort();  // bad text pastes nothing; it raises nothing either
  }
  const int added = doc->ShapeCount() - before;
  if (added < 0 || added != doc->SelectedCount()) std::abort();
  for (int i = before; i < doc->ShapeCount(); ++i) {
    // A whole shape writes the same blob as a copy read back from it.
    const TdtpShape* shape = doc->GetShapes(i);
    const std::string blob = shape->ShapeToBlob();
    std::unique_ptr<TdtpShape> copy = CreateShapeOfClass(shape->ClassName());
    copy->ShapeFromBlob(blob);
    if (copy->ShapeToBlob() != blob) std::abort();
  }
  if (added > 0) {
    doc->Undo();
    if (doc->ShapeCount() != before) std::abort();
  }
  doc->ClearUndo();
  doc->Storage()->Clear();
  SetClipboard(nullptr);
}

}  // namespace orv::fuzz
