// A combo box of colour profiles as the profile lists of app/io see it: each item keeps
// its whole text ("description=path") in its data and shows " description". The CMYK
// export fills its two combos through it, printing its printer-profile combo.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "app/io/icc_profiles.h"

class QComboBox;

namespace orv {

class TQtProfileCombo : public IProfileCombo {
public:
  explicit TQtProfileCombo(QComboBox& combo) : FCombo(combo) {}
  std::string Name() const override;
  std::vector<std::string> Items() const override;
  void SetItems(const std::vector<std::string>& items) override;
  int ItemIndex() const override;
  void SetItemIndex(int index) override;

  // The whole text of the selected item; empty when nothing is selected.
  static QString ItemText(const QComboBox& combo);

private:
  QComboBox& FCombo;
};

}  // namespace orv
