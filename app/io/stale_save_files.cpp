#include "app/io/stale_save_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ctime>
#include <filesystem>

namespace orv {

namespace {

int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

int64_t ClockNow(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return Nanoseconds(t);
}

// The process's start, on the wall clock to the nanosecond, as files are dated. (The
// kernel keeps the start only to a hundredth of a second, which would take a file
// written just before it for a newer one.) Taken before any unit of the program is
// initialised, so that even a save made from an initialiser finds it.
int64_t gStartedAt = 0;
__attribute__((constructor(101))) void TakeStartTime() { gStartedAt = ClockNow(CLOCK_REALTIME); }

bool AllOf(const std::string& s, size_t from, size_t count, bool (*ok)(unsigned char)) {
  for (size_t i = from; i < from + count; ++i)
    if (!ok(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

bool LowerHex(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool LetterOrDigit(unsigned char c) { return std::isalnum(c) != 0 && c < 0x80; }

// ".NAME." + 8 lower-case hex digits + ".tmp", or + 6 letters or digits + ".tmp".
bool IsSaveTempName(const std::string& entry, const std::string& project) {
  const std::string head = "." + project + ".", tail = ".tmp";
  if (entry.size() <= head.size() + tail.size() || entry.compare(0, head.size(), head) != 0 ||
      entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const size_t middle = entry.size() - head.size() - tail.size();
  return (middle == 8 && AllOf(entry, head.size(), 8, LowerHex)) ||
         (middle == 6 && AllOf(entry, head.size(), 6, LetterOrDigit));
}

// Removes the entry when it is still the regular file looked at and no save holds it.
bool RemoveUnheld(int folder, const char* entry, const struct stat& seen) {
  const int fd = ::openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool removed = false;
  // A running save keeps its container file locked for as long as it writes it.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == seen.st_dev && st.st_ino == seen.st_ino &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    removed = ::unlinkat(folder, entry, 0) == 0;
  ::close(fd);
  return removed;
}

}  // namespace

int RemoveStaleSaveFiles(const std::string& projectFile) {
  const std::filesystem::path target(projectFile);
  const std::string project = target.filename().string();
  if (project.empty()) return 0;
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  const int64_t start = gStartedAt;
  const int fd = ::dirfd(dir);
  int removed = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (!IsSaveTempName(e->d_name, project)) continue;
    struct stat st {};
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (Nanoseconds(st.st_mtim) >= start) continue;
    if (RemoveUnheld(fd, e->d_name, st)) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace orv
