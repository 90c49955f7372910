/*
 * Takes one save from the file dialog to the written style, with textStyle choosing extension,
 * folder and kind. Nothing is prepared or written until the user has confirmed a name. The same
 * progress callback serves the closing guard here and is handed to SaveStyleFile.
 */
#include "panels/style_save.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/document.h"
#include "panels/io/style_writer.h"
#include "panels/panel_host.h"
#include "platform/rtl/scope.h"
#include "platform/ui/picture_dialogs.h"

namespace orv {

void SaveEffectStyle(IPanelHost& host, TdtpShape& shape, bool textStyle) {
  constexpr int kSteps = 10;
  // The cast keeps the fraction: step 3 gives 0.3, where integer division would give 0 up to step
  // 9.
  auto report = [&host](int step) { host.DocumentProgress(ptSaveFile, float(step) / kSteps, kSteps, step); };
  // The last step closes the window's progress display, also after a cancel or an error.
  TScopeExit close([&] { report(kSteps); });

  std::unique_ptr<ISaveDialog> dialog = PictureDialogs().CreateSaveDialog();
  if (!dialog) return;
  const std::string ext = textStyle ? "tfx" : "vls";
  TSaveDialogOptions options;
  options.Filters = {{"." + ext + " ", {"*." + ext}}};
  options.DefaultExtension = ext;
  options.Folder = host.ProgramFolder() + (textStyle ? "textfx" : "styles");
  options.OverwritePrompt = true;
  const std::optional<TSaveDialogResult> chosen = dialog->Execute(options);
  if (!chosen || chosen->FileName.empty()) return;

  TStyleSaveOptions save;
  save.Kind = textStyle ? skTextStyle : skEffectStyle;
  save.FacePicture = PrepareFacePicture(host.SettingsFolder(), host.ProgramFolder());
  save.OnProgress = report;
  SaveStyleFile(shape, chosen->FileName, save);
}

}  // namespace orv
