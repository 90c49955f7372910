// The start screen: opening a project, the design wizard or the editor, the recent
// projects as pictures, the interface language, the theme and the automatic update
// check. It shows over the disabled main window, at the start without arguments and
// after New, and starts the update check once it has been painted.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;

namespace orv {

class TWelcomeController;
class TfrmUpdate;
class TThumbnailView;

// The program's emblem, drawn here, size pixels high.
QPixmap WelcomeEmblem(int size);

class TfrmWelcome : public QDialog {
  Q_OBJECT
public:
  static constexpr int FormHeight = 458;
  static constexpr int FormWidth = 1010;
  static constexpr int RecentCount = 8;  // later recent projects get no picture

  explicit TfrmWelcome(TWelcomeController& main);
  ~TfrmWelcome() override;

  QLabel *Image3 = nullptr, *Image2 = nullptr, *sRecent1 = nullptr, *LanguageLabel = nullptr, *ThemeLabel = nullptr;
  QPushButton *sBitBtn1 = nullptr, *sBitBtn2 = nullptr, *sBitBtn3 = nullptr;
  TThumbnailView* ImageEnMView1 = nullptr;
  QComboBox *cbLanguage = nullptr, *swgl = nullptr;
  QCheckBox* sCheckauto1 = nullptr;
  QTimer* Timer1 = nullptr;
  // Made with the dialog, shown by the update check.
  TfrmUpdate* frmUpdate = nullptr;
  // The projects behind the thumbnails, in their order.
  QStringList RecentFiles;

  // Before each showing: the lists' choices, the skin's colours, the captions, the
  // recent projects. Then shown, on top and centred.
  void Execute();
  void FormShow();
  // The skin's window and font colours sampled and handed to this dialog's and the
  // main window's views and rulers; starts Timer1.
  void SkinPaint();
  // The view's colours from the main window's sampled skin colours.
  void ApplySkinColours();
  // The captions from the language, the main window's commands and the update dialog.
  void Recaption();
  // Thumbnail index runs the File menu's recent entry index, after the dialog has gone.
  void ImageEnMView1ImageSelect(int index);
  void sBitBtn1Click();
  void sBitBtn2Click();
  void sBitBtn3Click();
  void cbLanguageChange();
  void swglChange();
  void sCheckAuto1Click();
  void Timer1Timer();
  void Image2Click();

protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The constructor's parts: the ways on, language, theme and the box at the left; the
  // recent projects at the right.
  void BuildLeftColumn(QGridLayout* grid);
  void BuildRecentColumn(QGridLayout* grid);
  void FormCreate();
  // Timer1 off, the dialog hidden, the main window's views repainted and the window
  // enabled again; nothing when it already ran for this showing.
  void FormCloseQuery();
  void FillRecent();
  // Hides and closes, then runs what a button chose.
  void CloseThen(const std::function<void()>& after);

  TWelcomeController& FMain;
  bool FOpen = false;
};

}  // namespace orv
