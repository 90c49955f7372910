// The program's own colour chooser, run modally: a main palette from the ".pal" files in
// the "palettes" folder beside the program, the colour box, hue/saturation/brightness,
// red/green/blue and hexadecimal edits, a swatch of the chosen colour and the screen
// picker. TsColorDialogEx is what callers create and run; it makes a TsColorDialogFormEx
// for the run. Where StandardDlg is set, or the host has no skin, the toolkit's own
// colour dialog runs instead.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

#include "platform/ui/color.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orv {

class IPanelHost;
class NumField;
class TColorShape;
class THSVBoxEx;
class TsColorsPanel;

enum TColorDialogOption : uint32_t { cdFullOpen = 1, cdPreventFullOpen = 2, cdShowHelp = 4, cdSolidColor = 8, cdAnyColor = 16 };

class TsColorDialogFormEx;

// Whether a key's character may reach a hexadecimal colour edit: the digits of either
// case, and the controls copy (3), backspace (8), Enter (13), paste (22), Escape (27)
// and delete (127); keys without a character always do.
bool HexKeyAllowed(const QString& text);

// Widens a hexadecimal colour edit, in its place, until six digits of its font show
// whole inside its frame and padding; never narrower than least. Its width.
int FitHexEdit(QLineEdit& edit, int least);

class TsColorDialogEx {
public:
  // host: the program's folder, its language and skin; none: the program's own folder,
  // the built-in texts.
  explicit TsColorDialogEx(IPanelHost* host = nullptr, QWidget* parent = nullptr);
  virtual ~TsColorDialogEx() = default;

  TColor Color() const { return FColor; }
  void SetColor(TColor color) { FColor = color; }
  uint32_t Options() const { return FOptions; }
  void SetOptions(uint32_t options) { FOptions = options; }
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int context) { FHelpContext = context; }
  bool StandardDlg() const { return FStandardDlg; }
  void SetStandardDlg(bool standard) { FStandardDlg = standard; }

  // Modal; true on OK, with Color() the chosen colour.
  virtual bool Execute();

  // The form of the run under way, for its caller's OnShow; none between runs.
  TsColorDialogFormEx* Form() const { return FForm; }

  std::function<void()> OnShow;
  std::function<void()> OnClose;

  // The palette chosen last in any dialog, for the run; never stored.
  static QString RememberedPalette();
  static void SetRememberedPalette(const QString& name);

private:
  bool ExecuteStandard();

  IPanelHost* FHost;
  QPointer<QWidget> FParent;
  TColor FColor = clBlack;
  uint32_t FOptions = cdFullOpen;
  int FHelpContext = 0;
  bool FStandardDlg = false;
  TsColorDialogFormEx* FForm = nullptr;
};

class TsColorDialogFormEx : public QDialog {
  Q_OBJECT
public:
  TsColorDialogFormEx(const QString& programFolder, QWidget* parent = nullptr);

  // RRGGBB, upper case.
  static QString TColorToHex(TColor color);
  // The colour of six hexadecimal digits RRGGBB; any other text gives 0 (black).
  static TColor HexToTColor(const QString& text);
  static bool TryHexToTColor(const QString& text, TColor& color);

  // The colour the dialog shows (the swatch), and the one it starts from.
  TColor SelectedColor() const;
  void SetStartColor(TColor color);

  QComboBox* scpal = nullptr;
  TsColorsPanel* MainPal = nullptr;
  TColorShape* SelectedPanel = nullptr;
  QToolButton* PickerButton = nullptr;
  THSVBoxEx* ColorPanel = nullptr;
  NumField* sHEdit = nullptr;
  NumField* sSEdit = nullptr;
  NumField* sVEdit = nullptr;
  NumField* sREdit = nullptr;
  NumField* sGEdit = nullptr;
  NumField* sBEdit = nullptr;
  QLineEdit* sEditHex = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

  // Hands in: the run's component (for OnShow).
  std::function<void()> OnShown;

  // Reads the palette named by the combo box's text into the main palette.
  void scpalChange();

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  enum TSource { srcNone, srcHSB, srcRGB, srcHex };
  // The constructor's parts: the palettes, the picker and the swatch; the HSB, RGB and
  // hexadecimal fields; the dialog's buttons.
  void BuildPickers();
  void BuildValueFields();
  void BuildButtons();
  void FormCreate();
  void FormShow();
  void ShowColor(TColor color);
  void ChangeColor(TColor color, TSource source);
  void MainPalChange();
  void ColorPanelChange();
  void sHEditChange();
  void sREditChange();
  void sEditHexChange(const QString& text);
  void sSpeedButton1Click();

  QString FProgramFolder;
  TColor FStartColor = clBlack;
  bool FShown = false;
};

}  // namespace orv
