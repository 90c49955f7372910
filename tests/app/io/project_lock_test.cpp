// Who has a project open, and a save over a file someone else wrote since: the lock
// file beside the project, told to every other holder in this process and in another,
// stale once its process is gone; two documents on one file, in one process and in two,
// where the second is told and the first's save asks before it drops the other's edit.
#include "app/io/project_lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/io/project_file.h"
#include "engine/document.h"
#include "engine/page.h"
#include "shapes/crop_bitmap.h"
#include "shapes/shape_kinds.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace project_lock_test {

namespace fs = std::filesystem;

std::string Line(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string HostName() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

void WriteLock(const std::string& project, const std::string& host, int64_t pid) {
  std::ofstream(ProjectLockFileName(project)) << "Orvelle,someone," << host << "," << pid << ",2024-05-02 14:03;\n";
}

// A process number that no process has: a child's, once it has ended.
int64_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

TEST(ProjectLock, IsToldToEveryOtherHolderAndGoesWithItsOwner) {
  test::TempDir dir;
  const std::string project = dir.File("card.ort");
  test::WriteFile(project, std::vector<uint8_t>{1});
  EXPECT_EQ(ProjectLockFileName(project), dir.File(".~lock.card.ort#"));

  TProjectLock first, second;
  ASSERT_TRUE(first.Take(project));
  EXPECT_EQ(Line(ProjectLockFileName(project)).rfind("Orvelle,", 0), 0u);
  EXPECT_FALSE(ProjectOpenElsewhere(project, &first)) << "its own lock is no other holder";
  // Another window of this process, and any other process, are told.
  const std::optional<TProjectLockOwner> owner = ProjectOpenElsewhere(project, &second);
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->Pid, getpid());
  EXPECT_EQ(owner->Host, HostName());
  EXPECT_FALSE(owner->User.empty());
  EXPECT_FALSE(owner->Time.empty());
  EXPECT_FALSE(second.Take(project));
  EXPECT_TRUE(ProjectOpenElsewhere(project, &second));

  first.Release();
  EXPECT_FALSE(fs::exists(ProjectLockFileName(project)));
  EXPECT_FALSE(ProjectOpenElsewhere(project, &second));
  ASSERT_TRUE(second.Take(project));
  // The lock goes with its owner.
  { TProjectLock third; }
  EXPECT_TRUE(fs::exists(ProjectLockFileName(project)));
}

TEST(ProjectLock, AStaleLockIsIgnoredAndReplaced) {
  test::TempDir dir;
  const std::string project = dir.File("card.ort");
  struct Case {
    const char* What;
    std::function<void()> Write;
    bool Believed;
  } cases[] = {
      {"a process that has ended", [&] { WriteLock(project, HostName(), EndedProcess()); }, false},
      {"this process, which holds no lock on it", [&] { WriteLock(project, HostName(), getpid()); }, false},
      {"a process of another program", [&] { WriteLock(project, HostName(), 1); }, false},
      {"another host", [&] { WriteLock(project, "elsewhere.example", EndedProcess()); }, true},
      {"a line of no lock", [&] { std::ofstream(ProjectLockFileName(project)) << "garbage\n"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    c.Write();
    EXPECT_EQ(ProjectOpenElsewhere(project).has_value(), c.Believed);
    TProjectLock lock;
    EXPECT_EQ(lock.Take(project), !c.Believed);
    if (!c.Believed) {
      EXPECT_NE(Line(ProjectLockFileName(project)).find("," + std::to_string(getpid()) + ","), std::string::npos);
    }
    fs::remove(ProjectLockFileName(project));
  }
  // A lock replaced by another after it was found stale stays when the first lets go.
  TProjectLock lock;
  ASSERT_TRUE(lock.Take(project));
  WriteLock(project, "elsewhere.example", 7);
  lock.Release();
  EXPECT_TRUE(fs::exists(ProjectLockFileName(project)));
}

// ---- two documents on one file -----------------------------------------------------------

void AddShape(TdtpDocument& doc, const std::string& name) {
  auto shape = std::make_unique<TdtpCropBitmap>();
  shape->SetDocBounds(5, 5, 20, 20);
  shape->SetName(name);
  doc.ShapeAdd(std::move(shape));
}

bool HasShape(TdtpPage& page, const std::string& name) {
  for (int i = 0; i < page.GetShapeCount(); ++i)
    if (page.GetShapes(i)->Name() == name) return true;
  return false;
}

// The second document: told that the project is open elsewhere, it edits page 2 and
// saves. 0 when it was told and saved, 1 when it was not told, 2 when the save failed.
int SecondDocument(const std::string& project) {
  TProjectLock lock;
  if (!ProjectOpenElsewhere(project, &lock)) return 1;
  try {
    TdtpDocument doc;
    LoadProjectFile(doc, project);
    doc.SetCurrentPageIndex(1);
    AddShape(doc, "EditB");
    SaveProjectFile(doc, project);
  } catch (const Exception&) {
    return 2;
  }
  return 0;
}

// The second document in a process of its own: "ORVELLE_SECOND_DOCUMENT=<project>".
constexpr const char* kSecondVariable = "ORVELLE_SECOND_DOCUMENT";
const bool kSecondChild = [] {
  const char* project = std::getenv(kSecondVariable);
  if (!project) return false;
  RegisterShapeKinds();
  _exit(SecondDocument(project));
}();

int SecondDocumentElsewhere(const std::string& project) {
  // Started by its own name: the lock tells this program's processes by their name.
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  const pid_t child = fork();
  if (child == 0) {
    ::setenv(kSecondVariable, project.c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(4);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(TwoDocumentsOnOneFile, TheSecondIsToldAndNoSaveDropsTheOthersEditUnasked) {
  RegisterShapeKinds();
  for (const bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "in two processes" : "in one process");
    test::TempDir dir;
    const std::string project = dir.File("card.ort"), other = dir.File("other.ort");
    {
      TdtpDocument doc;
      doc.SetPageCount(3);
      for (int i = 0; i < 3; ++i) {
        doc.SetCurrentPageIndex(i);
        AddShape(doc, "Shape" + std::to_string(i + 1));
      }
      SaveProjectFile(doc, project);
    }
    TdtpDocument first;
    TProjectLock lock;
    LoadProjectFile(first, project);
    ASSERT_TRUE(lock.Take(project));

    EXPECT_EQ(elsewhere ? SecondDocumentElsewhere(project) : SecondDocument(project), 0);

    // The first, opened before, saves page 1: asked, naming the file, and nothing written.
    first.SetCurrentPageIndex(0);
    AddShape(first, "EditA");
    const std::vector<uint8_t> theirs = test::ReadFile(project);
    try {
      SaveProjectFile(first, project);
      ADD_FAILURE() << "saved over the other's edit unasked";
    } catch (const EProjectFileChanged& e) {
      EXPECT_EQ(e.FileName, project);
      EXPECT_GT(e.When, 0);
      EXPECT_NE(e.Message().find(project), std::string::npos) << e.Message();
    }
    EXPECT_EQ(test::ReadFile(project), theirs);
    // Answered No: the first saves under another name, the other's edit stays.
    SaveProjectFile(first, other);
    TdtpDocument back, kept;
    LoadProjectFile(back, other);
    EXPECT_TRUE(HasShape(*back.GetPages(0), "EditA"));
    LoadProjectFile(kept, project);
    kept.SetCurrentPageIndex(1);
    EXPECT_TRUE(HasShape(*kept.GetPages(1), "EditB"));
    // Answered Yes instead: overwritten, and from then on its own saves ask nothing.
    SaveProjectFile(first, project, TsdStorage::MaxStorageSize, true);
    AddShape(first, "EditA2");
    SaveProjectFile(first, project);
  }
}

}  // namespace project_lock_test
}  // namespace orv
