// The dialogs' seam: which extension a save dialog adds for the chosen type, and the
// scripted dialogs the application's tests open in place of the real ones.
#include <gtest/gtest.h>

#include "platform/ui/picture_dialogs.h"
#include "tests/support/fake_dialogs.h"

namespace orv {
namespace {

TSaveDialogOptions ExportOptions() {
  TSaveDialogOptions o;
  o.Filters = {{"JPEG", {"*.jpg", "*.jpeg"}}, {"PNG", {"*.png"}}, {"All files", {"*"}}};
  o.DefaultExtension = "jpg";
  return o;
}

TEST(SaveDialogExtension, FromTheChosenTypeElseTheDefault) {
  struct Case { int filter; std::string name, ext; } cases[] = {
      {0, "card", ".jpg"},
      {1, "card", ".png"},          // the type picked wins over the default
      {2, "card", ".jpg"},          // "*" names no extension: the default
      {1, "card.jpeg", ""},         // typed with an extension: left alone
      {0, "/tmp/a.b/card", ".jpg"}, // a dot in the folder is not the name's
      {0, ".hidden", ""},           // as the Qt dialog decides
      {9, "card", ".jpg"},          // no such type
      {0, "", ""},
  };
  const TSaveDialogOptions o = ExportOptions();
  for (const auto& c : cases) EXPECT_EQ(SaveDialogExtension(o, c.filter, c.name), c.ext) << c.filter << " " << c.name;

  TSaveDialogOptions project;
  project.Filters = {{"Orvelle", {"*.*"}}};
  project.DefaultExtension = ".ort";
  EXPECT_EQ(SaveDialogExtension(project, 0, "trip"), ".ort");
  project.DefaultExtension.clear();
  EXPECT_EQ(SaveDialogExtension(project, 0, "trip"), "");
}

TEST(FakePictureDialogs, AnswersFromTheScriptAndRecordsWhatItWasGiven) {
  test::TFakePictureDialogs fake;
  ASSERT_EQ(&PictureDialogs(), &fake);
  fake.SaveAnswers = {TSaveDialogResult{"trip", -1}, std::nullopt, TSaveDialogResult{"/elsewhere/x.png", 1}};

  TSaveDialogOptions o = ExportOptions();
  o.Caption = "Save As";
  o.Folder = "/home/u/Orvelle";
  o.FileName = "Holiday";
  o.FilterIndex = 0;
  const std::unique_ptr<ISaveDialog> save = PictureDialogs().CreateSaveDialog();
  ASSERT_TRUE(save);
  const auto first = save->Execute(o);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->FileName, "/home/u/Orvelle/trip.jpg");
  EXPECT_EQ(first->FilterIndex, 0);
  EXPECT_FALSE(save->Execute(o));  // scripted cancel
  const auto third = save->Execute(o);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->FileName, "/elsewhere/x.png");
  EXPECT_EQ(third->FilterIndex, 1);
  EXPECT_FALSE(save->Execute(o));  // the script ran out
  ASSERT_EQ(fake.SaveRequests.size(), 4u);
  const TSaveDialogOptions& seen = fake.SaveRequests[0];
  EXPECT_EQ(seen.Caption, "Save As");
  EXPECT_EQ(seen.Folder, "/home/u/Orvelle");
  EXPECT_EQ(seen.FileName, "Holiday");
  ASSERT_EQ(seen.Filters.size(), 3u);
  EXPECT_EQ(seen.Filters[1].Caption, "PNG");
  EXPECT_EQ(seen.Filters[0].Patterns, (std::vector<std::string>{"*.jpg", "*.jpeg"}));
  EXPECT_TRUE(seen.OverwritePrompt);

  fake.FolderAnswers = {std::string("/pics/2024"), std::nullopt};
  TFolderDialogOptions f;
  f.Folder = "/pics";
  f.RecentFolders = {"/pics", "/old"};
  const auto folder = PictureDialogs().CreateFolderDialog();
  EXPECT_EQ(folder->Execute(f), std::optional<std::string>("/pics/2024"));
  EXPECT_EQ(folder->Execute(f), std::nullopt);
  ASSERT_EQ(fake.FolderRequests.size(), 2u);
  EXPECT_EQ(fake.FolderRequests[0].Folder, "/pics");
  EXPECT_EQ(fake.FolderRequests[0].RecentFolders, f.RecentFolders);

  // Print: a confirmed answer replaces the settings, a cancel leaves them.
  TPrintDialogSettings chosen;
  chosen.Printer = "Office";
  chosen.Copies = 2;
  chosen.AllPages = false;
  chosen.FromPage = 2;
  chosen.ToPage = 3;
  fake.PrintAnswers = {chosen};
  TPrintDialogSettings p;
  p.MaxPage = 5;
  p.ToPage = 5;
  const auto print = PictureDialogs().CreatePrintDialog();
  ASSERT_TRUE(print->Execute(p));
  EXPECT_EQ(p.Printer, "Office");
  EXPECT_EQ(p.Copies, 2);
  EXPECT_FALSE(p.AllPages);
  EXPECT_EQ(p.FromPage, 2);
  EXPECT_FALSE(print->Execute(p));
  EXPECT_EQ(p.ToPage, 3);
  ASSERT_EQ(fake.PrintRequests.size(), 2u);
  EXPECT_EQ(fake.PrintRequests[0].MaxPage, 5);
  EXPECT_TRUE(fake.PrintRequests[0].AllPages);

  TPageSetupSettings landscape;
  landscape.Printer = "Office";
  landscape.Mode.Orientation = 1;
  landscape.Mode.Options = {{"InputSlot", "Tray2"}};
  fake.PageSetupAnswers = {landscape};
  TPageSetupSettings s;
  s.Printer = "Office";
  s.Mode.PageSizeId = 3;
  ASSERT_TRUE(PictureDialogs().CreatePageSetupDialog()->Execute(s));
  EXPECT_EQ(s.Mode, landscape.Mode);
  ASSERT_EQ(fake.PageSetupRequests.size(), 1u);
  EXPECT_EQ(fake.PageSetupRequests[0].Mode.PageSizeId, 3);
}

}  // namespace
}  // namespace orv
