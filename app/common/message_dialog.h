// The program's message box: a dialog whose caption and button texts come from a table
// of 35 languages chosen by a row number (each language file names its row in the
// constant "warning"), laid out by fixed rules in dialog units of the message font.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

class QLabel;

namespace orv {

enum TMsgDlgType : uint8_t { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Button bits; a set of them is a TMsgDlgButtons.
enum : uint16_t {
  mbYes = 1 << 0, mbNo = 1 << 1, mbOK = 1 << 2, mbCancel = 1 << 3, mbAbort = 1 << 4, mbRetry = 1 << 5,
  mbIgnore = 1 << 6, mbAll = 1 << 7, mbNoToAll = 1 << 8, mbYesToAll = 1 << 9, mbHelp = 1 << 10, mbClose = 1 << 11,
};
using TMsgDlgButtons = uint16_t;

// Modal results.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
             mrAll = 12, mrNoToAll = 13, mrYesToAll = 14 };

constexpr int MessageLanguageCount = 35;

// One row of the table: four captions (warning, error, information, confirmation) and
// eleven button texts in bit order.
struct TMessageLanguage {
  std::array<const char*, 4> Captions;
  std::array<const char*, 11> Buttons;
};
// Row index; an index past the table is row 0, English.
const TMessageLanguage& MessageLanguage(int index);

class TMessageForm : public QDialog {
  Q_OBJECT
public:
  explicit TMessageForm(QWidget* parent = nullptr);
  int HelpContext = 0;
  int CancelResult = -1;   // the result of Esc; -1: Esc does nothing
  QWidget* Panel = nullptr;

protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
};

// Builds the dialog, not shown; the caller frees it.
TMessageForm* CreateMessageDialogLang(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int langIndex);
// Shows it modally at (x, y) (-1: centred on the screen) and returns the modal result.
int MessageDlgPosLang(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x, int y,
                      int langIndex);
int MessageDlgLang(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int langIndex);

}  // namespace orv
