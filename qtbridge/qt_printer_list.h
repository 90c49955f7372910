// The system's printers through Qt, and the mapping between a QPrinter's settings and
// the settings record the printer settings file keeps.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/printer_setup.h"
#include "qtbridge/printer_list.h"

class QPrinter;
class QString;

namespace orv {

using TDriverChoices = std::vector<std::pair<std::string, std::string>>;

TPrinterModeRecord PrinterModeOf(const QPrinter& printer);
// The record's values set on printer as they stand (DecodePrinterMode has checked them);
// the caller then takes the driver's margins (UseDriverMargins).
void ApplyPrinterMode(QPrinter& printer, const TPrinterModeRecord& record);

// A printer as its driver starts it: the system's printer of that name, or for an empty
// name the entry that prints to a PDF file (at 300 dpi), in PDF mode with no printer name.
std::unique_ptr<QPrinter> NewPrinter(const QString& name);
// The printable area the driver reports, after every change of paper or orientation:
// margins of the driver's minimum, so that the page rectangle and its corner are the
// driver's and nothing of Qt's own.
void UseDriverMargins(QPrinter& printer);

// The driver's own choices Qt keeps on a printer of the print system and sends with each
// job (name, value), only those a settings record can hold; none for a PDF file.
TDriverChoices DriverChoicesOf(const QPrinter& printer);
void SetDriverChoices(QPrinter& printer, const TDriverChoices& choices);

// The resolution the print system says the printer prints at by default, 0 when it does
// not say.
int DefaultResolutionOf(const QString& printerName);

class TQtPrinterList : public IPrinterList {
public:
  std::vector<std::string> Names() const override;
  int SystemCount() const override;
  int DefaultIndex() const override;
  std::unique_ptr<IPrintTarget> Open(int index) override;
};

}  // namespace orv
