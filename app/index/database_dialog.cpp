#include "app/index/database_dialog.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

#include "app/common/message_dialog.h"
#include "app/index/index_controller.h"
#include "app/io/image_index.h"
#include "platform/rtl/folders.h"
#include "platform/rtl/scope.h"

namespace orv {

namespace {

// The library tabs in the order a build walks them, with the setting of each one's root.
struct TBuildStage {
  const char* Sheet;
  std::string TProgramSettings::*Root;
};
constexpr TBuildStage kBuildStages[] = {
    {"sTabSheet1", &TProgramSettings::srphoto}, {"sTabSheet3", &TProgramSettings::srframe},
    {"sTabSheet4", &TProgramSettings::srback},  {"sTabSheet5", &TProgramSettings::srmask},
    {"sTabSheet6", &TProgramSettings::srclip}};

// The caption of a library tab by its sheet's name; empty while the tab is not there.
QString SheetCaption(const TIndexController& main, const char* sheet) {
  if (!main.sPageControl1) return {};
  for (int i = 0; i < main.sPageControl1->count(); ++i)
    if (main.sPageControl1->widget(i)->objectName() == sheet) return main.sPageControl1->tabText(i);
  return {};
}

// The main window disabled and the hourglass on while a command runs; both back, and
// the stop request set, however the command ends.
class TRunGuard {
public:
  explicit TRunGuard(TIndexController& main) : FMain(main) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FMain.Window().setEnabled(false);
  }
  ~TRunGuard() {
    QApplication::restoreOverrideCursor();
    FMain.Window().setEnabled(true);
    FMain.FStopFill = true;
  }
  TRunGuard(const TRunGuard&) = delete;
  TRunGuard& operator=(const TRunGuard&) = delete;

private:
  TIndexController& FMain;
};

}  // namespace

TfrmDatabase::TfrmDatabase(TIndexController& main) : QDialog(nullptr), FMain(main) {
  // A window of its own rather than the main window's child: the main window is
  // disabled while a command runs, and Cancel must stay live.
  setObjectName("frmDatabase");
  setWindowTitle("Optimize Database Image");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(408, 130);
  auto* lines = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  sLabel1 = new QLabel(this);
  sLabel1->setObjectName("sLabel1");
  QFont bold = sLabel1->font();
  bold.setBold(true);
  sLabel1->setFont(bold);
  sLabel2 = new QLabel("...", this);
  sLabel2->setObjectName("sLabel2");
  sLabel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  top->addWidget(sLabel1, 1);
  top->addWidget(sLabel2);
  lines->addLayout(top);
  sProgressBar1 = new QProgressBar(this);
  sProgressBar1->setObjectName("sProgressBar1");
  sProgressBar1->setTextVisible(false);
  sProgressBar1->setRange(0, 0);  // a marquee until a command gives it a range
  lines->addWidget(sProgressBar1);
  auto* buttons = new QHBoxLayout;
  sBitBtn1 = new QPushButton("Rebuild", this);
  sBitBtn1->setObjectName("sBitBtn1");
  sBitBtn2 = new QPushButton(this);
  sBitBtn2->setObjectName("sBitBtn2");
  sBitBtn3 = new QPushButton("Cancel", this);
  sBitBtn3->setObjectName("sBitBtn3");
  sBitBtn1->hide();
  sBitBtn2->hide();
  buttons->addStretch(1);
  buttons->addWidget(sBitBtn1);
  buttons->addWidget(sBitBtn2);
  buttons->addWidget(sBitBtn3);
  lines->addLayout(buttons);
  connect(sBitBtn1, &QPushButton::clicked, this, &TfrmDatabase::sBitBtn1Click);
  connect(sBitBtn2, &QPushButton::clicked, this, &TfrmDatabase::sBitBtn2Click);
  connect(sBitBtn3, &QPushButton::clicked, this, &TfrmDatabase::sBitBtn3Click);
}

void TfrmDatabase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfrmDatabase::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  FPainted = true;
  if (FPaintWait) FPaintWait->quit();
}

void TfrmDatabase::ShowPainted() {
  FPainted = false;
  show();
  raise();
  if (FPainted) return;
  QEventLoop wait;
  FPaintWait = &wait;
  QTimer::singleShot(1000, &wait, &QEventLoop::quit);
  wait.exec();
  FPaintWait = nullptr;
}

void TfrmDatabase::FormShow() {
  const QString cancel = FMain.Constant("dlgcancel");
  if (!cancel.isEmpty()) sBitBtn3->setText(cancel);
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

QString TfrmDatabase::CaptionOf(const QAction* item) {
  QString caption = item ? item->text() : QString();
  return caption.remove('&');
}

void TfrmDatabase::SetStage(const QString& text) {
  sLabel1->setText(text);
  sLabel1->repaint();
  if (OnProgress) OnProgress();
}

void TfrmDatabase::Advance(int position) {
  sProgressBar1->setValue(position);
  if (OnProgress) OnProgress();
}

void TfrmDatabase::AdvanceFile() {
  ++FPictures;
  sProgressBar1->setValue(sProgressBar1->value() + 1);
  sLabel2->setText(QString::number(sProgressBar1->value()) + " / " + QString::number(sProgressBar1->maximum()));
  if (OnProgress) OnProgress();
}

int64_t TfrmDatabase::CountSubfolderEntries(const std::string& folder) {
  TVisitedFolders visited;
  return orv::CountSubfolderEntries(folder, visited);
}

void TfrmDatabase::sBitBtn2Click() {
  const QString caption = CaptionOf(FMain.mniBuildIndex);
  // The walk names each root it reads in the library's folder line; the line goes back
  // to the folder the library shows once the build is over.
  QLabel* folderLine = FMain.Window().findChild<QLabel*>("LabelDir");
  const QString shownFolder = folderLine ? folderLine->text() : QString();
  const TScopeExit restoreFolderLine([&] {
    if (folderLine) folderLine->setText(shownFolder);
  });
  try {
    TRunGuard running(FMain);
    sBitBtn3->show();
    FMain.FStopFill = false;
    FPictures = FFolders = 0;
    sProgressBar1->setRange(0, 100);
    sLabel2->show();
    setWindowTitle(caption);
    int k = 0;
    for (const TBuildStage& stage : kBuildStages) {
      ++k;
      SetStage(caption + " (" + QString::number(k) + "/5): " + SheetCaption(FMain, stage.Sheet));
      // On the screen before the first folder is read, however long the walk then takes.
      if (k == 1) ShowPainted();
      const std::string root = FMain.Settings().*stage.Root;
      // An empty root (a tab never shown) counts nothing and is not walked. The window
      // runs after each folder counted, as it does after each one walked.
      TVisitedFolders visited;
      const int64_t entries =
          root.empty() ? 0 : orv::CountSubfolderEntries(root, visited, [] { QCoreApplication::processEvents(); });
      sProgressBar1->setRange(0, int(std::min<int64_t>(entries, INT32_MAX)));
      sProgressBar1->setValue(0);
      if (!root.empty()) FMain.FillImage(nullptr, QString::fromStdString(root), "check");
    }
    QString line = FMain.Constant("strIndexBuilt");
    if (line.isEmpty()) line = "%s: %d pictures in %d folders indexed";
    FMain.SayInStatusBar(
        FillLanguageText(line, {{'s', caption}, {'d', QString::number(FPictures)}, {'d', QString::number(FFolders)}}));
  } catch (const std::exception& e) {
    MessageDlgLang(QString::fromStdString(e.what()), mtError, mbOK, 0, FMain.WarningRow());
  }
  close();
}

void TfrmDatabase::sBitBtn3Click() {
  if (FMain.FStopFill) close();
  FMain.FStopFill = true;
}

void TfrmDatabase::sBitBtn1Click() {
  const QString caption = CaptionOf(FMain.mniCompactRebuildImageIndex);
  try {
    TRunGuard running(FMain);
    TImageIndex* index = FMain.dbDatabase.get();
    if (!index || !index->Writable())
      throw EDatabaseError("The image index is not open for writing (" +
                           (FMain.Folders.SettingsFolder + "images.adb").toStdString() + ")");
    sLabel2->hide();
    sBitBtn3->hide();
    setWindowTitle(caption);

    // Walking from the last record to the first, as the records were read; the bar
    // moves once per hundred folders and once per thousand files, so that painting
    // does not dominate the loops.
    const auto purge = [&](const QString& stage, std::vector<TIndexRow> rows, int perStep, bool files) {
      sProgressBar1->setRange(0, int(std::nearbyint(double(rows.size()) / perStep)));
      sProgressBar1->setValue(0);
      SetStage(stage);
      int counted = 0;
      for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        ++counted;
        QCoreApplication::processEvents();
        if (counted % perStep == 0) Advance(sProgressBar1->value() + 1);
        std::error_code ec;
        const bool exists = !row->Name.empty() && std::filesystem::exists(row->Name, ec);
        if (!exists || row->NullTableId) {
          if (files) index->DeleteFileRow(row->Id);
          else index->DeleteFolderRow(row->Id);
        }
      }
    };
    purge(caption + " (1/3)", index->FolderRows(), 100, false);
    purge(caption + " (2/3)", index->FileRows(), 1000, true);

    sProgressBar1->setRange(0, 100);
    sProgressBar1->setValue(0);
    SetStage(caption + " (3/3)");
    index->Compact([&](int position) {
      Advance(position);
      QCoreApplication::processEvents();
    });
    Advance(100);
  } catch (const std::exception& e) {
    MessageDlgLang(QString::fromStdString(e.what()), mtError, mbOK, 0, FMain.WarningRow());
  }
  close();
}

// ---- the menu commands ---------------------------------------------------------------------

void TIndexController::mniBuildIndexClick() {
  if (!frmDatabase) frmDatabase = std::make_unique<TfrmDatabase>(*this);
  frmDatabase->show();
  frmDatabase->sBitBtn2Click();
}

void TIndexController::mniCompactRebuildImageIndexClick() {
  if (!frmDatabase) frmDatabase = std::make_unique<TfrmDatabase>(*this);
  frmDatabase->show();
  frmDatabase->sBitBtn1Click();
}

}  // namespace orv
