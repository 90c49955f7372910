// The text clipboard as the engine uses it: plain UTF-8 text.
#pragma once

#include <string>

namespace orv {

class IClipboard {
public:
  virtual ~IClipboard() = default;
  virtual bool HasText() const = 0;
  virtual std::string GetText() const = 0;   // empty when there is no text
  virtual void SetText(const std::string& utf8) = 0;  // replaces whatever the clipboard held
  virtual void Clear() = 0;
};

}  // namespace orv
