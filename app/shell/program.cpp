#include "app/shell/program.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <memory>

#include "app/common/exception_log.h"
#include "app/shell/app_cursors.h"
#include "app/shell/instance_lock.h"
#include "app/shell/main_window.h"
#include "app/shell/program_icon.h"
#include "app/shell/splash.h"
#include "app/welcome/welcome_controller.h"
#include "engine/io/raster_formats.h"
#include "engine/resources/resource_thread.h"
#include "panels/crop_dialog.h"
#include "platform/ui/system_text.h"
#include "qtbridge/qt_clipboard.h"
#include "shapes/shape_kinds.h"

namespace orv {

namespace {

// A termination request (the session ending, kill) closes the main window as File >
// Exit does, so that the settings are written; the handler only wakes the event loop.
int gTermPipe[2] = {-1, -1};

void OnTerminate(int) {
  const char c = 1;
  (void)!write(gTermPipe[1], &c, 1);
}

}  // namespace

int RunOrvelle(int argc, char** argv, const std::function<void(TfrmMain& main)>& shown) {
  // The engine's and the effects' classes in their registries, and the thread that
  // lets the pictures not used lately go.
  RegisterStandardFormats();
  RegisterShapeKinds();
  StartResourceThread();
  // The application object, titled with the version until the main window renames it.
  TOrvelleApplication app(argc, argv);
  QApplication::setApplicationName("Orvelle");
  IntroduceToTheDesktop();
  TOrvelleApplication::Title = "Orvelle 3.0";
  LoadApplicationCursors();
  InstallSystemTextRenderer();
  TQtClipboard clipboard;
  SetClipboard(&clipboard);
  TQtPictureDialogs pictureDialogs;
  TExceptionHandler log;
  app.ExceptionHandler = &log;
  int rc;
  {
    // The main window over the program's settings, with the command line it opens
    // when first shown.
    TProgramSettings settings;
    TfrmMain main({}, &settings);
    main.Arguments = QCoreApplication::arguments().mid(1);
    main.Welcome().WelcomeEnabled = true;
    // "The program runs", for whoever asks, held until the process ends.
    TInstanceLock running;
    running.TryShared(LockFolder(main.SettingsFolder.toStdString()) + "Orvelle.lock");
    std::unique_ptr<QSocketNotifier> terminate;
    if (pipe(gTermPipe) == 0) {
      terminate = std::make_unique<QSocketNotifier>(gTermPipe[0], QSocketNotifier::Read);
      QObject::connect(terminate.get(), &QSocketNotifier::activated, &main, [&main] {
        char c;
        (void)!read(gTermPipe[0], &c, 1);
        main.close();
        QApplication::quit();
      });
      struct sigaction action {};
      action.sa_handler = OnTerminate;
      sigaction(SIGTERM, &action, nullptr);
      sigaction(SIGINT, &action, nullptr);
    }
    // The splash, while the main window waits unseen.
    ShowSplash(TfrmSplash::SplashHeight);
    // The event loop, with the main window maximised.
    main.ShowMaximised();
    if (shown) QTimer::singleShot(0, &main, [&main, &shown] { shown(main); });
    rc = app.exec();
  }
  app.ExceptionHandler = nullptr;
  SetClipboard(nullptr);
  SetTextRenderer(nullptr);
  // The document is gone: nothing is left for the thread to unload.
  StopResourceThread();
  return rc;
}

}  // namespace orv
