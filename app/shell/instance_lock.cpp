/*
 * Holds an advisory flock on one open file, with FFd serving both as the lock's handle and as the
 * record that it is held.
 */
#include "app/shell/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace orv {

TInstanceLock::~TInstanceLock() { Release(); }

bool TInstanceLock::Take(const std::string& fileName, int operation) {
  // Whatever was held is given up first, so a failed attempt leaves the object holding nothing.
  Release();
  const int fd = open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  int rc;
  // A signal can interrupt the call; only that failure is tried again.
  do rc = flock(fd, operation | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    close(fd);
    return false;
  }
  FFd = fd;
  return true;
}

bool TInstanceLock::TryExclusive(const std::string& fileName) { return Take(fileName, LOCK_EX); }
bool TInstanceLock::TryShared(const std::string& fileName) { return Take(fileName, LOCK_SH); }

void TInstanceLock::Release() {
  if (FFd >= 0) close(FFd);  // closing the last descriptor drops the lock
  FFd = -1;
}

std::string LockFolder(const std::string& fallback) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) {
    std::string folder = runtime;
    if (folder.back() != '/') folder += '/';
    return folder;
  }
  return fallback;
}

}  // namespace orv
