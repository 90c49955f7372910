// The main of every Qt Test program (tests/support/qtest_classes.h): runs the one class
// its first argument names, with the rest of the arguments for Qt Test.
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/support/qtest_classes.h"

namespace orv::test {

namespace {

struct TQtTestClass {
  const char* Name;
  const char* File;
  const char* BuildDir;
  TQtTestStart Start;
};

// Filled before main, in whatever order the units start.
std::vector<TQtTestClass>& Classes() {
  static std::vector<TQtTestClass> classes;
  return classes;
}

}  // namespace

bool AddQtTestClass(const char* name, const char* file, const char* buildDir, TQtTestStart start) {
  Classes().push_back({name, file, buildDir, start});
  return true;
}

}  // namespace orv::test

int main(int argc, char** argv) {
  using orv::test::Classes;
  const orv::test::TQtTestClass* chosen = nullptr;
  for (const auto& c : Classes()) {
    if (argc < 2 || std::strcmp(c.Name, argv[1]) != 0) continue;
    if (chosen) {
      std::fprintf(stderr, "%s: two test classes are named %s (%s, %s)\n", argv[0], c.Name, chosen->File, c.File);
      return 1;
    }
    chosen = &c;
  }
  if (!chosen) {
    if (argc >= 2) std::fprintf(stderr, "%s: no test class is named %s\n", argv[0], argv[1]);
    std::vector<const char*> names;
    for (const auto& c : Classes()) names.push_back(c.Name);
    std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    std::fprintf(stderr, "usage: %s CLASS [Qt Test arguments]; the classes:\n", argv[0]);
    for (const char* name : names) std::fprintf(stderr, "  %s\n", name);
    return 2;
  }
  // QFINDTESTDATA looks beside the class's own file, as with QTEST_MAIN.
  QTest::setMainSourcePath(chosen->File, chosen->BuildDir);
  // The class sees the program's name and then its own arguments.
  argv[1] = argv[0];
  return chosen->Start(argc - 1, argv + 1);
}
