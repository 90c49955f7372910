/*
 * Edits the colour and opacity stops of a gradient in a modal dialog. Two StopBar models hold the
 * markers; the bar widgets paint them and pass mouse gestures to the builder, which keeps a single
 * current marker for both bars. An edit changes a model, then UpdateGradient derives the segment
 * lists and renders the preview from them; RebuildPoints goes the other way, from segments to
 * markers. FUpdating is set while code fills the controls, so that the spin boxes' handlers ignore
 * it. RunGradBuilder loads the effect before showing the dialog and writes the segments back only
 * on OK.
 */
#include "panels/gradient/grad_builder.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include "effects/gradient_effect.h"
#include "panels/colour/color_dialog.h"
#include "panels/colour/color_select.h"
#include "panels/colour/color_shape.h"
#include "panels/gradient/gradient_strip.h"
#include "panels/io/gradient_presets.h"
#include "panels/io/preview_renderer.h"
#include "panels/panel_host.h"
#include "platform/rtl/scope.h"
#include "qtbridge/qt_clipboard.h"
#include "qtbridge/thumbnail_view.h"

namespace orv {

namespace {

constexpr int BarWidth = 416, BarHeight = 27, MarkerWidth = 8, MarkerTop = 5;
constexpr int BarX = 58;
// The preview sits under the markers' centres: a marker at x is drawn from x + 3 to
// x + 10 in its bar.
constexpr int PreviewX = BarX + GradMarkerOffset + MarkerWidth / 2;

}  // namespace

// ---- TGradBar

TGradBar::TGradBar(TGradBuilder& owner, StopBar& bar, QWidget* parent) : QWidget(parent), FOwner(owner), FBar(bar) {
  setFixedSize(BarWidth, BarHeight);
  setMouseTracking(true);  // hovering makes a marker current
}

QRect TGradBar::MarkerRect(int index) const {
  // Equal margins above and below leave a marker 27 - 2 * 5 = 17 pixels high.
  return QRect(FBar.Point(index).Left, MarkerTop, MarkerWidth, height() - 2 * MarkerTop);
}

int TGradBar::MarkerAt(const QPoint& pos) const {
  // Runs backwards because paintEvent draws in ascending order, which puts the highest index on
  // top.
  for (int i = FBar.Count() - 1; i >= 0; --i)
    if (MarkerRect(i).contains(pos)) return i;
  return -1;
}

void TGradBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  painter.fillRect(rect(), colours.color(QPalette::Window).darker(108));
  painter.setPen(colours.color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  for (int i = 0; i < FBar.Count(); ++i) {
    const QRect r = MarkerRect(i);
    // Both the bar and the index must match; the index alone could light up a marker on the other
    // bar too.
    const bool current = FOwner.CurrentBar() == &FBar && FOwner.CurrentIndex() == i;
    painter.fillRect(r, ToQColor(FBar.Point(i).Color));
    painter.setPen(QPen(current ? QColor(0xFF, 0x80, 0x00) : QColor(Qt::black), current ? 2 : 1));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
  }
}

// Remembers whether the press hit empty ground, which the release needs to tell a click from the
// end of a drag. A right press starts no drag and is left to the context menu.
void TGradBar::mousePressEvent(QMouseEvent* event) {
  const int index = MarkerAt(event->position().toPoint());
  FPressedEmpty = index < 0;
  if (index >= 0 && event->button() != Qt::RightButton)
    FOwner.BarPressed(*this, index, event->globalPosition().toPoint());
}

void TGradBar::mouseMoveEvent(QMouseEvent* event) {
  // During a drag the cursor may be over another marker or none, so no index is looked up; the
  // builder then goes on with the marker that was pressed.
  const int index = FOwner.Dragging() ? -1 : MarkerAt(event->position().toPoint());
  FOwner.BarMoved(*this, index, event->globalPosition().toPoint());
}

// A drag ends here wherever the cursor is. Otherwise a marker is added only if press and release
// both fell on empty ground; the rect test is needed because Qt keeps sending mouse events to the
// pressed widget after the cursor has left it.
void TGradBar::mouseReleaseEvent(QMouseEvent* event) {
  if (FOwner.Dragging()) {
    FOwner.BarReleased();
  } else if (FPressedEmpty && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
             MarkerAt(event->position().toPoint()) < 0) {
    FOwner.BarClicked(*this, event->position().toPoint().x());
  }
  FPressedEmpty = false;
}

void TGradBar::contextMenuEvent(QContextMenuEvent* event) {
  const int index = MarkerAt(event->pos());
  if (index < 0 || FBar.Kind() != gkColor) return;
  // The marker becomes current before the menu opens, since both the enabling of "Delete" and the
  // menu's actions work on the current marker.
  FOwner.SetCurrent(&FBar, index);
  FOwner.ShowColorPoint();
  FOwner.pmGradientMenuPopup();
  FOwner.pmGradientMenu->exec(event->globalPos());
}

// ---- TGradPreview

TGradPreview::TGradPreview(const TBitmap32& picture, QWidget* parent) : QWidget(parent), FPicture(picture) {
  setFixedSize(GradScale, 50);
}

void TGradPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  constexpr int square = 8;
  painter.fillRect(rect(), Qt::white);
  for (int y = 0; y < height(); y += square)
    for (int x = (y / square % 2) * square; x < width(); x += 2 * square)
      painter.fillRect(x, y, square, square, QColor(0xCC, 0xCC, 0xCC));
  if (!FPicture.Empty()) painter.drawImage(0, 0, PictureToQImage(FPicture));
}

// ---- TGradBuilder

TGradBuilder::TGradBuilder(IPanelHost* host, QWidget* parent) : QDialog(parent), FHost(host) {
  setObjectName("GradBuilder");
  setWindowTitle("Gradient builder");
  resize(532, 544);
  setMinimumSize(257, 180);
  PresetLoader = [](const std::string& fileName, TdtpGradientEffect& effect) {
    return LoadGradientPreset(fileName, effect);
  };

  BuildStripAndBars();
  BuildStopsBox();
  BuildButtons();
  // Connected after the controls have been built, so the start value set in BuildStopsBox reaches
  // no handler.
  connect(slcolor1, &QSpinBox::valueChanged, this, &TGradBuilder::slcolor1Change);
  connect(slopacity1, &QSpinBox::valueChanged, this, &TGradBuilder::slopacity1Change);
  connect(sopacity1, &QSpinBox::valueChanged, this, &TGradBuilder::sopacity1Change);
  connect(scolorsel1, &TsColorSelectEx::OnChange, this, &TGradBuilder::scolorsel1Change);
  connect(DeleteColorStop, &QPushButton::clicked, this, &TGradBuilder::sBitBtn1Click);
  connect(DeleteOpacityStop, &QPushButton::clicked, this, &TGradBuilder::sBitBtn2Click);
  connect(Changecolor1, &QAction::triggered, this, &TGradBuilder::Changecolor1Click);
  connect(Delete1, &QAction::triggered, this, &TGradBuilder::Delete1Click);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  setProperty("skinSection", QString("FORM"));
  for (QWidget* bar : {static_cast<QWidget*>(OpacityStopBar), static_cast<QWidget*>(ColorStopBar)})
    bar->setProperty("skinSection", QString("PANEL_LOW"));

  // Both bars start with their ends.
  EnsureColorEnds();
  EnsureOpacityEnds();
  UpdateGradient();
  if (host) host->Translate(this, "gradbuild");
}

void TGradBuilder::BuildStripAndBars() {
  ImageEnMGrad2 = new TThumbnailView(this);
  ImageEnMGrad2->setObjectName("ImageEnMGrad2");
  ImageEnMGrad2->setGeometry(8, 8, 516, 216);
  ImageEnMGrad2->SetThumbnailSize(36);
  ImageEnMGrad2->SetSpacing(8);
  ImageEnMGrad2->SetSelectionWidth(4);
  ImageEnMGrad2->SetShowCaptions(false);
  ImageEnMGrad2->SetMultiSelect(false);
  ImageEnMGrad2->SetCacheLimit(200);
  {
    TThumbnailColors colours = ImageEnMGrad2->Colors();
    colours.Selection = QColor(0xFF, 0x80, 0x00);
    ImageEnMGrad2->SetSkinColors(colours);
  }
  connect(ImageEnMGrad2, &TThumbnailView::SelectionChanged, this, [this](int index) {
    // A negative index stands for no thumbnail, so there is no preset to load.
    if (index >= 0) ImageEnMGrad2ImageSelect(index);
  });

  OpacityStopBar = new TGradBar(*this, FOpacities, this);
  OpacityStopBar->setObjectName("sPanel2");
  // The three parts are stacked without gaps: this bar ends at 236 + 27 = 263, where the preview
  // starts, and the preview's 50 pixels end at 313, where the colour bar starts. A change of one
  // height has to move the parts below it.
  OpacityStopBar->move(BarX, 236);
  ImageEnView1 = new TGradPreview(FPreview, this);
  ImageEnView1->setObjectName("ImageEnView1");
  ImageEnView1->move(PreviewX, 263);
  ColorStopBar = new TGradBar(*this, FColors, this);
  ColorStopBar->setObjectName("Panel2");
  ColorStopBar->move(BarX, 313);
}

void TGradBuilder::BuildStopsBox() {
  gbStops = new QGroupBox("Stops", this);
  gbStops->setObjectName("gbStops");
  gbStops->setGeometry(8, 350, 516, 140);
  auto label = [this](const char* name, const char* text, int x, int y) {
    auto* l = new QLabel(text, gbStops);
    l->setObjectName(name);
    l->setGeometry(x, y, 70, 22);
    return l;
  };
  auto spin = [this](const char* name, int x, int y, int step) {
    auto* s = new QSpinBox(gbStops);
    s->setObjectName(name);
    s->setRange(0, 100);
    s->setSingleStep(step);
    s->setGeometry(x, y, 64, 24);
    // Stays disabled until ShowColorPoint or ShowOpacityPoint finds the current marker on the
    // matching bar.
    s->setEnabled(false);
    return s;
  };
  auto button = [this](const char* name, const char* text, int x, int y) {
    auto* b = new QPushButton(text, gbStops);
    b->setObjectName(name);
    b->setGeometry(x, y, 90, 26);
    b->setEnabled(false);
    return b;
  };
  lblColorLocation = label("lblColorLocation", "Location", 12, 32);
  slcolor1 = spin("slcolor1", 86, 31, 1);
  scolorsel1 = new TsColorSelectEx(gbStops);
  scolorsel1->setObjectName("scolorsel1");
  scolorsel1->SetImgWidth(100);
  scolorsel1->SetImgHeight(19);
  scolorsel1->SetHost(FHost);
  scolorsel1->setGeometry(180, 29, 116, 28);
  scolorsel1->setEnabled(false);
  DeleteColorStop = button("sBitBtn1", "Delete", 410, 30);
  lblOpacityLocation = label("lblOpacityLocation", "Location", 12, 82);
  slopacity1 = spin("slopacity1", 86, 81, 1);
  lblOpacity = label("lblOpacity", "Opacity", 180, 82);
  sopacity1 = spin("sopacity1", 254, 81, 5);
  sopacity1->setValue(100);
  DeleteOpacityStop = button("sBitBtn2", "Delete", 410, 80);
}

void TGradBuilder::BuildButtons() {
  OkButton = new QPushButton("OK", this);
  OkButton->setObjectName("sButton1");
  OkButton->setGeometry(340, 506, 88, 28);
  OkButton->setDefault(true);
  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setObjectName("BitBtn1");
  CancelButton->setGeometry(436, 506, 88, 28);

  pmGradientMenu = new QMenu(this);
  pmGradientMenu->setObjectName("pmGradientMenu");
  Changecolor1 = pmGradientMenu->addAction("Change color");
  Changecolor1->setObjectName("Changecolor1");
  pmGradientMenu->setDefaultAction(Changecolor1);
  Delete1 = pmGradientMenu->addAction("Delete");
  Delete1->setObjectName("Delete1");
}

TGradBuilder::~TGradBuilder() = default;

int TGradBuilder::AddColorPoint(int32_t x, TColor color) {
  // The mask keeps the 24 bits of red, green and blue, so the model holds no flag bits in a
  // colour.
  const int index = FColors.Add(x, ColorToRGB(color) & 0xFFFFFF);
  // Makes the new marker current but leaves the segments and the preview as they were; BarClicked
  // calls UpdateGradient afterwards for that.
  if (!FUpdating) {
    SetCurrent(&FColors, index);
    ShowColorPoint();
  }
  return index;
}

int TGradBuilder::AddOpacityPoint(int32_t x, TColor color) {
  const int index = FOpacities.Add(x, ColorToRGB(color) & 0xFFFFFF);
  if (!FUpdating) {
    SetCurrent(&FOpacities, index);
    ShowOpacityPoint();
  }
  return index;
}

void TGradBuilder::DeleteColorPoint(int index) { DeletePoint(FColors, index); }

void TGradBuilder::DeleteOpacityPoint(int index) { DeletePoint(FOpacities, index); }

void TGradBuilder::DeletePoint(StopBar& bar, int index) {
  // If the model refuses, or the current marker is on the other bar, the current index still holds
  // and nothing more is done here, not even a repaint.
  if (!bar.Delete(index) || FCurrentBar != &bar) return;
  // The current marker keeps being the same marker, or none when it was this one.
  if (index == FCurrentIndex) {
    // Ends a drag of this marker, so that later mouse moves do not go on with a marker that is
    // gone.
    BarReleased();
    SetCurrent(nullptr, -1);
  } else if (index < FCurrentIndex) {
    // The markers behind the deleted one move down by one: with marker 4 current, deleting marker
    // 2 makes it number 3.
    --FCurrentIndex;
  }
  RepaintBars();
}

// Changes only which marker is highlighted. The controls below keep their values until
// ShowColorPoint or ShowOpacityPoint is called, which the callers do themselves.
void TGradBuilder::SetCurrent(StopBar* bar, int index) {
  // A missing bar or an index outside it is brought to one form of "none", nullptr with -1, so the
  // comparison below recognises it.
  if (!bar || !bar->Valid(index)) bar = nullptr, index = -1;
  if (bar == FCurrentBar && index == FCurrentIndex) return;
  FCurrentBar = bar;
  FCurrentIndex = index;
  RepaintBars();
}

void TGradBuilder::RepaintBars() {
  OpacityStopBar->update();
  ColorStopBar->update();
}

// Takes the markers as the source: the segment lists are derived first because the preview is
// rendered from them. It has to follow a change to a model, or StoreEffect would write the earlier
// segments.
void TGradBuilder::UpdateGradient() {
  FColorSegments = FColors.Segments();
  FOpacitySegments = FOpacities.Segments();
  RenderGradPreview(FPreview, FColorSegments, FOpacitySegments);
  ImageEnView1->update();
  RepaintBars();
}

void TGradBuilder::RebuildPoints() {
  FColors.Rebuild(FColorSegments);
  FOpacities.Rebuild(FOpacitySegments);
  // Cleared first, because SetCurrent returns early when bar and index equal the old ones,
  // although the markers behind them are new.
  FCurrentBar = nullptr;
  SetCurrent(&FColors, FColors.FirstPoint());
  // Has no effect while the colour bar holds the current marker; the call after it then fills the
  // controls.
  ShowOpacityPoint();
  ShowColorPoint();
  UpdateGradient();
}

void TGradBuilder::ShowColorPoint() {
  if (!CurrentOn(FColors)) return;
  // setValue raises valueChanged at once; without the guard slcolor1Change would write the shown
  // location back into the model.
  TRestore<bool> guard(FUpdating, true);
  // An end keeps its place and cannot be deleted, but its colour may still be edited.
  const bool inner = !FColors.IsEnd(FCurrentIndex);
  slcolor1->setEnabled(inner);
  scolorsel1->setEnabled(true);
  scolorsel1->SetColorValue(FColors.Point(FCurrentIndex).Color);
  slcolor1->setValue(FColors.Location(FCurrentIndex));
  // Only one marker is current for both bars, so the controls of the other bar are switched off.
  slopacity1->setEnabled(false);
  sopacity1->setEnabled(false);
  DeleteColorStop->setEnabled(inner);
  DeleteOpacityStop->setEnabled(false);
}

void TGradBuilder::ShowOpacityPoint() {
  if (!CurrentOn(FOpacities)) return;
  TRestore<bool> guard(FUpdating, true);
  const bool inner = !FOpacities.IsEnd(FCurrentIndex);
  slcolor1->setEnabled(false);
  scolorsel1->setEnabled(false);
  // Opacity is kept in the model as a grey colour and converted for display; sopacity1Change does
  // the reverse.
  sopacity1->setValue(GreyToOpacity(FOpacities.Point(FCurrentIndex).Color));
  slopacity1->setValue(FOpacities.Location(FCurrentIndex));
  slopacity1->setEnabled(inner);
  sopacity1->setEnabled(true);  // the ends' opacity may change too
  DeleteOpacityStop->setEnabled(inner);
  DeleteColorStop->setEnabled(false);
}

void TGradBuilder::LoadEffect(TdtpGradientEffect& effect) {
  {
    TRestore<bool> guard(FUpdating, true);
    LoadEffectStops(effect, FColors, FOpacities);
  }
  FCurrentBar = nullptr;
  SetCurrent(&FColors, FColors.FirstPoint());
  // Must come before RebuildPoints, which refills the bars from the segment lists: with the lists
  // of an earlier state it would overwrite the stops just loaded.
  UpdateGradient();
  RebuildPoints();
}

// Writes the segment lists, not the markers, so it gives the state of the last UpdateGradient.
void TGradBuilder::StoreEffect(TdtpGradientEffect& effect) const {
  StoreStops(FColorSegments, effect.ColorStops());
  StoreStops(FOpacitySegments, effect.AlphaStops());
}

// ---- gestures

void TGradBuilder::BarPressed(TGradBar& bar, int index, const QPoint& global) {
  SetCurrent(&bar.Model(), index);
  FDragging = true;
  // Later moves are taken as differences from this x, so the marker keeps its distance to the
  // cursor instead of jumping to it.
  FDragX = global.x();
}

void TGradBuilder::BarMoved(TGradBar& bar, int index, const QPoint& global) {
  StopBar& model = bar.Model();
  if (FDragging) {
    // The pressed marker follows the cursor wherever it goes.
    if (FCurrentBar != &model) return;
    index = FCurrentIndex;
  }
  // Hovering over empty ground ends here and leaves the last marker current, so its values stay in
  // the controls.
  if (!model.Valid(index)) return;
  SetCurrent(&model, index);
  // An end can be pressed and becomes current, but it is not moved.
  if (FDragging && !model.IsEnd(index)) {
    bar.setCursor(Qt::SizeHorCursor);
    // Pressed at screen x 500 and now at 507, the marker moves by 7, and 507 becomes the base of
    // the next step.
    model.MoveBy(index, global.x() - FDragX);
    FDragX = global.x();
  }
  UpdateGradient();
  if (&model == &FColors) ShowColorPoint();
  else ShowOpacityPoint();
}

void TGradBuilder::BarReleased() {
  // Also called when the dialog closes or the current marker is deleted, so it has to accept that
  // no drag is going on.
  if (!FDragging) return;
  ColorStopBar->unsetCursor();
  OpacityStopBar->unsetCursor();
  FDragging = false;
}

void TGradBuilder::BarClicked(TGradBar& bar, int x) {
  if (&bar.Model() == &FColors) AddColorPoint(x, clWhite);
  else AddOpacityPoint(x, clBlack);
  // The adding above has made the marker current and filled the controls; the segments and the
  // preview follow only here.
  UpdateGradient();
}

void TGradBuilder::pmGradientMenuPopup() { Delete1->setEnabled(CurrentOn(FColors) && !FColors.IsEnd(FCurrentIndex)); }

// ---- edits

void TGradBuilder::slcolor1Change() {
  // Values written under the guard are ignored, and an end's location cannot be edited.
  if (FUpdating || !CurrentOn(FColors) || FColors.IsEnd(FCurrentIndex)) return;
  FColors.SetLocation(FCurrentIndex, slcolor1->value());
  UpdateGradient();
  // A Location past the ends is held inside them; the edit shows where the marker is.
  TRestore<bool> guard(FUpdating, true);
  slcolor1->setValue(FColors.Location(FCurrentIndex));
}

void TGradBuilder::slopacity1Change() {
  if (FUpdating || !CurrentOn(FOpacities) || FOpacities.IsEnd(FCurrentIndex)) return;
  FOpacities.SetLocation(FCurrentIndex, slopacity1->value());
  UpdateGradient();
  // The model may have settled on another location than the one typed; it is shown without
  // starting a second edit.
  TRestore<bool> guard(FUpdating, true);
  slopacity1->setValue(FOpacities.Location(FCurrentIndex));
}

void TGradBuilder::sopacity1Change() {
  if (FUpdating || !CurrentOn(FOpacities)) return;
  const TColor grey = OpacityToGrey(sopacity1->value());
  // Spreads the grey over all three channels: 0x80 becomes 0x808080.
  FOpacities.SetColor(FCurrentIndex, grey | (grey << 8) | (grey << 16));
  UpdateGradient();
}

void TGradBuilder::scolorsel1Change() {
  if (!CurrentOn(FColors)) return;
  FColors.SetColor(FCurrentIndex, ColorToRGB(scolorsel1->ColorValue()) & 0xFFFFFF);
  UpdateGradient();
}

void TGradBuilder::Changecolor1Click() {
  if (!CurrentOn(FColors)) return;
  if (!FColorDialog) FColorDialog = std::make_unique<TsColorDialogEx>(FHost, this);
  FColorDialog->SetColor(FColors.Point(FCurrentIndex).Color);
  // Remembered across the colour dialog: its result is applied only if it was confirmed and the
  // same index on the colour bar is still current.
  const int index = FCurrentIndex;
  if (!FColorDialog->Execute() || !CurrentOn(FColors) || FCurrentIndex != index) return;
  const TColor colour = TColor(ColorToRGB(FColorDialog->Color()) & 0xFFFFFF);
  FColors.SetColor(index, colour);
  {
    TRestore<bool> guard(FUpdating, true);
    scolorsel1->SetColorValue(colour);
  }
  UpdateGradient();
}

void TGradBuilder::sBitBtn1Click() {
  // Serves the button and the menu's "Delete" alike, so the ends are refused here whatever the
  // state of either control.
  if (!CurrentOn(FColors) || FColors.IsEnd(FCurrentIndex)) return;
  DeleteColorPoint(FCurrentIndex);
  SetCurrent(nullptr, -1);
  // Switched off by hand, because ShowColorPoint returns at once when no marker is current and
  // would leave the button enabled.
  DeleteColorStop->setEnabled(false);
  UpdateGradient();
  ShowColorPoint();
}

void TGradBuilder::sBitBtn2Click() {
  if (!CurrentOn(FOpacities) || FOpacities.IsEnd(FCurrentIndex)) return;
  DeleteOpacityPoint(FCurrentIndex);
  SetCurrent(nullptr, -1);
  // As for the colour stops: with no current marker, ShowOpacityPoint does not reach the button.
  DeleteOpacityStop->setEnabled(false);
  UpdateGradient();
  ShowOpacityPoint();
}

// ---- presets

void TGradBuilder::FillPresetStrip() {
  if (FHost) FillGradientStrip(*ImageEnMGrad2, *FHost);
}

void TGradBuilder::FormShow() {
  FillPresetStrip();
  // Derives the segments from the markers present before RebuildPoints reads them; that call also
  // makes the colour bar's first point current and fills the controls.
  UpdateGradient();
  gbStops->raise();
  EnsureColorEnds();
  EnsureOpacityEnds();
  RebuildPoints();
}

void TGradBuilder::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, such as on restoring a minimised window;
  // they must not reset the current marker.
  if (!event->spontaneous()) FormShow();
}

// Accepting and rejecting both pass through here. A drag still open is ended, so it does not go on
// when the dialog is shown again, and the colour dialog is freed; Changecolor1Click makes a new
// one when needed.
void TGradBuilder::done(int result) {
  BarReleased();
  FColorDialog.reset();
  QDialog::done(result);
}

void TGradBuilder::ImageEnMGrad2ImageSelect(int index) {
  if (index < 0 || index >= ImageEnMGrad2->Count()) return;
  const std::string preset = GradientPresetForThumbnail(ImageEnMGrad2->FileName(index).toStdString());
  TRestore<bool> guard(FUpdating, true);
  // The temporary effect is not the user's: the start values its loading remembers are
  // put back when the renderer's scope ends, and the effect is freed before that.
  PreviewRenderer scope;
  auto effect = std::make_unique<TdtpGradientEffect>();
  // The preset is read into the temporary effect first and the bars are cleared only after that
  // succeeded, so a failure leaves the user's stops alone.
  if (!PresetLoader || !PresetLoader(preset, *effect)) return;
  effect->BuildPalette();
  FColors.Clear();
  FOpacities.Clear();
  LoadEffectStops(*effect, FColors, FOpacities);
  effect.reset();
  FCurrentBar = nullptr;
  SetCurrent(&FColors, FColors.FirstPoint());
  // Same order as in LoadEffect: segments from the new markers first, then the bars rebuilt from
  // them.
  UpdateGradient();
  RebuildPoints();
}

bool RunGradBuilder(IPanelHost& host, TdtpGradientEffect& effect, QWidget* parent) {
  TGradBuilder builder(&host, parent);
  // Loaded before exec, because showing the dialog runs FormShow, which works on the markers
  // already in the bars.
  builder.LoadEffect(effect);
  if (builder.exec() != QDialog::Accepted) return false;
  // The new stops must be in the effect before the method is set below, as that is when the
  // palette is built.
  builder.StoreEffect(effect);
  // Through 3, so that the palette is built again even where the method was 2 already.
  effect.SetPaletteMethod(pmStored);
  effect.SetPaletteMethod(pmStops);
  return true;
}

}  // namespace orv
