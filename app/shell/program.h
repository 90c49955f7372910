// The program entry: registrations and the resource thread, the lock that tells outside
// programs the program runs, the application object with its exception log, the
// cursors, the main window behind the splash, and the event loop.
#pragma once

#include <functional>

namespace orv {

class TfrmMain;

// shown, when given, runs once from the event loop after the main window is shown (a
// test drives the running program through it); the program then goes on as usual.
int RunOrvelle(int argc, char** argv, const std::function<void(TfrmMain& main)>& shown = {});

}  // namespace orv
