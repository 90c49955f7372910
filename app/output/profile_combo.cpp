/*
 * Stores the whole state of a profile list in the rows of a QComboBox, under three data roles, so
 * that reading a list back never parses the shown text. SetItems rebuilds the rows with default
 * captions, so SetCaptions has to come after it.
 */
#include "app/output/profile_combo.h"

#include <QComboBox>

namespace orv {

namespace {
constexpr int ItemRole = Qt::UserRole;
constexpr int CaptionRole = Qt::UserRole + 1;
constexpr int BlackOnlyRole = Qt::UserRole + 2;
}  // namespace

std::string TQtProfileCombo::Name() const { return FCombo.objectName().toStdString(); }

std::vector<std::string> TQtProfileCombo::Items() const {
  std::vector<std::string> items;
  for (int i = 0; i < FCombo.count(); ++i) items.push_back(FCombo.itemData(i, ItemRole).toString().toStdString());
  return items;
}

void TQtProfileCombo::SetItems(const std::vector<std::string>& items) {
  FCombo.clear();
  for (const std::string& item : items) {
    const QString name = QString::fromStdString(ProfileItemName(item));
    // addItem files its second argument under Qt::UserRole, which is ItemRole.
    FCombo.addItem(" " + name, QString::fromStdString(item));
    FCombo.setItemData(FCombo.count() - 1, name, CaptionRole);
    FCombo.setItemData(FCombo.count() - 1, false, BlackOnlyRole);
  }
  // Qt selects the first row added to an empty combo; this undoes that.
  FCombo.setCurrentIndex(-1);
}

std::vector<TProfileCaption> TQtProfileCombo::Captions() const {
  std::vector<TProfileCaption> captions;
  for (int i = 0; i < FCombo.count(); ++i)
    captions.push_back({FCombo.itemData(i, CaptionRole).toString().toStdString(),
                        FCombo.itemData(i, BlackOnlyRole).toBool()});
  return captions;
}

void TQtProfileCombo::SetCaptions(const std::vector<TProfileCaption>& captions) {
  // Captions pair with rows by position; rows beyond a shorter list keep theirs.
  for (int i = 0; i < FCombo.count() && size_t(i) < captions.size(); ++i) {
    const TProfileCaption& c = captions[size_t(i)];
    const QString caption = QString::fromStdString(c.Caption);
    // With the default mark, "Gray" shows as " Gray [black ink only]", while CaptionRole holds
    // plain "Gray" for Captions.
    FCombo.setItemText(i, " " + caption + (c.BlackOnly && !FBlackOnlyMark.isEmpty() ? " [" + FBlackOnlyMark + "]" : ""));
    FCombo.setItemData(i, caption, CaptionRole);
    FCombo.setItemData(i, c.BlackOnly, BlackOnlyRole);
  }
}

int TQtProfileCombo::ItemIndex() const { return FCombo.currentIndex(); }

void TQtProfileCombo::SetItemIndex(int index) { FCombo.setCurrentIndex(index); }

QString TQtProfileCombo::ItemText(const QComboBox& combo) {
  return combo.currentIndex() < 0 ? QString() : combo.currentData(ItemRole).toString();
}

}  // namespace orv
