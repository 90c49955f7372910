/*
 * Tests the lock by what TryExclusive and TryShared return, first against a forked process, then
 * between objects of one process, and finally which folder LockFolder picks from the environment.
 */
#include "app/shell/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace orv {

// Another process holds the lock: this one is in old mode until that process dies,
// however it dies.
TEST(InstanceLock, HeldByAChildUntilItIsKilled) {
  test::TempDir dir;
  const std::string name = dir.File("Orvelle 3.0.lock");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TInstanceLock mine;
    const char ok = mine.TryExclusive(name) ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    // Keeps the lock held until SIGKILL, which runs no destructor, so the release cannot come from
    // mine.
    pause();
    _exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried the lock, so the parent cannot get there first.
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  TInstanceLock lock;
  EXPECT_FALSE(lock.TryExclusive(name)) << "old mode while the child runs";
  kill(child, SIGKILL);
  int status = 0;
  // kill only sends the signal; waiting ensures the child is gone before the lock is tried again.
  waitpid(child, &status, 0);
  EXPECT_TRUE(lock.TryExclusive(name)) << "a dead process holds no lock";
  close(ready[0]);
  close(ready[1]);
}

TEST(InstanceLock, SharedLocksStandTogether) {
  test::TempDir dir;
  const std::string name = dir.File("Orvelle.lock");
  TInstanceLock a, b, c;
  EXPECT_TRUE(a.TryShared(name));
  EXPECT_TRUE(b.TryShared(name));
  EXPECT_FALSE(c.TryExclusive(name));
  EXPECT_FALSE(c.TryExclusive("/nonexistent/folder/x.lock"));
}

TEST(InstanceLock, TheFolderFollowsTheRuntimeDirectory) {
  const char* old = getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may invalidate getenv's pointer; afterwards old only tells whether the
  // variable was set.
  const std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", "/run/user/9", 1);
  EXPECT_EQ(LockFolder("/fallback/"), "/run/user/9/");
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(LockFolder("/fallback/"), "/fallback/");
  if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

}  // namespace orv
