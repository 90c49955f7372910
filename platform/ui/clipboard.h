// The clipboard as the engine uses it: plain UTF-8 text or one picture. The process
// has one, which the host installs (the system clipboard); until then it is kept in
// memory.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/bitmap32.h"

namespace orv {

// Every set replaces whatever the clipboard held, so text and a picture never sit on
// it side by side: a paste then takes the one thing that was copied last.
class IClipboard {
public:
  virtual ~IClipboard() = default;
  virtual bool HasText() const = 0;
  virtual std::string GetText() const = 0;            // empty when there is no text
  virtual void SetText(const std::string& utf8) = 0;  // replaces whatever the clipboard held
  virtual bool HasPicture() const = 0;
  // out takes the picture's size and pixels (straight alpha); false, and out untouched,
  // when the clipboard holds none or it cannot be read.
  virtual bool GetPicture(TBitmap32& out) const = 0;
  // Replaces whatever the clipboard held; an empty picture leaves it empty.
  virtual void SetPicture(const TBitmap32& picture) = 0;
  virtual void Clear() = 0;
};

// A clipboard of this process only.
class TMemoryClipboard : public IClipboard {
public:
  bool HasText() const override { return FText.has_value(); }
  std::string GetText() const override { return FText.value_or(std::string()); }
  void SetText(const std::string& utf8) override;
  bool HasPicture() const override { return FPicture != nullptr; }
  bool GetPicture(TBitmap32& out) const override;
  void SetPicture(const TBitmap32& picture) override;
  void Clear() override;

private:
  std::optional<std::string> FText;    // at most one of these two is set
  std::unique_ptr<TBitmap32> FPicture;
};

// The process-wide clipboard: the installed one, else a memory clipboard.
IClipboard& Clipboard();
void SetClipboard(IClipboard* clipboard);  // nullptr: back to the memory clipboard; not owned

}  // namespace orv
