// Export in the main window: "Export as Image..." under File and Tools with the web
// export, 300 and 600 dpi and CMYK, "Export as PNG (transparent)" under Tools, and the
// drop-down menu of the Save button and of the settings tab's Save button; the two exports at print resolution give the
// document back as it was (undo on, painting on, the working resolution and the normal
// cursor) on every path.
#pragma once

#include "app/common/controller.h"

class QMenu;
class QPushButton;

namespace orv {

class TExportController : public TController {
  Q_OBJECT
public:
  explicit TExportController(IShellHost& shell);

  void Build() override { BuildExportMenus(); }
  // The settings tab's Save button is captioned as the File menu's export submenu.
  void Translate(bool atStart) override;

  QMenu *mniExportAsImage1 = nullptr, *mniExportAsImage2 = nullptr, *mniExportAsPng1 = nullptr, *pmSaveAs = nullptr;
  // The Save button of the settings tab: pmSaveAs opens below it.
  QPushButton* sssave1 = nullptr;
  // The current page on white at dpi, or with transparency outside the shapes; a
  // failure is reported, and undo, painting, the resolution and the cursor come back.
  void ExportImageAtDpi(int dpi);
  void ExportTransparentPng(int dpi);
  // The web export's dialog over the window's bounds.
  void savebutton1Click();
  void BuildExportMenus();
};

}  // namespace orv
