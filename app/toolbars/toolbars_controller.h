// The floating text and image toolbars above a selected text or photo: made at their
// first use and kept until the window goes, shown as the pointer comes near the shape's
// top edge, faint as it goes away, hidden on a focus change.
#pragma once

#include <functional>
#include <memory>

#include "app/common/controller.h"

class QObject;

namespace orv {

class TfrmImageSettings;
class TfrmTextSettings;

class TToolbarsController : public TController {
  Q_OBJECT
public:
  explicit TToolbarsController(IShellHost& shell);
  ~TToolbarsController() override;

  void HideToolbars();
  // After a pointer move over the page (client point): shown, dimmed or left as they are.
  void ToolbarsFollowPointer(int x, int y);
  // Hidden until first shown.
  TfrmTextSettings& frmTextSettings();
  TfrmImageSettings& frmImageSettings();
  std::unique_ptr<QWidget> FTextSettings, FImageSettings;
  // Shown since the pointer came near; a focus or shape change takes it back.
  bool FToolbarShown = false;

  // What the window lends them: whether the photo browser has the window (no image
  // toolbar then), the image toolbar's effect list filled as the Efekty menu is, and an
  // entry of that list chosen.
  std::function<bool()> BrowserMode;
  std::function<void()> FillEffectList;
  std::function<void(QObject* list)> EffectChosen;
};

}  // namespace orv
