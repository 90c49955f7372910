// What the sanitizer builds leave out of their reports, compiled into every test and
// fuzz program rather than archived: nothing refers to these hooks, so a library
// would drop them.
//
// Leaks: memory that the window system's and the font libraries keep for the life of
// the process (fontconfig's configuration, and the parser it keeps once the tests load a second
// one; Qt's platform plugin) is not ours to free. Nor is what the print system's library
// (libcups) keeps for Qt's print dialogs and printers: it is built without frame
// pointers, so a leak's stack stops in it, short of the Qt frames that would name it.
// Races: Qt is not built with ThreadSanitizer, so the atomics of its own threads (the
// event dispatcher, the platform plugin) are invisible to it and its shared data looks
// raced. Since the event loop is on every stack of a Qt test program, races are
// in effect checked there only off it; the engine's threads have their own tests,
// which run no Qt and whose reports nothing here hides.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __lsan_default_options();

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6\n"
         "leak:libfontconfig\n"
         "leak:libX11\n"
         "leak:libxcb\n"
         "leak:libdbus\n"
         "leak:libglib\n"
         "leak:libcups\n";
}

extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt6Core.so\n"
         "called_from_lib:libQt6Gui.so\n"
         "called_from_lib:libQt6Widgets.so\n"
         "called_from_lib:libQt6Test.so\n"
         "race:libQt6Core.so\n"
         "race:libQt6Gui.so\n"
         "race:libQt6Widgets.so\n"
         "race:libQt6Test.so\n"
         "race:libglib\n";
}

// The list of what was left out is noise at the end of every passing program.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
