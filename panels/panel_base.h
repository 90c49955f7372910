// What the property frames and the effect editors have in common: the host they take
// their texts, dialogs and document from, a bar at the top naming what they edit, the
// scroll box their controls sit in, the guard while their controls are filled from the
// model, and their language section. TfrBase (the frames) and TfrInlay (the editors)
// build their own title bars on it; the registries and the language files know them
// by those names.
#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class QScrollArea;
class QVBoxLayout;

namespace orv {

class IPanelHost;

class TPanelBase : public QFrame {
  Q_OBJECT
public:
  IPanelHost& Host() const { return FHost; }
  bool Updating() const { return FUpdating; }

  QScrollArea* sPanel1 = nullptr;  // the scroll box; its inside holds the controls

protected:
  // How the scroll box looks in one kind of panel.
  struct TScrollLook {
    const char* Skin;         // the skin section it draws with
    const char* InsideName;   // the objectName of its inside
    int Margin;               // around the controls inside
    int Spacing;              // between them; -1 the style's
    int RightMargin;          // room right of the box
    bool ControlsAtTop;       // a stretch below the controls keeps them at the top
  };
  TPanelBase(IPanelHost& host, QWidget* parent, const TScrollLook& look);

  // Puts the panel's title bar above the scroll box, rightMargin pixels in from the right.
  void SetTitleBar(QWidget* bar, int rightMargin);
  // Where the panel adds its controls, inside the scroll box.
  QVBoxLayout* Content() const { return FContent; }
  // Adds a control below those there already, above a stretch that keeps them at the top.
  void AddControl(QWidget* control);

  // Fills the controls from the model; the base does nothing. An override calls the
  // inherited one first.
  virtual void RefreshControls() {}
  // RefreshControls with the guard set, cleared again also when it raises.
  void Refresh();
  // The panel's language section and the lines of it that are not for its controls.
  virtual QString LanguageSection() const = 0;
  virtual QStringList LanguageIgnore() const { return {}; }
  // Translates the panel from its section; a derived panel calls it at the end of its
  // constructor.
  virtual void Translate();
  // The first step of a derived panel's destructor: once it has run, the panel's own
  // handlers are gone while the controls are still torn down (a field losing the focus
  // reports that it was left), so the controls report nothing more.
  void QuietControls();

  bool FUpdating = false;

private:
  IPanelHost& FHost;
  QVBoxLayout* FLines = nullptr;
  QVBoxLayout* FContent = nullptr;
};

}  // namespace orv
