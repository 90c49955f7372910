// Scripted stand-ins for the program's dialogs: the open, save, folder, print and
// page-setup dialogs answer from lists (a missing answer is a cancel) and record what
// they were given; the crop dialog records what it was given and runs the test's
// script in place of the user.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/picture_dialogs.h"

namespace orv::test {

class TFakeCropDialog : public ICropDialog {
public:
  void SetCaption(const std::string& text) override { Caption = text; }
  void SetOkCaption(const std::string& text) override { OkCaption = text; }
  void SetReplaceCaption(const std::string& text) override { ReplaceCaption = text; }
  void SetReplaceVisible(bool visible) override { ReplaceVisible = visible; }
  void SetImage(const TBitmap32& picture, const TFloatRect& location) override;
  TFloatRect Location() const override { return Band; }
  bool Execute() override;

  // A move or resize of the band as the view would report it: through OnResizing.
  void DragBandTo(const TFloatRect& location);

  std::string Caption, OkCaption, ReplaceCaption;
  bool ReplaceVisible = false;
  int32_t PictureWidth = 0, PictureHeight = 0;
  TFloatRect Band;
  // The user's part: what they do while the dialog is open; true closes it with OK.
  std::function<bool(TFakeCropDialog&)> Script;
};

// Installed for as long as it lives.
class TFakePictureDialogs : public IPictureDialogs {
public:
  TFakePictureDialogs();
  ~TFakePictureDialogs() override;

  std::unique_ptr<IPictureOpenDialog> CreatePictureOpenDialog() override;
  std::unique_ptr<ICropDialog> CreateCropDialog() override;
  std::unique_ptr<ISaveDialog> CreateSaveDialog() override;
  std::unique_ptr<IFolderDialog> CreateFolderDialog() override;
  std::unique_ptr<IPrintDialog> CreatePrintDialog() override;
  std::unique_ptr<IPageSetupDialog> CreatePageSetupDialog() override;

  // Answers of the open dialog in turn; cancelled once they run out.
  std::deque<std::optional<std::string>> Files;
  // Answers of the open dialog with multiple selection in turn; an empty list, or none
  // left, is a cancel. Its folders go to OpenFolders as well.
  std::deque<std::vector<std::string>> FileLists;
  std::vector<std::string> OpenFolders;
  std::vector<std::vector<TDialogFilter>> OpenFilters;  // what each open dialog offered
  int CropDialogsShown = 0;
  std::function<bool(TFakeCropDialog&)> CropScript = [](TFakeCropDialog&) { return true; };

  // Each dialog below answers its list in turn: a value confirms with it, nullopt
  // cancels, and so does an empty list. What each was opened with is kept in order.
  // A save answer given without a folder is taken in the folder the dialog was opened
  // at, and it gets the extension the real dialog would add; a FilterIndex of -1
  // keeps the type offered.
  std::deque<std::optional<TSaveDialogResult>> SaveAnswers;
  std::vector<TSaveDialogOptions> SaveRequests;
  std::deque<std::optional<std::string>> FolderAnswers;
  std::vector<TFolderDialogOptions> FolderRequests;
  std::deque<std::optional<TPrintDialogSettings>> PrintAnswers;
  std::vector<TPrintDialogSettings> PrintRequests;
  std::deque<std::optional<TPageSetupSettings>> PageSetupAnswers;
  std::vector<TPageSetupSettings> PageSetupRequests;
};

}  // namespace orv::test
