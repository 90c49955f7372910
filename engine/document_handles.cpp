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

void TdtpDocument::DoEditClose(bool accept) {
  if (FSilentUpdate) return;
  if (FMouseState == msEditing) FMouseState = msIdle;
  TdtpShape* shape = FEditedShape;
  if (!shape) return;
  DoShapeEditClosed(shape);
  // A handler that deleted the shape has cleared the edited shape with it.
  if (FEditedShape != shape) return;
  // Forgotten before EndEdit, so that an EndEdit that closes again does not recurse.
  FEditedShape = nullptr;
  shape->EndEdit(accept);
}

}  // namespace orv
