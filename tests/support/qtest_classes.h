// The Qt Test programs hold the test classes of a test folder, one class to a file. A run
// starts the class its first argument names, through the start-up that class needs, in
// a process of its own: each class is a CTest test of that name, and the arguments after
// the name are Qt Test's own (-functions, a test function, -o ...). Run without a name,
// a program lists its classes.
//
// A test file ends with its class's registration in place of a main:
//   ORVELLE_QTEST_CLASS(App.Welcome, orv::test::RunAppTest<orv::welcome_qtest::WelcomeTest>);
// and keeps its body inside a namespace named after the file, so that its helpers (its
// anonymous namespace, its aliases) stay its own in the unity batch it shares with other
// test files; macros it defines it #undefs at its end.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

namespace orv::test {

using TQtTestStart = int (*)(int argc, char** argv);

// Adds the class to the program's list; called by ORVELLE_QTEST_CLASS before main.
// file and buildDir are where QFINDTESTDATA looks, as QTEST_MAIN sets them.
bool AddQtTestClass(const char* name, const char* file, const char* buildDir, TQtTestStart start);

// QTEST_MAIN's start-up: an application that reads font sizes at 96 dpi.
template <class T, class Application = QApplication> int RunQtTestMain(int argc, char** argv) {
  QTest::Internal::callInitMain<T>();
  Application app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  T test;
  return QTest::qExec(&test, argc, argv);
}

// QTEST_GUILESS_MAIN's: the same with a core application, with no window system.
template <class T> int RunQtTestGuiless(int argc, char** argv) { return RunQtTestMain<T, QCoreApplication>(argc, argv); }

// A plain application, with the platform's own font resolution.
template <class T> int RunQtTestPlain(int argc, char** argv) {
  QApplication app(argc, argv);
  T test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace orv::test

#ifdef QT_TESTCASE_BUILDDIR
#define ORVELLE_QTEST_BUILDDIR QT_TESTCASE_BUILDDIR
#else
#define ORVELLE_QTEST_BUILDDIR nullptr
#endif
#define ORVELLE_QTEST_JOIN_(a, b) a##b
#define ORVELLE_QTEST_JOIN(a, b) ORVELLE_QTEST_JOIN_(a, b)
// name: the CTest test's name (App.Welcome), which the program's first argument gives;
// start: the function that runs the class (RunAppTest<...>, RunQtTestMain<...>, ...).
#define ORVELLE_QTEST_CLASS(name, start)                                              \
  [[maybe_unused]] static const bool ORVELLE_QTEST_JOIN(orvelleQtTestClass, __COUNTER__) = \
      ::orv::test::AddQtTestClass(#name, __FILE__, ORVELLE_QTEST_BUILDDIR, start)
