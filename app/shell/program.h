// The program entry: registrations, the lock that tells outside programs the program
// runs, the application object with its exception log, the cursors, the main window
// behind the splash, and the event loop.
#pragma once

namespace orv {

int RunOrvelle(int argc, char** argv);

}  // namespace orv
