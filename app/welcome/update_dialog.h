// The question after the update check found a newer version: whether to open the
// download page, with the box that switches the automatic check on or off.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace orv {

class TWelcomeController;

class TfrmUpdate : public QDialog {
  Q_OBJECT
public:
  TfrmUpdate(TWelcomeController& main, QWidget* parent);

  QLabel *Image1 = nullptr, *sLabel1 = nullptr, *sLabel2 = nullptr;
  QCheckBox* sCheckauto1 = nullptr;
  QPushButton *sButton1 = nullptr, *sButton2 = nullptr;  // Yes and No

  // The caption and the box from the settings, before each showing.
  void FormShow();
  void sCheckAuto1Click();

private:
  TWelcomeController& FMain;
};

}  // namespace orv
