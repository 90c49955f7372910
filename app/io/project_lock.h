// Who has a project open: a lock file ".~lock.NAME#" beside the project, in the manner
// office suites keep one, holding the user, the host, the process and the time it was
// opened. A second window on the project, in this process or another, finds it and is
// told. The kernel's locks cannot say this: a save replaces the project by a rename, and
// a lock held on the old file is no lock on the name.
//
// A lock file whose process is gone (on this host), or runs another program now, is
// stale and ignored; one written on another host is believed. The program's own
// instance lock says only that the program runs, not which projects it has open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orv {

struct TProjectLockOwner {
  std::string User, Host;
  int64_t Pid = 0;
  std::string Time;  // when it took the lock, local time "2024-05-02 14:03"
};

// ".~lock.card.ort#" beside fileName.
std::string ProjectLockFileName(const std::string& fileName);

class TProjectLock;

// The holder of the project's lock file when that is someone else than self: another
// process that runs this program, a process of another host, or another lock of this
// process. nullopt when there is none, or it is stale.
std::optional<TProjectLockOwner> ProjectOpenElsewhere(const std::string& fileName, const TProjectLock* self = nullptr);

class TProjectLock {
public:
  TProjectLock() = default;
  ~TProjectLock();
  TProjectLock(const TProjectLock&) = delete;
  TProjectLock& operator=(const TProjectLock&) = delete;

  // Writes the lock beside fileName (a stale one is replaced), after giving back the one
  // held before; false when the folder takes no file or another holds it.
  bool Take(const std::string& fileName);
  // Removes the lock file, when it is still the one this lock wrote.
  void Release();
  const std::string& FileName() const { return FFileName; }

private:
  std::string FFileName, FLockName, FContent;
};

}  // namespace orv
