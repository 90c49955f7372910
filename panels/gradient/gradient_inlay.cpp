/*
 * Builds the controls for editing a gradient effect and ties them to the effect through a table of
 * bindings. The constructor creates the widgets before the bindings and the signal connections; a
 * user's change then goes through ApplyBinding to that control's binding, while RefreshControls
 * carries the effect's values back to the controls and renders the row pictures. Picking a
 * thumbnail takes the same path: FPresetFile tells the strip's binding what to read, and
 * FPresetRead brings back whether it worked. GradientRefreshEnabled holds refreshes off around
 * that read, and a scope guard switches it on again however the method ends.
 */
#include "panels/gradient/gradient_inlay.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStylePainter>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "effects/gradient_effect.h"
#include "engine/brackets.h"
#include "engine/document.h"
#include "panels/colour/color_select.h"
#include "panels/drag_undo.h"
#include "panels/effects/inlay_conventions.h"
#include "panels/effects/knob_inlay_kit.h"
#include "panels/gradient/grad_builder.h"
#include "panels/gradient/gradient_strip.h"
#include "panels/io/gradient_presets.h"
#include "panels/named_widgets.h"
#include "panels/panel_host.h"
#include "platform/gfx/bitmap32.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/scope.h"
#include "platform/ui/color.h"
#include "platform/ui/picture_dialogs.h"
#include "qtbridge/qt_clipboard.h"
#include "qtbridge/thumbnail_view.h"

namespace orv {

// ImageEnMGrad2ImageSelect clears this and its scope guard sets it again; RefreshControls returns
// at once while it is false.
bool GradientRefreshEnabled = true;
int SelectedGradientIndex = -1;

namespace {

// The message dialog's error type and its OK button.
constexpr int kErrorType = 1;
constexpr uint16_t kOkButton = 1 << 2;
constexpr int kSaveSteps = 10;

// The list's rows are drawn by the list's own combo box.
class TPreviewDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Shares PaintRow with the closed box, so both place the picture alike. A row without a picture
  // yields an invalid variant, hence a null pixmap, and shows its background only.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QBrush brush = option.palette.brush(selected ? QPalette::Highlight : QPalette::Base);
    TPreviewCombo::PaintRow(*painter, option.rect, brush, index.data(TPreviewCombo::PictureRole).value<QPixmap>());
  }
  // The width is the standard one; the height is fixed, because the text that would otherwise
  // decide it is not drawn.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), TPreviewCombo::RowHeight};
  }
};

// No rendering gives a null pixmap, which replaces the row's earlier picture, so the row goes
// blank instead of showing an outdated one.
QPixmap PixmapOf(const TBitmap32* rendering) {
  if (!rendering) return {};
  return QPixmap::fromImage(PictureToQImage(*rendering));
}

}  // namespace

// ---- the lists of pictures --------------------------------------------------------------

TPreviewCombo::TPreviewCombo(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new TPreviewDelegate(this));
  setMinimumHeight(RowHeight + 6);
  setMinimumWidth(110);
}

// The picture's side follows the rectangle: a height of 32 gives 28 pixels, and a height of 4 or
// less draws the background alone. The painter belongs to the caller, so restore takes the
// smoothing hint back.
void TPreviewCombo::PaintRow(QPainter& painter, const QRect& rect, const QBrush& brush, const QPixmap& picture) {
  painter.fillRect(rect, brush);
  if (picture.isNull()) return;
  const int side = rect.height() - 4;
  if (side <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRect(rect.left() + 32, rect.top() + 2, side, side), picture);
  painter.restore();
}

void TPreviewCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // Without text and icon the style draws just the box and its arrow; PaintRow then fills the edit
  // field with the current row's picture. With no current row the data is invalid and the field
  // stays plain.
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  PaintRow(painter, field, palette().brush(QPalette::Base), currentData(PictureRole).value<QPixmap>());
}

// ---- the editor -------------------------------------------------------------------------

TdtpEffectClass TfrGradientInlay::EditedClass() { return EffectClassOf<TdtpGradientEffect>(); }

TfrGradientInlay::TfrGradientInlay(IPanelHost& host, QWidget* parent)
    : TfrInlay(host, parent, EditedClass()), GradBuilder(RunGradBuilder) {
  setObjectName("frGradientInlay");
  pnlEffectName->setText("Gradient");
  resize(451, 620);
  Body = new QWidget(sPanel1->widget());
  Body->setObjectName("pnlGradient");
  Content()->insertWidget(0, Body);
  auto* lines = new QVBoxLayout(Body);
  lines->setContentsMargins(0, 0, 0, 0);

  {
    const TReplaceRow replace = NewReplaceRow(Body, this);
    auto* row = replace.Row;
    FReplace = replace.Group;
    rbRed = replace.Buttons[0];
    rbGreen = replace.Buttons[1];
    rbBlue = replace.Buttons[2];
    rbAlpha = replace.Buttons[3];
    rbAny = replace.Buttons[4];
    lines->addLayout(row);
  }

  // Both builders must come before BindControls, which copies the widget pointers they set into
  // the bindings and lambdas; earlier it would store nulls.
  BuildColourBox(lines);
  BuildPreviewRows(lines);
  BindControls();
  // idClicked comes from a click and not from setChecked, so the checks made by RefreshControls do
  // not come back here as edits.
  connect(FReplace, &QButtonGroup::idClicked, this, [this](int id) { ApplyBinding(FReplace->button(id)); });
  connect(FPalette, &QButtonGroup::idClicked, this, [this](int id) { ApplyBinding(FPalette->button(id)); });
  for (TsColorSelectEx* button : {cpbColor1, cpbColor2})
    connect(button, &TsColorSelectEx::OnChange, this, [this, button] { ApplyBinding(button); });
  // Unlike idClicked, valueChanged also fires when code moves the slider. It is connected after
  // BuildColourBox has set both sliders to 255, so that starting value applies nothing.
  for (QSlider* alpha : {trbAlpha1, trbAlpha2})
    connect(alpha, &QSlider::valueChanged, this, [this, alpha] { ApplyBinding(alpha); });
  connect(ModifyButton, &QPushButton::clicked, this, &TfrGradientInlay::sBitBtn1Click);
  connect(SavePresetButton, &QPushButton::clicked, this, &TfrGradientInlay::sBitBtn2Click);
  // Stays hidden until RefreshControls finds a gradient bound.
  Body->hide();
  Translate();
}

void TfrGradientInlay::BuildColourBox(QVBoxLayout* lines) {
  GroupBox1 = new QGroupBox("Colors:", Body);
  GroupBox1->setObjectName("GroupBox1");
  {
    auto* grid = new QGridLayout(GroupBox1);
    FPalette = new QButtonGroup(this);
    rbUseColors = new QRadioButton(" 2 colors:", GroupBox1);
    rbUseColors->setObjectName("rbUseColors");
    rbUseColors->setChecked(true);
    rbUsePreset = new QRadioButton("Preset palette", GroupBox1);
    rbUsePreset->setObjectName("rbUsePreset");
    rbCustom1 = new QRadioButton("Custom", GroupBox1);
    rbCustom1->setObjectName("rbCustom1");
    // The ids are the palette methods themselves: RefreshControls looks a button up by
    // PaletteMethod(), so a new method needs its button under the same id.
    FPalette->addButton(rbUseColors, pmTwoColors);
    FPalette->addButton(rbUsePreset, pmPreset);
    FPalette->addButton(rbCustom1, pmStops);

    cpbColor1 = new TsColorSelectEx(GroupBox1);
    cpbColor1->setObjectName("cpbColor1");
    cpbColor1->SetHost(&Host());
    cpbColor2 = new TsColorSelectEx(GroupBox1);
    cpbColor2->setObjectName("cpbColor2");
    cpbColor2->SetHost(&Host());
    trbAlpha1 = knob_inlays::NewSlider(GroupBox1, "trbAlpha1", 0, 255, 1, 50, 0);
    trbAlpha2 = knob_inlays::NewSlider(GroupBox1, "trbAlpha2", 0, 255, 1, 50, 0);
    for (QSlider* alpha : {trbAlpha1, trbAlpha2}) {
      alpha->setValue(255);
      // A whole drag is one undo step, and the editor is bound again (its pictures
      // rendered) once, when it ends.
      new TDragUndoGroup(alpha, Host().Document());
    }
    cbbPreset = new QComboBox(GroupBox1);
    cbbPreset->setObjectName("cbbPreset");
    for (const char* name : GradientPresetNames) cbbPreset->addItem(name);
    ModifyButton = new QPushButton("Modify", GroupBox1);
    ModifyButton->setObjectName("sBitBtn1");

    grid->addWidget(rbUseColors, 0, 0);
    grid->addWidget(cpbColor1, 0, 1);
    grid->addWidget(cpbColor2, 0, 2);
    grid->addWidget(NewLabel(GroupBox1, "sLabel2", "Alpha:"), 1, 0);
    grid->addWidget(trbAlpha1, 1, 1);
    grid->addWidget(trbAlpha2, 1, 2);
    grid->addWidget(rbUsePreset, 2, 0);
    grid->addWidget(cbbPreset, 2, 1, 1, 2);
    grid->addWidget(rbCustom1, 3, 0);
    grid->addWidget(ModifyButton, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
  }
  lines->addWidget(GroupBox1);
}

void TfrGradientInlay::BuildPreviewRows(QVBoxLayout* lines) {
  {
    auto* grid = new QGridLayout;
    cbbDirection = new TPreviewCombo(Body);
    cbbDirection->setObjectName("cbbDirection");
    // A row's position is the value the effect stores, here as in the preset and fill-method
    // lists: BindControls passes currentIndex on and RefreshControls sets it back, so the names
    // must keep their order.
    for (const char* name : GradientDirectionNames) cbbDirection->addItem(name);
    cbbFillMethod = new TPreviewCombo(Body);
    cbbFillMethod->setObjectName("cbbFillMethod");
    for (const char* name : GradientFillMethodNames) cbbFillMethod->addItem(name);
    cbbFillMethod->setMaxVisibleItems(64);
    grid->addWidget(NewLabel(Body, "sLabel3", "Direction:"), 0, 0);
    grid->addWidget(cbbDirection, 0, 1);
    grid->addWidget(NewLabel(Body, "sLabel4", "Fill method:"), 1, 0);
    grid->addWidget(cbbFillMethod, 1, 1);
    grid->setColumnStretch(2, 1);
    lines->addLayout(grid);
  }

  {
    auto* row = new QHBoxLayout;
    SavePresetButton = new QPushButton("Save", Body);
    SavePresetButton->setObjectName("sBitBtn2");
    row->addWidget(SavePresetButton);
    row->addStretch();
    lines->addLayout(row);
  }
  ImageEnMGrad2 = new TThumbnailView(Body);
  ImageEnMGrad2->setObjectName("ImageEnMGrad2");
  ImageEnMGrad2->SetThumbnailSize(36);
  ImageEnMGrad2->SetSpacing(8);
  ImageEnMGrad2->SetSelectionWidth(4);
  ImageEnMGrad2->SetShowCaptions(false);
  ImageEnMGrad2->SetMultiSelect(false);
  ImageEnMGrad2->SetCacheLimit(20);
  ImageEnMGrad2->setMinimumHeight(160);
  // Mouse events on a scrolling view arrive at its viewport, so the filter has to watch that and
  // not the view itself.
  ImageEnMGrad2->viewport()->installEventFilter(this);
  lines->addWidget(ImageEnMGrad2, 1);

  // Only holds the text of a message. ImageEnMGrad2ImageSelect puts the file name in place of %1,
  // so a changed or translated text must keep that mark.
  lbPresetUnreadable = NewLabel(Body, "lbPresetUnreadable", "The gradient preset %1 cannot be read.");
  lbPresetUnreadable->hide();
}

void TfrGradientInlay::BindControls() {
  // The rows of the gradient's table; the stops edited in the builder and a preset read
  // from the strip are no row: the shape's former state is recorded.
  for (int channel = 0; channel < 4; ++channel)
    FBindings.Add(EffectRowBinding(FReplace->button(channel), "Replace", [channel] { return double(channel); }));
  for (int method : {pmTwoColors, pmPreset})
    FBindings.Add(EffectRowBinding(FPalette->button(method), "PaletteMethod", [method] { return double(method); }));
  // The first switch to custom stops finds none, so the two button colours become stops at 0 and 1
  // and the builder opens on them. Later switches keep the stops already there and open nothing.
  // An empty GradBuilder is tolerated: the stops are still added and the method still set.
  FBindings.Add({.Control = rbCustom1,
                 .Apply =
                     [this](TdtpEffect& effect) {
                       auto& gradient = static_cast<TdtpGradientEffect&>(effect);
                       if (gradient.ColorStops().Count() == 0) {
                         gradient.ColorStops().AddStop(ColorToColor32(cpbColor1->ColorValue()), 0);
                         gradient.ColorStops().AddStop(ColorToColor32(cpbColor2->ColorValue()), 1);
                         if (GradBuilder) GradBuilder(Host(), gradient, window());
                       }
                       // The builder is modal: nothing but it can have changed the effect meanwhile.
                       gradient.SetPaletteMethod(pmStops);
                     },
                 .Record = erReplace});
  // Apply calls GradBuilder unchecked, and an empty std::function throws when called; HasValue is
  // false in that case.
  FBindings.Add({.Control = ModifyButton,
                 .HasValue = [this] { return bool(GradBuilder); },
                 .Apply = [this](TdtpEffect& effect) {
                   GradBuilder(Host(), static_cast<TdtpGradientEffect&>(effect), window());
                 },
                 .Record = erReplace});
  // Button and slider share one row: each value joins the control's own part to the rest of the
  // effect's current colour, so using one does not undo the other. A double holds a 32-bit colour
  // exactly.
  FBindings.Add(EffectRowBinding(cpbColor1, "Color1", [this] { return double(ButtonColour(1)); }));
  FBindings.Add(EffectRowBinding(cpbColor2, "Color2", [this] { return double(ButtonColour(2)); }));
  FBindings.Add(EffectRowBinding(trbAlpha1, "Color1", [this] { return double(AlphaColour(1)); }));
  FBindings.Add(EffectRowBinding(trbAlpha2, "Color2", [this] { return double(AlphaColour(2)); }));
  for (auto [list, row] : {std::pair<QComboBox*, const char*>{cbbPreset, "Preset"},
                           {cbbDirection, "Direction"}, {cbbFillMethod, "FillMethod"}}) {
    QComboBox* box = list;
    // An index of -1 means that nothing is chosen, and then there is no value to give.
    FBindings.Add(EffectRowBinding(box, row, [box]() -> std::optional<double> {
      if (box->currentIndex() < 0) return std::nullopt;
      return box->currentIndex();
    }));
    // Connected only after the lists are filled: adding the first item to an empty combo box makes
    // it current and emits this very signal.
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] { ApplyBinding(box); });
  }
  // The strip supplies no value of its own. The file comes in through FPresetFile, set just before
  // ApplyBinding, and the outcome goes back through FPresetRead.
  FBindings.Add({.Control = ImageEnMGrad2,
                 .Apply =
                     [this](TdtpEffect& effect) {
                       FPresetRead = LoadGradientPreset(FPresetFile, static_cast<TdtpGradientEffect&>(effect),
                                                        [] { GradientRefreshEnabled = true; });
                     },
                 .Record = erReplace});
}

// This body runs before the member fields are destroyed and before QWidget's destructor deletes
// the child controls, so the call still finds both whole.
TfrGradientInlay::~TfrGradientInlay() { QuietControls(); }

TdtpGradientEffect* TfrGradientInlay::Gradient() const { return BoundAs<TdtpGradientEffect>(); }

// The host's skin goes first; the colours are then read back, two of them replaced and the whole
// set written again. In the opposite order the skin could overwrite those two.
void TfrGradientInlay::SkinStrip() {
  Host().SkinThumbnailView(*ImageEnMGrad2);
  // Whatever the skin: the presets' tiles have a black border and an orange selection.
  TThumbnailColors colors = ImageEnMGrad2->Colors();
  colors.TileBorder = Qt::black;
  colors.Selection = QColor(0xFF, 0x80, 0x00);
  ImageEnMGrad2->SetSkinColors(colors);
}

// SkinStrip comes second because FillGradientStrip has the host skin the view too, and the fixed
// border and selection colours must be set after that.
void TfrGradientInlay::FillStrip() {
  FillGradientStrip(*ImageEnMGrad2, Host());
  SkinStrip();
}

// Row i gets the bound gradient with one property changed to i and the rest as they are: row 2 of
// the directions shows direction 2 with the current colours and fill method. A change to the
// gradient can therefore outdate every picture, which is why RefreshControls renders them anew.
void TfrGradientInlay::RenderRowPictures(const TdtpGradientEffect& gradient) {
  // The copies are the renderer's, on a document of its own; the main document records
  // nothing meanwhile either.
  TUndoDisabled undoOff(Host().Document());
  for (int i = 0; i < GradientDirectionCount; ++i) {
    const std::unique_ptr<TBitmap32> picture =
        RenderGradientPreview(gradient, [i](TdtpGradientEffect& copy) { copy.SetDirection(i); });
    ++FPreviewRenders;
    cbbDirection->setItemData(i, PixmapOf(picture.get()), TPreviewCombo::PictureRole);
  }
  for (int i = 0; i < GradientFillMethodCount; ++i) {
    const std::unique_ptr<TBitmap32> picture =
        RenderGradientPreview(gradient, [i](TdtpGradientEffect& copy) { copy.SetFillMethod(i); });
    ++FPreviewRenders;
    cbbFillMethod->setItemData(i, PixmapOf(picture.get()), TPreviewCombo::PictureRole);
  }
}

void TfrGradientInlay::RefreshControls() {
  // Placed before the base call, so a blocked refresh skips the inherited part as well.
  if (!GradientRefreshEnabled) return;
  TfrInlay::RefreshControls();
  TdtpGradientEffect* gradient = Gradient();
  Body->setVisible(gradient != nullptr);
  if (!gradient) return;

  SavePresetButton->setText(Host().Caption("acFileSave"));
  ModifyButton->setText(Host().Caption("mniEdit1"));
  // An empty strip is filled, so while the folder has no thumbnails this is tried again at each
  // refresh. A filled one is only recoloured, without reading the folder.
  if (ImageEnMGrad2->Count() == 0) FillStrip();
  else SkinStrip();

  const int replace = gradient->Replace();
  // Values from 4 upwards share one button: a Replace of 6 checks the same one as 4.
  if (QAbstractButton* button = FReplace->button(replace < 4 ? replace : 4)) button->setChecked(true);
  if (QAbstractButton* button = FPalette->button(gradient->PaletteMethod())) {
    button->setChecked(true);
  } else {
    // A stored palette: none of the three.
    FPalette->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all three are cleared.
    for (QAbstractButton* b : FPalette->buttons()) b->setChecked(false);
    FPalette->setExclusive(true);
  }
  // Each colour is split between two controls: a half-transparent red shows as red on the button
  // and as 128 on the slider.
  cpbColor1->SetColorValue(Color32ToColor(gradient->Color1()));
  cpbColor2->SetColorValue(Color32ToColor(gradient->Color2()));
  trbAlpha1->setValue(AlphaComponent(gradient->Color1()));
  trbAlpha2->setValue(AlphaComponent(gradient->Color2()));
  cbbPreset->setCurrentIndex(gradient->Preset());
  cbbDirection->setCurrentIndex(gradient->Direction());
  cbbFillMethod->setCurrentIndex(gradient->FillMethod());
  RenderRowPictures(*gradient);
  cbbDirection->update();
  cbbFillMethod->update();
  // Only custom stops can be edited in the builder, so the button follows the palette method.
  ModifyButton->setEnabled(gradient->PaletteMethod() == pmStops);
  GradientRefreshEnabled = true;
}

// With a stored alpha of 128, picking blue gives blue with alpha 128. Without a gradient the old
// colour counts as 0, and so does its alpha.
TColor32 TfrGradientInlay::ButtonColour(int which) const {
  // The button knows no alpha: the colour's own stays.
  const TdtpGradientEffect* gradient = Gradient();
  const TColor32 old = gradient ? (which == 1 ? gradient->Color1() : gradient->Color2()) : 0;
  const TColor picked = (which == 1 ? cpbColor1 : cpbColor2)->ColorValue();
  return WithAlpha(ColorToColor32(picked), AlphaComponent(old));
}

// The counterpart of ButtonColour: the stored RGB stays and the alpha is new. The sliders run from
// 0 to 255, so the cast to uint8_t loses nothing.
TColor32 TfrGradientInlay::AlphaColour(int which) const {
  const TdtpGradientEffect* gradient = Gradient();
  const TColor32 old = gradient ? (which == 1 ? gradient->Color1() : gradient->Color2()) : 0;
  return WithAlpha(old, static_cast<uint8_t>((which == 1 ? trbAlpha1 : trbAlpha2)->value()));
}

void TfrGradientInlay::rbCustom1Click() { ApplyBinding(rbCustom1); }

void TfrGradientInlay::sBitBtn1Click() { ApplyBinding(ModifyButton); }

// The first check stands before the scope guard, so a click without a gradient neither refills the
// strip nor touches the progress display.
void TfrGradientInlay::sBitBtn2Click() {
  TdtpGradientEffect* gradient = Gradient();
  if (!gradient || FUpdating) return;
  // Step 3 of 10 reports a fraction of 0.3. The cast to float matters: an integer division would
  // give 0 until the last step.
  auto report = [this](int step) {
    Host().DocumentProgress(ptSaveFile, float(step) / kSaveSteps, kSaveSteps, step);
  };
  // Also after a cancel or a failure: the strip shows what the folder holds, and the
  // last step closes the window's progress display.
  TScopeExit done([&] {
    FillStrip();
    report(kSaveSteps);
  });
  std::unique_ptr<ISaveDialog> dialog = PictureDialogs().CreateSaveDialog();
  if (!dialog) return;
  TSaveDialogOptions options;
  options.Filters = {{".vlg ", {"*.vlg"}}};
  options.DefaultExtension = "vlg";
  options.Folder = Host().ProgramFolder() + "gradients";
  options.OverwritePrompt = true;
  const std::optional<TSaveDialogResult> chosen = dialog->Execute(options);
  if (!chosen || chosen->FileName.empty()) return;
  try {
    // Declared inside the try block, so unwinding has already ended it when the handler shows the
    // message.
    TUndoDisabled undoOff(Host().Document());
    SaveGradientPresetFiles(*gradient, chosen->FileName, report);
  } catch (const Exception& e) {
    Host().MessageDlgLang(QString::fromStdString(e.what()), kErrorType, kOkButton);
  }
}

void TfrGradientInlay::ImageEnMGrad2ImageSelect(int index) {
  GradientRefreshEnabled = false;
  SelectedGradientIndex = index;
  // Whatever happens below, the gradient editors refresh again afterwards.
  TScopeExit refreshAgain([] { GradientRefreshEnabled = true; });
  TdtpGradientEffect* gradient = Gradient();
  // FileName below needs an existing tile, so the index is checked against the current count.
  if (FUpdating || !gradient || index < 0 || index >= ImageEnMGrad2->Count()) return;
  ImageEnMGrad2->LockPaint();
  // Guards end in reverse order: painting resumes first, then the refresh flag is set.
  TScopeExit paintAgain([this] { ImageEnMGrad2->UnlockPaint(); });
  FPresetFile = GradientPresetForThumbnail(ImageEnMGrad2->FileName(index).toStdString());
  // Reset before the edit, so a binding that is not applied counts as a failed read and not as the
  // previous success.
  FPresetRead = false;
  // The preset's changes are reported once, when the edit ends, with the refresh on again.
  ApplyBinding(ImageEnMGrad2);
  if (!FPresetRead) {
    // The message appears before the scope guards end, so the flag is set by hand to let gradient
    // editors refresh while the dialog is open.
    GradientRefreshEnabled = true;
    Host().MessageDlgLang(lbPresetUnreadable->text().arg(QString::fromStdString(FPresetFile)), kErrorType, kOkButton);
  }
}

// Returning true keeps the event from the view, so presses of other buttons and on empty space end
// here without effect. A double click picks once: Qt sends an ordinary press first, which selects,
// and the second press arrives as MouseButtonDblClick, which is just swallowed.
bool TfrGradientInlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ImageEnMGrad2->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    // The strip picks with a left press only; it has no selection or dragging of its own.
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
      const int index = ImageEnMGrad2->ItemAt(mouse->position().toPoint());
      if (index >= 0) {
        ImageEnMGrad2->SetSelectedIndex(index);
        ImageEnMGrad2ImageSelect(index);
      }
    }
    return true;
  }
  return TfrInlay::eventFilter(watched, event);
}

}  // namespace orv
