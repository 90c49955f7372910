// A folder with no room left, for the tests of what a full disk says: a small tmpfs
// mounted over it (the tests run as root in CI), else the process's file size limit.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

namespace orv::test {

// A folder with no room for a save: a tmpfs of 512 kB filled to its last 8 kB, or,
// where none can be mounted, the process's file size limit at 8 kB (SIGXFSZ ignored,
// so that the write fails instead of the process) while it lives.
class TFullFolder {
public:
  explicit TFullFolder(const QString& folder) : Folder(folder) {
    QDir().mkpath(folder);
    Mounted = ::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, "size=512k") == 0;
  }
  ~TFullFolder() {
    Lift();
    if (Mounted) ::umount2(Folder.toLocal8Bit().constData(), MNT_DETACH);
  }
  TFullFolder(const TFullFolder&) = delete;
  TFullFolder& operator=(const TFullFolder&) = delete;

  // Takes the room away; call once the files that are to stay are there.
  bool Fill() {
    if (!Mounted) {
      getrlimit(RLIMIT_FSIZE, &FOldLimit);
      FOldHandler = signal(SIGXFSZ, SIG_IGN);
      rlimit small = FOldLimit;
      small.rlim_cur = 8 * 1024;
      FLimited = setrlimit(RLIMIT_FSIZE, &small) == 0;
      return FLimited;
    }
    struct statvfs fs {};
    if (statvfs(Folder.toLocal8Bit().constData(), &fs) != 0) return false;
    const qint64 room = qint64(fs.f_bavail) * qint64(fs.f_bsize) - 8 * 1024;
    QFile filler(Folder + "/filler");
    if (!filler.open(QIODevice::WriteOnly)) return false;
    return filler.write(QByteArray(room, 'f')) == room;
  }
  void Lift() {
    if (!FLimited) return;
    setrlimit(RLIMIT_FSIZE, &FOldLimit);
    signal(SIGXFSZ, FOldHandler);
    FLimited = false;
  }
  QString Reason() const { return Mounted ? "No space left on device" : "File too large"; }
  QStringList Left() const {
    QStringList names = QDir(Folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll("filler");
    return names;
  }

  const QString Folder;
  bool Mounted = false;

private:
  bool FLimited = false;
  rlimit FOldLimit{};
  sighandler_t FOldHandler = SIG_DFL;
};

}  // namespace orv::test
