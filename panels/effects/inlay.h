// The common base of the effect editors shown under the effect chain: the title panel
// naming the effect with its enabled state, the bound effect, and the editor's controls
// as a binding table, through which every edit reaches the effect as one undo step.
// The chain editor makes one editor per effect class, binds it to the selected effect
// and binds it again after every change, so a refresh must never write back to the effect.
#pragma once

#include <QString>

#include "effects/effect.h"
#include "panels/control_bindings.h"
#include "panels/panel_base.h"

class QLabel;

namespace orv {

class TfrInlay : public TPanelBase {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrInlay";
  // An editor of the effects of effectClass and its descendants; the bare base, of none.
  explicit TfrInlay(IPanelHost& host, QWidget* parent = nullptr, TdtpEffectClass effectClass = nullptr);
  ~TfrInlay() override;

  // The name the editor is made under (panels/effects/inlay_classes.h).
  virtual const char* InlayClassName() const { return ClassName; }

  // Stores the effect (not owned; nullptr unbinds) and fills the controls from it with
  // the guard set, which is cleared also when the refresh raises.
  void BindEffect(TdtpEffect* effect);
  TdtpEffect* Effect() const { return FEffect; }
  // The bound effect when it is of the editor's class (or derived from it), else
  // nullptr: the controls fill from and write to an effect of their class only.
  TdtpEffect* BoundEffect() const;

  // The editor's controls, each with how it edits the effect.
  const TBindingTable<TdtpEffect>& Bindings() const { return FBindings; }

  // Controls of the base form.
  QLabel* pnlEffectName = nullptr;  // the title panel; its text is the effect's title
  QLabel* lbEnabled = nullptr;

protected:
  // The base gives the title two leading blanks (once) and shows "Enabled" or
  // "Disabled"; an override calls it first and fills its controls only when the bound
  // effect is of its class.
  void RefreshControls() override;
  // The editor's language section; the base's is "freinlay".
  QString LanguageSection() const override { return "freinlay"; }

  template <class T> T* BoundAs() const { return static_cast<T*>(BoundEffect()); }
  // The control's value into the bound effect of the editor's class, as one undo step;
  // nothing while the controls are filled or without such an effect. False when
  // nothing was given.
  bool ApplyBinding(const QObject* control);

  TdtpEffect* FEffect = nullptr;
  TBindingTable<TdtpEffect> FBindings;

private:
  TdtpEffectClass FEffectClass;
};

}  // namespace orv
