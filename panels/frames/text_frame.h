// The frames of the raster texts: the one-line text with its automatic size, and the
// memo with its lines, word wrap, automatic size and line height.
#pragma once

#include "panels/frames/text_base_frame.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace orv {

class TfrTextShape : public TfrTextBaseShape {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrTextShape";

  explicit TfrTextShape(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrTextShape() override;
  const char* FrameClassName() const override { return ClassName; }

  // Leaving the edit applies its text, when the user changed it: an edit left blank for
  // texts that differ must not wipe them.
  void edTextExit();
  void chbAutoSizeClick();

  QLabel* Label11 = nullptr;
  QLineEdit* edText = nullptr;
  QCheckBox* chbAutoSize = nullptr;

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frtextshape"; }
  void InsertSymbol(QChar c) override;  // applied when the edit is left
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool FTextEdited = false;
};

class TfrMemoShape : public TfrTextBaseShape {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrMemoShape";

  explicit TfrMemoShape(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrMemoShape() override;
  const char* FrameClassName() const override { return ClassName; }

  void reTextChange();
  void reTextEnter();
  void reTextExit();
  void chbWordWrapClick();
  void chbAutoSizeClick();
  void sLineHeightEdit1Change();
  // The edit shows (LineHeight - 1) x 10; v gives v / 10 + 1, v at most 10.
  void ApplyLineHeight();

  QPlainTextEdit* reText = nullptr;
  QCheckBox* chbWordWrap = nullptr;
  QCheckBox* chbAutoSize = nullptr;
  NumField* sLineHeightEdit1 = nullptr;

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frmemoshape"; }
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool FLineHeightGuard = false;
};

// Both memo kinds, the raster one and the outline one, hold the memo's properties in
// their text base; nullptr for any other shape.
TdtpTextBaseShape* AsMemo(TdtpShape* shape);

}  // namespace orv
