// Which editor an effect is edited with, and the editors by class name: the chain
// editor asks for the editor class of the selected effect and gets the bare base until
// an editor of that class is registered.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace orv {

class IPanelHost;
class TdtpEffect;
class TfrInlay;

using TInlayFactory = std::function<std::unique_ptr<TfrInlay>(IPanelHost& host, QWidget* parent)>;

// The editor class of an effect, tested in a fixed order where a derived effect class
// takes its ancestor's editor; "TfrInlay" for any other effect and for none.
std::string InlayClassForEffect(const TdtpEffect* effect);

// Adds an editor class; a name registered already keeps its first factory.
void RegisterInlayClass(const std::string& className, TInlayFactory factory);
bool InlayClassRegistered(const std::string& className);
// A new editor of that class; the bare base for a name not registered.
std::unique_ptr<TfrInlay> CreateInlay(const std::string& className, IPanelHost& host, QWidget* parent = nullptr);

// Registers every editor; running it again changes nothing. Each group of editors
// registers itself in its own function.
void RegisterEffectInlays();
void RegisterSliderInlays();    // the editors of sliders, spin edits and colour panels
void RegisterKnobInlays();      // the editors with a knob or a picture to load
void RegisterGradientInlay();   // the gradient editor

}  // namespace orv
