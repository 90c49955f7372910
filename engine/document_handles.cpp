// The painter of a shape's handles, of the kind the document's HandlePainter setting names.
#include "engine/document.h"
#include "engine/handles.h"
#include "engine/shape.h"

namespace orv {

std::unique_ptr<TdtpHandlePainter> TdtpDocument::CreateHandlePainter(TdtpShape* shape) {
  switch (FHandlePainter) {
    case hpStippleHandle:
      return std::make_unique<TdtpHandlePainter>();
    case hpW2K3Handle:
    case hpW2K3SkewHandle:
      return std::make_unique<TdtpW2K3HandlePainter>();
    case hpCustomHandle: {
      TdtpHandlePainter* painter = nullptr;
      if (OnCreateHandlePainter) OnCreateHandlePainter(this, shape, painter);
      return std::unique_ptr<TdtpHandlePainter>(painter);  // the handler hands it over
    }
  }
  return nullptr;
}

}  // namespace orv
