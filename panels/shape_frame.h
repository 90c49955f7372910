// The frame of a shape of any kind on the Shape tab: left, top, width and height in the
// display unit, the rotation angle and the master alpha of the selected shapes. Every
// shape kind's own frame derives from it, so these controls are in all of them.
#pragma once

#include <optional>

#include "panels/frame_base.h"

class QGroupBox;
class QLabel;
class QSlider;

namespace orv {

class NumField;
class TFormRows;
class TdtpShape;

class TfrShape : public TfrBase {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrShape";

  explicit TfrShape(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrShape() override;
  const char* FrameClassName() const override { return ClassName; }

  // The apply handlers, each its edit's change and exit handler.
  void edLeftExit();
  void edTopExit();
  void edWidthExit();
  void edHeightExit();
  void edAngleExit();
  void trbAlphaChange();
  // The arrows of the five edits: the step of the clicked edit, then its apply handler.
  void StepUp(QObject* sender);
  void StepDown(QObject* sender);
  bool Typing() const { return FTyping; }

  QLabel* AlphaLabel = nullptr;
  QSlider* trbAlpha = nullptr;
  QLabel* lbAlpha = nullptr;
  QGroupBox* sGroupBox1 = nullptr;
  QLabel *AngleLabel = nullptr, *LeftLabel = nullptr, *TopLabel = nullptr, *WidthLabel = nullptr, *HeightLabel = nullptr;
  NumField *edleft = nullptr, *edTop = nullptr, *edWidth = nullptr, *edHeight = nullptr, *edAngle = nullptr;
  QFrame* sBevel1 = nullptr;

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frshape"; }

  // The typing flag of the five edits: typed digits wait for Enter, Up or Down.
  bool FTyping = false;

private:
  // The constructor's parts: the master alpha, the place and size box, their bindings.
  void BuildAlphaRow(const TFormRows& rows);
  void BuildPlaceBox(const TFormRows& rows);
  void BindPlace();
  enum TLength { lnLeft, lnTop, lnWidth, lnHeight };
  NumField* LengthEdit(TLength which) const;
  // The millimetres of a length entry; none for one out of range.
  std::optional<float> EntryMillimetres(TLength which) const;
  // The angle entry, a whole turn shown as none; none out of range.
  std::optional<float> EntryAngle() const;
  void ApplyLength(TLength which);
  // The key rule: Up, Down and Enter end typing and apply; any other key starts it.
  void EditKeyDown(NumField* edit, int key);
  // Leaving a field with typed digits applies nothing and shows the shapes' values again.
  void EditExit(NumField* edit);
  void Apply(NumField* edit);
  void Step(QObject* sender, int direction);
  double Shown(float millimetres) const;  // a length as the edits show it

  int FUnitSubscription = 0;
};

}  // namespace orv
