// The floating image toolbar: crop, a quarter turn, mirror, flip, fit to page, a frame,
// a mask, an effect from the list and removing every effect, for the focused photo or
// picture, above it on the page.
#pragma once

#include "app/toolbars/toolbar_window.h"

class QComboBox;

namespace orv {

class TfrmImageSettings : public TToolbarWindow {
  Q_OBJECT
public:
  explicit TfrmImageSettings(TToolbarsController& main);

  void sBitBoldClick();   // Crop
  void sBitItalClick();   // Rotate
  void sBitBtn3Click();   // Mirrored
  void sBitBtn4Click();   // Flipped
  void sBitBtn8Click();   // Fit to Page
  void sBitBtn5Click();   // Add Frame
  void sBitBtn6Click();   // Add Mask
  void sBitBtn7Click();   // Remove all effects

  QToolButton *sBitBold = nullptr, *sBitItal = nullptr, *sBitBtn3 = nullptr, *sBitBtn4 = nullptr,
              *sBitBtn8 = nullptr, *sBitBtn5 = nullptr, *sBitBtn6 = nullptr, *sBitBtn7 = nullptr;
  // Its first item captions it; the others add an effect (the main window fills it).
  QComboBox* sEfektLista1 = nullptr;

private:
  // change on the focused shape when it is a Shape, inside the edit brackets.
  template <class Shape, class F> void Apply(F change);
};

}  // namespace orv
