#include "app/io/project_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace orv {

namespace {

namespace fs = std::filesystem;

// The lock files this process holds, and by which lock: two windows of one process are
// told apart by this, since their lock files name the same process.
std::mutex gHeldLock;
std::map<std::string, const TProjectLock*>& Held() {
  static std::map<std::string, const TProjectLock*> held;
  return held;
}

std::string HostName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return "localhost";
  return host;
}

std::string UserName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
  return std::to_string(::getuid());
}

// The command name of a process, "" when it cannot be read.
std::string CommandOf(int64_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// A field of the line, with the separators it must not hold put away.
std::string Field(std::string text) {
  for (char& c : text)
    if (c == ',' || c == ';' || c == '\n' || c == '\r') c = '_';
  return text;
}

std::string Now() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// "Orvelle,<user>,<host>,<process>,<time>;"
std::optional<TProjectLockOwner> Parse(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line.substr(0, line.find(';')));
  for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
  if (fields.size() < 5 || fields[0] != "Orvelle") return std::nullopt;
  TProjectLockOwner owner{fields[1], fields[2], 0, fields[4]};
  try {
    owner.Pid = std::stoll(fields[3]);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return owner;
}

std::string ReadLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// Whether the owner still has the project open, as far as this host can tell.
bool Live(const TProjectLockOwner& owner, const std::string& lockName, const TProjectLock* self) {
  if (owner.Host != HostName()) return true;
  if (owner.Pid == ::getpid()) {
    std::lock_guard<std::mutex> lock(gHeldLock);
    const auto held = Held().find(lockName);
    return held != Held().end() && held->second != self;
  }
  if (owner.Pid <= 0 || (::kill(pid_t(owner.Pid), 0) != 0 && errno == ESRCH)) return false;
  // A process number used again by another program is no holder.
  const std::string command = CommandOf(owner.Pid);
  return command.empty() || command == CommandOf(::getpid());
}

}  // namespace

std::string ProjectLockFileName(const std::string& fileName) {
  const fs::path path(fileName);
  return (path.parent_path() / (".~lock." + path.filename().string() + "#")).string();
}

std::optional<TProjectLockOwner> ProjectOpenElsewhere(const std::string& fileName, const TProjectLock* self) {
  const std::string lockName = ProjectLockFileName(fileName);
  std::optional<TProjectLockOwner> owner = Parse(ReadLine(lockName));
  if (!owner || !Live(*owner, lockName, self)) return std::nullopt;
  return owner;
}

TProjectLock::~TProjectLock() { Release(); }

bool TProjectLock::Take(const std::string& fileName) {
  Release();
  const std::string lockName = ProjectLockFileName(fileName);
  const std::string content = "Orvelle," + Field(UserName()) + "," + Field(HostName()) + "," +
                              std::to_string(::getpid()) + "," + Now() + ";\n";
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(lockName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const bool written = ::write(fd, content.data(), content.size()) == ssize_t(content.size());
      ::close(fd);
      if (!written) {
        ::unlink(lockName.c_str());
        return false;
      }
      FFileName = fileName;
      FLockName = lockName;
      FContent = content;
      std::lock_guard<std::mutex> lock(gHeldLock);
      Held()[lockName] = this;
      return true;
    }
    // One that is stale, or this lock's own left over, makes room; a live one stays.
    if (errno != EEXIST || ProjectOpenElsewhere(fileName, this)) return false;
    ::unlink(lockName.c_str());
  }
  return false;
}

void TProjectLock::Release() {
  if (FLockName.empty()) return;
  // Only what this lock wrote: another may have replaced a lock it found stale.
  if (ReadLine(FLockName) + "\n" == FContent) ::unlink(FLockName.c_str());
  {
    std::lock_guard<std::mutex> lock(gHeldLock);
    const auto held = Held().find(FLockName);
    if (held != Held().end() && held->second == this) Held().erase(held);
  }
  FFileName.clear();
  FLockName.clear();
  FContent.clear();
}

}  // namespace orv
