// What a property panel needs of the window that hosts it: the program's folders, its
// texts in the active language, its message dialog, the document it edits and the
// display unit of lengths. The main window implements it; panel tests fake it, so a
// panel never reaches for the main window itself.
#pragma once

#include <cstdint>
#include <string>

#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace orv {

class TdtpDocument;
class TDisplayUnit;
class TThumbnailView;

// The sections of the help page a dialog's Help opens: the page's beginning, or the
// part on colours.
enum THelpContext : int { hcContents = 0, hcColours = 1 };

class IPanelHost {
public:
  virtual ~IPanelHost() = default;
  virtual std::string ProgramFolder() const = 0;     // ends with "/"
  virtual std::string SettingsFolder() const = 0;    // ends with "/"
  virtual QString Constant(const QString& name) const = 0;   // a text built in code, active language
  // Texts of one language-file section; lines whose "control.Property" matches a pattern
  // of ignore (wildcards, case ignored) are left out, here and at every later language change.
  virtual void Translate(QObject* root, const QString& section, const QStringList& ignore = {}) = 0;
  // type and buttons carry the message dialog's TMsgDlgType value and mb* bits; returns the modal result
  virtual int MessageDlgLang(const QString& msg, int type, uint16_t buttons) = 0;
  virtual TdtpDocument& Document() = 0;
  virtual void DocumentChanged() = 0;
  virtual TDisplayUnit& DisplayUnit() = 0;
  // The translated caption of one of the window's tabs or commands by objectName; for a
  // command the window does not have, the caption its language section gives.
  virtual QString Caption(const QString& objectName) const = 0;

  // The widgets whose widths make room for a frame's scroll bar in the side panel: the
  // window (its height decides), the side panel, the library panel and the document's
  // panel. One a host lacks is nullptr and is left alone.
  struct TSidePanelWidgets {
    QWidget* Window = nullptr;
    QWidget* Side = nullptr;
    QWidget* Libraries = nullptr;
    QWidget* DocumentPanel = nullptr;
  };
  virtual TSidePanelWidgets SidePanelWidgets() = 0;

  // Whether the window is skinned; the colour choosers open the toolkit's own colour
  // dialog for a host that is not. The main window always is.
  virtual bool HasSkin() const { return true; }

  // The skin's colours on a thumbnail view; a host without a skin leaves it as it is.
  virtual void SkinThumbnailView(TThumbnailView& /*view*/) {}
  // The texture library's browser: whether the host has one, and the file of the
  // texture chosen there (empty when none was chosen).
  virtual bool HasTextureBrowser() const { return false; }
  virtual QString ChooseTexture() { return {}; }
  // Switches the Effect tab between the style view and the effect chain.
  virtual void SwitchStyleView() {}
  // Progress of a long task, passed to the window's progress display: type carries the
  // document's TdtpProgressType, progress is the fraction done; current == total closes it.
  virtual void DocumentProgress(int /*type*/, float /*progress*/, int /*total*/, int /*current*/) {}
  // The folder the window's Add Image command starts in; the photo frame makes it the
  // folder of a picture the user chose.
  virtual QString LastImageFolder() const { return {}; }
  virtual void SetLastImageFolder(const QString& /*folder*/) {}
  // The position of the library panel's progress bar (spgbimage1), which a long picture
  // task under a frame advances.
  virtual void SetImageProgress(int /*position*/) {}
  // The program's help page at the section of the asking dialog's help context
  // (THelpContext), as Help > Contents opens it for hcContents. A host without one
  // opens nothing.
  virtual void ShowHelp(int /*context*/) {}
};

}  // namespace orv
