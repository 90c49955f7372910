// The dialogs the program opens over its documents: the picture-open dialog and the
// crop dialog of the photo shapes (the whole picture with a band the user resizes and
// moves), and the save, folder, print and page-setup dialogs of the application. Their
// settings travel as plain records, so that the code that opens them is tested
// headless; the window system supplies them by installing a factory (without one, as
// in a headless run, no dialog opens).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/printer_setup.h"

namespace orv {

// One entry of a file dialog's type list: "Orvelle" with {"*.ort"} shows as
// "Orvelle (*.ort)".
struct TDialogFilter {
  std::string Caption;
  std::vector<std::string> Patterns;
};

class IPictureOpenDialog {
public:
  virtual ~IPictureOpenDialog() = default;
  // Modal; the chosen file, nothing when the user cancelled.
  virtual std::optional<std::string> Execute(const std::string& initialFolder) = 0;
  // Modal, several files chosen at once, in the order given; none when the user
  // cancelled. A dialog that picks one file at a time gives that one.
  virtual std::vector<std::string> ExecuteMultiple(const std::string& initialFolder) {
    std::optional<std::string> one = Execute(initialFolder);
    return one ? std::vector<std::string>{*one} : std::vector<std::string>{};
  }
  // The types offered, first the one shown; empty: every picture the program reads.
  std::vector<TDialogFilter> Filters;
};

class ICropDialog {
public:
  virtual ~ICropDialog() = default;

  virtual void SetCaption(const std::string& text) = 0;
  virtual void SetOkCaption(const std::string& text) = 0;
  virtual void SetReplaceCaption(const std::string& text) = 0;
  virtual void SetReplaceVisible(bool visible) = 0;
  // A copy of the whole picture, and the band's place on it in picture pixels (it may
  // reach outside the picture).
  virtual void SetImage(const TBitmap32& picture, const TFloatRect& location) = 0;
  // Where the band is now, in picture pixels.
  virtual TFloatRect Location() const = 0;
  // Modal; true when the user closed it with OK.
  virtual bool Execute() = 0;

  // Over the view's buffer after each paint: band is the band's place in buffer pixels.
  std::function<void(TBitmap32& buffer, const TFloatRect& band)> OnPaintOverlay;
  // While the band is resized or moved, in picture pixels: the handler may correct
  // the new place.
  std::function<void(const TFloatRect& oldLocation, TFloatRect& newLocation)> OnResizing;
  // "Replace Image" was clicked.
  std::function<void()> OnReplaceImage;
};

struct TSaveDialogOptions {
  std::string Caption;
  std::vector<TDialogFilter> Filters;
  int FilterIndex = 0;           // the type offered first, from 0
  // Added to a name typed without an extension ("ort" or ".ort") when the chosen
  // type's first pattern names no extension of its own ("*"); otherwise that
  // pattern's extension is added, so the name matches the type the user picked.
  std::string DefaultExtension;
  std::string Folder;            // where the dialog starts
  std::string FileName;          // the name proposed, without folder
  bool OverwritePrompt = true;   // ask before an existing file is chosen
};

struct TSaveDialogResult {
  std::string FileName;  // full path, extension added
  int FilterIndex = -1;  // the type chosen
};

class ISaveDialog {
public:
  virtual ~ISaveDialog() = default;
  // Modal; nothing when the user cancelled.
  virtual std::optional<TSaveDialogResult> Execute(const TSaveDialogOptions& options) = 0;
};

struct TFolderDialogOptions {
  std::string Caption;
  std::string Folder;                       // selected at the start when it exists
  std::vector<std::string> RecentFolders;   // offered for a quick pick, first to last
  std::string OkCaption, CancelCaption;     // empty: the toolkit's own texts
};

class IFolderDialog {
public:
  virtual ~IFolderDialog() = default;
  // Modal; the chosen folder (an existing one), nothing when cancelled.
  virtual std::optional<std::string> Execute(const TFolderDialogOptions& options) = 0;
};

// What the print dialog starts with and what the user confirmed.
struct TPrintDialogSettings {
  std::string Printer;   // empty: the system's default; with PrintToFile, the file entry
  int Copies = 1;
  bool Collate = true;
  int MinPage = 1, MaxPage = 1;   // the pages there are
  bool AllPages = true;           // else FromPage..ToPage
  int FromPage = 1, ToPage = 1;
  // Printing to a PDF file in place of a printer, and the file the user named for it.
  bool PrintToFile = false;
  std::string OutputFile;
  // The printer's settings the dialog starts from (none: its driver's defaults); on
  // return, those confirmed for the printer chosen, read back whole.
  std::optional<TPrinterModeRecord> Mode;
  // On return: whether the user saw the chosen printer's own driver choices (its
  // properties); when not, Mode's choices are still the ones the dialog started with.
  bool DriverChoicesShown = false;
};

class IPrintDialog {
public:
  virtual ~IPrintDialog() = default;
  // Modal; true when confirmed, settings then hold the choice (unchanged otherwise).
  virtual bool Execute(TPrintDialogSettings& settings) = 0;
};

// The driver's settings dialog of one printer: paper, orientation, two-sided printing,
// colour, and the driver's own choices. It prints nothing.
struct TPageSetupSettings {
  std::string Printer;        // the printer whose settings these are
  bool PrintToFile = false;   // the file entry's, in place of a printer
  TPrinterModeRecord Mode;    // its settings; on return those confirmed
  std::string Caption;        // the window's; empty: the toolkit's own
};

class IPageSetupDialog {
public:
  virtual ~IPageSetupDialog() = default;
  // Modal; true when confirmed, settings then hold the choice (unchanged otherwise).
  virtual bool Execute(TPageSetupSettings& settings) = 0;
};

class IPictureDialogs {
public:
  virtual ~IPictureDialogs() = default;
  // nullptr: no dialog can be shown.
  virtual std::unique_ptr<IPictureOpenDialog> CreatePictureOpenDialog() { return nullptr; }
  virtual std::unique_ptr<ICropDialog> CreateCropDialog() { return nullptr; }
  virtual std::unique_ptr<ISaveDialog> CreateSaveDialog() { return nullptr; }
  virtual std::unique_ptr<IFolderDialog> CreateFolderDialog() { return nullptr; }
  virtual std::unique_ptr<IPrintDialog> CreatePrintDialog() { return nullptr; }
  virtual std::unique_ptr<IPageSetupDialog> CreatePageSetupDialog() { return nullptr; }
};

// The extension a save dialog adds to name for the chosen type (see
// TSaveDialogOptions::DefaultExtension), with its dot; empty when name already has one
// or there is none to add.
std::string SaveDialogExtension(const TSaveDialogOptions& options, int filterIndex, const std::string& name);

// The installed factory, or one that makes no dialogs.
IPictureDialogs& PictureDialogs();
// Installs a factory (nullptr restores the default). The caller keeps ownership.
void SetPictureDialogs(IPictureDialogs* dialogs);

}  // namespace orv
