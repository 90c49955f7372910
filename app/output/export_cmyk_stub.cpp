// Stands in for the CMYK export until its unit is part of the program: weak, so that
// the real one replaces it.
namespace orv {

class TfrmMain;

__attribute__((weak)) void ShowExportCMYK(TfrmMain&) {}

}  // namespace orv
