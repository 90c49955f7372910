// Whether another instance of the program runs: an exclusive lock on one file that the
// first instance holds for its whole life. The kernel drops a lock with its process, so
// a crashed instance leaves nothing behind that a later one must break. A shared lock on
// a second file tells outside programs that the program runs.
#pragma once

#include <string>

namespace orv {

class TInstanceLock {
public:
  TInstanceLock() = default;
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // Takes the exclusive lock on fileName; false when another process holds it (or the
  // file cannot be opened). Never waits.
  bool TryExclusive(const std::string& fileName);
  // Takes a shared lock on fileName, waiting for no one; false when it cannot.
  bool TryShared(const std::string& fileName);
  bool Held() const { return FFd >= 0; }
  void Release();

private:
  bool Take(const std::string& fileName, int operation);
  int FFd = -1;
};

// The folder of the program's lock files: $XDG_RUNTIME_DIR, or fallback without one.
std::string LockFolder(const std::string& fallback);

}  // namespace orv
