// The start of the application's Qt Test programs: home, settings and runtime folders of
// their own before anything reads them, the shape kinds, the application object with
// its exception hook, the system's text and the program's cursors.
#pragma once

#include <QTemporaryDir>
#include <QTest>

#include "app/common/exception_log.h"
#include "app/shell/app_cursors.h"
#include "platform/ui/system_text.h"
#include "shapes/shape_kinds.h"

namespace orv::test {

template <class T> int RunAppTest(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
  RegisterShapeKinds();
  TOrvelleApplication app(argc, argv);
  InstallSystemTextRenderer();
  LoadApplicationCursors();
  int rc;
  {
    T test;
    rc = QTest::qExec(&test, argc, argv);
  }
  SetTextRenderer(nullptr);
  return rc;
}

}  // namespace orv::test
