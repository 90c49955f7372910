#include "app/output/export_cmyk.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

#include "app/common/message_dialog.h"
#include "app/io/export_size.h"
#include "app/io/icc_profiles.h"
#include "app/output/export_controller.h"
#include "app/output/image_export.h"
#include "app/output/profile_combo.h"
#include "engine/brackets.h"
#include "engine/page.h"
#include "panels/form_rows.h"
#include "platform/gfx/bitmap32.h"
#include "platform/imaging/image_codec.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/program_folder.h"
#include "platform/rtl/scope.h"
#include "platform/rtl/stream.h"
#include "platform/ui/canvas.h"
#include "platform/ui/picture_dialogs.h"

namespace orv {

namespace {

constexpr int ConverterTimeoutMs = 120 * 1000;

// The hourglass for as long as it lives.
class TExportHourglass {
public:
  TExportHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TExportHourglass() { QApplication::restoreOverrideCursor(); }
  TExportHourglass(const TExportHourglass&) = delete;
  TExportHourglass& operator=(const TExportHourglass&) = delete;
};

QString WithoutAccelerators(QString text) {
  text.remove('&');
  return text;
}

// What the converter said on its error channel, as much as a message can show.
QString ConverterOutput(QProcess& process) {
  QString text = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
  if (text.size() > 2000) text = text.left(2000) + "...";
  return text;
}

}  // namespace

// ---- rendering ----------------------------------------------------------------------------

int RenderPageForCMYK(TExportController& main, int dpi, TBitmap32& bitmap) {
  TdtpPage* page = main.Document.CurrentPage();
  if (!page) throw Exception("There is no page to export.");
  // The same size rule as the picture export: 150 dpi past the pixel limit, refused when
  // still past it there.
  const TExportSize size = ExportPixelSize(page->DocWidth(), page->DocHeight(), dpi);
  if (size.Refused)
    throw Exception("The page is too large to export: it would need more than 100,000,000 pixels even at 150 dpi.");
  TUndoDisabled undo(main.Document);
  TScopeExit back([&main] { main.Document.SetRenderDPI(300); });
  main.Document.SetRenderDPI(float(size.Dpi));
  RenderPageOpaque(*page, bitmap, size.Width, size.Height);
  return size.Dpi;
}

// ---- the dialog ---------------------------------------------------------------------------

TExportCMYK::TExportCMYK(TExportController& main, TCMYKPageRender render)
    : QDialog(&main.Window()), FMain(main) {
  SetPageRender(std::move(render));
  setObjectName("ExportCMYK");
  setWindowTitle("Export CMYK");
  setModal(true);
  BuildControls();
  FormCreate();
}

TExportCMYK::~TExportCMYK() = default;

void TExportCMYK::SetPageRender(TCMYKPageRender render) {
  FRender = std::move(render);
  if (!FRender) FRender = [this](int dpi, TBitmap32& bitmap) { return RenderPageForCMYK(FMain, dpi, bitmap); };
}

void TExportCMYK::BuildControls() {
  const TFormRows rows(this, new QVBoxLayout(this));
  BuildFormatAndSpaces(rows);
  BuildOptions(rows);
  BuildJpegBox(rows);
  BuildSaveRows(rows);
  connect(sTrackBar1, &QSlider::valueChanged, this, &TExportCMYK::sTrackBar1Change);
  connect(sButton1, &QPushButton::clicked, this, &TExportCMYK::sButton1Click);
  connect(sButton2, &QPushButton::clicked, this, &TExportCMYK::sButton2Click);
  connect(sRadioGroup1_1, &QRadioButton::toggled, this, &TExportCMYK::UpdateFormat);
  connect(srgbprofil, &QComboBox::currentIndexChanged, this, &TExportCMYK::UpdateSaveButton);
  connect(scmykprofil, &QComboBox::currentIndexChanged, this, &TExportCMYK::UpdateSaveButton);
}

void TExportCMYK::BuildFormatAndSpaces(const TFormRows& rows) {
  sRadioGroup1 = new QGroupBox(this);
  sRadioGroup1->setObjectName("sRadioGroup1");
  auto* formats = new QHBoxLayout(sRadioGroup1);
  sRadioGroup1_0 = new QRadioButton("JPEG", sRadioGroup1);
  sRadioGroup1_0->setObjectName("sRadioGroup1_0");
  sRadioGroup1_1 = new QRadioButton("TIFF", sRadioGroup1);
  sRadioGroup1_1->setObjectName("sRadioGroup1_1");
  sRadioGroup1_0->setChecked(true);
  formats->addWidget(sRadioGroup1_0);
  formats->addWidget(sRadioGroup1_1);
  rows.Lines()->addWidget(sRadioGroup1);

  auto* spaces = new QGroupBox("Color Spaces", this);
  spaces->setObjectName("sGroupBox1");
  auto* spacesForm = new QFormLayout(spaces);
  srgbprofil = new QComboBox(spaces);
  srgbprofil->setObjectName("srgbprofil");
  scmykprofil = new QComboBox(spaces);
  scmykprofil->setObjectName("scmykprofil");
  for (QComboBox* c : {srgbprofil, scmykprofil}) {
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(32);
  }
  spacesForm->addRow(rows.Label("sLabel1", "from RGB:"), srgbprofil);
  spacesForm->addRow(rows.Label("sLabel2", "to CMYK:"), scmykprofil);
  lbNoCMYKProfile = rows.Label("lbNoCMYKProfile", "");
  lbNoCMYKProfile->setWordWrap(true);
  lbNoCMYKProfile->hide();
  spacesForm->addRow(lbNoCMYKProfile);
  rows.Lines()->addWidget(spaces);
}

void TExportCMYK::BuildOptions(const TFormRows& rows) {
  auto* options = new QGroupBox("Conversion Options", this);
  options->setObjectName("sGroupBox2");
  auto* optionsForm = new QFormLayout(options);
  sintent = new QComboBox(options);
  sintent->setObjectName("sintent");
  for (const char* intent : IntentNames) sintent->addItem(intent);
  optionsForm->addRow(rows.Label("sLabel3", "Intent:"), sintent);
  sblackpoint = new QCheckBox("Use Black Point Compensation", options);
  sblackpoint->setObjectName("sblackpoint");
  optionsForm->addRow(sblackpoint);
  DpiBox = new QComboBox(options);
  DpiBox->setObjectName("sComboBox1");
  DpiBox->addItems({"300", "600"});
  optionsForm->addRow(rows.Label("sLabel4", "DPI:"), DpiBox);
  rows.Lines()->addWidget(options);
}

void TExportCMYK::BuildJpegBox(const TFormRows& rows) {
  auto* jpeg = new QGroupBox("Jpeg Options", this);
  jpeg->setObjectName("sGroupBox3");
  sGroupBox3 = jpeg;
  auto* jpegLayout = new QVBoxLayout(jpeg);
  auto* qualityRow = new QHBoxLayout;
  sTrackBar1 = new QSlider(Qt::Horizontal, jpeg);
  sTrackBar1->setObjectName("sTrackBar1");
  sTrackBar1->setRange(0, 100);
  sTrackBar1->setTickInterval(10);
  sTrackBar1->setTickPosition(QSlider::TicksBelow);
  sTrackBar1->setValue(100);
  squal = new QLabel("100%", jpeg);
  squal->setObjectName("squal");
  qualityRow->addWidget(sTrackBar1, 1);
  qualityRow->addWidget(squal);
  // TIFF has no quality: the row goes out of sight, its room stays, so that switching
  // the format does not move the buttons.
  for (QWidget* w : {static_cast<QWidget*>(sTrackBar1), static_cast<QWidget*>(squal)}) {
    QSizePolicy keep = w->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    w->setSizePolicy(keep);
  }
  jpegLayout->addLayout(qualityRow);
  semprof = new QCheckBox("Include Profile", jpeg);
  semprof->setObjectName("semprof");
  jpegLayout->addWidget(semprof);
  rows.Lines()->addWidget(jpeg);
}

void TExportCMYK::BuildSaveRows(const TFormRows& rows) {
  progsave = new QProgressBar(this);
  progsave->setObjectName("progsave");
  progsave->setRange(0, 10);
  progsave->setTextVisible(false);
  // Its room is kept while it is hidden: the dialog keeps one size through every save.
  QSizePolicy keep = progsave->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  progsave->setSizePolicy(keep);
  progsave->hide();
  rows.Lines()->addWidget(progsave);

  auto* buttons = new QHBoxLayout;
  sButton1 = new QPushButton("Save as JPEG (CMYK)", this);
  sButton1->setObjectName("sButton1");
  sButton2 = new QPushButton("Close", this);
  sButton2->setObjectName("sButton2");
  // Save is the dialog's default from the start: a button that becomes the default
  // once it has had the focus draws a frame that makes it, and the dialog, taller.
  sButton1->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(sButton1);
  buttons->addWidget(sButton2);
  rows.Lines()->addLayout(buttons);
  // The file a save wrote. One line high whether empty or not, and as wide as the
  // dialog is, so that a long name widens nothing.
  lbSaved = rows.Label("lbSaved", "");
  lbSaved->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  lbSaved->setText("Saved");
  lbSaved->setFixedHeight(lbSaved->sizeHint().height());
  lbSaved->clear();
  lbSaved->setTextInteractionFlags(Qt::TextSelectableByMouse);
  rows.Lines()->addWidget(lbSaved);
}

QString TExportCMYK::ItemText(const QComboBox* combo) { return TQtProfileCombo::ItemText(*combo); }

void TExportCMYK::FormCreate() {
  const std::vector<TProfileInfo> profiles = ScanProfiles(ProfileFolders(FMain.Folders.ProgramFolder.toStdString()));
  TQtProfileCombo rgb(*srgbprofil, BlackOnlyMark()), cmyk(*scmykprofil, BlackOnlyMark());
  FillCombo(rgb, pcDisplay | 4, profiles);
  FillCMYKCombo(cmyk, pcOutput | 4, profiles);
  for (QComboBox* c : {sintent, srgbprofil, DpiBox})
    if (c->count() > 0) c->setCurrentIndex(0);
  // The first profile that keeps colours, not merely the first: a black-only one
  // listed before it would turn a colour page grey.
  SelectDefaultOutput(cmyk);
  UpdateSaveButton();
  // Translated from a section of its own from now on, also when the main window's
  // language changes.
  const int intent = sintent->currentIndex();
  FMain.LanguageManager.Translate(this, "ExportCMYK");
  sintent->setCurrentIndex(intent);
  UpdateTexts();
}

QString TExportCMYK::Text(const char* constant, const char* english) const {
  const QString text = FMain.Constant(constant);
  return text.isEmpty() ? QString(english) : text;
}

QString TExportCMYK::BlackOnlyMark() const { return Text("strcmykblackonly", "black ink only"); }

void TExportCMYK::UpdateTexts() {
  // The marks follow the language; so do the texts that change with the format.
  for (QComboBox* c : {srgbprofil, scmykprofil}) {
    TQtProfileCombo combo(*c, BlackOnlyMark());
    combo.SetCaptions(combo.Captions());
  }
  lbNoCMYKProfile->setText(Text("strcmyknoprofile",
                                "No CMYK profile was found. Put CMYK profiles (.icc) into ~/.local/share/icc, or "
                                "install Debian's libgs-common, which brings Ghostscript's."));
  lbNoCMYKProfile->setVisible(scmykprofil->count() == 0);
  const QString jpegButton = FMain.LanguageManager.Text("sButton1", "Caption", "ExportCMYK");
  const QString jpegOptions = FMain.LanguageManager.Text("sGroupBox3", "Caption", "ExportCMYK");
  FJpegTexts = {jpegButton.isEmpty() ? QString("Save as JPEG (CMYK)") : jpegButton,
                jpegOptions.isEmpty() ? QString("Jpeg Options") : jpegOptions};
  UpdateFormat();
}

void TExportCMYK::UpdateFormat() {
  const bool tiff = sRadioGroup1_1->isChecked();
  sButton1->setText(tiff ? Text("strcmyktiff", "Save as TIFF (CMYK)") : FJpegTexts.first);
  sGroupBox3->setTitle(tiff ? Text("strcmyktiffoptions", "TIFF Options") : FJpegTexts.second);
  sTrackBar1->setVisible(!tiff);
  squal->setVisible(!tiff);
}

void TExportCMYK::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TExportCMYK::FormShow() {
  FClosing = false;
  const TProgramSettings& s = FMain.Settings();
  // A kept profile that is gone selects nothing; with nothing kept yet (a first run)
  // the RGB list starts at the program's sRGB, what the page's colours are, and the
  // CMYK list at its first profile that keeps colours.
  UpdateTexts();
  TQtProfileCombo rgb(*srgbprofil, BlackOnlyMark()), cmyk(*scmykprofil, BlackOnlyMark());
  if (!s.SourceRGBProfile.empty())
    SelectItem(rgb, s.SourceRGBProfile);
  else
    SelectedFileByName(rgb);
  // A kept choice stays, black only too: a print shop may want just that.
  if (!s.DestCMYKProfile.empty())
    SelectItem(cmyk, s.DestCMYKProfile);
  else
    SelectDefaultOutput(cmyk);
  sintent->setCurrentIndex(s.IntentCMYK >= 0 && s.IntentCMYK < sintent->count() ? s.IntentCMYK : 0);
  sblackpoint->setChecked(s.BlackCompensation);
  semprof->setChecked(s.IncludeProfil);
  progsave->setValue(0);
  progsave->hide();
  UpdateSaveButton();
}

void TExportCMYK::UpdateSaveButton() {
  sButton1->setEnabled(srgbprofil->currentIndex() >= 0 && scmykprofil->currentIndex() >= 0);
}

void TExportCMYK::sTrackBar1Change() { squal->setText(QString::number(sTrackBar1->value()) + "%"); }

void TExportCMYK::closeEvent(QCloseEvent* event) {
  FormCloseQuery();
  QDialog::closeEvent(event);
}

void TExportCMYK::reject() {
  FormCloseQuery();
  QDialog::reject();
}

void TExportCMYK::FormCloseQuery() {
  if (FClosing) return;  // Esc closes through reject and the close event both
  FClosing = true;
  TProgramSettings& s = FMain.Settings();
  s.SourceRGBProfile = ItemText(srgbprofil).toStdString();
  s.DestCMYKProfile = ItemText(scmykprofil).toStdString();
  s.IntentCMYK = sintent->currentIndex();
  s.BlackCompensation = sblackpoint->isChecked();
  s.IncludeProfil = semprof->isChecked();
  // Where earlier versions kept their temporary pictures; each export now has a folder
  // of its own, gone when it ends.
  for (const char* name : {"tempcmyk.jpg", "tempcmyk.tif"}) QFile::remove(FMain.Folders.SettingsFolder + name);
}

TCMYKConversion TExportCMYK::Conversion() const {
  TCMYKConversion c;
  c.Tiff = sRadioGroup1_1->isChecked();
  c.BlackPointCompensation = sblackpoint->isChecked();
  c.IncludeProfile = semprof->isChecked();
  c.Quality = sTrackBar1->value();
  c.Intent = std::max(0, sintent->currentIndex());
  c.RGBProfile = ProfileItemFile(ItemText(srgbprofil).toStdString());
  c.CMYKProfile = ProfileItemFile(ItemText(scmykprofil).toStdString());
  return c;
}

QString TExportCMYK::ConverterProgram(bool tiff) const {
  const QString name = QString::fromStdString(ConverterName(tiff));
  // Beside the binary, which an installed program keeps apart from its data.
  const QFileInfo beside(QString::fromStdString(ExecutableFolder()) + name);
  if (beside.isFile() && beside.isExecutable()) return beside.absoluteFilePath();
  return QStandardPaths::findExecutable(name);
}

void TExportCMYK::ShowFailure(const QString& reason) {
  progsave->hide();
  MessageDlgLang("save file error !!!\n\n" + reason, mtError, mbOK, 0, FMain.WarningRow());
}

void TExportCMYK::RenderTempFile(const QString& fileName, bool tiff) {
  progsave->setValue(3);
  TBitmap32 bitmap;
  {
    TExportHourglass hourglass;
    const int dpi = FRender(DpiBox->currentText().toInt(), bitmap);
    // The converters take three channels: what the page left translucent is on white.
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
      TColor32* row = bitmap.ScanLine(y);
      for (int32_t x = 0; x < bitmap.Width(); ++x) row[x] |= 0xFF000000u;
    }
    progsave->setValue(6);
    TEncodeOptions options;
    options.Quality = 100;
    // The converters carry the resolution over into the CMYK file.
    options.Dpi = dpi;
    EncodeImageFile(bitmap, tiff ? ifTiff : ifJpeg, fileName.toStdString(), options);
  }
  progsave->setValue(9);
  progsave->setValue(10);
}

void TExportCMYK::sButton1Click() {
  if (!sButton1->isEnabled()) return;
  const bool tiff = sRadioGroup1_1->isChecked();
  sButton1->setEnabled(false);
  TScopeExit restore([this] {
    progsave->setValue(0);
    progsave->hide();
    UpdateSaveButton();
  });
  progsave->setValue(0);
  progsave->show();
  lbSaved->clear();

  // A folder of this export's own: two exports, in one program or two, never share a
  // file, and nothing is left behind.
  QTemporaryDir work(QDir::tempPath() + "/orvelle-cmyk-XXXXXX");
  if (!work.isValid()) {
    ShowFailure(work.errorString());
    return;
  }
  const QString temp = work.filePath(tiff ? "tempcmyk.tif" : "tempcmyk.jpg");
  QString failure;
  try {
    RenderTempFile(temp, tiff);
  } catch (const Exception& e) {
    failure = QString::fromStdString(e.Message());
  } catch (const std::exception& e) {
    failure = QString::fromLocal8Bit(e.what());
  }
  if (!failure.isEmpty()) {
    ShowFailure(failure);
    return;
  }

  progsave->setValue(0);
  const std::unique_ptr<ISaveDialog> dialog = PictureDialogs().CreateSaveDialog();
  if (!dialog) return;
  TSaveDialogOptions options;
  options.Caption = WithoutAccelerators(windowTitle()).toStdString();
  options.Filters = {tiff ? TDialogFilter{"TIFF Image File", {"*.tif"}} : TDialogFilter{"JPEG Image File", {"*.jpg"}}};
  options.DefaultExtension = tiff ? ".tif" : ".jpg";
  options.OverwritePrompt = true;
  options.Folder = FMain.Folders.DocumentsFolder.toStdString();
  progsave->setValue(2);
  const std::optional<TSaveDialogResult> chosen = dialog->Execute(options);
  if (!chosen) return;
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  const QString target = QString::fromStdString(chosen->FileName);
  TCMYKConversion conversion = Conversion();
  conversion.Input = temp.toStdString();
  progsave->setValue(4);
  bool converted;
  {
    TExportHourglass hourglass;
    progsave->setValue(7);
    converted = Convert(conversion, work.path(), target, failure);
  }
  progsave->setValue(8);
  FMain.Folders.DocumentsFolder = QFileInfo(target).absolutePath();
  if (!converted) {
    ShowFailure(failure);
    return;
  }
  const QString shown = QDir::toNativeSeparators(target);
  QString saved = Text("strcmyksaved", "Saved as %s");
  saved = saved.contains("%s") ? saved.replace("%s", shown) : saved + " " + shown;
  lbSaved->setText(saved);
  lbSaved->setToolTip(shown);
}

bool TExportCMYK::Convert(TCMYKConversion conversion, const QString& workFolder, const QString& target,
                          QString& failure) {
  const QString name = QString::fromStdString(ConverterName(conversion.Tiff));
  const QString program = ConverterProgram(conversion.Tiff);
  if (program.isEmpty()) {
    failure = "The converter \"" + name + "\" was not found beside the program or on the PATH (it comes with LittleCMS's "
              "utilities, liblcms2-utils).";
    return false;
  }
  // The converter writes into the export's own folder; the target is replaced only by
  // a complete CMYK picture, written by our own file writer, which names the target
  // and the system's reason when it cannot be written (a full disk).
  conversion.Output = QDir(workFolder).filePath(conversion.Tiff ? "cmyk.tif" : "cmyk.jpg").toStdString();

  QStringList arguments;
  for (const std::string& a : ConverterArguments(conversion)) arguments << QString::fromStdString(a);
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start();
  if (!process.waitForStarted(30000)) {
    failure = "The converter \"" + program + "\" could not be started: " + process.errorString();
    return false;
  }
  // The window keeps painting meanwhile; what the user does waits, so that no command
  // starts in the middle of the export.
  QElapsedTimer clock;
  clock.start();
  while (!process.waitForFinished(50)) {
    if (process.state() == QProcess::NotRunning) break;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (clock.elapsed() > ConverterTimeoutMs) {
      process.kill();
      process.waitForFinished(5000);
      failure = "The converter \"" + name + "\" did not finish within 120 seconds.";
      return false;
    }
  }
  const QString said = ConverterOutput(process);
  const QString saidLine = said.isEmpty() ? QString() : "\n\n" + said;
  if (process.exitStatus() != QProcess::NormalExit) {
    failure = "The converter \"" + name + "\" stopped: " + process.errorString() + saidLine;
    return false;
  }
  if (process.exitCode() != 0) {
    failure = "The converter \"" + name + "\" failed (exit code " + QString::number(process.exitCode()) + ")." + saidLine;
    return false;
  }
  std::string why;
  if (!IsCMYKPicture(conversion.Output, conversion.Tiff, why)) {
    failure = "The converter \"" + name + "\" wrote no CMYK picture: " + QString::fromStdString(why) + "." + saidLine;
    return false;
  }
  try {
    TFileStream converted(conversion.Output, fmOpenRead);
    SaveToFileSafely(target.toStdString(), [&converted](THandleStream& file) { file.CopyFrom(converted, 0); });
  } catch (const std::exception& e) {
    failure = QString::fromStdString(WriteFailure(target.toStdString(), e).Message());
    return false;
  }
  return true;
}

// ---- the main window's dialog -------------------------------------------------------------

void CreateExportCMYK(TExportController& main) { ExportCMYK(main); }

TExportCMYK& ExportCMYK(TExportController& main) {
  if (auto* dialog = main.Window().findChild<TExportCMYK*>("ExportCMYK", Qt::FindDirectChildrenOnly)) return *dialog;
  return *new TExportCMYK(main);
}

void ShowExportCMYK(TExportController& main) {
  TExportCMYK& dialog = ExportCMYK(main);
  if (TdtpPage* page = main.Document.CurrentPage()) page->UpdateShapeTree();
  dialog.exec();
  if (TdtpPage* page = main.Document.CurrentPage()) page->UpdateShapeTree();
}

}  // namespace orv
