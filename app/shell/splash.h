// The splash window, which is the About box too: its height says which. As the splash
// its bar fills by 4 every 100 ms and it closes at 100, about 2.6 seconds.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace orv {

class TfrmSplash : public QDialog {
  Q_OBJECT
public:
  static constexpr int SplashHeight = 176, AboutHeight = 397, FormWidth = 419, AboutPictureHeight = 115;

  explicit TfrmSplash(QWidget* parent = nullptr);

  QLabel* Image1 = nullptr;
  QProgressBar* pgb1 = nullptr;
  QLabel* stranslated1 = nullptr;
  QLabel* sLabelFX1 = nullptr;
  QPushButton* OK = nullptr;
  QTimer* Timer1 = nullptr;

  void FormShow();
  void Timer1Timer();

protected:
  void LayOutAbout();
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
};

// Creates the window, gives it the height, shows it modally and frees it.
void ShowSplash(int height);

}  // namespace orv
