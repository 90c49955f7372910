// The colour profiles installed for the user, for the system and beside the program,
// listed for the colour choices of the CMYK export and of printing. An item is the
// profile's description, "=", and the profile's file; a list holds the items whose
// device class and colour space suit the combo it is built for, which the combo's name
// tells (the RGB sources "srgbprofil", the outputs "scmykprofil").
#pragma once

#include <string>
#include <vector>

namespace orv {

// The bits of FillCombo's and FillCMYKCombo's classes.
enum : int {
  pcDisplay = 2,  // display profiles ("mntr")
  pcOutput = 8,   // output profiles, printers and presses ("prtr")
};

// The description the sRGB profile shipped beside the program carries.
inline constexpr const char* SRGBProfileDescription = "sRGB IEC61966-2.1";

// What an item shows: the profile's description, with its file's name where another
// item of the list has the same description, so that no two look alike; and whether
// the profile lays every colour in black ink alone, which the combo marks.
struct TProfileCaption {
  std::string Caption;
  bool BlackOnly = false;
  bool operator==(const TProfileCaption&) const = default;
};

// What the lists need of a combo: its name, its items, how they show and the selected
// one (-1: none). SetItems shows each item by its description until SetCaptions.
class IProfileCombo {
public:
  virtual ~IProfileCombo() = default;
  virtual std::string Name() const = 0;
  virtual std::vector<std::string> Items() const = 0;
  virtual void SetItems(const std::vector<std::string>& items) = 0;
  virtual std::vector<TProfileCaption> Captions() const = 0;
  // One for each item, in their order; extra ones are ignored.
  virtual void SetCaptions(const std::vector<TProfileCaption>& captions) = 0;
  virtual int ItemIndex() const = 0;
  virtual void SetItemIndex(int index) = 0;
};

// A combo without a window, for headless callers and tests.
class TProfileItems : public IProfileCombo {
public:
  explicit TProfileItems(std::string name) : FName(std::move(name)) {}
  std::string Name() const override { return FName; }
  std::vector<std::string> Items() const override { return FItems; }
  void SetItems(const std::vector<std::string>& items) override;
  std::vector<TProfileCaption> Captions() const override { return FCaptions; }
  void SetCaptions(const std::vector<TProfileCaption>& captions) override;
  int ItemIndex() const override { return FItemIndex; }
  void SetItemIndex(int index) override { FItemIndex = index; }

private:
  std::string FName;
  std::vector<std::string> FItems;
  std::vector<TProfileCaption> FCaptions;
  int FItemIndex = -1;
};

// Where profiles are looked for, in this order: $XDG_DATA_HOME/icc (~/.local/share/icc
// without it), "color/icc" under each folder of $XDG_DATA_DIRS (/usr/local/share and
// /usr/share without it), ~/.color/icc and programFolder/icc. Sub-folders of each are
// searched too, as packages keep their profiles in folders of their own.
std::vector<std::string> ProfileFolders(const std::string& programFolder);

// One profile as the lists see it.
struct TProfileInfo {
  std::string Description;  // in English for the US, at most 256 characters
  std::string FileName;
  unsigned DeviceClass = 0;  // the ICC signatures
  unsigned ColorSpace = 0;
  // A CMYK profile that gives pure red, green and blue from sRGB no cyan, magenta or
  // yellow ink: a colour page through it prints in black alone.
  bool BlackOnly = false;
};

// Every file of the folders (and their sub-folders) whose extension begins with ".ic"
// in any case and that opens as a profile, in the folders' order and within a folder in
// the order the file system returns them. A file that is no profile, or cannot be read,
// is left out without a word.
std::vector<TProfileInfo> ScanProfiles(const std::vector<std::string>& folders);

// The item of a profile: the description (an "=" in it shown as "-", so that the item
// still splits at its first "=") and the file.
std::string ProfileItem(const TProfileInfo& profile);

// The lists of the combos, replacing their items and captions; nothing selected. Both
// give the RGB
// profiles of the classes to a combo named "srgbprofil" or "srgbprofilnew". To one
// named "scmykprofil" or "scmykprofilnew" FillCMYKCombo gives the CMYK profiles of the
// classes, FillCombo those of the classes in any other colour space (the printer
// profiles printing offers). A combo of another name is left empty.
void FillCombo(IProfileCombo& combo, int classes, const std::vector<TProfileInfo>& profiles);
void FillCMYKCombo(IProfileCombo& combo, int classes, const std::vector<TProfileInfo>& profiles);
void FillCombo(IProfileCombo& combo, int classes, const std::vector<std::string>& folders);
void FillCMYKCombo(IProfileCombo& combo, int classes, const std::vector<std::string>& folders);

// The two halves of an item, split at its first "=".
std::string ProfileItemName(const std::string& item);
std::string ProfileItemFile(const std::string& item);

// The file of the selected item; empty when nothing is selected.
std::string SelectedFile(const IProfileCombo& combo);
// Selects the item named SRGBProfileDescription and returns its file; empty, and the
// selection left as it was, when there is none.
std::string SelectedFileByName(IProfileCombo& combo);
// Selects the item whose whole text is item; nothing selected when none is.
void SelectItem(IProfileCombo& combo, const std::string& item);
// The choice of an output list when none is kept: the first profile that is not black
// only, so that a colour page keeps its colours; the first of all when every one is;
// nothing in an empty list.
void SelectDefaultOutput(IProfileCombo& combo);

}  // namespace orv
