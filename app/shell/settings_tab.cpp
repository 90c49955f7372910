/*
 * Builds the settings page and carries the choices made on it to the settings record, the
 * document, the skin manager or the shell. The actions and widgets exist only after the build
 * step, so the refresh methods and the handlers rely on it having run. Current values reach the
 * page through two refresh methods, and changes travel back through the handlers. Two guards keep
 * these directions apart: the control refresh blocks signals, and several handlers return early
 * while the shell is updating its frames. The save button hands the storing of the settings to the
 * shell.
 */
#include "app/shell/settings_tab.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/common/language_manager.h"
#include "app/common/message_dialog.h"
#include "app/common/skin_manager.h"
#include "app/io/program_settings.h"
#include "app/paper/paper_controller.h"
#include "app/shell/project_commands.h"
#include "app/welcome/welcome_controller.h"
#include "panels/form_rows.h"
#include "engine/document.h"

namespace orv {

TSettingsTab::TSettingsTab(IShellHost& shell, TPaperController& paper, TWelcomeController& welcome,
                           TProjectCommands& project)
    : TController(shell, "SettingsTab"), Paper(paper), Welcome(welcome), Project(project) {}

// Reads the checks back from the document. QAction::setChecked does not emit triggered, so neither
// command runs from here.
void TSettingsTab::Refresh() {
  acRenderAtScreenRes->setChecked(Document.RenderAtScreenRes());
  acAutoThumbUpdate->setChecked(Document.AutoPageUpdate());
}

void TSettingsTab::BuildSettingsTab() {
  // The actions come first because BuildSwitchRows gives them to its tool buttons.
  BuildSettingsActions();
  QWidget* tsUser = EditTab("tsUser");
  const TFormRows rows(tsUser, BuildSettingsScroll(tsUser));
  Paper.BuildPaperControls(rows.Lines());
  BuildRenderRows(rows);
  BuildChoiceGroups(rows);
  BuildSwitchRows(rows);
  BuildLookRows(rows);
  // Checked while another instance runs; the image index is then left alone.
  chkOldMode = rows.Check("soldmode1", "old mode");
  chkOldMode->hide();
  // The stretch takes the spare height, so the rows stay together at the top of a tall window.
  rows.Lines()->addStretch(1);
}

void TSettingsTab::BuildSettingsActions() {
  acRenderAtScreenRes = new QAction("Render at screen resolution", &Window());
  acRenderAtScreenRes->setObjectName("acRenderAtScreenRes");
  acRenderAtScreenRes->setCheckable(true);
  connect(acRenderAtScreenRes, &QAction::triggered, this, &TSettingsTab::acRenderAtScreenResExecute);
  // Its check shows whether page thumbnails follow edits, which the Effect tab switches
  // on and off; choosing it only shows that state again.
  acAutoThumbUpdate = new QAction("Automatic Thumbnail update", &Window());
  acAutoThumbUpdate->setObjectName("acAutoThumbUpdate");
  acAutoThumbUpdate->setCheckable(true);
  connect(acAutoThumbUpdate, &QAction::triggered, this, &TSettingsTab::UpdateActionStates);
}

// The settings scroll when the window is lower than they are tall; the rows go into
// the layout returned.
QVBoxLayout* TSettingsTab::BuildSettingsScroll(QWidget* tsUser) {
  auto* outer = new QVBoxLayout(tsUser);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(tsUser);
  scroll->setObjectName("sbSettings");
  // The inner widget follows the width of the view, which is why the horizontal bar can stay off.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Created without a parent: setWidget below makes the scroll area its owner.
  auto* inner = new QWidget;
  inner->setObjectName("pnlSettings");
  scroll->setWidget(inner);
  outer->addWidget(scroll);
  return new QVBoxLayout(inner);
}

// How pictures are drawn: the resampling, the grid and the hidden render resolution.
void TSettingsTab::BuildRenderRows(const TFormRows& rows) {
  rows.Add(rows.Label("lbResampleMethod", "Resample method:"));
  cbbResampleMethod = rows.Add(rows.Make<QComboBox>("cbbResampleMethod"));
  cbbResampleMethod->addItems({"Fast, low quality", "Medium", "High", "Superhigh (slow)"});
  // Connected after the items are added. The first item added to an empty combo box becomes
  // current and emits this signal, which would overwrite the stored method with 0.
  connect(cbbResampleMethod, &QComboBox::currentIndexChanged, this, [this] { cbbResampleMethodChange(); });

  rows.Add(rows.Label("lbDefaultGridSize", "Default grid size (mm):"));
  edDefaultGridSize = rows.Add(rows.Make<QDoubleSpinBox>("edDefaultGridSize"));
  // A new spin box holds 0, so this range moves it to 1.0 and emits valueChanged. The connection
  // is made further down so that this step does not replace the stored grid size.
  edDefaultGridSize->setRange(1.0, 50.0);
  edDefaultGridSize->setSingleStep(0.5);
  edDefaultGridSize->setDecimals(1);
  connect(edDefaultGridSize, &QDoubleSpinBox::valueChanged, this, [this] { edDefaultGridSizeChange(); });

  cpbDefaultGridCol = rows.Make<QPushButton>("cpbDefaultGridCol");
  cpbDefaultGridCol->hide();
  // Made without rows.Add and hidden, yet RefreshSettingsControls still writes the document's
  // resolution into it.
  edRenderDPI = rows.Make<QLineEdit>("edRenderDPI");
  edRenderDPI->setEnabled(false);
  edRenderDPI->hide();
  connect(edRenderDPI, &QLineEdit::editingFinished, this, &TSettingsTab::edRenderDPIExit);
}

// A group box of radio buttons named after the box and numbered from 0, in group.
QGroupBox* TSettingsTab::RadioGroup(const TFormRows& rows, QButtonGroup*& group, const char* name,
                                    const char* title, std::initializer_list<const char*> items) {
  auto* box = rows.Add(rows.Group(name, title));
  auto* lines = new QVBoxLayout(box);
  group = new QButtonGroup(box);
  int i = 0;
  for (const char* item : items) {
    auto* b = new QRadioButton(item, box);
    b->setObjectName(QString("%1_%2").arg(name).arg(i));
    // The id is the item's position, and the click handlers cast it straight to the document's
    // enum and store it. Reordering the items therefore changes the meaning of saved settings. The
    // name above uses the same number, as in rgPerformance_0 and rgPerformance_1.
    group->addButton(b, i++);
    lines->addWidget(b);
  }
  return box;
}

void TSettingsTab::BuildChoiceGroups(const TFormRows& rows) {
  rgMultiSelectMethod = RadioGroup(rows, FMultiSelectGroup, "rgMultiSelectMethod", "Multi select method",
                                   {"Using [CTRL] + mouse drag", "Starting mouse drag from empty area"});
  // idClicked follows the user's clicks and not setChecked, so the refresh at the end of the
  // handler cannot call it again.
  connect(FMultiSelectGroup, &QButtonGroup::idClicked, this, &TSettingsTab::rgMultiSelectMethodClick);
  rgPerformance = RadioGroup(rows, FPerformanceGroup, "rgPerformance", "Performance",
                             {"Favour memory over speed (safest)", "Favour speed over memory (much mem!)"});
  connect(FPerformanceGroup, &QButtonGroup::idClicked, this, &TSettingsTab::rgPerformanceClick);
}

// The two switch commands, the storage of pictures and what a dropped picture does.
void TSettingsTab::BuildSwitchRows(const TFormRows& rows) {
  for (const auto& [name, action] : {std::pair{"tbRenderAtScreenRes", acRenderAtScreenRes},
                                     std::pair{"tbAutoThumbUpdate", acAutoThumbUpdate}}) {
    auto* button = rows.Add(rows.Make<QToolButton>(name));
    // The button takes its text and check from the action, so a change to the action's check shows
    // here without further code.
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  }

  chkStorageExternal = rows.Add(rows.Check("storage1", "Storage External"));
  connect(chkStorageExternal, &QCheckBox::clicked, this, &TSettingsTab::chkStorageExternalClick);

  rows.Add(rows.Label("lbReplaceImage", "A picture dropped on a photo:"));
  cbReplaceImage = rows.Add(rows.Make<QComboBox>("cbReplaceImage"));
  cbReplaceImage->addItems({"Ask each time", "Replaces its picture", "Becomes a new photo"});
  connect(cbReplaceImage, &QComboBox::currentIndexChanged, this, [this] { cbReplaceImageChange(); });
}

// The skin (its hue and saturation hidden), the language and the save button.
void TSettingsTab::BuildLookRows(const TFormRows& rows) {
  rows.Add(rows.Label("lbSkin", "Skin:"));
  swgl = rows.Add(rows.Make<QComboBox>("swgl"));
  // Connected while the list is still empty: filling it with signals on makes the first skin
  // current and runs swglChange, which applies and stores it.
  connect(swgl, &QComboBox::currentIndexChanged, this, [this] { swglChange(); });
  sldSkinHue = new QSlider(Qt::Horizontal, rows.Owner());
  sldSkinHue->setObjectName("sTrackBar1");
  sldSkinHue->setRange(0, 360);
  sldSkinHue->hide();
  connect(sldSkinHue, &QSlider::valueChanged, this, &TSettingsTab::sldSkinHueChange);
  sldSkinSaturation = new QSlider(Qt::Horizontal, rows.Owner());
  sldSkinSaturation->setObjectName("sTrackBar2");
  sldSkinSaturation->setRange(-100, 100);
  sldSkinSaturation->hide();
  connect(sldSkinSaturation, &QSlider::valueChanged, this, &TSettingsTab::sldSkinSaturationChange);

  rows.Add(rows.Label("lbLanguage", "Language:"));
  cbLanguage = rows.Add(rows.Make<QComboBox>("cbLanguage"));

  btnSaveSettings = rows.Add(rows.Button("best", "Save settings"));
  connect(btnSaveSettings, &QPushButton::clicked, this, &TSettingsTab::bestClick);
}

// Shows the stored values without writing them back. Unblocked, a grid size of 2.54 would be
// rounded to one decimal by the spin box and then stored as 2.5, and the replace choice has no
// frame guard of its own.
void TSettingsTab::RefreshSettingsControls() {
  const QSignalBlocker b1(edDefaultGridSize), b2(cbbResampleMethod), b3(edRenderDPI), b4(cbReplaceImage);
  const TReplaceQuestion& question = Shell.ReplaceQuestion();
  // The inverse of cbReplaceImageChange: asking gives row 0, otherwise mrNo gives row 2 and any
  // other answer row 1.
  cbReplaceImage->setCurrentIndex(question.FAskReplace ? 0 : question.FReplaceAnswer == mrNo ? 2 : 1);
  edDefaultGridSize->setValue(Document.DefaultGridSize());
  edRenderDPI->setText(QString::number(std::lround(Document.RenderDPI())));
  cbbResampleMethod->setCurrentIndex(Settings().ResampleMethod);
  // button() returns null for an id outside the group, so an unknown stored number leaves the
  // current choice alone.
  if (auto* b = FMultiSelectGroup->button(Settings().MultiSelectMethod)) b->setChecked(true);
  if (auto* b = FPerformanceGroup->button(Settings().Performance)) b->setChecked(true);
  acRenderAtScreenRes->setChecked(Document.RenderAtScreenRes());
}

void TSettingsTab::cbbResampleMethodChange() {
  // A combo box with nothing selected reports -1, which is stored as 0.
  if (Shell.UpdatingFrames()) return;
  // The image-load divisor follows the method.
  Settings().ResampleMethod = std::max(cbbResampleMethod->currentIndex(), 0);
}

void TSettingsTab::edDefaultGridSizeChange() {
  if (Shell.UpdatingFrames()) return;
  Settings().GridSize = static_cast<float>(edDefaultGridSize->value());
  Document.SetDefaultGridSize(Settings().GridSize);
}

void TSettingsTab::edRenderDPIExit() {
  if (Shell.UpdatingFrames()) return;
  bool ok = false;
  const float dpi = edRenderDPI->text().toFloat(&ok);
  // toFloat also accepts words such as "inf" and "nan", hence the finite test. Text that is empty,
  // unreadable, zero or negative leaves the document's resolution unchanged.
  if (ok && std::isfinite(dpi) && dpi > 0) Document.SetRenderDPI(dpi);
}

void TSettingsTab::rgMultiSelectMethodClick(int index) {
  if (Shell.UpdatingFrames()) return;
  Document.SetMultiSelectMethod(static_cast<TMultiSelectMethodType>(index));
  Settings().MultiSelectMethod = index;
  RefreshSettingsControls();
}

void TSettingsTab::rgPerformanceClick(int index) {
  if (Shell.UpdatingFrames()) return;
  Document.SetPerformance(static_cast<TdtpDocPerformanceType>(index));
  Settings().Performance = index;
  RefreshSettingsControls();
}

void TSettingsTab::chkStorageExternalClick() { Settings().Storage = chkStorageExternal->isChecked(); }

void TSettingsTab::cbReplaceImageChange() {
  const int choice = cbReplaceImage->currentIndex();
  TReplaceQuestion& question = Shell.ReplaceQuestion();
  // Asking leaves the earlier answer in place. Row 1 stores mrYes and row 2 mrNo; -1, with nothing
  // selected, counts as asking.
  question.FAskReplace = choice <= 0;
  if (choice > 0) question.FReplaceAnswer = choice == 2 ? mrNo : mrYes;
}

void TSettingsTab::sldSkinHueChange() {
  // Slider moves that happen during a skin change are not sent back to the skin manager.
  if (!Shell.SkinManager().ChangingSkin()) Shell.SkinManager().SetHueOffset(sldSkinHue->value());
}

void TSettingsTab::sldSkinSaturationChange() {
  if (!Shell.SkinManager().ChangingSkin()) Shell.SkinManager().SetSaturation(sldSkinSaturation->value());
}

void TSettingsTab::swglChange() {
  // The skin is set before the shell and the welcome views refresh, since they draw with the
  // manager's current skin.
  Shell.SkinManager().SetSkinName(swgl->currentText());
  Settings().Themes = swgl->currentText().toStdString();
  Shell.RefreshSkin();
  // The views and the rulers take the new skin's colours.
  Welcome.SkinPaint();
}

void TSettingsTab::acRenderAtScreenResExecute() {
  if (Shell.UpdatingFrames()) return;
  // Toggles the document's own state rather than copying the action's check, then sets the check
  // from the document so that both agree.
  Document.SetRenderAtScreenRes(!Document.RenderAtScreenRes());
  acRenderAtScreenRes->setChecked(Document.RenderAtScreenRes());
}

void TSettingsTab::cbLanguageChange() {
  cbLanguage->setEnabled(false);
  Document.ClearSelection();
  // Both choices are kept by row number and put back after the translation, as their item texts
  // may change with the language.
  const int resample = cbbResampleMethod->currentIndex();
  const int replace = cbReplaceImage->currentIndex();
  // Rows are one behind the manager's indexes: row 0 selects language 1, row 2 language 3, and no
  // selection (-1) language 0.
  LanguageManager.SetActiveIndex(std::max(cbLanguage->currentIndex() + 1, 0));
  Settings().Language = LanguageManager.Name(LanguageManager.ActiveIndex()).toStdString();
  Settings().Language2 = LanguageManager.ActiveIdentifier();
  LanguageManager.Translate(&Window());
  {
    // Putting the rows back is no choice by the user, so their handlers stay quiet until this
    // block ends.
    const QSignalBlocker quiet(cbbResampleMethod), quietToo(cbReplaceImage);
    cbbResampleMethod->setCurrentIndex(resample);
    cbReplaceImage->setCurrentIndex(replace);
  }
  Shell.TranslateControllers();
  // Runs after the window is translated, so the caption ends up with the project's file name in
  // it.
  Project.RefreshTitle();
  Shell.RefreshSkin();
  cbLanguage->setEnabled(true);
}

void TSettingsTab::bestClick() { Shell.SaveSettings(); }

}  // namespace orv
