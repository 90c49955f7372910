/*
 * Plays the user's part in dialogs: a factory registers itself as the dialog provider and hands
 * out dialog objects that keep a reference to it. Apart from the crop dialog, Execute first logs
 * its request in the factory and then takes the front answer of the matching queue, so answers are
 * used up in the order dialogs run, not the order they are created. The factory must therefore
 * outlive the dialogs it made. The crop dialog instead holds its own state and script.
 */
#include "tests/support/fake_dialogs.h"

namespace orv::test {

// Keeps only the size of the picture, so the dialog never refers to the bitmap after this call.
void TFakeCropDialog::SetImage(const TBitmap32& picture, const TFloatRect& location) {
  PictureWidth = picture.Width();
  PictureHeight = picture.Height();
  Band = location;
}

// Without a Script this is a cancel; calling an empty std::function would throw.
bool TFakeCropDialog::Execute() { return Script ? Script(*this) : false; }

void TFakeCropDialog::DragBandTo(const TFloatRect& location) {
  // The handler gets the old band and a working copy of the new one. Band takes what the copy
  // holds afterwards, so a handler that adjusts it decides the result.
  TFloatRect now = location;
  if (OnResizing) OnResizing(Band, now);
  Band = now;
}

namespace {

class TFakeOpenDialog : public IPictureOpenDialog {
public:
  explicit TFakeOpenDialog(TFakePictureDialogs& owner) : FOwner(owner) {}
  std::optional<std::string> Execute(const std::string& initialFolder) override {
    FOwner.OpenFolders.push_back(initialFolder);
    FOwner.OpenFilters.push_back(Filters);
    // Tested after the request is logged, so a cancelled dialog still leaves its folder and
    // filters behind.
    if (FOwner.Files.empty()) return std::nullopt;
    std::optional<std::string> answer = FOwner.Files.front();
    FOwner.Files.pop_front();
    return answer;
  }
  std::vector<std::string> ExecuteMultiple(const std::string& initialFolder) override {
    FOwner.OpenFolders.push_back(initialFolder);
    FOwner.OpenFilters.push_back(Filters);
    if (FOwner.FileLists.empty()) return {};
    std::vector<std::string> answer = std::move(FOwner.FileLists.front());
    FOwner.FileLists.pop_front();
    return answer;
  }

private:
  TFakePictureDialogs& FOwner;
};

// Takes the next scripted answer; nothing (a cancel) when the script ran out.
template <class T> std::optional<T> NextAnswer(std::deque<std::optional<T>>& answers) {
  if (answers.empty()) return std::nullopt;
  // A queued nullopt is removed like any other answer, so a cancel can stand between two
  // confirmations.
  std::optional<T> answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

class TFakeSaveDialog : public ISaveDialog {
public:
  explicit TFakeSaveDialog(TFakePictureDialogs& owner) : FOwner(owner) {}
  std::optional<TSaveDialogResult> Execute(const TSaveDialogOptions& options) override {
    FOwner.SaveRequests.push_back(options);
    std::optional<TSaveDialogResult> answer = NextAnswer(FOwner.SaveAnswers);
    if (!answer) return std::nullopt;
    // Settled before the extension is worked out, because that depends on the index.
    if (answer->FilterIndex < 0) answer->FilterIndex = options.FilterIndex;
    // "a.png" opened at "/tmp" or "/tmp/" becomes "/tmp/a.png"; "sub/a.png" already has a slash
    // and stays as it is.
    if (answer->FileName.find('/') == std::string::npos && !options.Folder.empty())
      answer->FileName = options.Folder + (options.Folder.back() == '/' ? "" : "/") + answer->FileName;
    answer->FileName += SaveDialogExtension(options, answer->FilterIndex, answer->FileName);
    return answer;
  }

private:
  TFakePictureDialogs& FOwner;
};

class TFakeFolderDialog : public IFolderDialog {
public:
  explicit TFakeFolderDialog(TFakePictureDialogs& owner) : FOwner(owner) {}
  std::optional<std::string> Execute(const TFolderDialogOptions& options) override {
    FOwner.FolderRequests.push_back(options);
    return NextAnswer(FOwner.FolderAnswers);
  }

private:
  TFakePictureDialogs& FOwner;
};

class TFakePrintDialog : public IPrintDialog {
public:
  explicit TFakePrintDialog(TFakePictureDialogs& owner) : FOwner(owner) {}
  bool Execute(TPrintDialogSettings& settings) override {
    FOwner.PrintRequests.push_back(settings);
    std::optional<TPrintDialogSettings> answer = NextAnswer(FOwner.PrintAnswers);
    // On a cancel the caller's settings stay untouched.
    if (!answer) return false;
    settings = *answer;
    return true;
  }

private:
  TFakePictureDialogs& FOwner;
};

class TFakePageSetupDialog : public IPageSetupDialog {
public:
  explicit TFakePageSetupDialog(TFakePictureDialogs& owner) : FOwner(owner) {}
  bool Execute(TPageSetupSettings& settings) override {
    FOwner.PageSetupRequests.push_back(settings);
    std::optional<TPageSetupSettings> answer = NextAnswer(FOwner.PageSetupAnswers);
    if (!answer) return false;
    settings = *answer;
    return true;
  }

private:
  TFakePictureDialogs& FOwner;
};

}  // namespace

TFakePictureDialogs::TFakePictureDialogs() { SetPictureDialogs(this); }
// Clears the registration instead of restoring an earlier one, so the lifetimes of two factories
// must not overlap.
TFakePictureDialogs::~TFakePictureDialogs() { SetPictureDialogs(nullptr); }

std::unique_ptr<IPictureOpenDialog> TFakePictureDialogs::CreatePictureOpenDialog() {
  return std::make_unique<TFakeOpenDialog>(*this);
}

std::unique_ptr<ICropDialog> TFakePictureDialogs::CreateCropDialog() {
  ++CropDialogsShown;
  auto dialog = std::make_unique<TFakeCropDialog>();
  // The script is copied here; changing CropScript later affects only dialogs created after that.
  dialog->Script = CropScript;
  return dialog;
}

std::unique_ptr<ISaveDialog> TFakePictureDialogs::CreateSaveDialog() { return std::make_unique<TFakeSaveDialog>(*this); }

std::unique_ptr<IFolderDialog> TFakePictureDialogs::CreateFolderDialog() {
  return std::make_unique<TFakeFolderDialog>(*this);
}

std::unique_ptr<IPrintDialog> TFakePictureDialogs::CreatePrintDialog() {
  return std::make_unique<TFakePrintDialog>(*this);
}

std::unique_ptr<IPageSetupDialog> TFakePictureDialogs::CreatePageSetupDialog() {
  return std::make_unique<TFakePageSetupDialog>(*this);
}

}  // namespace orv::test
