// The common base of the effect editors shown under the effect chain: the title panel
// naming the effect with its enabled state, the scroll box the editor's controls sit
// in, the bound effect and the guard while the controls are filled from it. The chain
// editor makes one editor per effect class, binds it to the selected effect and binds
// it again after every change, so a refresh must never write back to the effect.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class IPanelHost;
class TdtpEffect;

class TfrInlay : public QFrame {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrInlay";
  explicit TfrInlay(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrInlay() override;

  // The name the editor is made under (panels/effects/inlay_classes.h).
  virtual const char* InlayClassName() const { return ClassName; }

  // Stores the effect (not owned; nullptr unbinds) and fills the controls from it with
  // the guard set, which is cleared also when the refresh raises.
  void BindEffect(TdtpEffect* effect);
  TdtpEffect* Effect() const { return FEffect; }
  bool Updating() const { return FUpdating; }
  IPanelHost& PanelHost() const { return FHost; }

  // Controls of the base form.
  QLabel* pnlEffectName = nullptr;  // the title panel; its text is the effect's title
  QLabel* lbEnabled = nullptr;
  QScrollArea* sPanel1 = nullptr;

protected:
  // The base gives the title two leading blanks (once) and shows "Enabled" or
  // "Disabled"; an override calls it first and fills its controls only when the bound
  // effect is of its class.
  virtual void RefreshControls();
  // The editor's language section; the base's is "freinlay".
  virtual QString LanguageSection() const { return "freinlay"; }
  // Translates the editor; a derived editor calls it at the end of its constructor.
  void Translate();

  IPanelHost& Host() const { return FHost; }
  // The first step of a derived editor's destructor: once it has run, the editor's own
  // handlers are gone, while the base still moves the focus out of the controls (a
  // spin edit then reports that it was left), so the controls report nothing more.
  void QuietControls();
  // The bound effect when it is of class T (or derived from it), else nullptr: the
  // controls of an editor fill from and write to an effect of their class only.
  template <class T> T* BoundAs() const { return dynamic_cast<T*>(FEffect); }
  // Where a derived editor adds its controls, inside the scroll box.
  QVBoxLayout* Content() const { return FContent; }

  TdtpEffect* FEffect = nullptr;
  bool FUpdating = false;

private:
  IPanelHost& FHost;
  QVBoxLayout* FContent = nullptr;
};

}  // namespace orv
