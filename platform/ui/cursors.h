// Screen cursor numbers. The standard ones keep their customary values; the document
// installs its own from -30 down, and the application its zoom cursors from 1001.
// A host maps each number to a shape of its window system.
#pragma once

#include <cstdint>

namespace orv {

using TCursor = int16_t;

constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSize = -22;  // an older name of crSizeAll
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// The document's own cursors.
constexpr TCursor crDtpRotation = -30;
constexpr TCursor crDtpSizeCopy = -31;
constexpr TCursor crDtpCross = -32;
constexpr TCursor crDtpCrossLine = -33;
constexpr TCursor crDtpCrossArrow = -34;
constexpr TCursor crDtpCrossRectangle = -35;
constexpr TCursor crDtpCrossEllipse = -36;
constexpr TCursor crDtpCrossText = -37;
constexpr TCursor crDtpCrossImage = -38;
constexpr TCursor crDtpHorizGuide = -39;
constexpr TCursor crDtpVertGuide = -40;

// The application's zoom cursors; while a control's own cursor is one of these the
// document leaves the cursor shown alone.
constexpr TCursor crZoomIn = 1001;
constexpr TCursor crZoomOut = 1002;
constexpr TCursor crZoomSwapOk = 1003;
constexpr TCursor crZoomSwap = 1004;
constexpr TCursor crZoomMoved = 1005;

constexpr bool IsApplicationCursor(TCursor c) { return c >= crZoomIn && c <= crZoomMoved; }

// The resource name the document's cursor is drawn from ("ROTATION" for -30, ...);
// nullptr for a number that is not one of the document's.
const char* DocumentCursorName(TCursor c);

}  // namespace orv
