/*
 * Holds the installed dialog factory and works out which extension a save dialog adds to a typed
 * name.
 */
#include "platform/ui/picture_dialogs.h"

namespace orv {

namespace {
// Not owned: whoever installs a factory must keep it alive until another one or nullptr replaces
// it.
IPictureDialogs* gInstalled = nullptr;

// "*.ort" gives ".ort"; "*", "*.*", "*.jp*" and "photo.*" give nothing.
std::string PatternExtension(const std::string& pattern) {
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return {};
  // Keeps the dot, and everything after it: "*.tar.gz" gives ".tar.gz".
  const std::string ext = pattern.substr(1);
  if (ext.find_first_of("*?[", 1) != std::string::npos) return {};
  return ext;
}

}  // namespace

IPictureDialogs& PictureDialogs() {
  static IPictureDialogs none;
  return gInstalled ? *gInstalled : none;
}

void SetPictureDialogs(IPictureDialogs* dialogs) { gInstalled = dialogs; }

std::string SaveDialogExtension(const TSaveDialogOptions& options, int filterIndex, const std::string& name) {
  const size_t slash = name.find_last_of('/');
  // Only the part after the last slash is searched for a dot, so "/docs.v2/plan" still gets an
  // extension, while "plan." gets none.
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty() || base.find('.') != std::string::npos) return {};
  // An index outside the list, such as -1, falls through to the default extension.
  if (filterIndex >= 0 && size_t(filterIndex) < options.Filters.size()) {
    const std::vector<std::string>& patterns = options.Filters[size_t(filterIndex)].Patterns;
    if (!patterns.empty()) {
      const std::string ext = PatternExtension(patterns.front());
      if (!ext.empty()) return ext;
    }
  }
  if (options.DefaultExtension.empty()) return {};
  return options.DefaultExtension.front() == '.' ? options.DefaultExtension : "." + options.DefaultExtension;
}

}  // namespace orv
