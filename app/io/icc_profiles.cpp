#include "app/io/icc_profiles.h"

#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/rtl/strings.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

constexpr size_t DescriptionLimit = 256;

std::string IccEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string IccFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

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
  cmsContext FContext;
};

void AddProfile(const TQuietContext& context, const fs::path& file, std::vector<TProfileInfo>& out) {
  cmsHPROFILE profile = cmsOpenProfileFromFileTHR(context.Get(), file.c_str(), "r");
  if (!profile) return;
  TProfileInfo info;
  info.FileName = file.string();
  info.DeviceClass = cmsGetDeviceClass(profile);
  info.ColorSpace = cmsGetColorSpace(profile);
  info.Description = ProfileDescription(profile);
  cmsCloseProfile(profile);
  out.push_back(std::move(info));
}

bool PassesClass(const TProfileInfo& p, int classes) {
  return ((classes & pcDisplay) && p.DeviceClass == cmsSigDisplayClass) ||
         ((classes & pcOutput) && p.DeviceClass == cmsSigOutputClass);
}

void FillProfiles(IProfileCombo& combo, int classes, const std::vector<TProfileInfo>& profiles, bool cmykOutputs) {
  const std::string name = combo.Name();
  const bool rgb = name == "srgbprofil" || name == "srgbprofilnew";
  const bool output = name == "scmykprofil" || name == "scmykprofilnew";
  std::vector<std::string> items;
  for (const TProfileInfo& p : profiles) {
    if (!PassesClass(p, classes)) continue;
    const bool cmyk = p.ColorSpace == cmsSigCmykData;
    if ((rgb && p.ColorSpace == cmsSigRgbData) || (output && cmykOutputs == cmyk)) items.push_back(ProfileItem(p));
  }
  combo.SetItems(items);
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
      std::error_code typeError;
      if (!it->is_regular_file(typeError) || !HasProfileExtension(it->path())) continue;
      AddProfile(context, it->path(), out);
    }
  }
  return out;
}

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

std::string ProfileItemFile(const std::string& item) {
  const size_t at = item.find('=');
  return at == std::string::npos ? std::string() : item.substr(at + 1);
}

std::string SelectedFile(const IProfileCombo& combo) {
  const int index = combo.ItemIndex();
  const std::vector<std::string> items = combo.Items();
  if (index < 0 || index >= static_cast<int>(items.size())) return {};
  return ProfileItemFile(items[static_cast<size_t>(index)]);
}

std::string SelectedFileByName(IProfileCombo& combo) {
  const std::vector<std::string> items = combo.Items();
  for (size_t i = 0; i < items.size(); ++i)
    if (ProfileItemName(items[i]) == SRGBProfileDescription) {
      combo.SetItemIndex(static_cast<int>(i));
      return ProfileItemFile(items[i]);
    }
  return {};
}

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
