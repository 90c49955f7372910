// The system's printers through Qt, and the mapping between a QPrinter's settings and
// the settings record the printer settings file keeps.
#pragma once

#include "platform/ui/printer_setup.h"
#include "qtbridge/printer_list.h"

class QPrinter;

namespace orv {

TPrinterModeRecord PrinterModeOf(const QPrinter& printer);
// The record's values set on printer; the record is checked first, so a damaged one
// (EInvalidFile naming fileName) changes nothing.
void ApplyPrinterMode(QPrinter& printer, const TPrinterModeRecord& record);

class TQtPrinterList : public IPrinterList {
public:
  std::vector<std::string> Names() const override;
  int SystemCount() const override;
  int DefaultIndex() const override;
  std::unique_ptr<IPrintTarget> Open(int index) override;
};

}  // namespace orv
