// The common frame of the text shapes: font, size, styles, alignment, font colour,
// outline, character spacing, the presets of the document's text styles and the symbol
// dialog. The one-line text, the memo and the path texts build their frames on it.
#pragma once

#include <memory>
#include <vector>

#include "panels/frames/text_presets.h"
#include "panels/io/recent_fonts.h"
#include "panels/shape_frame.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace orv {

class NumField;
class TdtpTextBaseShape;
class TsColorPanel;
class TsColorSelectEx;
class TSymbolDialog;
class TFormRows;
struct TFieldSpec;

class TfrTextBaseShape : public TfrShape {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrTextBaseShape";

  explicit TfrTextBaseShape(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrTextBaseShape() override;  // saves the recent fonts
  const char* FrameClassName() const override { return ClassName; }

  // The apply handlers.
  void cbbFontNameChange();
  void edFontHeightPtsChange();
  void StyleClick(QToolButton* button);      // bold, italic, underline, strikeout
  void sBitcenterClick(QToolButton* button);  // any of the three alignment buttons
  void sColorPanel1Change();
  void sBitoutlineClick();
  void soutlinecolorChange();
  void soutlinewidthChange();
  void sSpinEdit1Change();
  // The presets: gathered from every page when the menu opens, applied by index.
  void BuildPresetMenu();
  void ApplyPreset(int index);
  const std::vector<TTextPreset>& Presets() const { return FPresets; }
  // The symbol dialog in the font of shape 0, or the default text font with none.
  void symbolbuttonClick();

  // The font box's text: a single blank while the bound texts' fonts differ.
  QString FontBoxText() const;
  const TRecentFonts& RecentFonts() const { return FRecentFonts; }
  bool TextTyping() const { return FTextTyping; }

  QLabel* FontLabel = nullptr;
  QComboBox* cbbFontName = nullptr;
  NumField* edFontHeightPts = nullptr;
  QToolButton *sBitBold = nullptr, *sBitItal = nullptr, *sBitUnder = nullptr, *sBitstrike = nullptr;
  QToolButton *sBitleft = nullptr, *sBitcenter = nullptr, *sBitright = nullptr;
  TsColorPanel* sColorPanel1 = nullptr;
  QGroupBox* OutlineBox = nullptr;
  QToolButton* sBitoutline = nullptr;
  TsColorSelectEx* soutlinecolor = nullptr;
  NumField* soutlinewidth = nullptr;
  QLabel *OutlineColorLabel = nullptr, *OutlineWidthLabel = nullptr;
  QGroupBox* SpacingBox = nullptr;
  QLabel* SpacingLabel = nullptr;
  NumField* SpacingField = nullptr;
  QToolButton* PresetButton = nullptr;
  QMenu* PresetMenu = nullptr;
  QToolButton* symbolbutton = nullptr;
  TSymbolDialog* mxSymbolDlg1 = nullptr;

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frtextbaseshape"; }
  // Translates the frame's own section; the text frames' sections never translate the
  // symbol button, and a frame may keep more of its controls out (the wave edits' numbers).
  void TranslateText(const QStringList& keepOut = {});
  // A frame's own controls go above the font controls.
  QVBoxLayout* OwnControls() const { return FOwnControls; }
  // The character of the dialog's code, for the frame that takes it.
  virtual void InsertSymbol(QChar) {}

  // Every live bound shape of class T, in the bound order.
  template <class T> std::vector<T*> Bound() const {
    std::vector<T*> shapes;
    for (TdtpShape* s : LiveShapes())
      if (auto* t = dynamic_cast<T*>(s)) shapes.push_back(t);
    return shapes;
  }
  // A control that edits every bound shape of class T through set.
  template <class T, class F> void BindEach(QObject* control, F set) {
    FBindings.Add({.Control = control,
                   .Concerns = &IsShape<T>,
                   .Apply = [set](TdtpShape& s) { set(static_cast<T&>(s)); }});
  }
  // The key rule of the frame's own spin edits (its own typing flag).
  void TextEditKeyDown(NumField* edit, int key);
  void TextEditExit(NumField* edit);
  void ApplyTextEdit(NumField* edit);

  // The typing flag of the size, outline width and spacing edits.
  bool FTextTyping = false;

private:
  // The constructor's parts, each a band of the frame.
  void BuildFontRows(const TFormRows& rows);
  void BuildOutlineRows(const TFormRows& rows);
  void BuildLastRow(const TFormRows& rows);
  void BindControls();
  void BindPresetMenu();
  // A spin edit whose changes, keys, leaving and arrows go through the text edit rule.
  NumField* TextField(const TFormRows& rows, const TFieldSpec& spec);
  void SelectFont(const QString& name);
  void FillFontBox();
  void SetStyleButtons(const TdtpTextBaseShape& shape);
  void SetAlignmentButtons(int alignment);
  void TextStep(NumField* edit, int direction);

  std::vector<TTextPreset> FPresets;
  TdtpTextBaseShape* FPreset = nullptr;  // the preset the menu's edit applies
  TRecentFonts FRecentFonts;
  std::string FRecentFontsFile;
  QStringList FFamilies;  // the installed families, once per frame
  QVBoxLayout* FOwnControls = nullptr;
};

}  // namespace orv
