/*
 * Cuts foundry tags off family names, then drops repeats through a set while the list keeps the
 * order.
 */
#include "qtbridge/font_families.h"

#include <QFontDatabase>
#include <QSet>

namespace orv {

QStringList UntaggedFamilies(const QStringList& families) {
  QStringList out;
  QSet<QString> seen;
  for (const QString& family : families) {
    QString name = family;
    const qsizetype open = name.lastIndexOf(" [");
    // At 0 the cut would leave an empty name.
    if (open > 0 && name.endsWith(']')) name.truncate(open);
    if (!seen.contains(name)) {
      seen.insert(name);
      out << name;
    }
  }
  return out;
}

QStringList FontFamilies() { return UntaggedFamilies(QFontDatabase::families()); }

}  // namespace orv
