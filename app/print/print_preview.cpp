/*
 * Lets the user see the page on a chosen printer's sheet, then prints a range of pages, or prints
 * the current page with no preview. The preview window keeps one open print target. Choosing a
 * printer, changing its setup, applying margins or turning pages all lead to RenderPreview, which
 * draws from that target. Printing goes from the dialog's choice through ReadyToSend and SendJob
 * to PrintPages, with an optional colour run holding temporary effects on the document meanwhile.
 * Scope guards put back the document's printer, the progress bar and undo, so their order of
 * declaration matters.
 */
#include "app/print/print_preview.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>
#include <optional>

#include "app/common/language_manager.h"
#include "app/io/cmyk_converter.h"
#include "app/io/icc_profiles.h"
#include "app/io/program_settings.h"
#include "app/output/export_cmyk.h"
#include "app/output/export_controller.h"
#include "app/output/profile_combo.h"
#include "app/print/print_controller.h"
#include "effects/cmyk_effect.h"
#include "effects/effect_shape.h"
#include "engine/document.h"
#include "engine/page.h"
#include "panels/io/display_unit.h"
#include "platform/rtl/folders.h"
#include "platform/rtl/scope.h"
#include "qtbridge/soft_shadow.h"

namespace orv {

namespace {

// Doubles as a state mark: a label still holding this text means no printer or no usable setup,
// and UpdatePrintButton compares against it. A translation that replaced it in those labels would
// enable the Print button too early.
constexpr const char* NoValue = "...";
constexpr const char* KeepOutName = "obwdnow";  // the page's own backdrop takes no conversion

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Pages without an object and shapes of other classes are passed over. The shape count is read
// again on each turn, so visit may change a shape's effects but must not add or remove shapes on
// the page.
template <class Visit> void ForEachEffectShape(TdtpDocument& document, Visit visit) {
  for (int p = 0; p < document.PageCount(); ++p) {
    TdtpPage* page = document.GetPages(p);
    if (!page) continue;
    // Every page is printed, so every page is read now: one read later would miss the run.
    page->CheckLoaded();
    for (int i = 0; i < page->GetShapeCount(); ++i) {
      auto* shape = dynamic_cast<TdtpEffectShape*>(page->GetShapes(i));
      if (shape && shape->Name() != KeepOutName) visit(*shape);
    }
  }
}

// Copies row by row because QImage decides where each scan line starts. A pixel is four bytes on
// both sides, so a row 100 pixels wide moves 400 bytes; Format_RGB32 treats the result as opaque.
QImage ImageOf(const TBitmap32& bitmap) {
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  for (int y = 0; y < bitmap.Height(); ++y)
    std::memcpy(image.scanLine(y), bitmap.Bits() + size_t(y) * bitmap.Width(), size_t(bitmap.Width()) * 4);
  return image;
}

// The result is a single char, so a locale whose decimal point is longer than one unit or lies
// outside ASCII falls back to a full stop. A comma locale gives ',', while the Arabic separator
// U+066B gives '.'.
char DecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  return point.size() == 1 && point[0].unicode() < 128 ? char(point[0].unicode()) : '.';
}

const char* UnitName(TDisplayUnitKind kind) {
  switch (kind) {
    case duInch: return "inch";
    case duCentimetre: return "cm";
    default: return "mm";
  }
}

// An empty constant from the language texts means there is no translation, and the English wording
// passed by the caller stands in, so the messages below are not blank for want of one.
QString Text(const TPrintController& main, const char* constant, const char* english) {
  const QString text = main.Constant(constant);
  return text.isEmpty() ? QString(english) : text;
}

// text, and on a line of its own what the queue itself says of its state, when it says
// anything.
QString WithQueueWord(const TPrintController& main, QString text, const std::string& said) {
  if (!said.empty()) text += "\n" + FillLanguageText(Text(main, "strprintqueuesays", "The printer says: %s"), 's', Q(said));
  return text;
}

// Each printer name has its own setup file under the settings folder. Loading and saving both come
// through here, so the two agree on the file's name.
std::string SetupFileOf(const TPrintController& main, const std::string& printer) {
  return PrinterSetupFileName(main.Folders.SettingsFolder.toStdString(), printer);
}

}  // namespace

// The saved name wins over the saved index, since indexes shift when printers come and go. With
// names {A, B, C} and the saved name C the result is 2, whatever index was saved. The index counts
// only when no name was saved, and then only from 1 up to the last entry; 0 gives the system's
// default.
int KeptPrinterIndex(const TProgramSettings& settings, const std::vector<std::string>& names, int systemDefault) {
  if (!settings.PrinterName.empty()) {
    // A queue that is gone leaves the choice to the system: its index is another's now.
    const auto kept = std::find(names.begin(), names.end(), settings.PrinterName);
    if (kept != names.end()) return int(kept - names.begin());
  } else if (settings.printerdefault > 0 && settings.printerdefault < int(names.size())) {
    return settings.printerdefault;
  }
  return systemDefault;
}

// Answers whether the job may go out now. A file needs no queue; a queue that accepts no jobs
// throws, with the queue's own message added; a paused one leaves the decision to the user. False
// therefore means the user cancelled, and callers return without a further message.
bool ReadyToSend(TPrintController& main, QWidget* parent, IPrintTarget& target) {
  if (target.IsFile()) return true;
  const TPrintQueueState state = target.QueueState();
  const QString name = Q(target.Name());
  if (!state.Accepting) {
    const QString text = FillLanguageText(Text(main, "strprintnotaccepting", "%s is not accepting jobs."), 's', name);
    throw Exception(WithQueueWord(main, text, state.Message).toStdString());
  }
  if (!state.Paused) return true;
  const QString text =
      FillLanguageText(Text(main, "strprintpaused", "%s is paused: the job will wait until it is resumed"), 's', name);
  QMessageBox box(QMessageBox::Information, "Orvelle", WithQueueWord(main, text, state.Message),
                  QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setObjectName("PrintQueuePaused");
  box.setDefaultButton(QMessageBox::Ok);
  return box.exec() == QMessageBox::Ok;
}

// Wraps either way of printing, passed in as print, so that a refusal reads the same for both.
// Only EPrintRefused is reworded here, with the printer's name, the reason and the queue's
// message; other exceptions pass through to the caller unchanged.
void SendJob(TPrintController& main, IPrintTarget& target, const std::function<void()>& print) {
  const QString name = Q(target.Name());
  try {
    print();
  } catch (const EPrintRefused& refused) {
    const QString text = FillLanguageText(Text(main, "strprintrefused", "%s refused the job: %s"),
                                          {{'s', name}, {'s', Q(refused.Message())}});
    throw Exception(WithQueueWord(main, text, target.QueueState().Message).toStdString());
  }
  // Only an id above zero is reported, so a target that yields no job id leaves the status line as
  // it was.
  if (const int id = target.LastJobId(); id > 0)
    main.SetStatusText(FillLanguageText(Text(main, "strprintsent", "Sent to %s as job %d"),
                                        {{'s', name}, {'d', QString::number(id)}}));
}

// ---- the colour run ------------------------------------------------------------------

TPrintColourRun::TPrintColourRun(TdtpDocument& document, const std::string& intent, const std::string& sourceProfile,
                                 const std::string& destProfile)
    : FDocument(document), FWasModified(document.Modified()) {
  // Undo goes off before the first effect is touched, because the switching and adding below are
  // temporary and are taken back by Restore.
  FDocument.DisableUndo();
  try {
    ForEachEffectShape(FDocument, [&](TdtpEffectShape& shape) {
      for (int i = 0; i < shape.EffectCount(); ++i) {
        TdtpEffect* effect = shape.GetEffects(i);
        // Only effects that were enabled are switched off and remembered. One the user had already
        // disabled is not in the list, so Restore cannot turn it on by mistake. Leaving the
        // enabled ones on would convert the colours a second time.
        if (dynamic_cast<TdtpCMYKEffect*>(effect) && effect->Enabled()) {
          effect->SetEnabled(false);
          FSwitchedOff.push_back(effect);
        }
      }
      auto* added = static_cast<TdtpCMYKEffect*>(shape.AddEffectOfClass(EffectClassOf<TdtpCMYKEffect>(), true));
      // Leaves only this shape without a conversion; the walk goes on with the next one.
      if (!added) return;
      // Recorded before its properties are set: if one of the setters throws, Restore already
      // knows the effect and removes it.
      FAdded.emplace_back(&shape, added);
      added->SetIntentProfile(intent);
      added->SetSrcProfile(sourceProfile);
      added->SetDestProfile(destProfile);
      added->SetBlackComp(false);
      added->SetProofing(false);
    });
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the clean-up has to be
    // called here.
    Restore();  // what was added so far goes again
    throw;
  }
}

TPrintColourRun::~TPrintColourRun() { Restore(); }

// Reached from the destructor and from the constructor's failure path; the flag makes a second
// call do nothing. Added effects go first, the latest before the earlier, and only then do the old
// ones come on again, so a shape does not carry both conversions at once.
void TPrintColourRun::Restore() {
  if (FRestored) return;
  FRestored = true;
  for (auto it = FAdded.rbegin(); it != FAdded.rend(); ++it) it->first->RemoveEffect(it->second);
  FAdded.clear();
  for (TdtpEffect* effect : FSwitchedOff) effect->SetEnabled(true);
  FSwitchedOff.clear();
  // The run leaves the project as it found it, so it asks for no save.
  FDocument.SetModified(FWasModified);
  FDocument.EnableUndo();
}

// ---- the sheet view ------------------------------------------------------------------

TPrintSheetView::TPrintSheetView(QWidget* parent) : QWidget(parent) {
  setObjectName("impreview1");
  setMinimumSize(200, 200);
}

// The three values belong together: the layout's boxes are measured in pixels of this very sheet,
// so a new image with an old layout would put the dimension lines in the wrong place. update()
// only schedules the painting.
void TPrintSheetView::SetSheet(const QImage& sheet, const TPreviewLayout& layout, const TDimensionCaptions& captions) {
  FSheet = sheet;
  FLayout = layout;
  FCaptions = captions;
  update();
}

// The layout may stay as it was, since paintEvent returns on a null sheet before reading it.
void TPrintSheetView::Clear() {
  FSheet = QImage();
  FCaptions = {};
  update();
}

void TPrintSheetView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (FSheet.isNull()) return;
  // Room for the dimension lines on every side.
  constexpr int Room = 60;
  // The smaller of the two ratios keeps the whole sheet in view and its proportions intact. In a
  // widget of 420 by 520 with a sheet of 600 by 800, both (420 - 120) / 600 and (520 - 120) / 800
  // give 0.5, so it is drawn 300 by 400 from the point (60, 60).
  const double scale =
      std::min(double(width() - 2 * Room) / FSheet.width(), double(height() - 2 * Room) / FSheet.height());
  // A widget no more than 120 pixels wide or high has no space left between the margins, and the
  // scale would come out zero or negative.
  if (scale <= 0) return;
  const int w = int(FSheet.width() * scale), h = int(FSheet.height() * scale);
  const int x = (width() - w) / 2, y = (height() - h) / 2;
  DrawSoftShadow(painter, x, y, QColor(0, 0, 0, 160), w, h);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(x, y, w, h), FSheet);

  // Turns a box in sheet pixels into widget pixels with the same scale and offset as the image, so
  // the lines stay on the page's edges at any window size.
  const auto toView = [&](const TRect& r) {
    return QRect(x + int(r.Left * scale), y + int(r.Top * scale), int(r.Width() * scale), int(r.Height() * scale));
  };
  const QRect box = toView(FLayout.PageBox);
  painter.setPen(QPen(QColor(128, 128, 128), 1));
  const auto horizontal = [&](int left, int top, int width, const std::string& caption) {
    painter.drawLine(left, top, left + width, top);
    painter.drawLine(left, top - 4, left, top + 4);
    painter.drawLine(left + width, top - 4, left + width, top + 4);
    const QString text = Q(caption);
    const int tw = painter.fontMetrics().horizontalAdvance(text);
    painter.drawText(left + (width - tw) / 2, top - 3, text);
  };
  const auto vertical = [&](int left, int top, int height, const std::string& caption) {
    painter.drawLine(left, top, left, top + height);
    painter.drawLine(left - 4, top, left + 4, top);
    painter.drawLine(left - 4, top + height, left + 4, top + height);
    // The origin moves to the middle of the line and turns a quarter, so the caption reads upwards
    // and is centred by starting half its width back. Without the restore, everything drawn later
    // would be turned as well.
    painter.save();
    painter.translate(left - 3, top + height / 2);
    painter.rotate(-90);
    const QString text = Q(caption);
    painter.drawText(-painter.fontMetrics().horizontalAdvance(text) / 2, 0, text);
    painter.restore();
  };
  // The sheet's own size stands above and to the left of it, 17 pixels away; the page's size
  // stands below and to the right of the page box. Keeping to opposite sides stops the two pairs
  // from running into each other, and Room has to leave space for them.
  horizontal(x, y - 33 + 16, w, FCaptions.SheetWidth);
  vertical(x - 33 + 16, y, h, FCaptions.SheetHeight);
  horizontal(box.left(), box.bottom() + 3 + 16, box.width(), FCaptions.PageWidth);
  vertical(box.right() + 3 + 16, box.top(), box.height(), FCaptions.PageHeight);
}

// ---- the window ----------------------------------------------------------------------

TfrmPrint::TfrmPrint(TPrintController& main) : QDialog(&main.Window()), FMain(main) {
  setObjectName("frmPrint");
  setWindowTitle("Print preview");
  setMinimumSize(790, 557);
  BuildControls();
  setGeometry(main.Window().geometry());
  if (main.Window().isMaximized()) setWindowState(Qt::WindowMaximized);

  TProgramSettings& s = main.Settings();
  IPrinterList& list = PrinterList();
  const std::vector<std::string> names = list.Names();
  // Settles the index once, against the list as it is now. FormShow opens the printer by this
  // number, so it must refer to the same order of names as the menu built just below.
  s.printerdefault = KeptPrinterIndex(s, names, list.DefaultIndex());
  for (int i = 0; i < int(names.size()); ++i) {
    QAction* item = printers1->addAction(Q(names[i]));
    // FormShow looks the entry up by this name to learn whether the saved index has a menu item,
    // so the pattern must match in both places.
    item->setObjectName(QString("printerpopupmenu%1").arg(i));
    connect(item, &QAction::triggered, this, [this, i] { PrinterItemClick(i); });
  }

  {
    // Filling in saved values is not an edit by the user. Unblocked, the check box would run its
    // handler, which writes the setting back and asks for a render before a printer is open.
    const QSignalBlocker bx(sdx1), by(sdy1), bf(sDopasuj1);
    sdx1->setValue(s.marginx);
    sdy1->setValue(s.marginy);
    sDopasuj1->setChecked(s.AdjustPrinter);
  }
  // A negative current page index becomes 0, the first page.
  FPreviewPage = std::max(0, main.Document.CurrentPageIndex());
  UpdatePageButtons();

  TQtProfileCombo profiles(*scmykprofil);
  FillCombo(profiles, pcOutput | 4, ProfileFolders(main.Folders.ProgramFolder.toStdString()));
  // Comes after all controls exist and carry their object names, so that the translation finds the
  // complete window.
  main.LanguageManager.Translate(this, "frmPrint");
}

TfrmPrint::~TfrmPrint() = default;

// The order sets the layout from top to bottom and matters in one more way: BuildEndButtons walks
// through the push buttons that exist by then, so the Update button of the margin rows has to be
// there before it.
void TfrmPrint::BuildControls() {
  auto* layout = new QHBoxLayout(this);
  auto* side = new QVBoxLayout;
  layout->addLayout(side);
  auto* right = new QVBoxLayout;
  layout->addLayout(right, 1);
  BuildPrinterBox(side);
  BuildMarginRows(side);
  BuildColourBox(side);
  BuildPageRow(side);
  BuildEndButtons(side);
  BuildPreview(right);
}

void TfrmPrint::BuildPrinterBox(QVBoxLayout* side) {
  auto* printerBox = new QGroupBox("Drukarka", this);
  printerBox->setObjectName("sGroupBox1");
  auto* pg = new QGridLayout(printerBox);
  PrinterButton = new QToolButton(printerBox);
  PrinterButton->setObjectName("sSpeedButton1");
  PrinterButton->setText("...");
  printers1 = new QMenu(this);
  printers1->setObjectName("printers1");
  connect(PrinterButton, &QToolButton::clicked, this,
          [this] { printers1->popup(PrinterButton->mapToGlobal(QPoint(0, PrinterButton->height()))); });
  labprinter1 = new QLabel(NoValue, printerBox);
  labprinter1->setObjectName("labprinter1");
  auto* setupLabel = new QLabel("Ustawienia drukarki", printerBox);
  setupLabel->setObjectName("sLabel2");
  SetupButton = new QToolButton(printerBox);
  SetupButton->setObjectName("sSpeedButton2");
  SetupButton->setText("...");
  connect(SetupButton, &QToolButton::clicked, this, [this] {
    // Caught inside the slot because an exception must not travel through Qt's event loop. The
    // Print button does the same.
    try {
      sSpeedButton2Click();
    } catch (const Exception& e) {
      QMessageBox::warning(this, "Orvelle", Q(e.Message()));
    }
  });
  labust1 = new QLabel(NoValue, printerBox);
  labust1->setObjectName("labust1");
  pg->addWidget(PrinterButton, 0, 0);
  pg->addWidget(labprinter1, 0, 1);
  pg->addWidget(setupLabel, 1, 1);
  pg->addWidget(SetupButton, 2, 0);
  pg->addWidget(labust1, 2, 1);
  side->addWidget(printerBox);
}

void TfrmPrint::BuildMarginRows(QVBoxLayout* side) {
  sDopasuj1 = new QCheckBox("Dopasuj do formatu papieru", this);
  sDopasuj1->setObjectName("sDopasuj1");
  // toggled also fires when code sets the box, not just on a click, which is why the constructor
  // blocks signals while loading the settings.
  connect(sDopasuj1, &QCheckBox::toggled, this, &TfrmPrint::sDopasuj1Click);
  side->addWidget(sDopasuj1);

  auto* margins = new QGroupBox("Margins (mm)", this);
  margins->setObjectName("sGroupBox3");
  auto* mg = new QGridLayout(margins);
  // Makes one row of the margins grid. Negative values down to -20 are allowed, and both boxes
  // report to sdxChange, which only arms the Update button rather than drawing again at each step.
  const auto spin = [&](const char* name, const char* caption, int row) {
    auto* edit = new QDoubleSpinBox(margins);
    edit->setObjectName(name);
    edit->setRange(-20, 20);
    edit->setSingleStep(0.5);
    edit->setDecimals(2);
    auto* label = new QLabel(caption, margins);
    label->setObjectName(QString(name) + "label");
    mg->addWidget(label, row, 0);
    mg->addWidget(edit, row, 1);
    connect(edit, &QDoubleSpinBox::valueChanged, this, &TfrmPrint::sdxChange);
    return edit;
  };
  sdx1 = spin("sdx1", "Left", 0);
  sdy1 = spin("sdy1", "Top", 1);
  supdate1 = new QPushButton("Update", margins);
  supdate1->setObjectName("supdate1");
  supdate1->setEnabled(false);
  connect(supdate1, &QPushButton::clicked, this, &TfrmPrint::supdate1Click);
  mg->addWidget(supdate1, 2, 1);
  side->addWidget(margins);
}

void TfrmPrint::BuildColourBox(QVBoxLayout* side) {
  sEnabledCmyk1 = new QCheckBox("Zarządzanie kolorami", this);
  sEnabledCmyk1->setObjectName("sEnabledCmyk1");
  connect(sEnabledCmyk1, &QCheckBox::toggled, this, &TfrmPrint::sEnabledCmyk1Click);
  side->addWidget(sEnabledCmyk1);
  sColorMan1 = new QGroupBox("Zarządzanie kolorami", this);
  sColorMan1->setObjectName("sColorMan1");
  auto* cg = new QVBoxLayout(sColorMan1);
  auto* profileLabel = new QLabel("Profil", sColorMan1);
  profileLabel->setObjectName("sLabel5");
  cg->addWidget(profileLabel);
  scmykprofil = new QComboBox(sColorMan1);
  scmykprofil->setObjectName("scmykprofil");
  cg->addWidget(scmykprofil);
  sRadioIntent1 = new QGroupBox("Intent", sColorMan1);
  sRadioIntent1->setObjectName("sRadioIntent1");
  auto* ig = new QVBoxLayout(sRadioIntent1);
  // The index in IntentNames is also the number kept in IntentPrint and passed to the colour run
  // as "0" or "1", so the order of the two buttons must not be changed alone.
  sRadioIntent1_0 = new QRadioButton(IntentNames[0], sRadioIntent1);
  sRadioIntent1_0->setObjectName("sRadioIntent1_0");
  sRadioIntent1_1 = new QRadioButton(IntentNames[1], sRadioIntent1);
  sRadioIntent1_1->setObjectName("sRadioIntent1_1");
  sRadioIntent1_0->setChecked(true);
  ig->addWidget(sRadioIntent1_0);
  ig->addWidget(sRadioIntent1_1);
  cg->addWidget(sRadioIntent1);
  side->addWidget(sColorMan1);
}

void TfrmPrint::BuildPageRow(QVBoxLayout* side) {
  auto* pages = new QHBoxLayout;
  PreviousPageButton = new QToolButton(this);
  PreviousPageButton->setObjectName("sSpeedButton4");
  PreviousPageButton->setText("<");
  PreviousPageButton->setToolTip("Go to previous page");
  sLabelFx1 = new QLabel("1", this);
  sLabelFx1->setObjectName("sLabelFx1");
  sLabelFx1->setAlignment(Qt::AlignCenter);
  NextPageButton = new QToolButton(this);
  NextPageButton->setObjectName("sSpeedButton5");
  NextPageButton->setText(">");
  NextPageButton->setToolTip("Go to next page");
  connect(PreviousPageButton, &QToolButton::clicked, this, &TfrmPrint::sSpeedButton4Click);
  connect(NextPageButton, &QToolButton::clicked, this, &TfrmPrint::sSpeedButton5Click);
  pages->addWidget(PreviousPageButton);
  pages->addWidget(sLabelFx1, 1);
  pages->addWidget(NextPageButton);
  side->addLayout(pages);
  side->addStretch(1);
}

void TfrmPrint::BuildEndButtons(QVBoxLayout* side) {
  SaveAsButton = new QPushButton("Save", this);
  SaveAsButton->setObjectName("sSpeedButton3");
  connect(SaveAsButton, &QPushButton::clicked, this, [this] {
    // The menu belongs to the export controller and is only borrowed here; until it exists a click
    // does nothing.
    if (FMain.Export.pmSaveAs) FMain.Export.pmSaveAs->popup(SaveAsButton->mapToGlobal(QPoint(0, SaveAsButton->height())));
  });
  PrintButton = new QPushButton("Print", this);
  PrintButton->setObjectName("sBitBtn6");
  connect(PrintButton, &QPushButton::clicked, this, [this] {
    try {
      btnPrintClick();
    } catch (const Exception& e) {
      QMessageBox::warning(this, "Orvelle", Q(e.Message()));
    }
  });
  CloseButton = new QPushButton("Zamknij", this);
  CloseButton->setObjectName("sBitBtn1");
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  // Return prints; no other button of the window takes it.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  // In a dialog a push button takes Return by itself when it has focus, unless autoDefault is off;
  // with that cleared for all of them, this one remains the default.
  PrintButton->setDefault(true);
  side->addWidget(SaveAsButton);
  // Print and Close share a row: the side column fits the window's least height.
  auto* ends = new QHBoxLayout;
  ends->addWidget(PrintButton);
  ends->addWidget(CloseButton);
  side->addLayout(ends);
}

void TfrmPrint::BuildPreview(QVBoxLayout* right) {
  impreview1 = new TPrintSheetView(this);
  // Stays hidden until RenderPreview has a first sheet to show.
  impreview1->hide();
  // On the skin's colour as the welcome dialog sampled it, where it has.
  if (FMain.Shell.SkinBackgroundColor().isValid()) {
    QPalette ground = impreview1->palette();
    ground.setColor(QPalette::Window, FMain.Shell.SkinBackgroundColor());
    impreview1->setPalette(ground);
  }
  right->addWidget(impreview1, 1);
  sg1 = new QProgressBar(this);
  sg1->setObjectName("sg1");
  sg1->setTextVisible(false);
  sg1->setValue(0);
  right->addWidget(sg1);
}

// Counts the system's printers only, so the entry for printing to a file does not make this true.
bool TfrmPrint::HasPrinters() { return PrinterList().SystemCount() > 0; }

TPrintDevice TfrmPrint::Device() const { return FTarget ? PrintDeviceOf(FTarget->Device()) : TPrintDevice{}; }

// Reads the margins and the fit choice from the controls, not from the settings, so the next
// render or print uses what the boxes hold at that moment. The size comes from the page asked for,
// since pages may differ.
TPrintPlacement TfrmPrint::Placement(int pageIndex) const {
  TPrintPlacement p;
  if (TdtpPage* page = FMain.Document.GetPages(pageIndex)) {
    p.PageWidth = page->PageWidth();
    p.PageHeight = page->PageHeight();
  }
  p.MarginX = sdx1->value();
  p.MarginY = sdy1->value();
  p.Fit = sDopasuj1->isChecked();
  return p;
}

void TfrmPrint::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window
  // returns. Those, and any later show, must not load the settings again over the user's choices.
  if (!event->spontaneous() && !FShowing) FormShow();
}

void TfrmPrint::FormShow() {
  FShowing = true;
  const TProgramSettings& s = FMain.Settings();
  TQtProfileCombo profiles(*scmykprofil);
  SelectItem(profiles, s.DestPrintProfile);
  (s.IntentPrint == 1 ? sRadioIntent1_1 : sRadioIntent1_0)->setChecked(true);
  {
    // The handler is blocked, so the group's enabled state is set by hand just after.
    const QSignalBlocker b(sEnabledCmyk1);
    sEnabledCmyk1->setChecked(s.EnableColorMgmt);
  }
  sColorMan1->setEnabled(s.EnableColorMgmt);
  UpdatePrintButton();
  FMain.Document.DisableUndo();  // the command turns it on again once the window is gone
  // ShowPrintPreview asks for this flag through UndoOff(); it turns undo on only if this point was
  // reached.
  FUndoOff = true;
  if (printers1->findChild<QAction*>(QString("printerpopupmenu%1").arg(s.printerdefault)))
    PrinterItemClick(s.printerdefault);
}

void TfrmPrint::closeEvent(QCloseEvent* event) {
  FormCloseQuery();
  QDialog::closeEvent(event);
}

// Asks nothing, despite the name. Only the colour choices are stored here; printer, margins and
// fit are written to the settings when they change.
void TfrmPrint::FormCloseQuery() {
  TProgramSettings& s = FMain.Settings();
  s.DestPrintProfile = TQtProfileCombo::ItemText(*scmykprofil).toStdString();
  s.IntentPrint = sRadioIntent1_1->isChecked() ? 1 : 0;
  s.EnableColorMgmt = sEnabledCmyk1->isChecked();
  impreview1->Clear();
}

// The open printer is replaced only once the new one has opened, so a failed Open leaves the
// preview and the settings on the old one. The saved setup is laid over the driver's defaults
// next, and only then is the sheet drawn, as the setup can change it.
void TfrmPrint::PrinterItemClick(int index) {
  std::unique_ptr<IPrintTarget> target = PrinterList().Open(index);  // a fresh printer: its driver's defaults
  if (!target) return;
  FTarget = std::move(target);
  const std::string name = FTarget->Name();
  labprinter1->setText(Q(name));
  FMain.Settings().printerdefault = index;
  FMain.Settings().PrinterName = name;
  try {
    LoadPrinterSetup(SetupFileOf(FMain, name), *FTarget, name);
  } catch (const Exception&) {
    // RenderPreview overwrites this mark when it gets a caption for the device; if it gets none,
    // the mark stays and keeps Print disabled.
    labust1->setText(NoValue);
  }
  RenderPreview();
  // Has to follow RenderPreview, because it judges by the label text that the render writes.
  UpdatePrintButton();
}

void TfrmPrint::sSpeedButton2Click() {
  if (!FTarget) return;
  std::unique_ptr<IPageSetupDialog> dialog = PictureDialogs().CreatePageSetupDialog();
  if (!dialog) return;
  TPageSetupSettings settings;
  settings.Printer = FTarget->Name();
  settings.PrintToFile = FTarget->IsFile();
  settings.Mode = FTarget->Mode();
  if (auto* label = findChild<QLabel*>("sLabel2")) settings.Caption = label->text().toStdString();
  // Cancelling ends here, with the target's mode and its file untouched.
  if (!dialog->Execute(settings)) return;
  FTarget->SetMode(settings.Mode);
  const bool kept = KeepPrinterSetup();
  RenderPreview();
  UpdatePrintButton();
  // Reported last on purpose: the new mode is already in use and shown, and only keeping it for
  // the next time has failed.
  if (!kept) throw Exception("printer config file error !!!");
}

// Returns false instead of throwing so that the callers can finish first, the setup button its
// redraw and btnPrintClick its job, and report the failure afterwards.
bool TfrmPrint::KeepPrinterSetup() {
  try {
    SavePrinterSetup(SetupFileOf(FMain, FTarget->Name()), *FTarget);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TfrmPrint::ApplyPageOrientation() {
  if (!FTarget) return;
  // A square page counts as portrait.
  if (TdtpPage* page = FMain.Document.CurrentPage()) FTarget->SetPortrait(page->PageHeight() >= page->PageWidth());
}

// Draws the sheet for the open printer and the page in FPreviewPage. The orientation is set before
// the device is read, so the sheet's measures are those of the turned paper. The paper is painted
// at a reduced resolution in memory, then handed to the view with its layout and captions.
void TfrmPrint::RenderPreview() {
  if (!FTarget) return;
  sg1->setMaximum(80);
  sg1->setValue(10);
  ApplyPageOrientation();
  sg1->setValue(30);
  const TPrintDevice device = Device();
  const std::string caption = PrinterCaption(device, FMain.Document.RulerUnits(), DecimalSeparator());
  if (!caption.empty()) labust1->setText(Q(caption));
  TdtpPage* page = FMain.Document.GetPages(FPreviewPage);
  // Without a resolution or a paper size there is no sheet to lay out, so an earlier picture is
  // cleared rather than left standing for the wrong printer.
  if (!page || device.Dpi <= 0 || device.SheetWidth <= 0 || device.SheetHeight <= 0) {
    impreview1->Clear();
    sg1->setValue(0);
    return;
  }
  const TPrintPlacement placement = Placement(FPreviewPage);
  const TPreviewLayout layout = PreviewLayout(device, placement);
  sg1->setValue(40);
  TBitmap32 sheet;
  sheet.SetSize(layout.SheetWidth, layout.SheetHeight);
  // The bitmap is the paper itself, so what the page does not cover stays white.
  sheet.Clear(clWhite32);
  sg1->setValue(50);
  {
    TCanvas canvas(sheet);
    // The scale is in pixels per millimetre: dots per inch, reduced by the layout's divisor, over
    // 25.4. With 600 dpi and a divisor of 4 that is 150 / 25.4, about 5.9.
    page->PaintPreview(canvas, layout.Target, float(device.Dpi / double(layout.Divisor) / 25.4), true);
  }
  const TDisplayUnit& unit = FMain.Shell.DisplayUnit();
  const TDimensionCaptions captions =
      DimensionCaptions(device, placement, layout, unit.Factor(), unit.Decimals(), UnitName(unit.Kind()));
  impreview1->SetSheet(ImageOf(sheet), layout, captions);
  impreview1->show();
  sg1->setValue(80);
  sg1->setValue(0);
}

void TfrmPrint::UpdatePageButtons() {
  // FPreviewPage counts from 0, the label from 1. In a document of three pages the next button
  // goes off at index 2.
  sLabelFx1->setText(QString::number(FPreviewPage + 1));
  PreviousPageButton->setEnabled(FPreviewPage > 0);
  NextPageButton->setEnabled(FPreviewPage < FMain.Document.PageCount() - 1);
}

void TfrmPrint::UpdatePrintButton() {
  // Both labels must have left their placeholder: a named printer whose setup gave no caption is
  // not enough.
  PrintButton->setEnabled(labprinter1->text() != NoValue && labust1->text() != NoValue);
}

void TfrmPrint::sSpeedButton4Click() {
  if (FPreviewPage <= 0) return;
  --FPreviewPage;
  UpdatePageButtons();
  RenderPreview();
}

void TfrmPrint::sSpeedButton5Click() {
  if (FPreviewPage >= FMain.Document.PageCount() - 1) return;
  ++FPreviewPage;
  UpdatePageButtons();
  RenderPreview();
}

void TfrmPrint::sdxChange() {
  // Value changes made before the window is shown are not the user's and leave the button off.
  if (FShowing) supdate1->setEnabled(true);
}

// The point where typed margins are stored and drawn. The fit check box, in contrast, takes effect
// at once.
void TfrmPrint::supdate1Click() {
  supdate1->setEnabled(false);
  FMain.Settings().marginx = float(sdx1->value());
  FMain.Settings().marginy = float(sdy1->value());
  RenderPreview();
}

void TfrmPrint::sDopasuj1Click() {
  FMain.Settings().AdjustPrinter = sDopasuj1->isChecked();
  RenderPreview();
}

// Touches only the controls. The choice is stored when the window closes, and btnPrintClick reads
// the box directly.
void TfrmPrint::sEnabledCmyk1Click() { sColorMan1->setEnabled(sEnabledCmyk1->isChecked()); }

void TfrmPrint::btnPrintClick() {
  if (labprinter1->text() == NoValue && labust1->text() == NoValue) return;
  if (!FTarget) {
    QMessageBox::information(this, "Orvelle", FMain.Constant("print"));
    return;
  }
  TdtpDocument& document = FMain.Document;
  // Lives until the function returns, so the temporary effects come off after a cancelled dialog,
  // a refused job or an exception as well as after printing.
  std::optional<TPrintColourRun> colour;
  if (sEnabledCmyk1->isChecked()) {
    // The source profile is the one chosen in the CMYK export's own list; only the destination is
    // picked in this window.
    TQtProfileCombo rgb(*ExportCMYK(FMain.Export).srgbprofil), dest(*scmykprofil);
    colour.emplace(document, sRadioIntent1_1->isChecked() ? "1" : "0", SelectedFileByName(rgb), SelectedFile(dest));
  }
  const TScopeExit idle([this] { sg1->setValue(0); });

  TPrintDialogSettings settings;
  settings.Printer = FTarget->IsFile() ? std::string() : FTarget->Name();
  settings.MinPage = 1;
  settings.MaxPage = settings.ToPage = std::max(1, document.PageCount());
  settings.FromPage = 1;
  settings.PrintToFile = FTarget->IsFile();
  settings.Mode = FTarget->Mode();
  settings.Copies = settings.Mode->Copies;
  settings.Collate = settings.Mode->Collate;
  if (settings.PrintToFile) {
    // Named after the project, beside the user's documents, as the exports propose theirs.
    const QString project = FMain.Shell.ProjectFileName();
    // Only the last extension is dropped: a project named poster.v2.ext is proposed as
    // poster.v2.pdf. An unsaved project has no name and takes the fixed one.
    const QString base = project.isEmpty() ? QString("Orvelle") : QFileInfo(project).completeBaseName();
    const QString folder = QString::fromStdString(NearestExistingFolder(FMain.Folders.DocumentsFolder.toStdString()));
    settings.OutputFile = QDir(folder).filePath(base + ".pdf").toStdString();
  }
  std::unique_ptr<IPrintDialog> dialog = PictureDialogs().CreatePrintDialog();
  if (!dialog || !dialog->Execute(settings)) return;
  // Taken as copies before TakePrintDialogChoice, which may replace FTarget altogether. The guard
  // below compares with them and draws again only when printer or mode changed.
  const std::string printerBefore = FTarget->Name();
  const TPrinterModeRecord modeBefore = FTarget->Mode();
  TakePrintDialogChoice(settings);
  // What the dialog confirmed is the printer's from now on, whatever the job meets.
  const bool kept = KeepPrinterSetup();
  // The sheet and the printer's line as the dialog left them, however the job ends.
  const TScopeExit asLeft([&] {
    if (FTarget->Name() != printerBefore || !(FTarget->Mode() == modeBefore)) {
      RenderPreview();
      UpdatePrintButton();
    }
  });
  if (!ReadyToSend(FMain, this, *FTarget)) return;
  int first = 0, last = document.PageCount() - 1;
  if (!settings.AllPages) {
    // The dialog counts pages from 1, the document from 0. Pages 3 to 5 of 10 become 2 to 4. A
    // range given backwards, 8 to 2, has its end raised to its start and prints page 8 alone.
    first = std::clamp(settings.FromPage, 1, document.PageCount()) - 1;
    last = std::clamp(settings.ToPage, first + 1, document.PageCount()) - 1;
  }
  sg1->setMaximum(settings.AllPages ? document.PageCount() : last + 1);
  // The print system makes the copies of a printer's job; a file gets them written, each
  // run of pages whole when collated, else each page its copies in a row.
  const TPrinterModeRecord mode = FTarget->Mode();
  // A printer's job carries each page once, or the copies would be multiplied twice.
  const int copies = FTarget->IsFile() ? mode.Copies : 1;
  std::vector<int> sheets;
  for (int copy = 0; copy < copies; ++copy)
    for (int i = first; i <= last; ++i) sheets.push_back(i);
  // Two copies of pages 0 and 1 are listed as 0, 1, 0, 1, which is the collated order; sorting
  // turns them into 0, 0, 1, 1.
  if (!mode.Collate) std::stable_sort(sheets.begin(), sheets.end());
  SendJob(FMain, *FTarget, [&] { PrintPages(sheets); });
  // The job has gone out by now; the message concerns only the setup that could not be kept.
  if (!kept) throw Exception("printer config file error !!!");
}

// Carries the dialog's answers over to the open target and throws when they cannot be met, so no
// job starts on a printer other than the one chosen. The printer is switched first, because the
// mode, copies and file name must land on the new target.
void TfrmPrint::TakePrintDialogChoice(const TPrintDialogSettings& settings) {
  // A dialog that names no printer leaves the preview's.
  const std::string chosen = settings.PrintToFile ? std::string(PrintToFileName) : settings.Printer;
  if (!chosen.empty() && chosen != FTarget->Name()) {
    // Another printer picked in the dialog prints the job and becomes the preview's, with
    // its own kept settings; its driver choices are the dialog's only where it showed them.
    const std::vector<std::string> names = PrinterList().Names();
    const auto found = std::find(names.begin(), names.end(), chosen);
    if (found == names.end()) throw Exception("The printer " + chosen + " is not available");
    PrinterItemClick(int(found - names.begin()));
    // PrinterItemClick returns silently when the printer does not open, leaving the earlier one in
    // place; this check catches that.
    if (!FTarget || FTarget->Name() != chosen) throw Exception("The printer " + chosen + " is not available");
  }
  TPrinterModeRecord mode = settings.Mode ? *settings.Mode : FTarget->Mode();
  // When the dialog did not show the driver's own choices, its record holds nothing the user
  // decided about them, so the target's options are kept.
  if (settings.Mode && !settings.DriverChoicesShown) mode.Options = FTarget->Mode().Options;
  mode.Copies = std::clamp(settings.Copies, 1, int(TPrinterModeRecord::MaxCopies));
  mode.Collate = settings.Collate;
  FTarget->SetMode(mode);
  if (FTarget->IsFile()) {
    if (settings.OutputFile.empty()) throw Exception("No file was named to print to");
    FTarget->SetOutputFile(settings.OutputFile);
  }
}

// Each entry is a page index from 0, repeated for each copy wanted, and is printed in the order
// given.
void TfrmPrint::PrintPages(const std::vector<int>& sheets) {
  TdtpDocument& document = FMain.Document;
  IPrinter& job = FTarget->Job();
  IPrinter* before = document.Printer();
  document.SetPrinter(&job);
  // The job belongs to the target, which can be replaced later, so the document must not go on
  // pointing at it; the earlier printer returns even when printing throws.
  const TScopeExit restore([&] { document.SetPrinter(before); });
  const TPrintDevice device = Device();
  job.BeginDoc("Orvelle");
  try {
    for (size_t n = 0; n < sheets.size(); ++n) {
      const int i = sheets[n];
      TdtpPage* page = document.GetPages(i);
      if (!page) continue;
      // The bar follows page numbers, not sheets done: for pages 3 to 5 the maximum is 5 and it
      // starts at 3.
      sg1->setValue(i + 1);
      page->PrintToCanvas(job.Canvas(), PrintTarget(device, Placement(i)), 0, 0, false, false);
      // Asked for only between sheets, so three sheets take two calls and no blank one follows the
      // last.
      if (n + 1 < sheets.size()) job.NewPage();
    }
    job.EndDoc();
  } catch (...) {
    // Abort is called only while the job is still open, as the failure may have come before it
    // began or after it ended. The exception is then thrown on for SendJob to word.
    if (job.Printing()) {
      try {
        job.Abort();
      } catch (...) {  // the first failure is the one to report
      }
    }
    throw;
  }
}

void ShowPrintPreview(TPrintController& main) {
  // Declared before the guard below, so it is destroyed after it: the guard can still ask the
  // window whether undo was turned off.
  TfrmPrint window(main);
  // Before the window goes: undo comes back however the window ended.
  const TScopeExit after([&] {
    if (window.UndoOff()) main.Document.EnableUndo();
    main.Window().update();
  });
  window.exec();
}

// Prints without a window, yet with the printer and the kept setup that the preview would use.
// Failures are thrown to the caller, which shows them.
void PrintCurrentPage(TPrintController& main) {
  IPrinterList& list = PrinterList();
  if (list.SystemCount() <= 0) {
    QMessageBox::information(&main.Window(), "Orvelle", main.Constant("print"));
    return;
  }
  // The preview's printer, where that is one of the system's: the file entry would need
  // a file named first.
  int index = KeptPrinterIndex(main.Settings(), list.Names(), list.DefaultIndex());
  // Indexes from SystemCount() on are not system printers. With two of them and the file entry
  // kept at index 2, the choice falls to the system's default, limited to index 1.
  if (index >= list.SystemCount()) index = std::min(list.DefaultIndex(), list.SystemCount() - 1);
  std::unique_ptr<IPrintTarget> target = list.Open(index);
  if (!target) return;
  try {
    LoadPrinterSetup(SetupFileOf(main, target->Name()), *target, target->Name());
  } catch (const Exception&) {  // none kept, or none usable: the driver's defaults
  }
  if (!ReadyToSend(main, &main.Window(), *target)) return;
  IPrinter* before = main.Document.Printer();
  // PrintPage is given only a page index, so the document has to be pointed at this target's job
  // first; the guard puts the earlier printer back before the target is destroyed.
  main.Document.SetPrinter(&target->Job());
  const TScopeExit restore([&] { main.Document.SetPrinter(before); });
  SendJob(main, *target, [&] { main.Document.PrintPage(main.Document.CurrentPageIndex()); });
}

}  // namespace orv
