#include "panels/chain/effect_frame.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "effects/cmyk_effect.h"
#include "effects/effect.h"
#include "effects/effect_registry.h"
#include "effects/effect_shape.h"
#include "engine/document.h"
#include "panels/effects/effect_captions.h"
#include "panels/effects/inlay.h"
#include "panels/effects/inlay_classes.h"
#include "panels/named_widgets.h"
#include "panels/panel_host.h"
#include "panels/style_save.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/scope.h"
#include "shapes/text_base_shape.h"

namespace orv {

namespace {

// The category of the effects the chain keeps out of the list: the CMYK proof, the
// recorded picture adjustments and the transparent colour, which other commands own.
constexpr char kHiddenCategory[] = "Hidden";
// The request label's text for "no effect to select".
constexpr char kNoRequest[] = "1000";
// The message dialog's information type and its Yes button.
constexpr int kInformation = 2;
constexpr uint16_t kYesOnly = 1;

// The built-in texts of the kinds that can be added, by their place in the registry's
// order; a kind past the last row, or one named by its class here, shows its class name.
const char* const kAvailableTexts[] = {
    "Mask",       "Brightness/Contrast", "HSL Adjustment", "Sepia",      "Shadow",
    "Frame",      "Gradient",            "Texture",        "Reflection", "Blur",
    "WhiteBalance", "Noise",             "Bevel",          "MotionBlur", "Sharpen",
    "Vignette",   "TdtpImageBorderEffect", "Accent",       "TdtpPencilEffect",
};

QVariant PointerData(const void* p) { return QVariant::fromValue(const_cast<void*>(p)); }
const void* DataPointer(const QListWidgetItem* item) {
  return item ? item->data(Qt::UserRole).value<void*>() : nullptr;
}

QToolButton* GlyphButton(QWidget* parent, const char* name, QStyle::StandardPixmap glyph) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(parent->style()->standardIcon(glyph));
  button->setAutoRaise(true);
  return button;
}

QListWidget* HiddenList(QWidget* parent, const char* name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->hide();
  return list;
}

}  // namespace

// ---- TfrEffectBase -----------------------------------------------------------------

TfrEffectBase::TfrEffectBase(IPanelHost& host, QWidget* parent) : TfrBase(host, parent) {
  setObjectName("frEffectBase");
  QWidget* inside = sPanel1->widget();
  chbMirrored = new QCheckBox("Mirrored", inside);
  chbMirrored->setObjectName("chbMirrored");
  chbFlipped = new QCheckBox("Flipped", inside);
  chbFlipped->setObjectName("chbFlipped");
  auto* row = new QHBoxLayout;
  row->addWidget(chbMirrored);
  row->addWidget(chbFlipped);
  row->addStretch(1);
  Content()->addLayout(row);
  Content()->addStretch(1);
  FBindings.Add({.Control = chbMirrored, .Apply = [this](TdtpShape& s) { s.SetMirrored(chbMirrored->isChecked()); }});
  FBindings.Add({.Control = chbFlipped, .Apply = [this](TdtpShape& s) { s.SetFlipped(chbFlipped->isChecked()); }});
  connect(chbMirrored, &QCheckBox::toggled, this, [this] { chbMirroredClick(); });
  connect(chbFlipped, &QCheckBox::toggled, this, [this] { chbFlippedClick(); });
  Translate();
}

TfrEffectBase::~TfrEffectBase() {
  // The boxes outlive this part of the frame while the widgets are torn down.
  disconnect(chbMirrored, nullptr, this, nullptr);
  disconnect(chbFlipped, nullptr, this, nullptr);
}

void TfrEffectBase::RefreshControls() {
  TfrBase::RefreshControls();
  if (ShapeCount() == 0) return;
  lblTitle->setText(ShapeCount() == 1 ? QString("Shape Effects") : QString("Shape Effects (%1 items)").arg(ShapeCount()));
  chbMirrored->setChecked(FShapes[0]->Mirrored());
  chbFlipped->setChecked(FShapes[0]->Flipped());
}

void TfrEffectBase::chbMirroredClick() { ApplyBinding(chbMirrored); }
void TfrEffectBase::chbFlippedClick() { ApplyBinding(chbFlipped); }

// ---- TfrEffect ---------------------------------------------------------------------

TfrEffect::TfrEffect(IPanelHost& host, QWidget* parent) : TfrEffectBase(host, parent) {
  setObjectName("frEffect");
  // The editor below the lists takes the frame's height; it scrolls itself.
  sPanel1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The base's stretch gives way to the editor's panel.
  delete Content()->takeAt(Content()->count() - 1);

  BuildTitleButton();
  BuildChainLists(sPanel1->widget());
  BindControls();
  connect(btnAddEffect, &QToolButton::clicked, this, [this] { btnAddEffectsClick(); });
  connect(btnRemoveEffect, &QToolButton::clicked, this, [this] { btnRemovesEffectClick(); });
  connect(btnEffectUp, &QToolButton::clicked, this, [this] { btnEffectUp2Click(); });
  connect(btnEffectDn, &QToolButton::clicked, this, [this] { btnEffectDn2Click(); });
  connect(clbInstalled, &QListWidget::itemSelectionChanged, this, [this] { clbInstalledClick(); });
  connect(clbInstalled, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { clbInstalledClickCheck(item); });
  connect(sAdvanced1, &QToolButton::clicked, this, [this] { sAdvanced1Click(); });
  connect(styles, &QPushButton::clicked, this, [this] { stylesClick(); });
  connect(savetext1, &QPushButton::clicked, this, [this] { savetext1Click(); });

  FCaptions = new TEffectCaptions(host, this);
  Translate();
  // The title bar keeps the base's section; its Close button is this frame's.
  Host().Translate(sAdvanced1, LanguageSection(), LanguageIgnoreList());
  FillAvailableList();
  // The text style's button says what the effect style's does, in any language.
  savetext1->setText(styles->text());
  savetext1->show();
  sAdvanced1->show();
  styles->hide();
}

void TfrEffect::BuildTitleButton() {
  sAdvanced1 = new QToolButton(pnlTitle);
  sAdvanced1->setObjectName("sAdvanced1");
  sAdvanced1->setText("Close");
  sAdvanced1->setAutoRaise(true);
  if (auto* titleRow = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
    titleRow->addStretch(1);
    titleRow->addWidget(sAdvanced1);
  }
}

void TfrEffect::BuildChainLists(QWidget* inside) {
  InstalledLabel = NewLabel(inside, "Label1", "Installed Effects:");
  AvailableLabel = NewLabel(inside, "Label2", "Available Effects:");
  clbInstalled = new QListWidget(inside);
  clbInstalled->setObjectName("clbInstalled");
  clbInstalled->setSelectionMode(QAbstractItemView::SingleSelection);
  lbAvailable = new QListWidget(inside);
  lbAvailable->setObjectName("lbAvailable");
  lbAvailable->setSelectionMode(QAbstractItemView::SingleSelection);
  for (QListWidget* list : {clbInstalled, lbAvailable}) {
    list->setFixedHeight(128);
    list->setMinimumWidth(96);
  }
  btnAddEffect = GlyphButton(inside, "btnAddEffect", QStyle::SP_ArrowLeft);
  btnRemoveEffect = GlyphButton(inside, "btnRemoveEffect", QStyle::SP_ArrowRight);
  btnEffectUp = GlyphButton(inside, "btnEffectUp", QStyle::SP_ArrowUp);
  btnEffectDn = GlyphButton(inside, "btnEffectDn", QStyle::SP_ArrowDown);
  styles = new QPushButton("Save", inside);
  styles->setObjectName("styles");
  savetext1 = new QPushButton("Save Text FX", inside);
  savetext1->setObjectName("savetext1");
  sListBox1 = HiddenList(inside, "sListBox1");
  for (const char* text : kAvailableTexts) sListBox1->addItem(text);
  sListBox2 = HiddenList(inside, "sListBox2");

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(2);
  grid->addWidget(InstalledLabel, 0, 0);
  grid->addWidget(AvailableLabel, 0, 2);
  grid->addWidget(clbInstalled, 1, 0);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch(1);
  for (QToolButton* b : {btnAddEffect, btnRemoveEffect, btnEffectUp, btnEffectDn}) buttons->addWidget(b);
  buttons->addStretch(1);
  grid->addLayout(buttons, 1, 1);
  grid->addWidget(lbAvailable, 1, 2);
  auto* saves = new QHBoxLayout;
  saves->addWidget(styles);
  saves->addWidget(savetext1);
  saves->addStretch(1);
  grid->addLayout(saves, 2, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
  Content()->addLayout(grid);

  pnlEffect = new QWidget(inside);
  pnlEffect->setObjectName("pnlEffect");
  auto* editorPlace = new QVBoxLayout(pnlEffect);
  editorPlace->setContentsMargins(0, 0, 0, 0);
  Content()->addWidget(pnlEffect, 1);
}

void TfrEffect::BindControls() {
  // The chain's edits act on the bound effect shape alone.
  const auto chain = [this](const TdtpShape& s) { return &s == FEffectShape; };
  const auto effectShape = [](TdtpShape& s) -> TdtpEffectShape& { return static_cast<TdtpEffectShape&>(s); };
  FBindings.Add({.Control = clbInstalled,
                 .Concerns = chain,
                 .Apply = [this](TdtpShape&) { FChainEdit.Checked->SetEnabled(FChainEdit.Enabled); },
                 .FirstOnly = true});
  FBindings.Add({.Control = btnAddEffect,
                 .Concerns = chain,
                 .Apply =
                     [this, effectShape](TdtpShape& s) {
                       TdtpEffectShape& shape = effectShape(s);
                       // The CMYK proof stays last, so that it shows the whole chain as it will print.
                       const int count = shape.EffectCount();
                       const bool proofLast = count > 0 && dynamic_cast<const TdtpCMYKEffect*>(shape.GetEffects(count - 1));
                       FChainEdit.AddedEffect = proofLast ? shape.InsertEffectOfClass(count - 1, FChainEdit.Added, true)
                                                          : shape.AddEffectOfClass(FChainEdit.Added, true);
                     },
                 .FirstOnly = true});
  FBindings.Add({.Control = btnRemoveEffect,
                 .Concerns = chain,
                 .Apply = [this, effectShape](TdtpShape& s) {
                   effectShape(s).DeleteEffect(effectShape(s).IndexOfEffect(FChainEdit.Removed));
                 },
                 .FirstOnly = true});
  for (QToolButton* move : {btnEffectUp, btnEffectDn})
    FBindings.Add({.Control = move,
                   .Concerns = chain,
                   .Apply = [this, effectShape](TdtpShape& s) {
                     TdtpEffectShape& shape = effectShape(s);
                     shape.ExchangeEffects(shape.IndexOfEffect(FChainEdit.Moved), shape.IndexOfEffect(FChainEdit.Other));
                   },
                   .FirstOnly = true});
}

TfrEffect::~TfrEffect() {
  // The lists and buttons outlive this part of the frame while the widgets are torn
  // down; a selection dropped on the way must not reach the handlers.
  for (QObject* control : std::initializer_list<QObject*>{btnAddEffect, btnRemoveEffect, btnEffectUp, btnEffectDn,
                                                          clbInstalled, sAdvanced1, styles, savetext1})
    disconnect(control, nullptr, this, nullptr);
}

bool TfrEffect::eventFilter(QObject* watched, QEvent* event) {
  const bool handled = TfrEffectBase::eventFilter(watched, event);
  // The side-panel rule shows the base's scroll bar on a low window; here the editor
  // below the lists scrolls itself.
  if (watched == sPanel1 && event->type() == QEvent::Resize)
    sPanel1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return handled;
}

TdtpEffect* TfrEffect::GetEffects(int index) const {
  const TdtpEffectShape* shape = LiveEffectShape();
  return shape ? shape->GetEffects(index) : nullptr;
}

int TfrEffect::EffectCount() const {
  const TdtpEffectShape* shape = LiveEffectShape();
  return shape ? shape->EffectCount() : 0;
}

TdtpEffect* TfrEffect::RowEffect(const QListWidgetItem* item) {
  return static_cast<TdtpEffect*>(const_cast<void*>(DataPointer(item)));
}

TdtpEffect* TfrEffect::SelectedEffect() const {
  const TdtpEffectShape* shape = LiveEffectShape();
  const QList<QListWidgetItem*> selected = clbInstalled->selectedItems();
  if (!shape || selected.isEmpty()) return nullptr;
  TdtpEffect* effect = RowEffect(selected.front());
  // Compared, not followed: a row is only as good as the chain still holding its effect.
  return shape->IndexOfEffect(effect) >= 0 ? effect : nullptr;
}

TdtpEffectShape* TfrEffect::LiveEffectShape() const {
  if (!FEffectShape) return nullptr;
  for (TdtpShape* s : LiveShapes())
    if (s == FEffectShape) return FEffectShape;
  return nullptr;
}

QListWidgetItem* TfrEffect::RowOf(const TdtpEffect* effect) const {
  if (!effect) return nullptr;
  for (int i = 0; i < clbInstalled->count(); ++i)
    if (DataPointer(clbInstalled->item(i)) == effect) return clbInstalled->item(i);
  return nullptr;
}

void TfrEffect::SelectRowOf(const TdtpEffect* effect) {
  const QSignalBlocker quiet(clbInstalled);
  if (QListWidgetItem* row = RowOf(effect)) {
    clbInstalled->setCurrentItem(row, QItemSelectionModel::ClearAndSelect);
  } else {
    clbInstalled->clearSelection();
    clbInstalled->setCurrentRow(-1, QItemSelectionModel::Clear);
  }
}

QString TfrEffect::DisplayText(const std::string& className) const {
  const QString name = QString::fromStdString(className);
  for (int i = 0; i < sListBox2->count(); ++i)
    if (sListBox2->item(i)->text() == name) return FCaptions->Caption(className, ListText(i, name));
  return FCaptions->Caption(className, name);
}

QString TfrEffect::ListText(int row, const QString& className) const {
  return row < sListBox1->count() ? sListBox1->item(row)->text() : className;
}

void TfrEffect::FillAvailableList() {
  const std::vector<TEffectClassHolder> classes = ListEffectClasses();
  sListBox2->clear();
  lbAvailable->clear();
  for (size_t i = 0; i < classes.size(); ++i) {
    const QString name = QString::fromStdString(classes[i].Name);
    sListBox2->addItem(name);
    const int row = static_cast<int>(i);
    auto* item = new QListWidgetItem(FCaptions->Caption(classes[i].Name, ListText(row, name)));
    item->setData(Qt::UserRole, PointerData(classes[i].Class));
    lbAvailable->addItem(item);
  }
}

void TfrEffect::RefreshControls() {
  TfrEffectBase::RefreshControls();
  FEffectShape = ShapeCount() > 0 ? dynamic_cast<TdtpEffectShape*>(FShapes[0]) : nullptr;
  // Unbound, the rows and the editor let go of effects that may be gone with their shape.
  FillEffectLists();
  const bool text = ShapeCount() > 0 && dynamic_cast<const TdtpTextBaseShape*>(FShapes[0]) != nullptr;
  savetext1->setVisible(text);
  styles->setVisible(!text);
  const int rows = clbInstalled->count();
  styles->setEnabled(rows >= 1);
  savetext1->setEnabled(rows >= 1 && text);
  btnRemoveEffect->setEnabled(rows >= 1);
  btnEffectUp->setEnabled(rows >= 2);
  btnEffectDn->setEnabled(rows >= 2);
  if (ShapeCount() > 0) lblTitle->setText(" ");
  ShowEffectEditor();
}

void TfrEffect::FillEffectLists() {
  // A request applies once, so that a later re-bind keeps the row the user chose.
  if (slabefekt1->text() != kNoRequest) {
    bool number = false;
    const int requested = slabefekt1->text().toInt(&number);
    if (number) FSelectedIndex = requested;
    slabefekt1->setText(kNoRequest);
  }
  std::vector<TdtpEffect*> listed;
  for (int i = 0; i < EffectCount(); ++i)
    if (TdtpEffect* e = GetEffects(i); e->Category() != kHiddenCategory) listed.push_back(e);

  // The rows are filled in place: a check mark set from a row's own change handler
  // must find its row still there.
  const QSignalBlocker quiet(clbInstalled);
  for (size_t i = 0; i < listed.size(); ++i) {
    const int row = static_cast<int>(i);
    QListWidgetItem* item = clbInstalled->item(row);
    if (!item) {
      item = new QListWidgetItem;
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      clbInstalled->addItem(item);
    }
    item->setData(Qt::UserRole, PointerData(listed[i]));
    item->setText(DisplayText(listed[i]->ClassName()));
    item->setCheckState(listed[i]->Enabled() ? Qt::Checked : Qt::Unchecked);
  }
  while (clbInstalled->count() > static_cast<int>(listed.size())) delete clbInstalled->takeItem(clbInstalled->count() - 1);
  // The selected row is the chosen effect's; a hidden effect or none selects no row.
  SelectRowOf(GetEffects(FSelectedIndex));
}

void TfrEffect::ShowEffectEditor() {
  if (FMoving) return;
  TdtpEffect* effect = SelectedEffect();
  std::string editorClass = InlayClassForEffect(effect);
  // An editor class nobody registered is made as the bare base, and kept as such.
  if (!InlayClassRegistered(editorClass)) editorClass = TfrInlay::ClassName;
  if (!FEditor || FEditor->property("orvInlayClass").toString().toStdString() != editorClass) {
    if (TfrInlay* old = FEditor.data()) {
      FEditor.clear();
      old->BindEffect(nullptr);
      old->hide();
      pnlEffect->layout()->removeWidget(old);
      old->deleteLater();
    }
    std::unique_ptr<TfrInlay> made = CreateInlay(editorClass, Host(), pnlEffect);
    made->setProperty("orvInlayClass", QString::fromStdString(editorClass));
    FEditor = made.release();  // pnlEffect owns it
    pnlEffect->layout()->addWidget(FEditor);
  }
  FEditor->BindEffect(effect);
  FEditor->sPanel1->setProperty("skinSection", QString("WEBBUTTON"));
  if (FEditor->parentWidget() != pnlEffect) FEditor->setParent(pnlEffect);
  FEditor->show();
}

void TfrEffect::clbInstalledClick() {
  if (FUpdating || FMoving) return;
  if (TdtpEffect* effect = SelectedEffect()) FSelectedIndex = LiveEffectShape()->IndexOfEffect(effect);
  else FSelectedIndex = -1;
  ShowEffectEditor();
}

void TfrEffect::clbInstalledClickCheck(QListWidgetItem* item) {
  if (FUpdating || !item) return;
  TdtpEffectShape* shape = LiveEffectShape();
  TdtpEffect* effect = RowEffect(item);
  if (!shape || shape->IndexOfEffect(effect) < 0) return;
  FChainEdit.Checked = effect;
  FChainEdit.Enabled = item->checkState() == Qt::Checked;
  ApplyBinding(clbInstalled);
}

void TfrEffect::btnAddEffectsClick() {
  if (FUpdating) return;
  const QList<QListWidgetItem*> chosen = lbAvailable->selectedItems();
  const int row = chosen.isEmpty() ? -1 : lbAvailable->row(chosen.front());
  // Masks come from the mask library, which places their pictures too.
  if (row == 0) return;
  if (row < 0) {
    Host().MessageDlgLang(Host().Constant("efects"), kInformation, kYesOnly);
    return;
  }
  auto effectClass = static_cast<TdtpEffectClass>(DataPointer(chosen.front()));
  TdtpEffectShape* shape = LiveEffectShape();
  if (!effectClass || !shape) return;
  FChainEdit.Added = effectClass;
  FChainEdit.AddedEffect = nullptr;
  ApplyBinding(btnAddEffect);
  TdtpEffect* added = FChainEdit.AddedEffect;
  if (!added) return;
  pnlEffect->hide();
  TScopeExit shown([this] { pnlEffect->show(); });
  try {
    FSelectedIndex = shape->IndexOfEffect(added);
    // A host that re-binds on every change has listed it; one that does not, now.
    if (!RowOf(added)) BindDocument(FDocument);
    SelectRowOf(added);
    ShowEffectEditor();
  } catch (const std::exception&) {
    throw Exception("effect error !!!");
  }
  shown.Close();
}

void TfrEffect::btnRemovesEffectClick() {
  if (FUpdating) return;
  TdtpEffectShape* shape = LiveEffectShape();
  TdtpEffect* effect = SelectedEffect();
  if (!shape || !effect) return;
  FChainEdit.Removed = effect;
  ApplyBinding(btnRemoveEffect);
  // No row and no editor may keep the freed effect, whoever re-binds the frame.
  if (RowOf(effect)) BindDocument(FDocument);
}

void TfrEffect::btnEffectUp2Click() { Move(btnEffectUp, -1); }
void TfrEffect::btnEffectDn2Click() { Move(btnEffectDn, 1); }

void TfrEffect::Move(const QObject* button, int direction) {
  if (FUpdating) return;
  TdtpEffectShape* shape = LiveEffectShape();
  TdtpEffect* moved = SelectedEffect();
  if (!shape || !moved) return;
  const int row = clbInstalled->row(RowOf(moved));
  // The neighbour is the next listed effect: a hidden one between them stays in place.
  TdtpEffect* other = RowEffect(clbInstalled->item(row + direction));
  if (row + direction < 0 || shape->IndexOfEffect(other) < 0) return;
  {
    TRestore moving(FMoving, true);
    FChainEdit.Moved = moved;
    FChainEdit.Other = other;
    ApplyBinding(button);
  }
  if (RowEffect(clbInstalled->item(row)) != other) BindDocument(FDocument);
  FSelectedIndex = shape->IndexOfEffect(moved);
  SelectRowOf(moved);
  clbInstalledClick();
}

void TfrEffect::sAdvanced1Click() { Host().SwitchStyleView(); }

void TfrEffect::stylesClick() { SaveStyle(false); }
void TfrEffect::savetext1Click() { SaveStyle(true); }

void TfrEffect::SaveStyle(bool textStyle) {
  if (FUpdating) return;
  TdtpEffectShape* shape = LiveEffectShape();
  if (!shape || clbInstalled->count() == 0) return;
  SaveEffectStyle(Host(), *shape, textStyle);
}

}  // namespace orv
