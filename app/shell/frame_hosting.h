// The property frames on the Shape and Effect tabs: which frame a shape is edited
// with, and when the frame is made anew or only bound again.
#pragma once

#include <memory>
#include <string>

#include "app/common/controller.h"

namespace orv {

class TdtpShape;
class TfrBase;
class TSettingsTab;
class TStyleView;

class TFrameHost : public TController {
  Q_OBJECT
public:
  // styles: the Effect tab's style view beside its frame; settingsTab: its controls
  // follow the bound shape.
  TFrameHost(IShellHost& shell, TStyleView& styles, TSettingsTab& settingsTab);
  ~TFrameHost() override;

  TStyleView& Styles;
  TSettingsTab& SettingsTab;

  // The class of the frame that edits a shape on the Shape tab (the plain shape frame
  // while a kind's own frame does not exist); empty for no shape.
  static std::string ShapeFrameClass(const TdtpShape* shape);
  // The class of the Effect tab's frame: the chain editor for a shape with an effect
  // chain, the mirror and flip frame for any other shape; empty for no shape.
  static std::string EffectFrameClass(const TdtpShape* shape);
  // The Shape and Effect tabs' frames for the focused shape, when it is selected: a new
  // frame when the class changes, else the same one bound again; none without such a shape.
  void UpdateFrames();
  // The steps of UpdateFrames: the Shape tab's frame, then the settings controls.
  void BindShapeFrame();
  void RefreshFrameSettings();
  TfrBase* ShapeFrame() const { return FShapeFrame.get(); }
  TfrBase* EffectFrame() const { return FEffectFrame.get(); }
  // Before the window's host and display unit go, which a frame uses until it is gone.
  void ReleaseFrames();
  TdtpShape* FFocusedEffectShape = nullptr;
  // Set while the frames are built and bound: the settings controls' handlers keep still.
  bool FUpdatingFrames = false;

private:
  // The Effect tab's frame for the focused shape, made, bound and shown as the Shape
  // tab's is; none without a focused selected shape.
  void UpdateEffectFrame();
  std::unique_ptr<TfrBase> FShapeFrame;
  std::unique_ptr<TfrBase> FEffectFrame;
};

}  // namespace orv
