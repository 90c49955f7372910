// The side panel's Settings tab: the paper controls at its top, the resample method,
// the grid size, the multi-select method and the performance choice, the rendering and
// thumbnail switches, the external picture storage, what a picture dropped on a loaded
// photo does (the replace question, or the answer it was told to keep), the skin and
// the language, the button that saves the settings and the hidden old-mode mark.
#pragma once

#include <initializer_list>

#include "app/common/controller.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace orv {

class TFormRows;
class TPaperController;
class TProjectCommands;
class TWelcomeController;

class TSettingsTab : public TController {
  Q_OBJECT
public:
  // paper: its controls on the tab; welcome: the skin's colours after a new skin;
  // project: the title after a new language.
  TSettingsTab(IShellHost& shell, TPaperController& paper, TWelcomeController& welcome, TProjectCommands& project);

  // The two switches follow the document.
  void Refresh() override;

  TPaperController& Paper;
  TWelcomeController& Welcome;
  TProjectCommands& Project;

  QCheckBox* chkOldMode = nullptr;  // checked while another instance runs
  QComboBox* cbbResampleMethod = nullptr;
  QPushButton* cpbDefaultGridCol = nullptr;
  QDoubleSpinBox* edDefaultGridSize = nullptr;
  QLineEdit* edRenderDPI = nullptr;
  QGroupBox* rgMultiSelectMethod = nullptr;
  QGroupBox* rgPerformance = nullptr;
  QCheckBox* chkStorageExternal = nullptr;
  // 0 the replace question, 1 replace without asking, 2 a new photo without asking.
  QComboBox* cbReplaceImage = nullptr;
  QSlider* sldSkinHue = nullptr;  // hidden: the skin's hue
  QSlider* sldSkinSaturation = nullptr;  // hidden: its saturation
  QComboBox* swgl = nullptr;
  QComboBox* cbLanguage = nullptr;
  QPushButton* btnSaveSettings = nullptr;
  QAction* acRenderAtScreenRes = nullptr;
  QAction* acAutoThumbUpdate = nullptr;

  // In the tab tsUser of the window's side panel.
  void BuildSettingsTab();
  void BuildSettingsActions();
  QVBoxLayout* BuildSettingsScroll(QWidget* tsUser);
  void BuildRenderRows(const TFormRows& rows);
  QGroupBox* RadioGroup(const TFormRows& rows, QButtonGroup*& group, const char* name, const char* title,
                        std::initializer_list<const char*> items);
  void BuildChoiceGroups(const TFormRows& rows);
  void BuildSwitchRows(const TFormRows& rows);
  void BuildLookRows(const TFormRows& rows);
  // The settings controls from the document.
  void RefreshSettingsControls();
  void cbbResampleMethodChange();
  void edDefaultGridSizeChange();
  void edRenderDPIExit();
  void rgMultiSelectMethodClick(int index);
  void rgPerformanceClick(int index);
  void chkStorageExternalClick();
  void cbReplaceImageChange();
  void sldSkinHueChange();
  void sldSkinSaturationChange();
  void swglChange();
  void cbLanguageChange();
  void bestClick();
  void acRenderAtScreenResExecute();

private:
  QButtonGroup* FMultiSelectGroup = nullptr;
  QButtonGroup* FPerformanceGroup = nullptr;
};

}  // namespace orv
