/*
 * Keeps one table from class names to frame factories and fills it with the panels' frames.
 * RegisterPanelFrames has to run before CreateFrame can find them. Registering only stores a
 * factory; the widgets are built when CreateFrame calls it.
 */
#include "panels/frame_registry.h"

#include <utility>

#include "panels/chain/effect_frame.h"
#include "panels/class_registry.h"
#include "panels/frame_base.h"
#include "panels/frames/bitmap_frame.h"
#include "panels/frames/line_frame.h"
#include "panels/frames/metafile_frame.h"
#include "panels/frames/polygon_frame.h"
#include "panels/frames/round_rect_frame.h"
#include "panels/frames/star_frame.h"
#include "panels/frames/text_frame.h"
#include "panels/frames/text_path_frames.h"
#include "panels/shape_frame.h"

namespace orv {

namespace {

// The table is built on the first call, so even code running during static initialization finds it
// ready.
TClassRegistry<TFrameFactory>& Frames() {
  static TClassRegistry<TFrameFactory> frames;
  return frames;
}

}  // namespace

// Whatever a factory captures by reference must stay alive as long as the factory can be called.
void RegisterFrameClass(const std::string& className, TFrameFactory factory) {
  Frames().Add(className, std::move(factory));
}

bool FrameClassRegistered(const std::string& className) { return Frames().Find(className) != nullptr; }

std::unique_ptr<TfrBase> CreateFrame(const std::string& className, IPanelHost& host, QWidget* parent) {
  const TFrameFactory* create = Frames().Find(className);
  // The unique_ptr owns the new frame. If the frame is also a Qt child of parent, destroy it or
  // release the pointer before the parent goes, or it would be deleted twice.
  return create ? (*create)(host, parent) : nullptr;
}

std::vector<std::string> RegisteredFrameClasses() { return Frames().Names(); }

void RegisterPanelFrames() {
  // The lambda's unique_ptr converts to the factory's unique_ptr<TfrBase>, so a class registered
  // this way must derive from TfrBase.
  RegisterFrameClass(TfrShape::ClassName, [](IPanelHost& host, QWidget* parent) {
    return std::make_unique<TfrShape>(host, parent);
  });
  // The polygon shapes' frames.
  RegisterFrameClass(TfrPolygonShape::ClassName, [](IPanelHost& host, QWidget* parent) {
    return std::make_unique<TfrPolygonShape>(host, parent);
  });
  RegisterFrameClass(TfrLineShape::ClassName, [](IPanelHost& host, QWidget* parent) {
    return std::make_unique<TfrLineShape>(host, parent);
  });
  RegisterFrameClass(TfrRoundRectShape::ClassName, [](IPanelHost& host, QWidget* parent) {
    return std::make_unique<TfrRoundRectShape>(host, parent);
  });
  RegisterFrameClass(TfrStarShape::ClassName, [](IPanelHost& host, QWidget* parent) {
    return std::make_unique<TfrStarShape>(host, parent);
  });
  // The text frames.
  RegisterFrameClass(TfrTextShape::ClassName, [](IPanelHost& h, QWidget* p) { return std::make_unique<TfrTextShape>(h, p); });
  RegisterFrameClass(TfrMemoShape::ClassName, [](IPanelHost& h, QWidget* p) { return std::make_unique<TfrMemoShape>(h, p); });
  RegisterFrameClass(TfrPolygonText::ClassName, [](IPanelHost& h, QWidget* p) { return std::make_unique<TfrPolygonText>(h, p); });
  RegisterFrameClass(TfrCurvedText::ClassName, [](IPanelHost& h, QWidget* p) { return std::make_unique<TfrCurvedText>(h, p); });
  RegisterFrameClass(TfrWavyText::ClassName, [](IPanelHost& h, QWidget* p) { return std::make_unique<TfrWavyText>(h, p); });
  // The photo and clipart frames.
  RegisterFrameClass(TfrBitmapShape::ClassName, [](IPanelHost& h, QWidget* p) { return std::make_unique<TfrBitmapShape>(h, p); });
  RegisterFrameClass(TfrExposedMetafile::ClassName, [](IPanelHost& h, QWidget* p) {
    return std::make_unique<TfrExposedMetafile>(h, p);
  });
  // The Effect tab's frames.
  RegisterFrameClass(TfrEffectBase::ClassName, [](IPanelHost& h, QWidget* p) { return std::make_unique<TfrEffectBase>(h, p); });
  // A new frame class needs its header included above and an entry in this function; unless it is
  // registered elsewhere, CreateFrame gives nullptr for it.
  RegisterFrameClass(TfrEffect::ClassName, [](IPanelHost& h, QWidget* p) { return std::make_unique<TfrEffect>(h, p); });
}

}  // namespace orv
