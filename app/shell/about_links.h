// The About box's links: the maker's statement and three web addresses, all from the
// active language, so that each translation can point at pages in its own language.
// Every address goes through the web-address opener, which takes only http and https.
#pragma once

#include <QLabel>
#include <QString>

namespace orv {

class TfrmSplash;

struct TAboutTexts {
  QString Official;      // "official": the line above the maker's site
  QString Template;      // "template": more templates
  QString Update;        // "update": the page that tells whether a newer version exists
  QString OfficialSite;  // "officialsite"
  QString SkinName;
  int LanguageId = 0;
};


// A label that opens its address when clicked; an empty or unusable address opens nothing.
class TWebLabel : public QLabel {
  Q_OBJECT
public:
  TWebLabel(const QString& caption, QWidget* parent);
  QString Address() const { return FAddress; }
  void SetAddress(const QString& address);

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QString FAddress;
};

// The statement and the links of the About box (sLabel1, sWebLabel1, sWebLabel2,
// sWebLabel4), below its version.
void AddAboutLinks(TfrmSplash& form, const TAboutTexts& texts);

}  // namespace orv
