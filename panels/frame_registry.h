// The property frames by class name, so that the window hosting them asks for the
// frame a shape needs by name and gets the plain shape frame until a frame of its own
// exists. Each frame registers itself in RegisterPanelFrames.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace orv {

class IPanelHost;
class TfrBase;

using TFrameFactory = std::function<std::unique_ptr<TfrBase>(IPanelHost& host, QWidget* parent)>;

// Appends a frame class; a name registered already keeps its first factory.
void RegisterFrameClass(const std::string& className, TFrameFactory factory);
bool FrameClassRegistered(const std::string& className);
// A new frame of that class; nullptr for a name not registered.
std::unique_ptr<TfrBase> CreateFrame(const std::string& className, IPanelHost& host, QWidget* parent = nullptr);
std::vector<std::string> RegisteredFrameClasses();

// Registers every frame of the panels; running it again changes nothing.
void RegisterPanelFrames();

}  // namespace orv
