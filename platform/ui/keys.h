// Keyboard and mouse input as the controls see it: virtual-key codes with their
// customary values, the shift state that travels with every mouse and key event,
// and the mouse buttons.
#pragma once

#include <cstdint>

namespace orv {

// Virtual-key codes. Letters and digits are their upper-case ASCII codes.
constexpr uint16_t VK_LBUTTON = 0x01;
constexpr uint16_t VK_RBUTTON = 0x02;
constexpr uint16_t VK_CANCEL = 0x03;
constexpr uint16_t VK_MBUTTON = 0x04;
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_CLEAR = 0x0C;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12;  // Alt
constexpr uint16_t VK_PAUSE = 0x13;
constexpr uint16_t VK_CAPITAL = 0x14;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_PRIOR = 0x21;  // Page Up
constexpr uint16_t VK_NEXT = 0x22;   // Page Down
constexpr uint16_t VK_END = 0x23;
constexpr uint16_t VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_EXECUTE = 0x2B;
constexpr uint16_t VK_SNAPSHOT = 0x2C;
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
constexpr uint16_t VK_0 = 0x30, VK_1 = 0x31, VK_2 = 0x32, VK_3 = 0x33, VK_4 = 0x34;
constexpr uint16_t VK_5 = 0x35, VK_6 = 0x36, VK_7 = 0x37, VK_8 = 0x38, VK_9 = 0x39;
constexpr uint16_t VK_A = 0x41, VK_B = 0x42, VK_C = 0x43, VK_D = 0x44, VK_E = 0x45;
constexpr uint16_t VK_F = 0x46, VK_G = 0x47, VK_H = 0x48, VK_I = 0x49, VK_J = 0x4A;
constexpr uint16_t VK_K = 0x4B, VK_L = 0x4C, VK_M = 0x4D, VK_N = 0x4E, VK_O = 0x4F;
constexpr uint16_t VK_P = 0x50, VK_Q = 0x51, VK_R = 0x52, VK_S = 0x53, VK_T = 0x54;
constexpr uint16_t VK_U = 0x55, VK_V = 0x56, VK_W = 0x57, VK_X = 0x58, VK_Y = 0x59;
constexpr uint16_t VK_Z = 0x5A;
constexpr uint16_t VK_APPS = 0x5D;  // context-menu key
constexpr uint16_t VK_NUMPAD0 = 0x60;
constexpr uint16_t VK_NUMPAD9 = 0x69;
constexpr uint16_t VK_MULTIPLY = 0x6A;
constexpr uint16_t VK_ADD = 0x6B;
constexpr uint16_t VK_SEPARATOR = 0x6C;
constexpr uint16_t VK_SUBTRACT = 0x6D;
constexpr uint16_t VK_DECIMAL = 0x6E;
constexpr uint16_t VK_DIVIDE = 0x6F;
constexpr uint16_t VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73;
constexpr uint16_t VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77;
constexpr uint16_t VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B;
constexpr uint16_t VK_NUMLOCK = 0x90;
constexpr uint16_t VK_SCROLL = 0x91;

// The state of the modifier keys and mouse buttons during an event.
enum TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

class TShiftState {
public:
  constexpr TShiftState() = default;
  constexpr TShiftState(TShiftStateItem item) : FBits(Bit(item)) {}  // NOLINT: a lone flag reads as a set

  constexpr bool Contains(TShiftStateItem item) const { return (FBits & Bit(item)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr uint8_t Bits() const { return FBits; }
  static constexpr TShiftState FromBits(uint8_t bits) { TShiftState s; s.FBits = bits; return s; }

  constexpr TShiftState& operator|=(TShiftState other) { FBits |= other.FBits; return *this; }
  constexpr TShiftState& operator-=(TShiftState other) { FBits &= static_cast<uint8_t>(~other.FBits); return *this; }
  friend constexpr TShiftState operator|(TShiftState a, TShiftState b) { return a |= b; }
  friend constexpr TShiftState operator-(TShiftState a, TShiftState b) { return a -= b; }
  friend constexpr TShiftState operator&(TShiftState a, TShiftState b) { return FromBits(a.FBits & b.FBits); }
  friend constexpr bool operator==(TShiftState, TShiftState) = default;

private:
  static constexpr uint8_t Bit(TShiftStateItem item) { return static_cast<uint8_t>(1u << item); }
  uint8_t FBits = 0;
};

constexpr TShiftState operator|(TShiftStateItem a, TShiftStateItem b) { return TShiftState(a) | TShiftState(b); }

// The three mouse-button flags together, for "is any button held".
constexpr TShiftState ssButtons = ssLeft | ssRight | ssMiddle;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The shift flag a held button adds to the state.
constexpr TShiftStateItem ButtonShift(TMouseButton button) {
  return button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
}

}  // namespace orv
