// The common base of the property frames on the side panel's tabs: the bound document
// and its selected shapes (the focused one first), the title bar, the controls as a
// binding table (the one way a frame's edit reaches the shapes, one undo step each),
// and the rule that widens the side panel when the window is too low for a frame.
#pragma once

#include <QStringList>

#include <vector>

#include "panels/control_bindings.h"
#include "panels/panel_base.h"
#include "panels/shape_edit_scope.h"

class QLabel;

namespace orv {

class IPanelHost;
class TdtpDocument;
class TdtpShape;

class TfrBase : public TPanelBase {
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

  // The bound shapes still on the document's current page, in their order: a shape freed
  // with its page (a document cleared or read anew) before the frame is bound again is
  // left out, never touched.
  std::vector<TdtpShape*> LiveShapes() const;

  // The bracket of every edit: auto edit = BeginShapeEdit(); ...; edit.Close();
  ShapeEditScope BeginShapeEdit() { return ShapeEditScope(FDocument, FUpdating, ShapeCount()); }

  // The frame's controls, each with how it shows the shapes' value and edits them.
  const TBindingTable<TdtpShape>& Bindings() const { return FBindings; }

  // The side-panel rule, run when the scroll box is resized: at most 734 px of window
  // height with the side panel at 275 px, the scroll bar shows and the side panel takes
  // 20 px from the library and document panels; from 735 px up at 295 px, back.
  void sPanel1Resize();

  // Controls of the base form.
  QFrame* pnlTitle = nullptr;
  QLabel* lblTitle = nullptr;
  // The effect frame's request: the index of the effect to select, "1000" for none.
  QLabel* slabefekt1 = nullptr;

protected:
  // The frame's language section; the title bar keeps the base's.
  QString LanguageSection() const override { return "frbase"; }
  QStringList LanguageIgnore() const override { return LanguageIgnoreList(); }
  void Translate() override;

  // The control's value into every live bound shape its binding concerns, as one undo
  // step; nothing while the controls are filled. False when nothing was given.
  bool ApplyBinding(const QObject* control);

  TdtpDocument* FDocument = nullptr;
  std::vector<TdtpShape*> FShapes;  // the shapes belong to their page
  TBindingTable<TdtpShape> FBindings;
  bool FResizeGuard = false;

  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace orv
