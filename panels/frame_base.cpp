#include "panels/frame_base.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

#include "engine/document.h"
#include "panels/panel_host.h"
#include "platform/rtl/scope.h"

namespace orv {

namespace {

// The window heights and side-panel widths between which the side-panel rule switches,
// and what the side panel gives or takes from its neighbours.
constexpr int kLowWindow = 734, kSideNarrow = 275, kSideWide = 295, kScrollBarRoom = 20;

// A Windows colour value, 0x00BBGGRR, as Qt's.
QColor WindowsColor(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// A widget held at a fixed width by its layout keeps that; any other is resized.
void SetWidth(QWidget* w, int width) {
  if (!w) return;
  if (w->minimumWidth() == w->maximumWidth()) w->setFixedWidth(width);
  else w->resize(width, w->height());
}

// A panel beside the side panel, given what the side panel takes.
void Narrow(QWidget* w, int by) {
  if (w) SetWidth(w, w->width() - by);
}

// The skin section a skinned control draws with: the skins' style sheets select on it.
void SetSkinSection(QWidget* w, const char* section) { w->setProperty("skinSection", QString(section)); }

}  // namespace

const QStringList& TfrBase::LanguageIgnoreList() {
  static const QStringList list = {"*.DataField", "*.FieldName", "*.Font.Name", "*.Skin*",
                                   "*.SkinSection", "*cbbfontname*", "*Dbf1.*"};
  return list;
}

TfrBase::TfrBase(IPanelHost& host, QWidget* parent)
    : TPanelBase(host, parent, {.Skin = "PANEL", .InsideName = "sPanel1Inside", .Margin = 4, .Spacing = -1,
                                .RightMargin = 8, .ControlsAtTop = false}) {
  setObjectName("frBase");
  setFocusPolicy(Qt::TabFocus);

  pnlTitle = new QFrame(this);
  pnlTitle->setObjectName("pnlTitle");
  pnlTitle->setFixedHeight(25);
  pnlTitle->setFrameShape(QFrame::NoFrame);
  pnlTitle->setAutoFillBackground(true);
  {
    QPalette p = pnlTitle->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Dark));  // the button shadow's colour
    pnlTitle->setPalette(p);
  }
  SetSkinSection(pnlTitle, "PANEL");
  auto* titleRow = new QHBoxLayout(pnlTitle);
  titleRow->setContentsMargins(6, 0, 6, 0);
  lblTitle = new QLabel(pnlTitle);
  lblTitle->setObjectName("lblTitle");
  {
    QFont f("Tahoma");
    f.setPixelSize(16);
    f.setBold(true);
    lblTitle->setFont(f);
    QPalette p = lblTitle->palette();
    p.setColor(QPalette::WindowText, WindowsColor(4276545));
    lblTitle->setPalette(p);
  }
  titleRow->addWidget(lblTitle);
  SetTitleBar(pnlTitle, 4);

  sPanel1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  sPanel1->installEventFilter(this);

  slabefekt1 = new QLabel("1000", this);
  slabefekt1->setObjectName("slabefekt1");
  slabefekt1->hide();
}

TfrBase::~TfrBase() { sPanel1->removeEventFilter(this); }

void TfrBase::Translate() {
  // The title bar is the base form's: it keeps the base's section whatever the frame's.
  Host().Translate(pnlTitle, "frbase", LanguageIgnoreList());
  TPanelBase::Translate();
}

TdtpShape* TfrBase::GetShapes(int index) const {
  return index >= 0 && index < ShapeCount() ? FShapes[static_cast<size_t>(index)] : nullptr;
}

std::vector<TdtpShape*> TfrBase::LiveShapes() const {
  std::vector<TdtpShape*> live;
  if (!FDocument) return live;
  for (TdtpShape* s : FShapes)
    for (int i = 0; i < FDocument->ShapeCount(); ++i)
      if (FDocument->GetShapes(i) == s) {  // compared, not followed: s may be gone
        live.push_back(s);
        break;
      }
  return live;
}

void TfrBase::BindDocument(TdtpDocument* document) {
  FDocument = document;
  FShapes.clear();
  if (document) {
    for (int i = 0; i < document->ShapeCount(); ++i)
      if (TdtpShape* s = document->GetShapes(i); s && s->Selected()) FShapes.push_back(s);
    // One exchange, not a rotation: the rest keeps its z-order.
    const TdtpShape* focused = document->FocusedShape();
    for (size_t i = 1; focused && i < FShapes.size(); ++i)
      if (FShapes[i] == focused) {
        std::swap(FShapes[0], FShapes[i]);
        break;
      }
  }
  Refresh();
}

bool TfrBase::ApplyBinding(const QObject* control) {
  if (FUpdating) return false;
  // A refresh inside the edit binds the frame again: the shapes are taken first.
  return FBindings.Apply(control, LiveShapes(), FDocument);
}

void TfrBase::sPanel1Resize() {
  if (FResizeGuard) return;
  const IPanelHost::TSidePanelWidgets w = Host().SidePanelWidgets();
  if (!w.Window || !w.Side) return;
  const int height = w.Window->height(), side = w.Side->width();
  int take;
  bool bar;
  if (height <= kLowWindow && side == kSideNarrow) {
    take = kScrollBarRoom;
    bar = true;
  } else if (height > kLowWindow && side == kSideWide) {
    take = -kScrollBarRoom;
    bar = false;
  } else {
    return;
  }
  // The window is drawn once, when all widths are set.
  const bool wasEnabled = w.Window->updatesEnabled();
  w.Window->setUpdatesEnabled(false);
  TScopeExit redraw([&] { w.Window->setUpdatesEnabled(wasEnabled); });
  TRestore guard(FResizeGuard, true);
  sPanel1->setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  Narrow(w.Libraries, take);
  Narrow(w.DocumentPanel, take);
  SetWidth(w.Side, side + take);
}

bool TfrBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sPanel1 && event->type() == QEvent::Resize) sPanel1Resize();
  return QFrame::eventFilter(watched, event);
}

}  // namespace orv
