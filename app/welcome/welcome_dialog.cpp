#include "app/welcome/welcome_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app/common/history_files.h"
#include "app/common/qt_helpers.h"
#include "app/common/skin_manager.h"
#include "app/index/index_controller.h"
#include "app/io/project_file.h"
#include "app/welcome/update_dialog.h"
#include "app/welcome/welcome_controller.h"
#include "app/wizard/wizard_controller.h"
#include "qtbridge/qt_clipboard.h"
#include "qtbridge/thumbnail_view.h"
#include "qtbridge/url_opener.h"

namespace orv {

namespace {

// A caption from the language, or the built-in one where the language gives none.
QString TextOr(const QString& text, const char* builtIn) { return text.isEmpty() ? QString(builtIn) : text; }

}  // namespace

QPixmap WelcomeEmblem(int size) {
  // Three overlapping frames, as photos lie on a page, and nothing else: it reads at
  // any size and in any language.
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  const QColor colours[] = {QColor(0x3C, 0x8D, 0xBC), QColor(0xE0, 0x8E, 0x2B), QColor(0x5B, 0xA6, 0x4F)};
  for (int i = 0; i < 3; ++i) {
    p.save();
    p.translate(s * (0.34 + 0.16 * i), s * 0.52);
    p.rotate(-18 + 18 * i);
    const QRectF frame(-s * 0.24, -s * 0.3, s * 0.48, s * 0.6);
    p.setPen(QPen(QColor(255, 255, 255), s * 0.03));
    QLinearGradient fill(frame.topLeft(), frame.bottomRight());
    fill.setColorAt(0, colours[i].lighter(130));
    fill.setColorAt(1, colours[i]);
    p.setBrush(fill);
    p.drawRoundedRect(frame, s * 0.03, s * 0.03);
    p.restore();
  }
  return pixmap;
}

TfrmWelcome::TfrmWelcome(TWelcomeController& main) : QDialog(nullptr), FMain(main) {
  // No parent: the main window is disabled while this shows, and a child window would
  // be disabled with it.
  setObjectName("frmWelcome");
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(FormWidth, FormHeight);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 12, 12, 8);

  BuildLeftColumn(grid);
  BuildRecentColumn(grid);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TfrmWelcome::Timer1Timer);
  frmUpdate = new TfrmUpdate(main, this);
  FormCreate();
}

void TfrmWelcome::BuildLeftColumn(QGridLayout* grid) {
  // The left column: the emblem, the three ways on, the language, the theme, the box.
  auto* left = new QVBoxLayout;
  Image3 = new QLabel(this);
  Image3->setObjectName("Image3");
  Image3->setPixmap(WelcomeEmblem(96));
  Image3->setCursor(Qt::PointingHandCursor);
  Image3->installEventFilter(this);
  left->addWidget(Image3, 0, Qt::AlignLeft);
  left->addSpacing(8);
  auto button = [&](QPushButton*& b, const char* name, void (TfrmWelcome::*click)()) {
    b = new QPushButton(this);
    b->setObjectName(name);
    b->setMinimumHeight(40);
    connect(b, &QPushButton::clicked, this, click);
    left->addWidget(b);
  };
  button(sBitBtn2, "sBitBtn2", &TfrmWelcome::sBitBtn2Click);
  button(sBitBtn1, "sBitBtn1", &TfrmWelcome::sBitBtn1Click);
  button(sBitBtn3, "sBitBtn3", &TfrmWelcome::sBitBtn3Click);
  left->addStretch(1);
  LanguageLabel = new QLabel("Language:", this);
  LanguageLabel->setObjectName("sLabel18");
  left->addWidget(LanguageLabel);
  cbLanguage = new QComboBox(this);
  cbLanguage->setObjectName("cbLanguage");
  left->addWidget(cbLanguage);
  ThemeLabel = new QLabel("Themes:", this);
  ThemeLabel->setObjectName("sLabel19");
  left->addWidget(ThemeLabel);
  swgl = new QComboBox(this);
  swgl->setObjectName("swgl");
  left->addWidget(swgl);
  sCheckauto1 = new QCheckBox(this);
  sCheckauto1->setObjectName("sCheckauto1");
  connect(sCheckauto1, &QCheckBox::clicked, this, &TfrmWelcome::sCheckAuto1Click);
  left->addWidget(sCheckauto1);
  auto* leftPanel = new QWidget(this);
  leftPanel->setObjectName("pnlWelcomeLeft");
  leftPanel->setFixedWidth(220);
  leftPanel->setLayout(left);
  left->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(leftPanel, 0, 0, 2, 1);
}

void TfrmWelcome::BuildRecentColumn(QGridLayout* grid) {
  // The right: the heading over the recent projects' pictures, the emblem below.
  sRecent1 = new QLabel(this);
  sRecent1->setObjectName("sRecent1");
  QFont heading = sRecent1->font();
  heading.setBold(true);
  heading.setPointSizeF(heading.pointSizeF() * 1.3);
  sRecent1->setFont(heading);
  grid->addWidget(sRecent1, 0, 1);
  ImageEnMView1 = new TThumbnailView(this);
  ImageEnMView1->setObjectName("ImageEnMView1");
  ImageEnMView1->SetThumbnailSize(175, 120);
  ImageEnMView1->SetSpacing(8);
  ImageEnMView1->SetSelectionWidth(3);
  ImageEnMView1->SetMultiSelect(false);
  ImageEnMView1->setFrameShape(QFrame::NoFrame);
  ImageEnMView1->viewport()->installEventFilter(this);
  connect(ImageEnMView1, &TThumbnailView::ItemActivated, this, &TfrmWelcome::ImageEnMView1ImageSelect);
  grid->addWidget(ImageEnMView1, 1, 1);
  Image2 = new QLabel(this);
  Image2->setObjectName("Image2");
  Image2->setPixmap(WelcomeEmblem(36));
  Image2->setCursor(Qt::PointingHandCursor);
  Image2->installEventFilter(this);
  grid->addWidget(Image2, 2, 1, Qt::AlignRight);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
}

TfrmWelcome::~TfrmWelcome() = default;

void TfrmWelcome::FormCreate() {
  FMain.Window().setEnabled(true);
  for (int i = 0; i < FMain.cbLanguage()->count(); ++i) cbLanguage->addItem(FMain.cbLanguage()->itemText(i));
  for (int i = 0; i < FMain.swgl()->count(); ++i) swgl->addItem(FMain.swgl()->itemText(i));
  connect(cbLanguage, &QComboBox::currentIndexChanged, this, &TfrmWelcome::cbLanguageChange);
  connect(swgl, &QComboBox::currentIndexChanged, this, &TfrmWelcome::swglChange);
  // A skin that is not in the skins folder (a setting from elsewhere, a skin removed)
  // gives way to the tenth of the list, where there is one.
  if (FMain.swgl()->findText(FMain.Shell.SkinManager().SkinName()) < 0 && FMain.swgl()->count() > 9) {
    FMain.swgl()->setCurrentIndex(9);  // its change handler runs the theme change
    FMain.Shell.SkinManager().Active = true;
  }
}

void TfrmWelcome::Execute() {
  FormShow();
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  show();
  raise();
  activateWindow();
}

void TfrmWelcome::FormShow() {
  {
    const QSignalBlocker quiet1(cbLanguage), quiet2(swgl);
    cbLanguage->setCurrentIndex(FMain.cbLanguage()->currentIndex());
    swgl->setCurrentIndex(FMain.swgl()->currentIndex());
  }
  FOpen = true;
  SkinPaint();
  FMain.Window().setEnabled(false);
  Recaption();
  FillRecent();
}

void TfrmWelcome::Recaption() {
  FMain.LanguageManager.Translate(this, "frmWelcome");
  FMain.LanguageManager.Translate(frmUpdate, "frmUpdate");
  setWindowTitle(TextOr(FMain.Shell.Action("acFileNew")->toolTip(), "Create new document"));
  sBitBtn2->setText(TextOr(FMain.Shell.Action("acFileOpen")->toolTip(), "Open a document"));
  sBitBtn1->setText(TextOr(FMain.Constant("strDesignWizard"), "Design wizard"));
  sBitBtn3->setText(TextOr(FMain.Constant("strBackToEditor"), "Back to the editor"));
  sRecent1->setText(TextOr(FMain.Constant("strRecent"), "Recent projects"));
  sCheckauto1->setText(frmUpdate->sCheckauto1->text());
  sCheckauto1->setChecked(FMain.Settings().AutoUpdate);
}

void TfrmWelcome::FillRecent() {
  ImageEnMView1->LockPaint();
  ImageEnMView1->Clear();
  RecentFiles.clear();
  // The projects that are gone leave the list and the menu for good.
  THistoryList& list = FMain.Shell.HistoryFiles().List();
  try {
    if (list.RemoveMissingFiles() > 0) FMain.Shell.HistoryFiles().RebuildMenu();
  } catch (const std::exception&) {
    // A history that cannot be written keeps them stored; the menu leaves them out anyway.
  }
  int shown = 0;
  for (const THistoryList::TEntry& entry : list.MenuEntries()) {
    if (shown++ == RecentCount) break;
    const QString file = QString::fromStdString(entry.FileName);
    const QString caption = QFileInfo(file).completeBaseName();
    // The project's own preview first: a picture beside it may be stale, or the
    // user's own, and stands for the project only when it has no preview.
    const QString besides = file.left(file.size() - QFileInfo(file).suffix().size()) + "jpg";
    if (const std::unique_ptr<TBitmap32> preview = ReadProjectPreview(file.toStdString()))
      ImageEnMView1->AppendImage(PictureToQImage(*preview), {}, caption, file);
    else if (!QFileInfo(file).suffix().isEmpty() && QFileInfo(besides).isFile())
      ImageEnMView1->AppendFile(besides, {}, caption, file);
    else
      ImageEnMView1->AppendFile(FMain.Index.NoImageFileName(), {}, caption, file);
    RecentFiles << file;
  }
  ImageEnMView1->UnlockPaint();
}

void TfrmWelcome::SkinPaint() {
  FMain.SkinPaint();  // which hands this dialog's view its colours too
  sCheckauto1->setChecked(FMain.Settings().AutoUpdate);
  Timer1->start();
}

void TfrmWelcome::ApplySkinColours() {
  TThumbnailColors colors = TThumbnailColors::FromSkin(FMain.FSkinBackgroundColor, FMain.FSkinFontColor);
  colors.Background = colors.Tile = FMain.FSkinBackgroundColor;
  colors.TileBorder = FMain.FSkinFontColor;
  colors.Selection = QColor(0xA6, 0xCA, 0xF0);  // sky blue
  ImageEnMView1->SetSkinColors(colors);
}

void TfrmWelcome::Timer1Timer() {
  Timer1->stop();
  FMain.CheckForUpdate();
}

void TfrmWelcome::FormCloseQuery() {
  if (!FOpen) return;
  FOpen = false;
  Timer1->stop();
  hide();
  for (const char* name : {"ImageEnMView1", "ImageEnMView2"})
    if (auto* view = FMain.Window().findChild<TThumbnailView*>(name)) view->viewport()->update();
  FMain.Window().setEnabled(true);
}

void TfrmWelcome::closeEvent(QCloseEvent* event) {
  FormCloseQuery();
  QDialog::closeEvent(event);
}

void TfrmWelcome::reject() {
  FormCloseQuery();
  QDialog::reject();
}

void TfrmWelcome::CloseThen(const std::function<void()>& after) {
  hide();
  close();
  if (after) after();
}

void TfrmWelcome::sBitBtn1Click() {
  CloseThen([this] { FMain.Wizard.RunDesignWizard(); });
}

void TfrmWelcome::sBitBtn2Click() {
  CloseThen([this] { FMain.Shell.Action("acFileOpen")->trigger(); });
}

void TfrmWelcome::sBitBtn3Click() { CloseThen({}); }

void TfrmWelcome::ImageEnMView1ImageSelect(int index) {
  if (index < 0 || index >= RecentFiles.size() || !FOpen) return;
  hide();
  WaitProcessing(250);
  close();
  // The File menu's entry of that place, so that the project opens as the menu opens it.
  const QList<QAction*> items = FMain.Shell.HistoryFiles().ParentMenu()->actions();
  if (QAction* entry = items.value(FMain.Shell.HistoryFiles().Position() + index)) {
    if (FMain.Shell.HistoryFiles().FItems.value(index) == RecentFiles[index]) entry->trigger();
  }
}

void TfrmWelcome::cbLanguageChange() {
  const int index = cbLanguage->currentIndex();
  if (index != FMain.cbLanguage()->currentIndex()) FMain.cbLanguage()->setCurrentIndex(index);
  Recaption();
}

void TfrmWelcome::swglChange() {
  const int index = swgl->currentIndex();
  const bool wasOff = !FMain.Shell.SkinManager().Active;
  FMain.Shell.SkinManager().Active = true;
  // The main window's change handler runs the theme change.
  if (index != FMain.swgl()->currentIndex()) FMain.swgl()->setCurrentIndex(index);
  else if (wasOff) FMain.Shell.RefreshSkin();
}

void TfrmWelcome::sCheckAuto1Click() { FMain.Settings().AutoUpdate = sCheckauto1->isChecked(); }

void TfrmWelcome::Image2Click() {
  // Only a web address leaves the program, whatever the language file holds.
  OpenWebAddress(FMain.Constant("officialsite"));
}

bool TfrmWelcome::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      if (watched == Image2 || watched == Image3) {
        Image2Click();
      } else if (watched == ImageEnMView1->viewport()) {
        const int index = ImageEnMView1->ItemAt(mouse->position().toPoint());
        // After the view has taken the click: the selection frame shows meanwhile.
        if (index >= 0) QTimer::singleShot(0, this, [this, index] { ImageEnMView1ImageSelect(index); });
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace orv
