// The frames of the texts laid along a path: the plain and projective ones edit the
// text and take symbols at once; the curved text adds its curve and perspective, the
// wavy text the length, amplitude and shift of its two waves.
#pragma once

#include <array>
#include <optional>

#include "panels/frames/text_base_frame.h"

class QCheckBox;
class QLineEdit;
class QSlider;

namespace orv {

class TWaveTransform;
class TdtpWavyText;

class TfrPolygonText : public TfrTextBaseShape {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrPolygonText";

  explicit TfrPolygonText(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrPolygonText() override;
  const char* FrameClassName() const override { return ClassName; }

  void edTextChange();  // every change of the edit reaches the shapes
  void edTextEnter();
  void edTextExit();
  void mxSymbolDlg1InsertSymbol(QChar c);

  QLineEdit* edText = nullptr;

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frpolygontext"; }
  void InsertSymbol(QChar c) override { mxSymbolDlg1InsertSymbol(c); }
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The title, from the add command of the kind.
  virtual QString TitleAction() const { return "acShapeAddPolygonText"; }
};

class TfrCurvedText : public TfrPolygonText {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrCurvedText";

  explicit TfrCurvedText(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrCurvedText() override;
  const char* FrameClassName() const override { return ClassName; }

  void sTrackBar1Change();
  void sDecimalSpinEdit11Change();
  void chbPerspectiveClick();
  bool CurveTyping() const { return FCurveTyping; }

  QGroupBox* sGroupBox4 = nullptr;
  QLabel* Label13 = nullptr;
  QSlider* sTrackBar1 = nullptr;
  NumField* sDecimalSpinEdit11 = nullptr;
  QCheckBox* chbPerspective = nullptr;

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frcurvedtext"; }

private:
  // The typing flag of the angle's spin edit.
  bool FCurveTyping = false;
};

// The arrows beside one wave edit: a click steps the edit's value by 1 inside 0 to 100,
// the release of the button hands it on.
class TUpDown : public QWidget {
  Q_OBJECT
public:
  explicit TUpDown(QWidget* parent = nullptr);
  QToolButton* Up = nullptr;
  QToolButton* Down = nullptr;

signals:
  void stepped(int direction);
  void released();
};

class TfrWavyText : public TfrPolygonText {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrWavyText";

  // The six edits in the order of their table: length, amplitude and shift of X, then of Y.
  enum TWaveEdit { weXLen, weXAmp, weXOfs, weYLen, weYAmp, weYOfs };

  explicit TfrWavyText(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrWavyText() override;
  const char* FrameClassName() const override { return ClassName; }

  // Applies the edit's number when the user changed it (typed and left, or stepped and
  // released); text that is no number changes nothing.
  void ApplyWave(TWaveEdit which);

  QGroupBox* sGroupBox4 = nullptr;
  QLineEdit *edXLen = nullptr, *edXAmp = nullptr, *edXOfs = nullptr, *edYLen = nullptr, *edYAmp = nullptr,
            *edYOfs = nullptr;
  TUpDown *sUpDown3 = nullptr, *sUpDown4 = nullptr, *sUpDown7 = nullptr, *sUpDown5 = nullptr, *sUpDown6 = nullptr,
          *sUpDown8 = nullptr;

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frwavytext"; }
  QString TitleAction() const override { return "acShapeAddWavyText"; }
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QLineEdit* Edit(TWaveEdit which) const;
  // The number an edit holds, in the user's number format; none for text that is none.
  std::optional<float> WaveEntry(TWaveEdit which) const;
  TUpDown* UpDownOf(TWaveEdit which) const;
  void Step(TWaveEdit which, int direction);

  std::array<bool, 6> FChanged{};  // the user changed the edit since it was filled
};

}  // namespace orv
