#include "app/output/profile_combo.h"

#include <QComboBox>

namespace orv {

namespace {
constexpr int ItemRole = Qt::UserRole;
}

std::string TQtProfileCombo::Name() const { return FCombo.objectName().toStdString(); }

std::vector<std::string> TQtProfileCombo::Items() const {
  std::vector<std::string> items;
  for (int i = 0; i < FCombo.count(); ++i) items.push_back(FCombo.itemData(i, ItemRole).toString().toStdString());
  return items;
}

void TQtProfileCombo::SetItems(const std::vector<std::string>& items) {
  FCombo.clear();
  for (const std::string& item : items)
    FCombo.addItem(" " + QString::fromStdString(ProfileItemName(item)), QString::fromStdString(item));
  FCombo.setCurrentIndex(-1);
}

int TQtProfileCombo::ItemIndex() const { return FCombo.currentIndex(); }

void TQtProfileCombo::SetItemIndex(int index) { FCombo.setCurrentIndex(index); }

QString TQtProfileCombo::ItemText(const QComboBox& combo) {
  return combo.currentIndex() < 0 ? QString() : combo.currentData(ItemRole).toString();
}

}  // namespace orv
