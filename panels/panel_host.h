// What a property panel needs of the window that hosts it: the program's folders, its
// texts in the active language, its message dialog, the document it edits and the
// display unit of lengths. The main window implements it; panel tests fake it, so a
// panel never reaches for the main window itself.
#pragma once

#include <cstdint>
#include <string>

#include <QString>

class QObject;

namespace orv {

class TdtpDocument;
class TDisplayUnit;

class IPanelHost {
public:
  virtual ~IPanelHost() = default;
  virtual std::string ProgramFolder() const = 0;     // ends with "/"
  virtual std::string SettingsFolder() const = 0;    // ends with "/"
  virtual QString Constant(const QString& name) const = 0;   // a text built in code, active language
  virtual void Translate(QObject* root, const QString& section) = 0;  // texts of one language-file section
  // type and buttons carry the message dialog's TMsgDlgType value and mb* bits; returns the modal result
  virtual int MessageDlgLang(const QString& msg, int type, uint16_t buttons) = 0;
  virtual TdtpDocument& Document() = 0;
  virtual void DocumentChanged() = 0;
  virtual TDisplayUnit& DisplayUnit() = 0;
};

}  // namespace orv
