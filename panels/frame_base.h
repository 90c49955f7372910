// The common base of the property frames on the side panel's tabs: the bound document
// and its selected shapes (the focused one first), the guard while the controls are
// filled, the edit bracket, the title bar, the scroll box the frames put their controls
// in, and the rule that widens the side panel when the window is too low for a frame.
#pragma once

#include <QFrame>
#include <QStringList>

#include <vector>

#include "panels/shape_edit_scope.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class IPanelHost;
class TdtpDocument;
class TdtpShape;

class TfrBase : public QFrame {
  Q_OBJECT
public:
  // Its texts come from the host's language; parent is the tab it is shown on (or none).
  explicit TfrBase(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrBase() override;

  // The language lines a frame's section may hold that are not for its controls.
  static const QStringList& LanguageIgnoreList();
  // The name the frame is registered under (panels/frame_registry.h).
  virtual const char* FrameClassName() const { return "TfrBase"; }

  // Takes the document's selected shapes on its current page in z-order, the focused one
  // moved to the front, and fills the controls. nullptr unbinds.
  void BindDocument(TdtpDocument* document);
  TdtpDocument* Document() const { return FDocument; }
  int ShapeCount() const { return static_cast<int>(FShapes.size()); }
  TdtpShape* GetShapes(int index) const;  // nullptr outside 0 .. ShapeCount() - 1
  bool Updating() const { return FUpdating; }

  // The bound shapes still on the document's current page, in their order: a shape freed
  // with its page (a document cleared or read anew) before the frame is bound again is
  // left out, never touched.
  std::vector<TdtpShape*> LiveShapes() const;

  // The bracket of every edit: auto edit = BeginShapeEdit(); ...; edit.Close();
  ShapeEditScope BeginShapeEdit() { return ShapeEditScope(FDocument, FUpdating, ShapeCount()); }

  // The side-panel rule, run when the scroll box is resized: at most 734 px of window
  // height with the side panel at 275 px, the scroll bar shows and the side panel takes
  // 20 px from the library and document panels; from 735 px up at 295 px, back.
  void sPanel1Resize();

  // Controls of the base form.
  QFrame* pnlTitle = nullptr;
  QLabel* lblTitle = nullptr;
  QScrollArea* sPanel1 = nullptr;
  // The effect frame's request: the index of the effect to select, "1000" for none.
  QLabel* slabefekt1 = nullptr;

protected:
  // Fills the controls from the bound shapes; the base does nothing. Runs with the guard
  // set; an override calls the inherited one first.
  virtual void RefreshControls() {}
  // The frame's language section; the title bar keeps the base's.
  virtual QString LanguageSection() const { return "frbase"; }
  // Translates the frame; a derived frame calls it at the end of its constructor.
  void Translate();

  IPanelHost& Host() const { return FHost; }
  // Where a derived frame adds its controls, inside the scroll box.
  QVBoxLayout* Content() const { return FContent; }

  TdtpDocument* FDocument = nullptr;
  std::vector<TdtpShape*> FShapes;  // the shapes belong to their page
  bool FUpdating = false;
  bool FResizeGuard = false;

  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The colour controls a frame places take its host for their dialogs.
  friend IPanelHost* FrameHostOf(const QWidget* widget);

  IPanelHost& FHost;
  QVBoxLayout* FContent = nullptr;
};

}  // namespace orv
