// The image index's upkeep in a small progress dialog: Build walks the five library
// roots and indexes every picture below them; Compact/Rebuild drops the records of
// vanished folders and files, then checks, reindexes and compacts "images.adb". Both run
// inside the menu click with the main window disabled, and give it back enabled with
// the normal cursor on every way out, an error included. Build paints the dialog before
// its walk and lets the window run after every folder and every picture, so that the
// dialog repaints and Cancel stops the walk after the picture in hand.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QEventLoop;
class QLabel;
class QProgressBar;
class QPushButton;

namespace orv {

class TIndexController;

class TfrmDatabase : public QDialog {
  Q_OBJECT
public:
  explicit TfrmDatabase(TIndexController& main);

  QLabel* sLabel1 = nullptr;               // the stage
  QLabel* sLabel2 = nullptr;               // the file counter, "12 / 340"
  QProgressBar* sProgressBar1 = nullptr;
  QPushButton* sBitBtn1 = nullptr;         // hidden: Compact/Rebuild
  QPushButton* sBitBtn2 = nullptr;         // hidden: Build
  QPushButton* sBitBtn3 = nullptr;         // Cancel

  void sBitBtn1Click();  // Compact/Rebuild Image Index
  void sBitBtn2Click();  // Build Image Index
  void sBitBtn3Click();  // Cancel: closes when nothing runs, else stops the build
  // One picture of a build's walk: the bar and the counter advance.
  void AdvanceFile();
  // The first picture of a folder of a build's walk, for the closing line's count.
  void AdvanceFolder() { ++FFolders; }

  // The entries (files and folders) of every folder below folder, at every depth,
  // without those directly in it; a folder reached again through a link counts once.
  static int64_t CountSubfolderEntries(const std::string& folder);

  // Told after each change of the stage, the counter or the bar, so that a test sees
  // every step the user would.
  std::function<void()> OnProgress;

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void FormShow();
  // Shows the dialog and returns once the window system has had it painted, or after a
  // second when it never is (a server that keeps it hidden only delays the command).
  void ShowPainted();
  void SetStage(const QString& text);
  void Advance(int position);
  // The menu item's caption without its mnemonic.
  static QString CaptionOf(const class QAction* item);

  TIndexController& FMain;
  // The pictures handed to the index and the folders they lie in, in the running build.
  int64_t FPictures = 0, FFolders = 0;
  bool FPainted = false;
  QEventLoop* FPaintWait = nullptr;  // quit by the first paint while ShowPainted waits
};

}  // namespace orv
