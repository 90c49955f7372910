// A print job: the device and canvas of the printer the application set up, with the
// job's states. The Qt host prints through QPrinter; tests use a bitmap sink.
#pragma once

#include <string>

#include "platform/ui/canvas.h"

namespace orv {

class IPrinter {
public:
  virtual ~IPrinter() = default;
  virtual void BeginDoc(const std::string& title) = 0;
  virtual void NewPage() = 0;
  virtual void EndDoc() = 0;
  virtual void Abort() = 0;
  virtual bool Printing() const = 0;  // between BeginDoc and EndDoc or Abort
  virtual bool Aborted() const = 0;
  virtual TCanvas& Canvas() = 0;      // the current sheet, origin at the printable area
  virtual IDevice& Device() = 0;
};

}  // namespace orv
