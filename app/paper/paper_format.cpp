// The paper of the main window: the settings tab's six photo formats, the custom paper
// from the paper table, the two orientations, applying them to every page (and, when
// the user chooses, scaling every shape with them), the captions in the display unit,
// the unit buttons, the paper table at the first showing and the close, and the paper
// keys of a loaded project.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/common/message_dialog.h"
#include "app/common/progress_window.h"
#include "app/paper/paper_controller.h"
#include "app/paper/paper_dialog.h"
#include "engine/page.h"
#include "panels/form_rows.h"
#include "panels/io/decimal_round.h"
#include "panels/io/display_unit.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/scope.h"
#include "shapes/crop_bitmap.h"
#include "shapes/outline_text.h"

namespace orv {

namespace {

// The photo formats, wider side first, in millimetres.
struct TPhotoFormat {
  const char* Name;
  float Width, Height;
};
constexpr TPhotoFormat kPhotoFormats[6] = {{"sformat1", 127, 89},  {"sformat2", 152.4f, 101.6f},
                                           {"sformat3", 177.8f, 127}, {"sformat4", 203, 152},
                                           {"sformat5", 305, 203}, {"sformat6", 457, 305}};

const TPhotoFormat* PhotoFormat(const std::string& name) {
  for (const TPhotoFormat& f : kPhotoFormats)
    if (name == f.Name) return &f;
  return nullptr;
}

// A length in the unit, rounded half to even at digits decimals, as its shortest text.
QString Rounded(double value, int digits) {
  const long double r = DecimalRoundExt(digits, DecimalRoundMode::HalfEven, static_cast<long double>(value));
  return QString::fromStdString(FloatToStr(static_cast<double>(r)));
}

// The picture of a format button: a sheet with a folded corner. A released button
// shows it faded, three quarters towards the ground, so that the chosen one stands out.
QIcon PaperIcon(bool bright) {
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(bright ? 1.0 : 0.25);
  const QPolygonF sheet({{4, 2}, {12, 2}, {16, 6}, {16, 18}, {4, 18}});
  p.setPen(QPen(QColor(0x33, 0x44, 0x55), 1.2));
  p.setBrush(QColor(0xfa, 0xfa, 0xf5));
  p.drawPolygon(sheet);
  p.setBrush(QColor(0x2f, 0x6f, 0xb7));
  p.drawPolygon(QPolygonF({{12, 2}, {16, 6}, {12, 6}}));
  return QIcon(pixmap);
}

// A format or orientation button: checkable, its caption beside the paper's picture.
QToolButton* PaperButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setCheckable(true);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  b->setIcon(PaperIcon(false));
  return b;
}

// The page size in pixels at 300 dpi, as the label under "Size in pixels" shows it.
QString PixelsAt300(float mm) { return QString::number(std::nearbyint(double(mm) / 25.4 * 300), 'f', 0); }

}  // namespace

// ---- the controls ----------------------------------------------------------------------

TPaperController::TPaperController(IShellHost& shell)
    : TController(shell, "PaperController"), FDisplayUnit(shell.DisplayUnit()) {}

TPaperController::~TPaperController() = default;

void TPaperController::BuildPaperControls(QBoxLayout* form) {
  tcpaper = new QTabWidget(EditTab("tsUser"));
  tcpaper->setObjectName("tcpaper");
  auto* page = new QWidget;
  page->setObjectName("tsPaper");
  tcpaper->addTab(page, "Paper size");
  const TFormRows rows(page, new QVBoxLayout(page));
  BuildFormatButtons(rows);
  BuildCustomFormatRow(rows);
  BuildOrientationRow(rows);
  rows.Row({"sLabel21", "Size in pixels"}, sLabHeight1 = rows.Make<QLabel>("sLabHeight1"));
  BuildUnitsBox(rows);
  form->addWidget(tcpaper);
}

// The six photo formats, two a row.
void TPaperController::BuildFormatButtons(const TFormRows& rows) {
  auto* formats = new QGridLayout;
  QToolButton** fixed[6] = {&sformat1, &sformat2, &sformat3, &sformat4, &sformat5, &sformat6};
  const char* captions[6] = {"9 x 13", "10 x 15", "13 x 18", "15 x 21", "20 x 30", "30 x 45"};
  for (int i = 0; i < 6; ++i) {
    *fixed[i] = PaperButton(rows.Owner(), kPhotoFormats[i].Name, captions[i]);
    formats->addWidget(*fixed[i], i / 2, i % 2);
    connect(*fixed[i], &QToolButton::clicked, this, [this, b = *fixed[i]] { sformat1Click(b); });
  }
  rows.Lines()->addLayout(formats);
}

// The custom format with its paper list, the list's editor button and the paper's name.
void TPaperController::BuildCustomFormatRow(const TFormRows& rows) {
  auto* custom = new QHBoxLayout;
  sformat7 = PaperButton(rows.Owner(), "sformat7", "Custom");
  sformat7->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  sformat7->setEnabled(false);
  connect(sformat7, &QToolButton::clicked, this, [this] { sformat1Click(sformat7); });
  custom->addWidget(sformat7);
  sPaperName = rows.Make<QComboBox>("sPaperName");
  sPaperName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(sPaperName, &QComboBox::currentIndexChanged, this, [this] { sPaperNameChange(); });
  custom->addWidget(sPaperName, 1);
  sBitBtn2 = rows.Button("sBitBtn2", "...");
  sBitBtn2->setToolTip("Edit the paper list");
  connect(sBitBtn2, &QPushButton::clicked, this, &TPaperController::sBitBtn2Click);
  custom->addWidget(sBitBtn2);
  rows.AddLine(custom);
  sLPaperName = rows.Add(rows.Make<QLabel>("sLPaperName"));
}

void TPaperController::BuildOrientationRow(const TFormRows& rows) {
  auto* orientation = new QHBoxLayout;
  sori1 = PaperButton(rows.Owner(), "sori1", "Landscape");
  sori2 = PaperButton(rows.Owner(), "sori2", "Portrait");
  for (QToolButton* b : {sori1, sori2}) {
    orientation->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, b] { sori1Click(b); });
  }
  rows.AddLine(orientation);
}

// The unit the lengths are shown in: inch, mm or cm.
void TPaperController::BuildUnitsBox(const TFormRows& rows) {
  QGroupBox* units = rows.Add(rows.Group("sGroupBox5", "Units"));
  auto* unitRow = new QHBoxLayout(units);
  auto radio = [&](QRadioButton*& b, const char* name, const char* caption, void (TPaperController::*handler)()) {
    b = new QRadioButton(caption, units);
    b->setObjectName(name);
    unitRow->addWidget(b);
    connect(b, &QRadioButton::clicked, this, handler);
  };
  radio(sRadioButton1, "sRadioButton1", "inch", &TPaperController::sRadioButton1Click);
  radio(sRadioButton2, "sRadioButton2", "mm", &TPaperController::sRadioButton2Click);
  radio(sRadioButton3, "sRadioButton3", "cm", &TPaperController::sRadioButton3Click);
}

void TPaperController::SetPaperButtonShown(QToolButton* button, bool chosen) {
  button->setChecked(chosen);
  button->setIcon(PaperIcon(chosen));
}

// ---- the unit buttons ------------------------------------------------------------------

void TPaperController::sRadioButton1Click() {
  FDisplayUnit.SetKind(duInch);
  Document.SetRulerUnits(ruInch);
  Settings().CMorINCH = true;
  UpdatePaperCaptions();
}

void TPaperController::sRadioButton2Click() {
  FDisplayUnit.SetKind(duMillimetre);
  Document.SetRulerUnits(ruMilli);
  Settings().CMorINCH = false;
  UpdatePaperCaptions();
}

void TPaperController::sRadioButton3Click() {
  FDisplayUnit.SetKind(duCentimetre);
  Document.SetRulerUnits(ruCenti);
  Settings().CMorINCH = false;
  UpdatePaperCaptions();
}

// ---- captions --------------------------------------------------------------------------

void TPaperController::UpdatePaperCaptions() {
  if (!sformat1) return;
  const double factor = FDisplayUnit.Factor();
  const int decimals = FDisplayUnit.Decimals();
  QString pattern;
  int digits = 0;
  switch (Document.RulerUnits()) {
    case ruMilli:
      pattern = "%1 x %2 (mm)";
      digits = decimals;
      break;
    case ruCenti: pattern = "%1 x %2 (cm)"; break;
    case ruInch: pattern = "%1\" x %2\""; break;
    default: return;  // other units leave the captions as they are
  }
  QToolButton* buttons[6] = {sformat1, sformat2, sformat3, sformat4, sformat5, sformat6};
  for (int i = 0; i < 6; ++i)
    buttons[i]->setText(pattern.arg(Rounded(kPhotoFormats[i].Width / factor, digits),
                                    Rounded(kPhotoFormats[i].Height / factor, digits)));
  const TPaperSize custom = ShownCustomSize();
  sLPaperName->setText(pattern.arg(Rounded(custom.Width / factor, decimals), Rounded(custom.Height / factor, decimals)));
}

TPaperSize TPaperController::ShownCustomSize() const {
  // Until a custom paper is applied the label tells the size of the one the combo
  // offers, rather than a paper of no size beside its name.
  if (FCustomPaperWidth > 0) return {FCustomPaperWidth, FCustomPaperHeight};
  return OfferedPaperSize();
}

TPaperSize TPaperController::OfferedPaperSize() const {
  const int index = sPaperName ? sPaperName->currentIndex() : -1;
  if (!PaperTable || !PaperTable->Connected() || index < 0 || index >= int(FPaperIds.size())) return {};
  try {
    for (const TPaperRecord& r : PaperTable->Records())
      if (r.Id == FPaperIds[size_t(index)]) return PaperSizeMm(r);
  } catch (const Exception&) {
    // A table that cannot be read offers no size; the list reports its failures.
  }
  return {};
}

// ---- the buttons -----------------------------------------------------------------------

void TPaperController::sformat1Click(QObject* sender) {
  auto* button = qobject_cast<QToolButton*>(sender);
  if (!button) return;
  const std::string name = button->objectName().toStdString();
  if (name == FPaperSizeName) {
    button->setChecked(true);  // the click released it; it stays the chosen one
    return;
  }
  FPaperSizeName = name;
  ApplyPaperFormat(false);
}

void TPaperController::sori1Click(QObject* sender) {
  auto* button = qobject_cast<QToolButton*>(sender);
  if (!button) return;
  const std::string name = button->objectName().toStdString();
  if (name == FPaperOrientation) {
    button->setChecked(true);
    return;
  }
  FPaperOrientation = name;
  ApplyPaperFormat(false);
}

void TPaperController::sPaperNameChange() {
  const std::string text = sPaperName->currentText().toStdString();
  if (text == FPaperCustomName) return;
  FPaperCustomName = text;
  if (sformat7->isChecked()) ApplyPaperFormat(false);
  else UpdatePaperCaptions();
}

// ---- the paper list --------------------------------------------------------------------

void TPaperController::PaperFormShow() {
  QDir().mkpath(Folders.DataFolder);
  const QString seed = Folders.DataFolder + "/" + PaperSeedName;
  // The shipped list is the user's to edit: it is copied once and never overwritten.
  if (!QFile::exists(seed) && QFile::exists(Folders.ProgramFolder + PaperSeedName)) QFile::copy(Folders.ProgramFolder + PaperSeedName, seed);
  PaperTable = std::make_unique<TPaperTable>();
  try {
    PaperTable->Open((Folders.DataFolder + "/" + PaperDatabaseName).toStdString());
    if (PaperTable->RecordCount() == 0) PaperTable->ImportSeedFile(seed.toStdString());
  } catch (const Exception& e) {
    // A damaged or locked paper.adb is left as it is; the custom format stays off.
    PaperTable->Close();
    MessageDlgLang(QString::fromStdString(e.Message()), mtError, mbOK, 0, WarningRow());
  }
  RefreshPaperList();
}

void TPaperController::RefreshPaperList() {
  std::vector<TPaperRecord> records;
  if (PaperTable && PaperTable->Connected()) {
    try {
      PaperTable->Refresh();
      records = PaperTable->Records();
    } catch (const Exception& e) {
      MessageDlgLang(QString::fromStdString(e.Message()), mtError, mbOK, 0, WarningRow());
    }
  }
  const QSignalBlocker quiet(sPaperName);
  sPaperName->clear();
  FPaperIds.clear();
  for (const TPaperRecord& r : records) {
    sPaperName->addItem(QString::fromStdString(*r.Paper));
    FPaperIds.push_back(r.Id);
  }
  if (sPaperName->count() > 0) sPaperName->setCurrentIndex(0);
  sformat7->setEnabled(sPaperName->count() > 0);
  UpdatePaperCaptions();
}

void TPaperController::ClosePaperTable() {
  if (PaperTable) PaperTable->Close();
}

void TPaperController::ShowPaperEditor() {
  TfrmPaper dialog(*this, &Window());
  dialog.exec();
}

void TPaperController::sBitBtn2Click() {
  const int remembered = sPaperName->currentIndex();
  ShowPaperEditor();
  RefreshPaperList();
  {
    const QSignalBlocker quiet(sPaperName);
    if (sPaperName->count() < remembered + 1) {
      // The chosen paper is gone: the next apply takes the first photo format.
      FPaperSizeName = "sformat2";
      FPaperOrientation = "sori1";
    } else if (remembered >= 0) {
      sPaperName->setCurrentIndex(std::min(remembered, sPaperName->count() - 1));
    }
  }
  sPaperName->update();
  sPaperNameChange();
}

// ---- applying --------------------------------------------------------------------------

void TPaperController::ApplyProjectPaperFormat() {
  // A project without the paper keys (an older file, a template made by a tool) keeps
  // its pages as they are and chooses no format, rather than being forced to the first
  // photo format with its shapes left unscaled. It saves its empty keys again.
  TRestore keep(FProjectPaper, FPaperSizeName.empty());
  ApplyPaperFormat(true);
}

void TPaperController::ApplyPaperFormat(bool loading) {
  sformat7->setEnabled(sPaperName->count() > 0);
  TdtpPage* current = Document.CurrentPage();
  if (!current) return;
  Document.SetPagesVisible(false);
  Document.SetAutoScroll(false);
  Document.DisableUndo();
  const float oldW = current->PageWidth(), oldH = current->PageHeight();
  Document.BeginUpdate();
  TfrmProgress& progress = frmProgress();
  // However the steps end, the document is drawn, scrolls and records again.
  TScopeExit finish([&] {
    if (progress.isVisible()) progress.hide();
    Document.EndUpdate();
    Document.EnableUndo();
    Document.ZoomToFit();
    Document.SetAutoScroll(true);
    Document.SetPagesVisible(true);
  });

  const bool keepPages = FProjectPaper && FPaperSizeName.empty();
  if (!keepPages) {
    if (FPaperSizeName.empty()) FPaperSizeName = "sformat2";
    if (FPaperOrientation.empty()) FPaperOrientation = "sori1";
  }

  // The custom size as it stood, in the display unit.
  {
    const double factor = FDisplayUnit.Factor();
    const int decimals = FDisplayUnit.Decimals();
    const TPaperSize custom = ShownCustomSize();
    const QString w = Rounded(custom.Width / factor, decimals), h = Rounded(custom.Height / factor, decimals);
    switch (Document.RulerUnits()) {
      case ruMilli: sLPaperName->setText(w + "mm x " + h + "mm"); break;
      case ruInch: sLPaperName->setText(w + "\" x " + h + "\""); break;
      case ruCenti: sLPaperName->setText(w + "cm x " + h + "cm"); break;
      default: break;
    }
  }

  for (QToolButton* b : {sformat1, sformat2, sformat3, sformat4, sformat5, sformat6, sformat7, sori1, sori2})
    SetPaperButtonShown(b, false);

  if (!keepPages && FPaperSizeName == "sformat7") {
    // The custom paper: the one named, else the combo's; a name the table does not
    // know (a project from another machine) is added from the page's own size.
    if (FPaperCustomName.empty() && sPaperName->currentIndex() >= 0)
      FPaperCustomName = sPaperName->currentText().toStdString();
    std::optional<TPaperRecord> record;
    const bool table = PaperTable && PaperTable->Connected() && !FPaperCustomName.empty();
    try {
      if (table && !PaperTable->FindByName(FPaperCustomName)) {
        TPaperRecord added;
        added.Paper = FPaperCustomName;
        added.Width = std::nearbyint(double(Document.DefaultPageWidth()) / 25.4 * 300);
        added.Height = std::nearbyint(double(Document.DefaultPageHeight()) / 25.4 * 300);
        added.Units = "pixels";
        PaperTable->Append(added);
        const QSignalBlocker quiet(sPaperName);
        sPaperName->clear();
        FPaperIds.clear();
        for (const TPaperRecord& r : PaperTable->Records()) {
          if (!r.Paper) continue;
          sPaperName->addItem(QString::fromStdString(*r.Paper));
          FPaperIds.push_back(r.Id);
        }
        sformat7->setEnabled(sPaperName->count() > 0);
      }
      {
        const QSignalBlocker quiet(sPaperName);
        const int at = sPaperName->findText(QString::fromStdString(FPaperCustomName), Qt::MatchExactly);
        sPaperName->setCurrentIndex(at >= 0 ? at : (sPaperName->count() > 0 ? 0 : -1));
      }
      const int index = sPaperName->currentIndex();
      if (PaperTable && PaperTable->Connected() && index >= 0 && index < int(FPaperIds.size())) {
        for (const TPaperRecord& r : PaperTable->Records())
          if (r.Id == FPaperIds[size_t(index)]) record = r;
      }
    } catch (const Exception& e) {
      MessageDlgLang(QString::fromStdString(e.Message()), mtError, mbOK, 0, WarningRow());
    }
    if (record) {
      sLPaperName->setText(QString::fromStdString(*record->Paper) + " " +
                           QString::fromStdString(FloatToStr(record->Width.value_or(0))) + " x " +
                           QString::fromStdString(FloatToStr(record->Height.value_or(0))));
      const TPaperSize mm = PaperSizeMm(*record);
      // A size of 0 or one that is no number gives no page: the page keeps its size.
      if (mm.Width > 0) {
        FCustomPaperWidth = mm.Width;
        FCustomPaperHeight = mm.Height;
        current->SetPageWidth(mm.Width);
        current->SetPageHeight(mm.Height);
      }
      SetPaperButtonShown(sformat7, true);
      FPaperCustomName = sPaperName->currentText().toStdString();
    } else if (!table && !FPaperCustomName.empty()) {
      // No table to keep the paper in: the project still opens at its own size.
      FCustomPaperWidth = Document.DefaultPageWidth();
      FCustomPaperHeight = Document.DefaultPageHeight();
      current->SetPageWidth(FCustomPaperWidth);
      current->SetPageHeight(FCustomPaperHeight);
      SetPaperButtonShown(sformat7, true);
    } else {
      // No custom paper to be had at all: the first photo format.
      FPaperSizeName = "sformat2";
    }
  }
  if (const TPhotoFormat* f = keepPages ? nullptr : PhotoFormat(FPaperSizeName)) {
    current->SetPageWidth(f->Width);
    current->SetPageHeight(f->Height);
    QToolButton* fixed[6] = {sformat1, sformat2, sformat3, sformat4, sformat5, sformat6};
    SetPaperButtonShown(fixed[f - kPhotoFormats], true);
  }
  if (FPaperSizeName != "sformat7") FPaperCustomName.clear();

  const auto everyPageAsCurrent = [&] {
    for (int i = 0; i < Document.PageCount(); ++i) {
      TdtpPage* page = Document.GetPages(i);
      if (page == current) continue;
      if (page->PageWidth() != current->PageWidth() || page->PageHeight() != current->PageHeight()) {
        page->SetPageWidth(current->PageWidth());
        page->SetPageHeight(current->PageHeight());
      }
    }
  };
  if (!keepPages && (FPaperOrientation == "sori1" || FPaperOrientation == "sori2")) {
    const float w = current->PageWidth(), h = current->PageHeight();
    if (FPaperOrientation == "sori2") {
      current->SetPageWidth(h);
      current->SetPageHeight(w);
    }
    everyPageAsCurrent();
    SetPaperButtonShown(FPaperOrientation == "sori1" ? sori1 : sori2, true);
  }

  if (!loading) {
    progress.sg12->setValue(0);
    progress.sLabel1->setText(Constant("Creating"));
    if (Document.DefaultPageHeight() != current->PageHeight()) Document.SetDefaultPageHeight(current->PageHeight());
    if (Document.DefaultPageWidth() != current->PageWidth()) Document.SetDefaultPageWidth(current->PageWidth());
    everyPageAsCurrent();
    const double rx = double(oldW) / current->PageWidth(), ry = double(oldH) / current->PageHeight();
    // A page that had no size gives no ratio to scale by: the shapes stay.
    if (std::isnormal(rx) && std::isnormal(ry) && rx > 0 && ry > 0 && (rx != 1 || ry != 1)) {
      int total = 0;
      for (int i = 0; i < Document.PageCount(); ++i) {
        Document.GetPages(i)->CheckLoaded();
        total += Document.GetPages(i)->GetShapeCount();
      }
      int count = 0;
      for (int i = 0; i < Document.PageCount(); ++i) {
        TdtpPage* page = Document.GetPages(i);
        for (int k = 0; k < page->GetShapeCount(); ++k) {
          TdtpShape* shape = page->GetShapes(k);
          ++count;
          DocumentProgress(ptCreate2, float(count) / float(total), total, count);
          shape->MoveTo(float(shape->DocLeft() / rx), float(shape->DocTop() / ry));
          shape->ResizeTo(float(shape->DocWidth() / rx), float(shape->DocHeight() / ry));
          if (auto* memo = dynamic_cast<TdtpPolygonMemo*>(shape)) memo->SetFontSizePt(float(memo->GetFontSizePt() / ry));
          if (auto* crop = dynamic_cast<TdtpCropBitmap*>(shape)) {
            const bool preserve = crop->PreserveAspect();
            if (crop->Name() == "Photo") crop->SetCropRect(crop->FitCropRect());
            crop->LockAspectRatio();
            crop->SetPreserveAspect(preserve);
          }
        }
      }
    }
    progress.sg12->setValue(0);
  }
  finish.Close();
  if (!loading) FadeDocumentIn();
  sLabHeight1->setText(PixelsAt300(current->PageWidth()) + " x " + PixelsAt300(current->PageHeight()));
}

// ---- the paper keys of a project ----------------------------------------------------------

void TPaperController::DocumentSaveAdditionalInfo(TXmlNode node) {
  // The custom paper is named only while it is the chosen format.
  FPaperCustomName = sformat7->isChecked() ? sPaperName->currentText().toStdString() : std::string();
  node.WriteString("PaperSizeName", FPaperSizeName);
  node.WriteString("PaperOrientation", FPaperOrientation);
  node.WriteString("PaperCustomName", FPaperCustomName);
}

void TPaperController::DocumentLoadAdditionalInfo(TXmlNode node) {
  // A project from before the paper keys reads them empty; the paper handling then
  // takes its defaults.
  FPaperSizeName = node.ReadString("PaperSizeName", "");
  FPaperOrientation = node.ReadString("PaperOrientation", "");
  FPaperCustomName = node.ReadString("PaperCustomName", "");
}

}  // namespace orv
