// The project file as the open document's store, against what other programs do to it:
// every action on the open file (cut short, overwritten in place by a smaller or a
// larger project, deleted, renamed over, made unreadable) by every order of the program
// (the pages shown and saved, a save first, the count of the photos' uses, the storage
// rule switched and saved, Save As), before the working copy is made, with half of it,
// and with all of it. No cell may end with a signal, report a save done whose file does
// not load every page it had, or lose page 1's edit (kept at least by Save As); every
// message names the file.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/io/project_file.h"
#include "engine/document.h"
#include "engine/page.h"
#include "platform/imaging/image_codec.h"
#include "shapes/crop_bitmap.h"
#include "shapes/shape_kinds.h"
#include "tests/support/engine/nested_streams.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/work_usage.h"
#include "tests/support/zlib_bomb.h"

namespace orv {
namespace project_store_test {

namespace fs = std::filesystem;

std::vector<uint8_t> Jpeg(int w, int h, uint32_t seed) {
  TBitmap32 picture;
  test::MakePhotoLike(picture, w, h, seed);
  TEncodeOptions options;
  options.Quality = 85;
  return EncodeImage(picture, ifJpeg, options);
}

void AddPhoto(TdtpDocument& doc, const std::vector<uint8_t>& picture, const std::string& name,
              const std::string& ext = ".jpg") {
  auto crop = std::make_unique<TdtpCropBitmap>();
  crop->SetDocBounds(10, 10, 80, 60);
  crop->SetName(name);
  TdtpCropBitmap* added = crop.get();
  doc.ShapeAdd(std::move(crop));
  TMemoryStream bytes(picture);
  added->Resource().LoadFromStream(&bytes, ext, 0);
}

// So many pages, each with one embedded photo of width x 2/3 width named "Photo<n>".
void WriteProject(const std::string& file, int pages, int width, uint32_t seed) {
  TdtpDocument doc;
  doc.SetPageCount(pages);
  for (int i = 0; i < pages; ++i) {
    doc.SetCurrentPageIndex(i);
    AddPhoto(doc, Jpeg(width, width * 2 / 3, seed + uint32_t(i)), "Photo" + std::to_string(i + 1));
  }
  doc.SetCurrentPageIndex(0);
  SaveProjectFile(doc, file);
}

bool HasShape(TdtpPage& page, const std::string& name) {
  for (int i = 0; i < page.GetShapeCount(); ++i)
    if (page.GetShapes(i)->Name() == name) return true;
  return false;
}

// ---- the table --------------------------------------------------------------------------

struct TFiles {
  std::string Folder, Project, Smaller, Larger, Other;
};

struct TAction {
  const char* What;
  std::function<void(const TFiles&)> Do;
  bool ChangesTheBytes;  // what the open descriptor reads afterwards
};

const std::vector<TAction>& Actions() {
  static const std::vector<TAction> actions = {
      {"truncated to 0", [](const TFiles& f) { (void)!::truncate(f.Project.c_str(), 0); }, true},
      {"truncated to its middle",
       [](const TFiles& f) { (void)!::truncate(f.Project.c_str(), off_t(fs::file_size(f.Project) / 2)); }, true},
      {"overwritten in place by a smaller project",
       [](const TFiles& f) { test::WriteFile(f.Project, test::ReadFile(f.Smaller)); }, true},
      {"overwritten in place by a larger project",
       [](const TFiles& f) { test::WriteFile(f.Project, test::ReadFile(f.Larger)); }, true},
      {"deleted", [](const TFiles& f) { fs::remove(f.Project); }, false},
      {"renamed over",
       [](const TFiles& f) {
         fs::copy_file(f.Larger, f.Folder + "/moving.ort");
         fs::rename(f.Folder + "/moving.ort", f.Project);
       },
       false},
      {"chmod 000", [](const TFiles& f) { ::chmod(f.Project.c_str(), 0); }, false},
  };
  return actions;
}

enum class TOrder { orShowThenSave, orSaveFirst, orUseCounts, orStorageRule, orSaveAs };
const char* OrderName(TOrder order) {
  switch (order) {
    case TOrder::orShowThenSave: return "pages shown, then saved";
    case TOrder::orSaveFirst: return "saved first";
    case TOrder::orUseCounts: return "photo uses counted, then saved";
    case TOrder::orStorageRule: return "Storage External on, then saved";
    case TOrder::orSaveAs: return "saved as another file";
  }
  return "";
}
constexpr TOrder kOrders[] = {TOrder::orShowThenSave, TOrder::orSaveFirst, TOrder::orUseCounts,
                              TOrder::orStorageRule, TOrder::orSaveAs};

enum class TCopy { cpNone, cpHalf, cpComplete };
const char* CopyName(TCopy copy) {
  return copy == TCopy::cpNone ? "no working copy" : copy == TCopy::cpHalf ? "half a working copy" : "the working copy";
}

constexpr int kPages = 5;

// The three projects of a cell, made once into folder.
void WriteFixtures(const std::string& folder) {
  WriteProject(folder + "/card.ort", kPages, 200, 10);
  WriteProject(folder + "/small.ort", 2, 100, 40);
  WriteProject(folder + "/large.ort", 8, 260, 60);
}

// One cell, on copies of the fixtures in folder; what went wrong, "" when nothing did.
std::string RunCell(const TAction& action, TOrder order, TCopy copy, const std::string& fixtures,
                    const std::string& folder) {
  std::ostringstream problems;
  const TFiles f{folder, folder + "/card.ort", folder + "/small.ort", folder + "/large.ort", folder + "/other.ort"};
  for (const std::string& file : {f.Project, f.Smaller, f.Larger})
    fs::copy_file(fixtures + "/" + fs::path(file).filename().string(), file);
  const std::string name = fs::path(f.Project).filename().string();

  TdtpDocument doc;
  LoadProjectFile(doc, f.Project);
  PrepareLoadedDocument(doc, {false, u"Put a photo here", {}});
  // Each save draws every page it writes for the page's thumbnail at the render
  // resolution: at the program's 300 dpi that is most of the table's time, and the
  // thumbnails are not what it checks.
  doc.SetRenderDPI(75.0f);
  AddPhoto(doc, Jpeg(60, 40, 99), "Edit1");
  if (copy != TCopy::cpNone) {
    const int64_t half = int64_t(fs::file_size(f.Project) / 2);
    doc.Storage()->StartWorkingCopy({folder + "/cache", copy == TCopy::cpHalf ? half : -1, true});
    doc.Storage()->WaitForWorkingCopy();
  }
  action.Do(f);
  const bool mayLose = action.ChangesTheBytes && copy != TCopy::cpComplete;
  const std::vector<uint8_t> left = mayLose ? test::ReadFile(f.Project) : std::vector<uint8_t>{};

  std::vector<std::string> messages;
  auto noted = [&](const std::function<void()>& step) {
    try {
      step();
      return true;
    } catch (const Exception& e) {
      messages.push_back(e.Message());
      return false;
    }
  };
  switch (order) {
    case TOrder::orShowThenSave:
      for (int i = 0; i < doc.PageCount(); ++i) noted([&] { doc.SetCurrentPageIndex(i); });
      noted([&] { doc.SetCurrentPageIndex(0); });
      break;
    case TOrder::orUseCounts:
      for (int i = 0; i < doc.PageCount(); ++i) doc.StoredPictureLinks(i);
      break;
    case TOrder::orStorageRule:
      noted([&] { ApplyPictureStorage(doc, true); });
      break;
    default:
      break;
  }

  // The save as the program makes it: over the project, asked first when the file
  // changed (the answer: overwrite), else under another name; pages that can no longer
  // be read named, and left out of a Save As once the user was told.
  std::string target = order == TOrder::orSaveAs ? f.Other : f.Project;
  bool overwrite = false, saved = false;
  int pagesSaved = 0;
  for (int attempt = 0; attempt < 4 && !saved; ++attempt) {
    try {
      pagesSaved = doc.PageCount();
      SaveProjectFile(doc, target, TsdStorage::MaxStorageSize, overwrite);
      saved = true;
    } catch (const EProjectFileChanged& e) {
      messages.push_back(e.Message());
      overwrite = true;
    } catch (const EPagesLost& e) {
      messages.push_back(e.Message());
      if (target == f.Project) {
        target = f.Other;
      } else {
        const std::vector<int> gone = LeaveOutLostPages(doc);
        if (gone != e.PageNumbers) problems << "left out other pages than named; ";
      }
    } catch (const Exception& e) {
      messages.push_back(e.Message());
      if (target == f.Other) break;
      target = f.Other;
    }
  }
  if (!saved) problems << "no save succeeded, not even Save As; ";
  for (const std::string& m : messages)
    if (m.find(name) == std::string::npos && m.find(f.Other) == std::string::npos)
      problems << "a message names no file: \"" << m << "\"; ";
  if (mayLose && target == f.Other && fs::exists(f.Project) && test::ReadFile(f.Project) != left)
    problems << "the changed file was written over though pages were lost; ";
  if (!saved) return problems.str();

  // The saved file loads every page it was saved with, page 1 with its edit, and every
  // page with its photo.
  TdtpDocument back;
  try {
    LoadProjectFile(back, target);
  } catch (const Exception& e) {
    return problems.str() + "the saved file does not open: " + e.Message();
  }
  if (back.PageCount() != pagesSaved) problems << back.PageCount() << " pages saved of " << pagesSaved << "; ";
  // Without a copy only page 1 was read before the change; half a copy holds the first
  // pages but not the last; a whole one holds every page.
  if (!mayLose && pagesSaved != kPages) problems << "pages were lost: " << pagesSaved << " of " << kPages << "; ";
  if (mayLose && copy == TCopy::cpNone && pagesSaved != 1) problems << pagesSaved << " pages kept without a copy; ";
  if (mayLose && copy == TCopy::cpHalf && (pagesSaved < 2 || pagesSaved >= kPages))
    problems << pagesSaved << " pages kept by half a copy; ";
  for (int i = 0; i < back.PageCount(); ++i) {
    back.SetCurrentPageIndex(i);
    TdtpPage& page = *back.GetPages(i);
    if (page.Unreadable()) problems << "page " << i + 1 << " does not read: " << page.ReadFailure() << "; ";
    else if (page.GetShapeCount() == 0) problems << "page " << i + 1 << " was saved empty; ";
  }
  if (back.PageCount() == 0 || !HasShape(*back.GetPages(0), "Edit1")) problems << "page 1's edit is gone; ";
  return problems.str();
}

std::string CellName(const TAction& action, TOrder order, TCopy copy) {
  return std::string(action.What) + ", " + OrderName(order) + ", " + CopyName(copy);
}

void RunRows(const std::function<bool(const TAction&)>& which, const std::string& folder,
             const std::function<void(const std::string& cell, const std::string& problems)>& report) {
  const std::string fixtures = folder + "/fixtures";
  fs::create_directories(fixtures);
  WriteFixtures(fixtures);
  for (const TAction& action : Actions()) {
    if (!which(action)) continue;
    for (TOrder order : kOrders)
      for (TCopy copy : {TCopy::cpNone, TCopy::cpHalf, TCopy::cpComplete}) {
        const std::string cell = folder + "/cell";
        fs::remove_all(cell);
        fs::create_directories(cell);
        report(CellName(action, order, copy), RunCell(action, order, copy, fixtures, cell));
        fs::permissions(cell, fs::perms::owner_all);
        fs::remove_all(cell);
      }
  }
}

bool IsChmod(const TAction& action) { return std::string(action.What) == "chmod 000"; }

// The rows of a file made unreadable, run again in a process of an ordinary user when
// the tests run as root (whom no mode bits stop): "ORVELLE_STORE_AS_USER=<folder>".
constexpr const char* kAsUserVariable = "ORVELLE_STORE_AS_USER";
const bool kAsUserChild = [] {
  const char* folder = std::getenv(kAsUserVariable);
  if (!folder) return false;
  RegisterShapeKinds();
  int failed = 0;
  RunRows(IsChmod, folder, [&](const std::string& cell, const std::string& problems) {
    if (problems.empty()) return;
    ++failed;
    std::fprintf(stderr, "%s: %s\n", cell.c_str(), problems.c_str());
  });
  _exit(failed == 0 ? 0 : 1);
}();

class ProjectStore : public ::testing::Test {
protected:
  void SetUp() override { RegisterShapeKinds(); }
  test::TempDir dir;
};

TEST_F(ProjectStore, EveryActionOnTheOpenFileByEveryOrder) {
  RunRows([](const TAction&) { return true; }, dir.Path().string(),
          [](const std::string& cell, const std::string& problems) { EXPECT_EQ(problems, "") << cell; });
}

TEST_F(ProjectStore, AnUnreadableFileAsAnOrdinaryUser) {
  if (geteuid() != 0) GTEST_SKIP() << "run as an ordinary user already: the table's chmod rows are this";
  const std::string folder = dir.File("as-user");
  fs::create_directories(folder);
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
  ::chmod(dir.Path().c_str(), 0755);
  const pid_t child = fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(3);
    ::setenv(kAsUserVariable, folder.c_str(), 1);
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("TMPDIR", folder.c_str(), 1);
    execl("/proc/self/exe", "project_store_as_user", static_cast<char*>(nullptr));
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the rows failed as an ordinary user (their problems are above)";
}

// ---- damaged later pages ------------------------------------------------------------------

std::string StoredStream(const std::string& file, const std::string& name) {
  return test::NestedStream(file, ProjectDocumentStream, name);
}

struct TDamage {
  const char* What;
  std::function<std::string(const std::string& xml)> Damage;  // of page 3's stored XML
  bool Unreadable, DamagedPicture;
};

std::string CutBase64(const std::string& xml) {
  const size_t start = xml.find("<Buffer>") + 8, end = xml.find("</Buffer>");
  return xml.substr(0, start + (end - start) / 3) + xml.substr(end);
}

std::string Noise(const std::string& xml) {
  std::mt19937 random(5);
  std::string noise(4096, '\0');
  for (char& c : noise) c = char(random());
  return xml.substr(0, xml.size() / 2) + noise + xml.substr(xml.size() / 2);
}

std::string Nested(const std::string& xml) {
  const size_t root = xml.find('>', xml.find("<Page")) + 1;
  std::string nest;
  for (int i = 0; i < 100000; ++i) nest += "<n>";
  for (int i = 0; i < 100000; ++i) nest += "</n>";
  return xml.substr(0, root) + nest + xml.substr(root);
}

std::string BadXml(const std::string& xml) {
  std::string bad = xml;
  bad.insert(bad.rfind("</") + 2, "Not");
  return bad;
}

// Each damage of page 3 of a project of four, the 16384 x 16384 picture among them: the
// page is shown (twice), moved twice, page 1 edited and the project saved; the page's
// stored bytes come out of the save as they went in, under its new number, its trouble
// named once, an edit on it refused, and each run within its bounds.
TEST_F(ProjectStore, DamagedLaterPagesAreKeptAsTheyAreStored) {
  const std::vector<TDamage> damages = {
      {"bad XML", BadXml, true, false},
      {"4 KB of noise inside it", Noise, true, false},
      {"its photo's Base64 cut to a third", CutBase64, false, true},
      {"an empty stream", [](const std::string&) { return std::string(); }, true, false},
      {"100,000 nested elements", Nested, false, false},
      {"a 16384 x 16384 picture", nullptr, false, false},
  };
  const std::vector<uint8_t> huge = test::BlackPng(16384, 16384);
  for (const TDamage& damage : damages) {
    SCOPED_TRACE(damage.What);
    const std::string file = dir.File(std::string("damaged-") + std::to_string(&damage - damages.data()) + ".ort");
    {
      TdtpDocument doc;
      doc.SetPageCount(4);
      for (int i = 0; i < 4; ++i) {
        doc.SetCurrentPageIndex(i);
        if (i == 2 && !damage.Damage) AddPhoto(doc, huge, "Photo3", ".png");
        else AddPhoto(doc, Jpeg(120, 80, uint32_t(20 + i)), "Photo" + std::to_string(i + 1));
      }
      doc.SetCurrentPageIndex(0);
      SaveProjectFile(doc, file);
    }
    const std::string page3 = TdtpDocument::PageStreamName(3);
    if (damage.Damage)
      test::ReplaceNestedStream(file, ProjectDocumentStream, page3, damage.Damage(StoredStream(file, page3)));
    const std::string stored = StoredStream(file, page3);

    TdtpDocument doc;
    TdtpPage* troubled = nullptr;
    int told = 0, refusalsTold = 0;
    doc.OnPageTrouble = [&](TdtpDocument*, TdtpPage* page) {
      troubled = page;
      ++told;
    };
    doc.OnUnreadablePageEdit = [&](TdtpDocument*, TdtpPage*) { ++refusalsTold; };
    bool refused = false;
    const TWorkUsage usage = MeasureWork([&] {
      LoadProjectFile(doc, file);
      PrepareLoadedDocument(doc, {false, u"Put a photo here", {}});
      for (int i : {0, 1, 2, 3, 2}) doc.SetCurrentPageIndex(i);
      TdtpPage& third = *doc.GetPages(2);
      EXPECT_EQ(third.Unreadable(), damage.Unreadable) << third.ReadFailure();
      if (damage.Unreadable) {
        EXPECT_EQ(third.GetShapeCount(), 0);
        try {
          AddPhoto(doc, Jpeg(60, 40, 3), "Refused");
        } catch (const EPageUnreadable&) {
          refused = true;
        }
        EXPECT_EQ(third.GetShapeCount(), 0);
      } else {
        EXPECT_TRUE(HasShape(third, "Photo3")) << "the picture stays on its page, damaged or not";
      }
      EXPECT_EQ(third.DamagedPictures > 0, damage.DamagedPicture);
      doc.PageMove(2, 0);
      doc.PageMove(0, 3);
      doc.SetCurrentPageIndex(0);
      AddPhoto(doc, Jpeg(60, 40, 4), "Edit1");
      SaveProjectFile(doc, file);
    });
    ASSERT_TRUE(usage.Finished) << usage.Failure;
    const bool troubleExpected = damage.Unreadable || damage.DamagedPicture;
    EXPECT_EQ(told, troubleExpected ? 1 : 0);
    if (troubleExpected) {
      EXPECT_EQ(troubled, doc.GetPages(3));
      EXPECT_FALSE(troubled->Unreadable() ? troubled->ReadFailure().empty() : troubled->DamageReason.empty());
    }
    if (damage.Unreadable) {
      EXPECT_TRUE(refused);
      EXPECT_EQ(refusalsTold, 1);
    }
    EXPECT_EQ(StoredStream(file, TdtpDocument::PageStreamName(4)), stored) << "the page's bytes changed";

    TdtpDocument back;
    LoadProjectFile(back, file);
    ASSERT_EQ(back.PageCount(), 4);
    EXPECT_TRUE(HasShape(*back.GetPages(0), "Edit1"));
    for (int i = 0; i < 3; ++i) {
      back.SetCurrentPageIndex(i);
      EXPECT_GT(back.GetPages(i)->GetShapeCount(), 0) << "page " << i + 1;
    }

    // A page that reads is edited itself and saved again: its thumbnail is drawn anew,
    // and a damaged picture on it keeps its stored bytes still.
    TWorkUsage edit;
    if (!damage.Unreadable) {
      edit = MeasureWork([&] {
        doc.SetCurrentPageIndex(3);
        AddPhoto(doc, Jpeg(60, 40, 5), "Edit4");
        SaveProjectFile(doc, file);
      });
      ASSERT_TRUE(edit.Finished) << edit.Failure;
      const std::string written = StoredStream(file, TdtpDocument::PageStreamName(4));
      EXPECT_NE(written.find("Edit4"), std::string::npos);
      if (damage.DamagedPicture) {
        // The bytes the cut text holds, written again: the same text but for the
        // unfinished group of four letters at its end.
        auto buffer = [](const std::string& xml) {
          const size_t start = xml.find("<Buffer>") + 8;
          std::string text = xml.substr(start, xml.find("</Buffer>") - start);
          while (!text.empty() && text.back() == '=') text.pop_back();
          return text;
        };
        const std::string before = buffer(stored), after = buffer(written);
        EXPECT_GE(after.size() + 3, before.size());
        EXPECT_EQ(before.substr(0, after.size() - 1), after.substr(0, after.size() - 1)) << "the cut bytes are not kept";
      }
    }
    if (!UnderSanitizer()) {
      for (const TWorkUsage& u : {usage, edit}) {
        EXPECT_LE(u.PeakMegabytes, 512);
        EXPECT_LE(u.Seconds, 2.0);
      }
    }
  }
}

}  // namespace project_store_test
}  // namespace orv
