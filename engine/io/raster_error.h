// The failure every raster format and the image filer raise.
#pragma once

#include "platform/rtl/exception.h"

namespace orv {

ORV_DECLARE_EXCEPTION(ERasterError, Exception)

}  // namespace orv
