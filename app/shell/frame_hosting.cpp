// The property frame on the Shape tab: which frame a shape is edited with, and when the
// frame is made anew or only bound again.
#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/shell/frame_hosting.h"
#include "app/shell/settings_tab.h"
#include "app/shell/style_view.h"
#include "effects/effect_shape.h"
#include "panels/chain/effect_frame.h"
#include "panels/frame_base.h"
#include "panels/frame_registry.h"
#include "panels/shape_frame.h"
#include "platform/rtl/scope.h"
#include "shapes/bitmap_shape.h"
#include "shapes/crop_bitmap.h"
#include "shapes/line_shape.h"
#include "shapes/metafile_shape.h"
#include "shapes/outline_text.h"
#include "shapes/polygon_shape.h"
#include "shapes/projective_text.h"
#include "shapes/text_shape.h"

namespace orv {

namespace {

template <class T> bool Is(const TdtpShape* shape) { return dynamic_cast<const T*>(shape) != nullptr; }

// A kind's own frame once it exists; the plain shape frame until then.
std::string Registered(const char* frameClass) {
  return FrameClassRegistered(frameClass) ? frameClass : TfrShape::ClassName;
}

}  // namespace

TFrameHost::TFrameHost(IShellHost& shell, TStyleView& styles, TSettingsTab& settingsTab)
    : TController(shell, "FrameHost"), Styles(styles), SettingsTab(settingsTab) {}

TFrameHost::~TFrameHost() = default;

void TFrameHost::ReleaseFrames() {
  FShapeFrame.reset();
  FEffectFrame.reset();
}

std::string TFrameHost::ShapeFrameClass(const TdtpShape* shape) {
  if (!shape) return {};
  // Three text kinds answer at once; then each later match overrides an earlier one,
  // so the most special kind a shape is decides.
  if (Is<TdtpProjectiveText>(shape)) return Registered("TfrPolygonText");
  if (Is<TdtpCurvedText>(shape)) return Registered("TfrCurvedText");
  if (Is<TdtpWavyText>(shape)) return Registered("TfrWavyText");
  std::string frame = TfrShape::ClassName;
  const struct {
    bool Matches;
    const char* Frame;
  } steps[] = {
      {Is<TdtpTextShape>(shape), "TfrTextShape"},
      {Is<TdtpExposedMetafile>(shape), "TfrExposedMetafile"},
      {Is<TdtpBitmapShape>(shape), "TfrBitmapShape"},
      {Is<TdtpCropBitmap>(shape), "TfrBitmapShape"},
      {Is<TdtpPolygonShape>(shape), "TfrPolygonShape"},
      {Is<TdtpRoundRectShape>(shape), "TfrRoundRectShape"},
      {Is<TdtpLineShape>(shape), "TfrLineShape"},
      {Is<TdtpStarShape>(shape), "TfrStarShape"},
      {Is<TdtpTriangleShape>(shape), "TfrPolygonShape"},
      {Is<TdtpPolygonText>(shape), "TfrCurvedText"},
      {Is<TdtpMemoShape>(shape), "TfrMemoShape"},
      {Is<TdtpPolygonMemo>(shape), "TfrMemoShape"},
  };
  for (const auto& step : steps)
    if (step.Matches) frame = Registered(step.Frame);
  return frame;
}

void TFrameHost::UpdateFrames() {
  if (Shell.Destroying()) return;
  // The pages' thumbnails follow each change only while the Page tab shows them.
  Document.SetAutoPageUpdate(Shell.EditTabs().currentWidget() == EditTab("sTabSheet7"));
  // The settings controls are written below: their handlers keep still meanwhile, and
  // the flag drops however the frames' building ends.
  TRestore updating(FUpdatingFrames, true);
  BindShapeFrame();
  UpdateEffectFrame();
  RefreshFrameSettings();
}

void TFrameHost::RefreshFrameSettings() {
  SettingsTab.RefreshSettingsControls();
  if (QAction* acSnapToGrid = Shell.Action("acSnapToGrid")) acSnapToGrid->setChecked(Document.SnapToGrid());
}

void TFrameHost::BindShapeFrame() {
  QWidget* tsShape = EditTab("tsShape");
  TdtpShape* focused = Document.FocusedShape();
  FFocusedEffectShape = focused && focused->Selected() ? focused : nullptr;
  if (!FFocusedEffectShape) {
    FShapeFrame.reset();
    return;
  }
  const std::string frameClass = ShapeFrameClass(FFocusedEffectShape);
  if (!FShapeFrame || frameClass != FShapeFrame->FrameClassName()) {
    FShapeFrame.reset();
    FShapeFrame = CreateFrame(frameClass, Shell.PanelHost(), tsShape);
  }
  if (!FShapeFrame) return;
  FShapeFrame->BindDocument(&Document);
  if (!tsShape->layout()) {
    auto* fill = new QVBoxLayout(tsShape);
    fill->setContentsMargins(0, 0, 0, 0);
  }
  if (FShapeFrame->parentWidget() != tsShape) FShapeFrame->setParent(tsShape);
  if (tsShape->layout()->indexOf(FShapeFrame.get()) < 0) tsShape->layout()->addWidget(FShapeFrame.get());
  FShapeFrame->sPanel1->setProperty("skinSection", QString("WEBBUTTON"));
  FShapeFrame->show();
}

// ---- the Effect tab ------------------------------------------------------------------

std::string TFrameHost::EffectFrameClass(const TdtpShape* shape) {
  if (!shape) return {};
  return Is<TdtpEffectShape>(shape) ? TfrEffect::ClassName : TfrEffectBase::ClassName;
}

void TFrameHost::UpdateEffectFrame() {
  QWidget* tsEffect = EditTab("tsEffect");
  // The style view and the chain share the tab: the one hidden gives the other its room.
  if (Styles.FStyleView) Styles.FStyleView->setVisible(Styles.StyleViewShown());
  if (!FFocusedEffectShape) {
    FEffectFrame.reset();
    return;
  }
  const std::string frameClass = EffectFrameClass(FFocusedEffectShape);
  if (!FEffectFrame || frameClass != FEffectFrame->FrameClassName()) {
    FEffectFrame.reset();
    FEffectFrame = CreateFrame(frameClass, Shell.PanelHost(), tsEffect);
  }
  if (!FEffectFrame) return;
  // The effect the Efekty menu chose last is selected once.
  if (int& selected = Styles.FSelectedEffectIndex; selected != 1000 && FEffectFrame->slabefekt1) {
    FEffectFrame->slabefekt1->setText(QString::number(selected));
    selected = 1000;
  }
  // Bound again after every change, so that the chain's rows follow it; an editor of
  // the same class stays, so a drag on it survives the re-bind its own change causes.
  FEffectFrame->BindDocument(&Document);
  if (!tsEffect->layout()) {
    auto* fill = new QVBoxLayout(tsEffect);
    fill->setContentsMargins(0, 0, 0, 0);
  }
  if (FEffectFrame->parentWidget() != tsEffect) FEffectFrame->setParent(tsEffect);
  if (tsEffect->layout()->indexOf(FEffectFrame.get()) < 0) {
    if (auto* lines = qobject_cast<QVBoxLayout*>(tsEffect->layout())) lines->addWidget(FEffectFrame.get(), 1);
    else tsEffect->layout()->addWidget(FEffectFrame.get());
  }
  FEffectFrame->sPanel1->setProperty("skinSection", QString("WEBBUTTON"));
  // The style view shares the tab: the frame shows while the view is hidden.
  FEffectFrame->setVisible(!Styles.StyleViewShown());
}

}  // namespace orv
