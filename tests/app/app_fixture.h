// What the window tests share: a home of their own with the program's folder beside it
// (the shipped languages and skins copied in), files read and written in one call, a
// shape's middle on the screen, the document's fade, and a watch that answers the next
// modal dialog.
#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/shell/main_window.h"
#include "engine/shape.h"
#include "platform/imaging/image_codec.h"
#include "tests/support/pictures.h"

namespace orv::test {

// A photo file of w x h of the tests' picture, its folder made first.
inline void WriteJpeg(const QString& file, int w, int h) {
  QDir().mkpath(QFileInfo(file).path());
  TBitmap32 picture;
  MakePicture(picture, w, h);
  EncodeImageFile(picture, ifJpeg, file.toStdString());
}

// The middle of a shape on the screen, in the document's client pixels.
inline TPoint CentreOf(const TdtpShape* s) {
  const TRect r = s->GetScreenRect();
  return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// Waits for the document's fade to end, when one runs: the widget paints straight
// again, and a grab of it shows the whole picture. False when it did not end.
inline bool FadeEnded(const QWidget* document) {
  return QTest::qWaitFor([document] { return !document->graphicsEffect(); }, 5000);
}

// The document fades in after a command: the fade's effect is on it now, and gone
// once the fade has run.
inline bool FadesIn(const QWidget* document) {
  return qobject_cast<QGraphicsOpacityEffect*>(document->graphicsEffect()) && FadeEnded(document);
}

// The whole file; empty when it cannot be read.
inline QByteArray Slurp(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void Spit(const QString& name, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(name).path());
  QFile f(name);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Points HOME and the XDG folders into home and makes the program's folder in it, with
// the shipped languages and skins of dataFolder; returns that folder (with its "/").
inline QString MakeProgramHome(const QTemporaryDir& home, const QString& dataFolder) {
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
  QDir().mkpath(home.path() + "/run");
  qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toLocal8Bit());
  const QString program = home.path() + "/program/";
  for (const char* folder : {"lang", "skins"}) {
    QDir().mkpath(program + folder);
    for (const QString& f : QDir(dataFolder + "/" + folder).entryList(QDir::Files))
      QFile::copy(dataFolder + "/" + folder + "/" + f, program + folder + "/" + f);
  }
  return program;
}

// The program's colour profiles as a test of colour management wants them: the shipped
// sRGB profile beside the program (program from MakeProgramHome), an empty "data/icc" in
// home for the printer and press profiles the test puts there, and no system folders.
// False when the sRGB profile cannot be copied.
inline bool MakeColourProfileHome(const QTemporaryDir& home, const QString& program, const QString& srgbProfile) {
  QDir().mkpath(program + "icc");
  QDir().mkpath(home.path() + "/data/icc");
  QDir().mkpath(home.path() + "/empty");
  qputenv("XDG_DATA_DIRS", (home.path() + "/empty").toLocal8Bit());
  return QFile::copy(srgbProfile, program + "icc/sRGB.icc");
}

// The main window over program, shown at 1200 x 800 and exposed, recording undo.
inline std::unique_ptr<TfrmMain> ShowMainWindow(const QString& program) {
  auto main = std::make_unique<TfrmMain>(program);
  main->resize(1200, 800);
  main->show();
  if (!QTest::qWaitForWindowExposed(main.get())) qWarning("the window was not shown");
  main->Document.EnableUndo();
  return main;
}

// Makes a file or folder unwritable even for root (immutable), or as an ordinary user
// (mode); false when it cannot.
inline bool MakeReadOnly(const QString& path, bool readOnly) {
  if (geteuid() == 0) {
    const int fd = open(path.toLocal8Bit().constData(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
  }
  return chmod(path.toLocal8Bit().constData(), readOnly ? 0555 : 0755) == 0;
}

// Runs action on the next modal dialog that shows while it lives (within 30 s: a loaded
// machine can take seconds to show one).
class TDialogWatch {
public:
  explicit TDialogWatch(std::function<void(QWidget*)> action) : FAction(std::move(action)) {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      if (QWidget* dialog = QApplication::activeModalWidget()) {
        FTimer.stop();
        FAction(dialog);
      } else if (FClock.hasExpired(30000)) {
        FTimer.stop();
      }
    });
    FClock.start();
    FTimer.start(10);
  }

private:
  std::function<void(QWidget*)> FAction;
  QTimer FTimer;
  QElapsedTimer FClock;
};

// The texts of the message boxes that show while it lives, each closed with OK. A modal
// dialog that is no message box (an export's own, shown modal) is passed over.
class TMessageWatch {
public:
  TMessageWatch() {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      QWidget* dialog = QApplication::activeModalWidget();
      auto* label = dialog ? dialog->findChild<QLabel*>("Message") : nullptr;
      if (!label || dialog == FLast) return;
      FLast = dialog;
      Shown << label->text();
      QTest::keyClick(dialog, Qt::Key_Return);
    });
    FTimer.start(10);
  }
  QStringList Shown;

private:
  QPointer<QWidget> FLast;
  QTimer FTimer;
};

}  // namespace orv::test
