// A combo box of colour profiles as the profile lists of app/io see it: each item keeps
// its whole text ("description=path") in its data and shows " " and its caption, a
// black-only profile marked. The CMYK export fills its two combos through it, printing
// its printer-profile combo.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "app/io/icc_profiles.h"

class QComboBox;

namespace orv {

class TQtProfileCombo : public IProfileCombo {
public:
  // blackOnlyMark: the words a black-only profile's caption ends with, in brackets.
  explicit TQtProfileCombo(QComboBox& combo, QString blackOnlyMark = DefaultBlackOnlyMark())
      : FCombo(combo), FBlackOnlyMark(std::move(blackOnlyMark)) {}
  std::string Name() const override;
  std::vector<std::string> Items() const override;
  void SetItems(const std::vector<std::string>& items) override;
  std::vector<TProfileCaption> Captions() const override;
  void SetCaptions(const std::vector<TProfileCaption>& captions) override;
  int ItemIndex() const override;
  void SetItemIndex(int index) override;

  // The whole text of the selected item; empty when nothing is selected.
  static QString ItemText(const QComboBox& combo);
  static QString DefaultBlackOnlyMark() { return "black ink only"; }

private:
  QComboBox& FCombo;
  QString FBlackOnlyMark;
};

}  // namespace orv
