/*
 * Shows the About box's links as underlined labels and opens them on a click. AddAboutLinks builds
 * the statement and one label per table row, all owned by the form, and gives each label its
 * address. The label keeps that address as given, and passes it to the opener on a click.
 */
#include "app/shell/about_links.h"

#include <QMouseEvent>

#include "app/shell/splash.h"
#include "app/welcome/update_check.h"
#include "qtbridge/url_opener.h"

namespace orv {

TWebLabel::TWebLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  setStyleSheet("color: #2f6fb7;");
}

void TWebLabel::SetAddress(const QString& address) {
  FAddress = address;
  // The check decides the looks alone: an unusable address is still stored, but gets neither hand
  // nor hint.
  const bool usable = WebAddress(address).isValid();
  setCursor(usable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setToolTip(usable ? address.trimmed() : QString());
}

void TWebLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A press that is dragged off the label before the release opens nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) OpenWebAddress(FAddress);
}

void AddAboutLinks(TfrmSplash& form, const TAboutTexts& texts) {
  const int width = TfrmSplash::FormWidth - 16;
  auto* official = new QLabel(texts.Official, &form);
  official->setObjectName("sLabel1");
  official->setGeometry(8, 236, width, 20);
  struct TLink {
    const char* name;
    const char* caption;
    QString address;
    int top;
  } links[] = {
    {"sWebLabel4", "Orvelle on the web", texts.OfficialSite, 256},
    {"sWebLabel1", "More templates", texts.Template, 282},
    {"sWebLabel2", "Is there a newer version?", UpdatePageAddress(texts.Update, texts.SkinName, texts.LanguageId), 302},
  };
  for (const TLink& l : links) {
    auto* label = new TWebLabel(l.caption, &form);
    label->setObjectName(l.name);
    label->SetAddress(l.address);
    label->setGeometry(8, l.top, width, 20);
  }
}

}  // namespace orv
