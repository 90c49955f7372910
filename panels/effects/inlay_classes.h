// Which editor an effect is edited with: one row per effect class, keyed by the class
// (EffectClassOf<T>()), with the editor's class name and how to make one. The chain
// editor asks for the row of the selected effect and gets the bare base for an effect
// no row edits.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect.h"

class QWidget;

namespace orv {

class IPanelHost;
class TfrInlay;

using TInlayFactory = std::function<std::unique_ptr<TfrInlay>(IPanelHost& host, QWidget* parent)>;

struct TInlayRow {
  TdtpEffectClass Effect = nullptr;
  std::string Inlay;  // the editor's class name
  TInlayFactory Make;
};

// Adds the editor of an effect class; a class registered already keeps its first row.
void RegisterInlayClass(TdtpEffectClass effect, const std::string& inlayClass, TInlayFactory factory);
// The row of an editor class that names its effect class (Inlay::EditedClass()).
template <class Inlay> void RegisterInlay() {
  RegisterInlayClass(Inlay::EditedClass(), Inlay::ClassName,
                     [](IPanelHost& host, QWidget* parent) -> std::unique_ptr<TfrInlay> {
                       return std::make_unique<Inlay>(host, parent);
                     });
}
// Every row, as registered.
const std::vector<TInlayRow>& InlayRows();

// The row that edits an effect: its exact class's, else the first whose class the effect
// derives from; nullptr for an effect no row edits, and for none.
const TInlayRow* InlayRowForEffect(const TdtpEffect* effect);
// Its editor's class name; "TfrInlay" without a row.
std::string InlayClassForEffect(const TdtpEffect* effect);
bool InlayClassRegistered(const std::string& inlayClass);
// A new editor of that class; the bare base for a name not registered.
std::unique_ptr<TfrInlay> CreateInlay(const std::string& inlayClass, IPanelHost& host, QWidget* parent = nullptr);

// Registers every editor; running it again changes nothing. Each group of editors
// registers itself in its own function.
void RegisterEffectInlays();
void RegisterSliderInlays();    // the editors of sliders, spin edits and colour panels
void RegisterKnobInlays();      // the editors with a knob or a picture to load
void RegisterGradientInlay();   // the gradient editor

}  // namespace orv
