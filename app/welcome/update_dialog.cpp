/*
 * Builds the yes or no question about a newer version and ties its box to the automatic check
 * setting. The welcome controller calls FormShow, then exec, and opens the download page only when
 * the result is Accepted. The widgets are made once, so whatever can change between showings is
 * read again in FormShow.
 */
#include "app/welcome/update_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/welcome/welcome_controller.h"
#include "app/welcome/welcome_dialog.h"

namespace orv {

TfrmUpdate::TfrmUpdate(TWelcomeController& main, QWidget* parent) : QDialog(parent), FMain(main) {
  setObjectName("frmUpdate");
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
  auto* lines = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setPixmap(WelcomeEmblem(64));
  top->addWidget(Image1, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  // The forms' own texts, English as the program starts without a language; every
  // language gives its own.
  sLabel1 = new QLabel("A new version of Orvelle is available for download.", this);
  sLabel1->setObjectName("sLabel1");
  sLabel2 = new QLabel("Do you want to visit the home page to download it?", this);
  sLabel2->setObjectName("sLabel2");
  texts->addWidget(sLabel1);
  texts->addSpacing(sLabel1->fontMetrics().height());  // the empty line between them
  texts->addWidget(sLabel2);
  top->addLayout(texts, 1);
  lines->addLayout(top);
  sCheckauto1 = new QCheckBox("Check for updates automatically", this);
  sCheckauto1->setObjectName("sCheckauto1");
  // clicked comes from the user's action and not from setChecked, so filling the box in FormShow
  // does not write the setting.
  connect(sCheckauto1, &QCheckBox::clicked, this, &TfrmUpdate::sCheckAuto1Click);
  lines->addWidget(sCheckauto1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  sButton1 = new QPushButton("Yes", this);
  sButton1->setObjectName("sButton1");
  sButton2 = new QPushButton("No", this);
  sButton2->setObjectName("sButton2");
  sButton1->setDefault(true);
  connect(sButton1, &QPushButton::clicked, this, &QDialog::accept);
  connect(sButton2, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(sButton1);
  buttons->addWidget(sButton2);
  lines->addLayout(buttons);
}

void TfrmUpdate::FormShow() {
  // Without a Help menu there is no such action and the title stays as it was. The '&' marks a
  // menu shortcut and would show in a title; text() gives a copy, so the menu keeps its own.
  if (FMain.mniCheckUpdate) setWindowTitle(FMain.mniCheckUpdate->text().remove('&'));
  sCheckauto1->setChecked(FMain.Settings().AutoUpdate);
  adjustSize();
}

// Stored at the click, so the choice holds even when the question is then answered with No.
void TfrmUpdate::sCheckAuto1Click() { FMain.Settings().AutoUpdate = sCheckauto1->isChecked(); }

}  // namespace orv
