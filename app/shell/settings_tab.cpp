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
#include "engine/document.h"

namespace orv {

TSettingsTab::TSettingsTab(IShellHost& shell, TPaperController& paper, TWelcomeController& welcome,
                           TProjectCommands& project)
    : TController(shell, "SettingsTab"), Paper(paper), Welcome(welcome), Project(project) {}

void TSettingsTab::Refresh() {
  acRenderAtScreenRes->setChecked(Document.RenderAtScreenRes());
  acAutoThumbUpdate->setChecked(Document.AutoPageUpdate());
}

void TSettingsTab::BuildSettingsTab() {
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

  // The settings scroll when the window is lower than they are tall.
  QWidget* tsUser = EditTab("tsUser");
  auto* outer = new QVBoxLayout(tsUser);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(tsUser);
  scroll->setObjectName("sbSettings");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget;
  inner->setObjectName("pnlSettings");
  scroll->setWidget(inner);
  outer->addWidget(scroll);
  auto* form = new QVBoxLayout(inner);
  Paper.BuildPaperControls(form);

  auto* resampleLabel = new QLabel("Resample method:", tsUser);
  resampleLabel->setObjectName("lbResampleMethod");
  form->addWidget(resampleLabel);
  cbbResampleMethod = new QComboBox(tsUser);
  cbbResampleMethod->setObjectName("cbbResampleMethod");
  cbbResampleMethod->addItems({"Fast, low quality", "Medium", "High", "Superhigh (slow)"});
  connect(cbbResampleMethod, &QComboBox::currentIndexChanged, this, [this] { cbbResampleMethodChange(); });
  form->addWidget(cbbResampleMethod);

  auto* gridLabel = new QLabel("Default grid size (mm):", tsUser);
  gridLabel->setObjectName("lbDefaultGridSize");
  form->addWidget(gridLabel);
  edDefaultGridSize = new QDoubleSpinBox(tsUser);
  edDefaultGridSize->setObjectName("edDefaultGridSize");
  edDefaultGridSize->setRange(1.0, 50.0);
  edDefaultGridSize->setSingleStep(0.5);
  edDefaultGridSize->setDecimals(1);
  connect(edDefaultGridSize, &QDoubleSpinBox::valueChanged, this, [this] { edDefaultGridSizeChange(); });
  form->addWidget(edDefaultGridSize);

  cpbDefaultGridCol = new QPushButton(tsUser);
  cpbDefaultGridCol->setObjectName("cpbDefaultGridCol");
  cpbDefaultGridCol->hide();
  edRenderDPI = new QLineEdit(tsUser);
  edRenderDPI->setObjectName("edRenderDPI");
  edRenderDPI->setEnabled(false);
  edRenderDPI->hide();
  connect(edRenderDPI, &QLineEdit::editingFinished, this, &TSettingsTab::edRenderDPIExit);

  auto radioGroup = [&](QGroupBox*& box, QButtonGroup*& group, const char* name, const char* title,
                        std::initializer_list<const char*> items) {
    box = new QGroupBox(title, tsUser);
    box->setObjectName(name);
    auto* lines = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    int i = 0;
    for (const char* item : items) {
      auto* b = new QRadioButton(item, box);
      b->setObjectName(QString("%1_%2").arg(name).arg(i));
      group->addButton(b, i++);
      lines->addWidget(b);
    }
    form->addWidget(box);
  };
  radioGroup(rgMultiSelectMethod, FMultiSelectGroup, "rgMultiSelectMethod", "Multi select method",
             {"Using [CTRL] + mouse drag", "Starting mouse drag from empty area"});
  connect(FMultiSelectGroup, &QButtonGroup::idClicked, this, &TSettingsTab::rgMultiSelectMethodClick);
  radioGroup(rgPerformance, FPerformanceGroup, "rgPerformance", "Performance",
             {"Favour memory over speed (safest)", "Favour speed over memory (much mem!)"});
  connect(FPerformanceGroup, &QButtonGroup::idClicked, this, &TSettingsTab::rgPerformanceClick);

  auto* screenRes = new QToolButton(tsUser);
  screenRes->setObjectName("tbRenderAtScreenRes");
  screenRes->setDefaultAction(acRenderAtScreenRes);
  screenRes->setToolButtonStyle(Qt::ToolButtonTextOnly);
  form->addWidget(screenRes);
  auto* autoThumb = new QToolButton(tsUser);
  autoThumb->setObjectName("tbAutoThumbUpdate");
  autoThumb->setDefaultAction(acAutoThumbUpdate);
  autoThumb->setToolButtonStyle(Qt::ToolButtonTextOnly);
  form->addWidget(autoThumb);

  storage1 = new QCheckBox("Storage External", tsUser);
  storage1->setObjectName("storage1");
  connect(storage1, &QCheckBox::clicked, this, &TSettingsTab::storage1Click);
  form->addWidget(storage1);

  auto* replaceLabel = new QLabel("A picture dropped on a photo:", tsUser);
  replaceLabel->setObjectName("lbReplaceImage");
  form->addWidget(replaceLabel);
  cbReplaceImage = new QComboBox(tsUser);
  cbReplaceImage->setObjectName("cbReplaceImage");
  cbReplaceImage->addItems({"Ask each time", "Replaces its picture", "Becomes a new photo"});
  connect(cbReplaceImage, &QComboBox::currentIndexChanged, this, [this] { cbReplaceImageChange(); });
  form->addWidget(cbReplaceImage);

  auto* skinLabel = new QLabel("Skin:", tsUser);
  skinLabel->setObjectName("lbSkin");
  form->addWidget(skinLabel);
  swgl = new QComboBox(tsUser);
  swgl->setObjectName("swgl");
  connect(swgl, &QComboBox::currentIndexChanged, this, [this] { swglChange(); });
  form->addWidget(swgl);
  sTrackBar1 = new QSlider(Qt::Horizontal, tsUser);
  sTrackBar1->setObjectName("sTrackBar1");
  sTrackBar1->setRange(0, 360);
  sTrackBar1->hide();
  connect(sTrackBar1, &QSlider::valueChanged, this, &TSettingsTab::sTrackBar1Change);
  sTrackBar2 = new QSlider(Qt::Horizontal, tsUser);
  sTrackBar2->setObjectName("sTrackBar2");
  sTrackBar2->setRange(-100, 100);
  sTrackBar2->hide();
  connect(sTrackBar2, &QSlider::valueChanged, this, &TSettingsTab::sTrackBar2Change);

  auto* languageLabel = new QLabel("Language:", tsUser);
  languageLabel->setObjectName("lbLanguage");
  form->addWidget(languageLabel);
  cbLanguage = new QComboBox(tsUser);
  cbLanguage->setObjectName("cbLanguage");
  form->addWidget(cbLanguage);

  best = new QPushButton("Save settings", tsUser);
  best->setObjectName("best");
  connect(best, &QPushButton::clicked, this, &TSettingsTab::bestClick);
  form->addWidget(best);

  // Checked while another instance runs; the image index is then left alone.
  soldmode1 = new QCheckBox("old mode", tsUser);
  soldmode1->setObjectName("soldmode1");
  soldmode1->hide();
  form->addStretch(1);
}

void TSettingsTab::RefreshSettingsControls() {
  const QSignalBlocker b1(edDefaultGridSize), b2(cbbResampleMethod), b3(edRenderDPI), b4(cbReplaceImage);
  const TReplaceQuestion& question = Shell.ReplaceQuestion();
  cbReplaceImage->setCurrentIndex(question.FAskReplace ? 0 : question.FReplaceAnswer == mrNo ? 2 : 1);
  edDefaultGridSize->setValue(Document.DefaultGridSize());
  edRenderDPI->setText(QString::number(std::lround(Document.RenderDPI())));
  cbbResampleMethod->setCurrentIndex(Settings().ResampleMethod);
  if (auto* b = FMultiSelectGroup->button(Settings().MultiSelectMethod)) b->setChecked(true);
  if (auto* b = FPerformanceGroup->button(Settings().Performance)) b->setChecked(true);
  acRenderAtScreenRes->setChecked(Document.RenderAtScreenRes());
}

void TSettingsTab::cbbResampleMethodChange() {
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

void TSettingsTab::storage1Click() { Settings().Storage = storage1->isChecked(); }

void TSettingsTab::cbReplaceImageChange() {
  const int choice = cbReplaceImage->currentIndex();
  TReplaceQuestion& question = Shell.ReplaceQuestion();
  question.FAskReplace = choice <= 0;
  if (choice > 0) question.FReplaceAnswer = choice == 2 ? mrNo : mrYes;
}

void TSettingsTab::sTrackBar1Change() {
  if (!Shell.SkinManager().ChangingSkin()) Shell.SkinManager().SetHueOffset(sTrackBar1->value());
}

void TSettingsTab::sTrackBar2Change() {
  if (!Shell.SkinManager().ChangingSkin()) Shell.SkinManager().SetSaturation(sTrackBar2->value());
}

void TSettingsTab::swglChange() {
  Shell.SkinManager().SetSkinName(swgl->currentText());
  Settings().Themes = swgl->currentText().toStdString();
  Shell.RefreshSkin();
  // The views and the rulers take the new skin's colours.
  Welcome.SkinPaint();
}

void TSettingsTab::acRenderAtScreenResExecute() {
  if (Shell.UpdatingFrames()) return;
  Document.SetRenderAtScreenRes(!Document.RenderAtScreenRes());
  acRenderAtScreenRes->setChecked(Document.RenderAtScreenRes());
}

void TSettingsTab::cbLanguageChange() {
  cbLanguage->setEnabled(false);
  Document.ClearSelection();
  const int resample = cbbResampleMethod->currentIndex();
  const int replace = cbReplaceImage->currentIndex();
  LanguageManager.SetActiveIndex(std::max(cbLanguage->currentIndex() + 1, 0));
  Settings().Language = LanguageManager.Name(LanguageManager.ActiveIndex()).toStdString();
  Settings().Language2 = LanguageManager.ActiveIdentifier();
  LanguageManager.Translate(&Window());
  {
    const QSignalBlocker quiet(cbbResampleMethod), quietToo(cbReplaceImage);
    cbbResampleMethod->setCurrentIndex(resample);
    cbReplaceImage->setCurrentIndex(replace);
  }
  Shell.TranslateControllers();
  Project.RefreshTitle();
  Shell.RefreshSkin();
  cbLanguage->setEnabled(true);
}

void TSettingsTab::bestClick() { Shell.SaveSettings(); }

}  // namespace orv
