// The application's keys on the document: Delete removes the selection, and the arrow
// keys nudge it (1 mm, the grid step while snapping, 5 mm with Shift alone otherwise)
// or, with Ctrl alone, turn it by a degree (left, right) and mirror (up) or flip (down)
// it. A held arrow key is one undo step until its release. Nothing moves while the
// focused shape is the page's background. The shell installs these as the
// document's key handlers.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/keys.h"

namespace orv {

class TdtpDocument;

void DocumentKeyDown(TdtpDocument& doc, uint16_t& key, TShiftState shift);
// refresh, when given, runs after a nudge's undo step closed (the shell's own controls).
void DocumentKeyUp(TdtpDocument& doc, uint16_t& key, TShiftState shift, const std::function<void()>& refresh = {});
// Both as the document's OnKeyDown and OnKeyUp.
void InstallKeyNudge(TdtpDocument& doc, std::function<void()> refresh = {});

}  // namespace orv
