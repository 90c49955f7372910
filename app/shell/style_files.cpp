// Saved objects, styles and picture replacement: the readers and the object writer.
#include "app/shell/main_window.h"

namespace orv {

void TfrmMain::acSaveShapeToFileExecute() {}
void TfrmMain::LoadObjectFile(const QString& /*fileName*/) {}
void TfrmMain::ApplyStyleFile(const QString& /*fileName*/) {}
void TfrmMain::ApplyTextEffectFile(const QString& /*fileName*/) {}
void TfrmMain::acLoadFromFileExecute() {}

}  // namespace orv
