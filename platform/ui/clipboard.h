// The text clipboard as the engine uses it: plain UTF-8 text. The process has one,
// which the host installs (the system clipboard); until then it is kept in memory.
#pragma once

#include <optional>
#include <string>

namespace orv {

class IClipboard {
public:
  virtual ~IClipboard() = default;
  virtual bool HasText() const = 0;
  virtual std::string GetText() const = 0;            // empty when there is no text
  virtual void SetText(const std::string& utf8) = 0;  // replaces whatever the clipboard held
  virtual void Clear() = 0;
};

// A clipboard of this process only.
class TMemoryClipboard : public IClipboard {
public:
  bool HasText() const override { return FText.has_value(); }
  std::string GetText() const override { return FText.value_or(std::string()); }
  void SetText(const std::string& utf8) override { FText = utf8; }
  void Clear() override { FText.reset(); }

private:
  std::optional<std::string> FText;
};

// The process-wide clipboard: the installed one, else a memory clipboard.
IClipboard& Clipboard();
void SetClipboard(IClipboard* clipboard);  // nullptr: back to the memory clipboard; not owned

}  // namespace orv
