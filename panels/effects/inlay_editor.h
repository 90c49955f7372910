// The effect editor made from a table: its sliders with their spin edits and value
// labels, check boxes and colour panel are rows of data naming the effect property
// each control edits, how a position converts to a value and back, and which of the
// shared conventions apply (merge, adjusting while held, apply on release). A spin
// edit always moves its slider, whose change applies the value, so a typed value is
// quantised to the slider's resolution.
// What is more than a property per control (the masks, the white balance's radios,
// the reflection's range) comes from a hook of the editor's table.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "effects/effect.h"
#include "effects/effect_properties.h"
#include "panels/effects/inlay.h"

class QCheckBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QSlider;
class QWidget;

namespace orv {

class InlayEditor;
class TsColorPanel;

enum TInlayFlag : unsigned {
  ifMerge = 1,         // MergeNextUndo on the effect before the setter
  ifAdj = 2,           // the owner shape adjusts while the slider is held
  ifRelease = 4,       // a drag applies once, on release; keys at once
  ifSpinShowsPos = 16, // the spin edit shows the slider's position, not the value
  ifSameRow = 32,      // the slider shares the row of the one before (a row in halves)
};

// A label of the form: its objectName (the language file's key) and its text.
struct TInlayText {
  const char* Name = nullptr;
  const char* Text = "";
};

struct TInlaySpin {
  const char* Name = nullptr;  // none: the slider has no spin edit
  double Min = 0, Max = 0, Increment = 1;
  int Decimals = 0;
  double Initial = 0;
};

struct TInlaySlider {
  const char* Name = nullptr;      // the slider's objectName
  const char* Property = nullptr;  // the effect property it edits, by its table name
  int32_t Min = 0, Max = 0, Line = 1, Page = 1, Ticks = 0, Initial = 0;
  unsigned Flags = 0;
  double (*ToValue)(int32_t pos) = nullptr;  // none: the value is the position
  int32_t (*ToPos)(double value) = nullptr;  // none: the value rounded, halves to even
  TInlayText Caption = {};                   // above the slider
  TInlayText LeftEnd = {}, RightEnd = {};    // at the slider's ends
  TInlayText ValueLabel = {};                // its Text is the printf format
  TInlaySpin Spin = {};
};

// A check box that sets a property to one value when ticked and another when not.
struct TInlayCheck {
  const char* Name = nullptr;
  const char* Text = "";
  const char* Property = nullptr;
  double Checked = 1, Unchecked = 0;
  bool Merge = false;
};

enum TInlayColourParts { cpWhole, cpButtonAndPicker, cpPickerOnly };

struct TInlayColour {
  const char* Property = nullptr;   // a colour property
  TInlayColourParts Parts = cpWhole;
  bool Pick = false;                // the screen pick runs with the effect switched off
  bool HueOnly = false;             // the effect reads the colour's low 24 bits only: shown as RGB
};

// What an editor adds beyond its table. The editor owns its hook.
class TInlayHook {
public:
  virtual ~TInlayHook() = default;
  // Adds controls, after the table's sliders and check boxes, before the colour panel.
  virtual void Build(InlayEditor& /*editor*/) {}
  // At every refresh, before the class test: whatever effect is bound, or none.
  virtual void BeforeClassTest(InlayEditor& /*editor*/) {}
  // At a refresh with an effect of the editor's class, after the table's controls.
  virtual void Refresh(InlayEditor& /*editor*/, TdtpEffect& /*effect*/) {}
};

struct TInlayTable {
  const char* ClassName = nullptr;  // the editor class, as the registry names it
  const char* Section = nullptr;    // its language section
  const char* Title = "";           // the title panel's caption
  TdtpEffectClass EffectClass = nullptr;  // the effects it edits, the registry's key
  std::span<const TInlaySlider> Sliders = {};
  std::span<const TInlayCheck> Checks = {};
  const TInlayColour* Colour = nullptr;
  std::unique_ptr<TInlayHook> (*MakeHook)() = nullptr;
};

class InlayEditor : public TfrInlay {
  Q_OBJECT
public:
  InlayEditor(IPanelHost& host, const TInlayTable& table, QWidget* parent = nullptr);
  ~InlayEditor() override;

  const char* InlayClassName() const override { return FTable.ClassName; }
  const TInlayTable& Table() const { return FTable; }

  // What a hook's controls edit, and how.
  void AddBinding(TEffectBinding binding) { FBindings.Add(std::move(binding)); }
  using TfrInlay::ApplyBinding;
  // Where a hook adds its controls, and their parent.
  QWidget* Inside() const;
  void AddRow(QWidget* control);

  // The controls of the table's rows, by row (a row without one gives nullptr).
  QSlider* Slider(int row) const { return FSliders[row].Slider; }
  QDoubleSpinBox* Spin(int row) const { return FSliders[row].Spin; }
  QLabel* ValueLabel(int row) const { return FSliders[row].Value; }
  QCheckBox* Check(int row) const { return FChecks[row]; }
  TsColorPanel* sColorPanel1 = nullptr;

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return FTable.Section; }

private:
  struct TSliderControls {
    QSlider* Slider = nullptr;
    QDoubleSpinBox* Spin = nullptr;
    QLabel* Value = nullptr;
  };

  void BuildSlider(int row, QWidget* inside, QHBoxLayout*& line);
  double SliderValue(int row, int32_t pos) const;
  int32_t SliderPos(int row, double value) const;
  double SpinOf(int row, double value, int32_t pos) const;
  void ShowValue(int row, double value, int32_t pos);
  void SliderChange(int row);
  void SliderMoved(int row, int32_t pos);
  void SpinChange(int row);

  const TInlayTable& FTable;
  std::vector<TSliderControls> FSliders;
  std::vector<QCheckBox*> FChecks;
  std::unique_ptr<TInlayHook> FHook;
  bool FSyncing = false;  // a spin edit is moving its slider
};

}  // namespace orv
