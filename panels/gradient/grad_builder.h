// The gradient builder: a modal dialog over a gradient effect's colour and opacity stops.
#pragma once

class QWidget;

namespace orv {

class IPanelHost;
class TdtpGradientEffect;

// Opens the builder on the effect's stops; OK writes the stops back and gives true.
bool RunGradBuilder(IPanelHost& host, TdtpGradientEffect& effect, QWidget* parent);

}  // namespace orv
