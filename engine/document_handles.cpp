#include "engine/document.h"
#include "engine/handles.h"

namespace orv {

std::unique_ptr<TdtpHandlePainter> TdtpDocument::CreateHandlePainter(TdtpShape*) { return nullptr; }
void TdtpDocument::DoEditClose(bool) {}

}  // namespace orv
