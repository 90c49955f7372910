#include "app/io/icc_profiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

const char* const PressProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
const char* const DisplayProfile = "/usr/share/color/icc/ghostscript/esrgb.icc";

// Sets an environment variable for the test's lifetime (unset: nullopt).
class TProfileEnv {
public:
  TProfileEnv(const char* name, std::optional<std::string> value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~TProfileEnv() {
    if (FOld) setenv(FName, FOld->c_str(), 1);
    else unsetenv(FName);
  }

private:
  const char* FName;
  std::optional<std::string> FOld;
};

void CopyProfile(const std::string& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// An sRGB profile of another class and description, as a printer vendor would ship one.
void WriteProfile(const fs::path& file, cmsProfileClassSignature deviceClass, const std::string& description) {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  cmsSetDeviceClass(p, deviceClass);
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", description.c_str());
  cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(cmsSaveProfileToFile(p, file.c_str()));
  cmsCloseProfile(p);
}

std::vector<std::string> SortedItems(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::string ListItem(const std::string& description, const fs::path& file) { return description + "=" + file.string(); }

}  // namespace

TEST(ProfileFolders, FollowTheEnvironment) {
  struct Case {
    std::optional<std::string> dataHome, dataDirs;
    std::vector<std::string> folders;
  } cases[] = {
      {"/x/data", "/a:/b/", {"/x/data/icc/", "/a/color/icc/", "/b/color/icc/", "/h/.color/icc/", "/p/icc/"}},
      // Without the variables (or set empty) the XDG defaults; empty entries count for nothing.
      {std::nullopt, std::nullopt,
       {"/h/.local/share/icc/", "/usr/local/share/color/icc/", "/usr/share/color/icc/", "/h/.color/icc/", "/p/icc/"}},
      {"", "::/c::", {"/h/.local/share/icc/", "/c/color/icc/", "/h/.color/icc/", "/p/icc/"}},
  };
  TProfileEnv home("HOME", "/h");
  for (const Case& c : cases) {
    TProfileEnv dataHome("XDG_DATA_HOME", c.dataHome);
    TProfileEnv dataDirs("XDG_DATA_DIRS", c.dataDirs);
    EXPECT_EQ(ProfileFolders("/p/"), c.folders) << c.dataDirs.value_or("(unset)");
  }
}

// A folder as a system holds it: our sRGB, a press profile in a package's sub-folder,
// a display profile under an upper-case extension, a printer profile in RGB, and files
// that are no profiles or have no profile's extension.
class ProfileListFixture : public ::testing::Test {
protected:
  void SetUp() override {
    CopyProfile(ORVELLE_SRGB_PROFILE, FFolder / "sRGB.icc");
    CopyProfile(PressProfile, FFolder / "ghostscript" / "press.icc");
    CopyProfile(DisplayProfile, FFolder / "X.ICM");
    WriteProfile(FFolder / "printer.icc", cmsSigOutputClass, "Photo printer RGB");
    test::WriteFile((FFolder / "x.icc").string(), {'n', 'o', ' ', 'p', 'r', 'o', 'f', 'i', 'l', 'e'});
    test::WriteFile((FFolder / "empty.icc").string(), {});
    CopyProfile(PressProfile, FFolder / "press.txt");
    fs::create_directories(FFolder / "folder.icc");
  }
  test::TempDir FDir;
  fs::path FFolder = FDir.Path() / "icc";
  std::vector<std::string> Folders() const { return {FFolder.string()}; }

  std::string Description(const std::string& file) const {
    for (const TProfileInfo& p : ScanProfiles({file.substr(0, file.rfind('/'))}))
      if (p.FileName == file) return p.Description;
    return "(not listed)";
  }
};

TEST_F(ProfileListFixture, EachComboGetsTheProfilesOfItsKind) {
  const std::string press = Description((FFolder / "ghostscript" / "press.icc").string());
  const std::string display = Description((FFolder / "X.ICM").string());
  ASSERT_FALSE(press.empty());
  ASSERT_FALSE(display.empty());
  struct Case {
    const char* name;
    bool cmyk;
    int classes;
    std::vector<std::string> items;
  } cases[] = {
      {"srgbprofil", false, pcDisplay | 4,
       {ListItem("sRGB IEC61966-2.1", FFolder / "sRGB.icc"), ListItem(display, FFolder / "X.ICM")}},
      {"srgbprofilnew", true, pcDisplay | 4,
       {ListItem("sRGB IEC61966-2.1", FFolder / "sRGB.icc"), ListItem(display, FFolder / "X.ICM")}},
      // Output classes only: the RGB printer profile, which the display class does not give.
      {"srgbprofil", false, pcOutput, {ListItem("Photo printer RGB", FFolder / "printer.icc")}},
      {"scmykprofil", true, pcOutput | 4, {ListItem(press, FFolder / "ghostscript" / "press.icc")}},
      {"scmykprofilnew", true, pcOutput | 4, {ListItem(press, FFolder / "ghostscript" / "press.icc")}},
      // FillCombo offers printing the outputs in anything but CMYK.
      {"scmykprofil", false, pcOutput | 4, {ListItem("Photo printer RGB", FFolder / "printer.icc")}},
      {"scmykprofil", true, pcDisplay, {}},
      {"otherprofil", true, pcDisplay | pcOutput, {}},
  };
  for (const Case& c : cases) {
    TProfileItems combo(c.name);
    combo.SetItems({"old=/gone.icc"});
    combo.SetItemIndex(0);
    if (c.cmyk) FillCMYKCombo(combo, c.classes, Folders());
    else FillCombo(combo, c.classes, Folders());
    EXPECT_EQ(SortedItems(combo.Items()), SortedItems(c.items)) << c.name << " " << c.cmyk << " " << c.classes;
    EXPECT_EQ(combo.ItemIndex(), -1) << c.name;
  }
}

TEST_F(ProfileListFixture, SelectionGivesTheFile) {
  TProfileItems combo("srgbprofil");
  FillCombo(combo, pcDisplay | 4, Folders());
  EXPECT_EQ(SelectedFile(combo), "");
  EXPECT_EQ(SelectedFileByName(combo), (FFolder / "sRGB.icc").string());
  EXPECT_EQ(SelectedFile(combo), (FFolder / "sRGB.icc").string());
  EXPECT_EQ(ProfileItemName(combo.Items()[size_t(combo.ItemIndex())]), "sRGB IEC61966-2.1");

  // A kept item whose profile is gone selects nothing; one still there is selected again.
  SelectItem(combo, ListItem("Removed", FFolder / "removed.icc"));
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(SelectedFile(combo), "");
  SelectItem(combo, ListItem("sRGB IEC61966-2.1", FFolder / "sRGB.icc"));
  EXPECT_EQ(SelectedFile(combo), (FFolder / "sRGB.icc").string());

  // Without our profile the look-up finds nothing and leaves the selection.
  TProfileItems press("scmykprofil");
  FillCMYKCombo(press, pcOutput, Folders());
  press.SetItemIndex(0);
  EXPECT_EQ(SelectedFileByName(press), "");
  EXPECT_EQ(press.ItemIndex(), 0);
}

// Folders keep their order, a missing one in between costs nothing, and a file seen
// twice is listed twice.
TEST(ProfileLists, FoldersInOrder) {
  test::TempDir dir;
  WriteProfile(dir.Path() / "b" / "one.icc", cmsSigDisplayClass, "Second folder");
  WriteProfile(dir.Path() / "a" / "one.icc", cmsSigDisplayClass, "First folder");
  TProfileItems combo("srgbprofil");
  FillCombo(combo, pcDisplay,
            std::vector<std::string>{(dir.Path() / "a").string(), (dir.Path() / "missing").string(),
                                     (dir.Path() / "b").string(), (dir.Path() / "a").string()});
  EXPECT_EQ(combo.Items(), (std::vector<std::string>{ListItem("First folder", dir.Path() / "a" / "one.icc"),
                                                     ListItem("Second folder", dir.Path() / "b" / "one.icc"),
                                                     ListItem("First folder", dir.Path() / "a" / "one.icc")}));
}

// The item splits at its first "=", so an "=" of a description must not reach it; a
// description is cut at 256 characters, a control character becomes a blank.
TEST(ProfileLists, DescriptionsKeepTheItemWhole) {
  test::TempDir dir;
  const std::string longName = "Press = coated " + std::string(300, 'x');
  WriteProfile(dir.Path() / "long.icc", cmsSigDisplayClass, longName);
  WriteProfile(dir.Path() / "tab.icc", cmsSigDisplayClass, "Two\tlines\n");
  TProfileItems combo("srgbprofil");
  FillCombo(combo, pcDisplay, std::vector<std::string>{dir.Path().string()});
  const std::vector<std::string> items = SortedItems(combo.Items());
  ASSERT_EQ(items.size(), 2u);
  const std::string expected = ("Press - coated " + std::string(300, 'x')).substr(0, 256);
  EXPECT_EQ(items[0], ListItem(expected, dir.Path() / "long.icc"));
  EXPECT_EQ(ProfileItemFile(items[0]), (dir.Path() / "long.icc").string());
  EXPECT_EQ(items[1], ListItem("Two lines ", dir.Path() / "tab.icc"));
}

}  // namespace orv
