// The frame of a metafile clipart: the shape frame with the clipart's aspect lock. The
// clipart's pen and brush switches are kept in hidden controls that show its values.
#pragma once

#include "panels/shape_frame.h"

class QCheckBox;

namespace orv {

class TfrExposedMetafile : public TfrShape {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrExposedMetafile";

  explicit TfrExposedMetafile(IPanelHost& host, QWidget* parent = nullptr);
  const char* FrameClassName() const override { return ClassName; }

  void chbPreserveAspectClick();

  QCheckBox* chbPreserveAspect = nullptr;
  QCheckBox *chbOverridePen = nullptr, *chbOverrideBrush = nullptr;  // hidden, disabled

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frexposedmetafile"; }
};

}  // namespace orv
