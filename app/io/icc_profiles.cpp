/*
 * Finds colour profiles on disk, describes them with LittleCMS and fills combos with the ones that
 * suit. ProfileFolders gives the search path, ScanProfiles walks it and makes a TProfileInfo of
 * each profile that opens, and FillProfiles picks from those by device class, colour space and the
 * combo's name. Each pick becomes an item of the form "description=file" with a separate caption
 * for display. The selection functions work on the item text alone, splitting it at its first "="
 * to get the file back, so a chosen profile needs no new scan.
 */
#include "app/io/icc_profiles.h"

#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/rtl/strings.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

// Counted in UTF-16 units, not in bytes of the resulting UTF-8.
constexpr size_t DescriptionLimit = 256;

// An unset variable and an empty one read alike, so callers need only test for empty.
std::string IccEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// An empty folder stays empty; a slash added to it would name the root of the file system.
std::string IccFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Only the first two letters after the dot are compared, so ".icc", ".icm" and ".ICM" pass, but so
// does ".ico"; opening the file in AddProfile decides the rest. The length test comes first
// because it guards the indexing.
bool HasProfileExtension(const fs::path& file) {
  const std::string ext = file.extension().string();
  return ext.size() >= 3 && ext[0] == '.' && (ext[1] == 'i' || ext[1] == 'I') && (ext[2] == 'c' || ext[2] == 'C');
}

// A profile names itself in UTF-16, which LittleCMS hands over one unit per wide
// character; the list holds UTF-8 on one line.
std::string DescriptionText(const wchar_t* text, size_t length) {
  std::u16string units;
  for (size_t i = 0; i < length && text[i] != 0; ++i) {
    const auto c = static_cast<uint32_t>(text[i]);
    // Control characters become spaces to keep the item on one line, as does a value too large for
    // a single UTF-16 unit.
    units += c < 0x20 || c == 0x7F || c > 0xFFFF ? u' ' : static_cast<char16_t>(c);
  }
  if (units.size() > DescriptionLimit) {
    units.resize(DescriptionLimit);
    // A pair cut in two would leave half a character.
    if (units.back() >= 0xD800 && units.back() < 0xDC00) units.pop_back();
  }
  return Utf16ToUtf8(units);
}

std::string ProfileDescription(cmsHPROFILE profile) {
  wchar_t text[DescriptionLimit + 1] = {};
  const cmsUInt32Number bytes = cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", text, sizeof(text));
  if (bytes == 0) return {};
  // LittleCMS counts in bytes: with a four-byte wchar_t, 24 bytes are 6 characters, the closing
  // zero included. The minimum keeps the reading inside the buffer.
  return DescriptionText(text, std::min(bytes / sizeof(wchar_t), DescriptionLimit + 1));
}

void SilentIccLog(cmsContext, cmsUInt32Number, const char*) {}

// A context of the lists' own, so that what a damaged file makes LittleCMS say goes
// nowhere, whatever the colour effects have asked of the library's global handler.
class TQuietContext {
public:
  TQuietContext() : FContext(cmsCreateContext(nullptr, nullptr)) {
    if (FContext) cmsSetLogErrorHandlerTHR(FContext, SilentIccLog);
  }
  ~TQuietContext() {
    if (FContext) cmsDeleteContext(FContext);
  }
  TQuietContext(const TQuietContext&) = delete;
  TQuietContext& operator=(const TQuietContext&) = delete;
  cmsContext Get() const { return FContext; }

private:
  // Owned here, hence no copying; null when LittleCMS could not create it, which ScanProfiles
  // checks before opening anything.
  cmsContext FContext;
};

// Below this an ink (of 255) counts as none: rounding in a profile's tables leaves a
// trace where it lays none.
constexpr int kNoInk = 3;

// Pure red, green and blue through the profile. One that lays none of them in colour
// ink makes a black-and-white print of a colour page, however good its blacks are.
bool InksOnlyBlack(const TQuietContext& context, cmsHPROFILE cmyk) {
  // The profile is tested by converting three pixels from sRGB and looking at the inks that come
  // out. Each failure on the way answers false, so an untestable profile is not marked.
  cmsHPROFILE srgb = cmsCreate_sRGBProfileTHR(context.Get());
  if (!srgb) return false;
  cmsHTRANSFORM transform = nullptr;
  // The second intent is tried only when the profile gives no transform for the first.
  for (cmsUInt32Number intent : {INTENT_PERCEPTUAL, INTENT_RELATIVE_COLORIMETRIC})
    if (!transform)
      transform = cmsCreateTransformTHR(context.Get(), srgb, TYPE_RGB_8, cmyk, TYPE_CMYK_8, intent, cmsFLAGS_NOCACHE);
  // A finished transform no longer needs its source profile, so this one can be closed before the
  // pixels are converted; the caller still owns cmyk.
  cmsCloseProfile(srgb);
  if (!transform) return false;  // a profile that converts nothing is not known to be black only
  const uint8_t primaries[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  uint8_t inks[12] = {};
  cmsDoTransform(transform, primaries, inks, 3);
  cmsDeleteTransform(transform);
  // Each pixel has four inks, with black last, and c stops before it: for blue, i is 2 and inks 8
  // to 10 are checked while 11 is left out. A value of 2 passes as no ink, 3 does not.
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c)
      if (inks[4 * i + c] >= kNoInk) return false;
  return true;
}

void AddProfile(const TQuietContext& context, const fs::path& file, std::vector<TProfileInfo>& out) {
  cmsHPROFILE profile = cmsOpenProfileFromFileTHR(context.Get(), file.c_str(), "r");
  if (!profile) return;
  TProfileInfo info;
  info.FileName = file.string();
  info.DeviceClass = cmsGetDeviceClass(profile);
  info.ColorSpace = cmsGetColorSpace(profile);
  info.Description = ProfileDescription(profile);
  // Needs the profile still open, so it comes before the close. Profiles of other colour spaces
  // keep BlackOnly false.
  if (info.ColorSpace == cmsSigCmykData) info.BlackOnly = InksOnlyBlack(context, profile);
  cmsCloseProfile(profile);
  out.push_back(std::move(info));
}

// The bits combine: 10 admits both display and output profiles. A profile of another device class
// passes under no value.
bool PassesClass(const TProfileInfo& p, int classes) {
  return ((classes & pcDisplay) && p.DeviceClass == cmsSigDisplayClass) ||
         ((classes & pcOutput) && p.DeviceClass == cmsSigOutputClass);
}

void FillProfiles(IProfileCombo& combo, int classes, const std::vector<TProfileInfo>& profiles, bool cmykOutputs) {
  const std::string name = combo.Name();
  const bool rgb = name == "srgbprofil" || name == "srgbprofilnew";
  const bool output = name == "scmykprofil" || name == "scmykprofilnew";
  // Points into the caller's vector, which outlives this call.
  std::vector<const TProfileInfo*> listed;
  for (const TProfileInfo& p : profiles) {
    if (!PassesClass(p, classes)) continue;
    const bool cmyk = p.ColorSpace == cmsSigCmykData;
    // cmykOutputs matters to the output combos only: when false they take an RGB printer profile
    // and leave out a CMYK one, when true the reverse.
    if ((rgb && p.ColorSpace == cmsSigRgbData) || (output && cmykOutputs == cmyk)) listed.push_back(&p);
  }
  std::vector<std::string> items;
  std::map<std::string, int> shared;  // how many items show each description
  for (const TProfileInfo* p : listed) {
    items.push_back(ProfileItem(*p));
    // Counted by the name as the item holds it, since "A=B" and "A-B" both turn into "A-B". The
    // count has to be complete before the first caption is made.
    ++shared[ProfileItemName(items.back())];
  }
  std::vector<TProfileCaption> captions;
  for (size_t i = 0; i < listed.size(); ++i) {
    std::string caption = ProfileItemName(items[i]);
    if (shared[caption] > 1) caption += " (" + fs::path(listed[i]->FileName).filename().string() + ")";
    captions.push_back({caption, listed[i]->BlackOnly});
  }
  // Captions go in after the items, because SetItems puts the plain descriptions back.
  combo.SetItems(items);
  combo.SetCaptions(captions);
  combo.SetItemIndex(-1);
}

}  // namespace

std::vector<std::string> ProfileFolders(const std::string& programFolder) {
  const std::string home = IccEnvironment("HOME");
  std::vector<std::string> folders;
  std::string dataHome = IccEnvironment("XDG_DATA_HOME");
  if (dataHome.empty() && !home.empty()) dataHome = home + "/.local/share";
  if (!dataHome.empty()) folders.push_back(IccFolder(dataHome) + "icc/");
  std::string dataDirs = IccEnvironment("XDG_DATA_DIRS");
  if (dataDirs.empty()) dataDirs = "/usr/local/share/:/usr/share/";
  size_t start = 0;
  // Empty parts are passed over: "/a::/b" gives "/a/color/icc/" and "/b/color/icc/". The search
  // for the last part ends at the string's length, and start then moves past it and stops the
  // loop.
  while (start <= dataDirs.size()) {
    size_t end = dataDirs.find(':', start);
    if (end == std::string::npos) end = dataDirs.size();
    if (end > start) folders.push_back(IccFolder(dataDirs.substr(start, end - start)) + "color/icc/");
    start = end + 1;
  }
  if (!home.empty()) folders.push_back(IccFolder(home) + ".color/icc/");
  if (!programFolder.empty()) folders.push_back(IccFolder(programFolder) + "icc/");
  return folders;
}

std::vector<TProfileInfo> ScanProfiles(const std::vector<std::string>& folders) {
  TQuietContext context;
  std::vector<TProfileInfo> out;
  if (!context.Get()) return out;
  for (const std::string& folder : folders) {
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // A folder that is missing or unreadable, or that cannot be walked on, ends its
    // part of the list; the other folders still count.
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
      // Kept apart from ec, so a file whose type cannot be read is skipped without ending the walk
      // of its folder.
      std::error_code typeError;
      if (!it->is_regular_file(typeError) || !HasProfileExtension(it->path())) continue;
      AddProfile(context, it->path(), out);
    }
  }
  return out;
}

// Only the description is changed; an "=" in the path is harmless, as the split takes the first
// one. "A=B" with "/p/x=1.icc" gives "A-B=/p/x=1.icc".
std::string ProfileItem(const TProfileInfo& profile) {
  std::string name = profile.Description;
  for (char& c : name)
    if (c == '=') c = '-';
  return name + "=" + profile.FileName;
}

void FillCombo(IProfileCombo& combo, int classes, const std::vector<TProfileInfo>& profiles) {
  FillProfiles(combo, classes, profiles, false);
}

void FillCMYKCombo(IProfileCombo& combo, int classes, const std::vector<TProfileInfo>& profiles) {
  FillProfiles(combo, classes, profiles, true);
}

// Walks the folders anew on each call; to fill several combos, scan once and pass the profiles to
// the other overload.
void FillCombo(IProfileCombo& combo, int classes, const std::vector<std::string>& folders) {
  FillCombo(combo, classes, ScanProfiles(folders));
}

void FillCMYKCombo(IProfileCombo& combo, int classes, const std::vector<std::string>& folders) {
  FillCMYKCombo(combo, classes, ScanProfiles(folders));
}

std::string ProfileItemName(const std::string& item) {
  const size_t at = item.find('=');
  return at == std::string::npos ? item : item.substr(0, at);
}

// Text without an "=" is all name and has no file.
std::string ProfileItemFile(const std::string& item) {
  const size_t at = item.find('=');
  return at == std::string::npos ? std::string() : item.substr(at + 1);
}

std::string SelectedFile(const IProfileCombo& combo) {
  const int index = combo.ItemIndex();
  const std::vector<std::string> items = combo.Items();
  // Covers -1 for no selection as well as an index past the end.
  if (index < 0 || index >= static_cast<int>(items.size())) return {};
  return ProfileItemFile(items[static_cast<size_t>(index)]);
}

// Compares the item's name rather than its caption, so a file name added to tell duplicates apart
// does not hide the match. The first match wins.
std::string SelectedFileByName(IProfileCombo& combo) {
  const std::vector<std::string> items = combo.Items();
  for (size_t i = 0; i < items.size(); ++i)
    if (ProfileItemName(items[i]) == SRGBProfileDescription) {
      combo.SetItemIndex(static_cast<int>(i));
      return ProfileItemFile(items[i]);
    }
  return {};
}

void SelectDefaultOutput(IProfileCombo& combo) {
  const std::vector<TProfileCaption> captions = combo.Captions();
  const int count = static_cast<int>(combo.Items().size());
  int chosen = count > 0 ? 0 : -1;
  // Bounded by both lists, as a combo may return fewer captions than items; if no caption is
  // unmarked, the first item stays chosen. Marks of true, true, false choose index 2.
  for (int i = 0; i < count && i < static_cast<int>(captions.size()); ++i)
    if (!captions[static_cast<size_t>(i)].BlackOnly) {
      chosen = i;
      break;
    }
  combo.SetItemIndex(chosen);
}

void TProfileItems::SetItems(const std::vector<std::string>& items) {
  FItems = items;
  FCaptions.clear();
  // One caption for each item from the start, which SetCaptions relies on: it overwrites in place
  // and never changes their number.
  for (const std::string& item : items) FCaptions.push_back({ProfileItemName(item), false});
  FItemIndex = -1;
}

void TProfileItems::SetCaptions(const std::vector<TProfileCaption>& captions) {
  for (size_t i = 0; i < FCaptions.size() && i < captions.size(); ++i) FCaptions[i] = captions[i];
}

// Comparing the whole text, file included, tells two profiles with the same description apart.
// Unlike SelectedFileByName, a miss clears the selection.
void SelectItem(IProfileCombo& combo, const std::string& item) {
  const std::vector<std::string> items = combo.Items();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == item) {
      combo.SetItemIndex(static_cast<int>(i));
      return;
    }
  combo.SetItemIndex(-1);
}

}  // namespace orv
