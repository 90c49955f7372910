// What the photo frame asks of the retouch workshop, behind a seam that tests replace:
// the workshop opens modally on a copy of the picture with tool button tbtn_<button>
// pressed (1 red eye, 2 clone, 3 erase, 4 retouch, 5 restore). It answers true when the
// user confirmed and the picture differs from the one handed in; the picture then holds
// the edited one and is otherwise left as it was.
#pragma once

#include <functional>

class QWidget;

namespace orv {

class IPanelHost;
class TBitmap32;

using TWorkshopRun = std::function<bool(TBitmap32& picture, int button, IPanelHost& host, QWidget* parent)>;

// The real workshop unless a test has set another.
TWorkshopRun& WorkshopRun();

}  // namespace orv
