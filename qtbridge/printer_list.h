// The printers the print preview offers: the system's, in its order, then one entry
// that prints to a PDF file, so that the list is never empty. Each is opened as a print
// target: a job with its device, and its settings as one record the printer settings
// file keeps. The program installs the system list; tests script printers of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/picture_dialogs.h"
#include "platform/ui/printer.h"
#include "platform/ui/printer_setup.h"
#include "platform/rtl/exception.h"

namespace orv {

// The name of the entry that prints to a PDF file, as Linux print dialogs offer it.
inline constexpr const char* PrintToFileName = "Print to File (PDF)";

// What the print system says of a queue before a job goes to it.
struct TPrintQueueState {
  bool Accepting = true;  // false: it refuses new jobs
  bool Paused = false;    // it takes jobs and holds them until it is resumed
  std::string Message;    // its own word on why (its state message); often empty
};

// A job the print system refused; the message is its reason.
ORV_DECLARE_EXCEPTION(EPrintRefused, Exception)

class IPrintTarget : public IPrinterSetupTarget {
public:
  virtual std::string Name() const = 0;
  // The entry that prints to a file: the print dialog then names the file.
  virtual bool IsFile() const = 0;
  virtual IPrinter& Job() = 0;
  IDevice& Device() { return Job().Device(); }
  // Back to the printer's own defaults, as a fresh printer of that name starts.
  virtual void ResetDeviceMode() = 0;
  virtual void SetPortrait(bool portrait) = 0;
  // The printer's settings as the dialogs start from them, and what they confirmed:
  // SetMode takes them whole (the printable area then is the driver's again). Its copies
  // go with each job to a printer; the file entry's are the caller's to write.
  virtual TPrinterModeRecord Mode() const = 0;
  virtual void SetMode(const TPrinterModeRecord& mode) = 0;
  // Where the file entry writes its next job.
  virtual void SetOutputFile(const std::string& fileName) = 0;
  // The queue as the print system sees it now; a file is always ready.
  virtual TPrintQueueState QueueState() const { return {}; }
  // The print system's id of the last job Job() handed it, 0 when it gave none. Job()'s
  // EndDoc raises EPrintRefused for a job it refused.
  virtual int LastJobId() const { return 0; }
};

class IPrinterList {
public:
  virtual ~IPrinterList() = default;
  // The system's printers, then PrintToFileName.
  virtual std::vector<std::string> Names() const = 0;
  // How many of Names() are the system's (all but the last).
  virtual int SystemCount() const = 0;
  // The system's default destination; the file entry when the system has none.
  virtual int DefaultIndex() const = 0;
  // nullptr for an index outside Names().
  virtual std::unique_ptr<IPrintTarget> Open(int index) = 0;
};

// The installed list, else the system's through Qt.
IPrinterList& PrinterList();
// Installs a list (nullptr restores the system's). The caller keeps ownership.
void SetPrinterList(IPrinterList* list);

// The file entry on its own, a PDF at 300 dpi: for lists that script the others.
std::unique_ptr<IPrintTarget> OpenPrintToFile();

}  // namespace orv
