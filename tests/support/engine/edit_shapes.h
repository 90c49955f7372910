// A shape class of the tests' own for mouse and keyboard editing: a filled rectangle
// that draws its tracked rectangle in XOR (so that drag outlines show on the window's
// overlay), stays in in-place editing until a key ends it, and records what the
// document hands it while it is edited.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/engine/shapes.h"

namespace orv::test {

class TestEditShape : public TestFillShape {
public:
  std::string ClassName() const override { return "TestEditShape"; }

  // The rectangle of the tracked geometry, through the track transform, in XOR.
  void PaintTracking(TCanvas& canvas) override;
  // Editing goes on until Esc (not accepted) or Enter (accepted) reaches KeyDown.
  void BeginEdit() override { ++EditStarts; }
  void EndEdit(bool accept) override {
    ++EditEnds;
    LastAccept = accept;
  }
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char16_t& key) override { Chars.push_back(key); }
  void MouseDown(TMouseButton, TShiftState, int32_t, int32_t) override { ++Presses; }
  void MouseMove(TShiftState, int32_t, int32_t) override { ++Moves; }
  void MouseUp(TMouseButton, TShiftState, int32_t, int32_t) override { ++Releases; }
  bool EditsOncePlaced() const override { return EditsAtOnce; }
  void Assign(const TdtpShape& source) override;

  bool EditsAtOnce = false;
  int EditStarts = 0, EditEnds = 0, Presses = 0, Moves = 0, Releases = 0;
  bool LastAccept = false;
  std::vector<uint16_t> Keys;
  std::vector<char16_t> Chars;
};

// Registers the class, so that copies, pastes and undone deletions come back as it.
void RegisterTestEditShape();

std::unique_ptr<TestEditShape> MakeEditShape(float l, float t, float w, float h, TColor32 color = 0xFF2050C0);

}  // namespace orv::test
