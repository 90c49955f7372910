// The small window that long document operations (load, save, page output) report
// their progress in: a line of text over a gauge, borderless, above the main window.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace orv {

class TfrmProgress : public QWidget {
  Q_OBJECT
public:
  static constexpr int FormWidth = 421, FormHeight = 52;

  explicit TfrmProgress(QWidget* parent = nullptr);

  QLabel* sLabel1 = nullptr;
  QProgressBar* sg12 = nullptr;  // 0 .. Maximum, shown with a "%" after the number

  // Shown centred on the screen and painted at once, since the operation that shows it
  // keeps the event loop waiting.
  void ShowNow();
};

}  // namespace orv
