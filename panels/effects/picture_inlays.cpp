/*
 * Builds the editors for frame and texture effects and carries the user's changes to the effect
 * through a table of bindings. The constructors create the controls, fill FBindings with entries
 * keyed by control and connect signals that call ApplyBinding with that key, so the controls must
 * exist before BindControls runs. RefreshControls goes the other way and shows the values of the
 * bound effect. A picture takes a detour: the file is read into the scratch member FLoaded, the
 * binding takes it from there, and FLoaded is emptied straight after the edit.
 */
#include "panels/effects/picture_inlays.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "effects/frame_effect.h"
#include "effects/texture_effect.h"
#include "engine/app_services.h"
#include "engine/resources/bitmap_resource.h"
#include "panels/colour/color_select.h"
#include "panels/drag_undo.h"
#include "panels/effects/inlay_conventions.h"
#include "panels/named_widgets.h"
#include "panels/num_field.h"
#include "panels/panel_host.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/folders.h"
#include "qtbridge/thumbnail_view.h"

namespace orv {

namespace kit = knob_inlays;

namespace {

namespace fs = std::filesystem;

// The message dialog's error type and its OK button.
constexpr int kPictureErrorType = 1;
constexpr uint16_t kPictureOkButton = 1 << 2;

enum TGlyph { glClearPicture, glBrowse };

// The glyphs of the two picture buttons, drawn here: a picture crossed out (back to a
// drawn frame) and a stack of tiles (the texture library).
QIcon PictureGlyph(TGlyph kind) {
  QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x40, 0x48, 0x58);
  if (kind == glClearPicture) {
    p.setPen(QPen(ink, 1.4));
    p.setBrush(QColor(0xD8, 0xE4, 0xF0));
    p.drawRect(QRectF(3.5, 4.5, 13, 11));
    p.setBrush(QColor(0x60, 0x90, 0x50));
    QPainterPath hill;
    hill.moveTo(4, 15);
    hill.lineTo(9, 9);
    hill.lineTo(12, 12);
    hill.lineTo(16, 8);
    hill.lineTo(16, 15);
    hill.closeSubpath();
    p.setPen(Qt::NoPen);
    p.drawPath(hill);
    p.setPen(QPen(QColor(0xC8, 0x20, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 3), QPointF(17, 17));
    p.drawLine(QPointF(17, 3), QPointF(3, 17));
  } else {
    p.setPen(QPen(ink, 1.2));
    const QColor tiles[] = {QColor(0xE8, 0xD8, 0xB0), QColor(0xC0, 0xA8, 0x80), QColor(0xF4, 0xF0, 0xE6)};
    // Each tile moves 3 right and 3 up from the one before, so their corners are (2.5, 8.5), (5.5,
    // 5.5) and (8.5, 2.5). The last one drawn lies on top of the stack.
    for (int i = 0; i < 3; ++i) {
      p.setBrush(tiles[i]);
      p.drawRect(QRectF(2.5 + i * 3, 8.5 - i * 3, 10, 9));
    }
  }
  return QIcon(QPixmap::fromImage(image));
}

// False for an empty name, for a folder and for a path that cannot be examined. The error_code
// overload reports such failures as false instead of throwing into a click handler.
bool PictureFileExists(const std::string& file) {
  std::error_code error;
  return !file.empty() && fs::is_regular_file(file, error);
}

bool TextureFolderExists(const std::string& folder) {
  std::error_code error;
  return fs::is_directory(folder, error);
}

// The file's bytes, read on a scratch resource of the effect's storage: a file that
// cannot be read is reported and changes nothing (nullptr); one that can is taken over
// by the edit, which records the shape's former state first.
std::unique_ptr<TdtpBitmapResource> ReadEffectPicture(IPanelHost& host, const TdtpBitmapResource& like,
                                                      const std::string& file) {
  // The storage is set before the load, so the bytes are read on the same storage as the effect's
  // own picture. The effect itself is not touched here, which is why a failed read needs no
  // undoing.
  auto scratch = std::make_unique<TdtpBitmapResource>();
  try {
    scratch->SetStorage(like.Storage());
    scratch->LoadFromFile(file, 0, 0, 0);
    return scratch;
  } catch (const Exception& e) {
    host.MessageDlgLang(QString::fromStdString(e.what()), kPictureErrorType, kPictureOkButton);
    return nullptr;
  }
}

// These casts are unchecked: the effect passed in must really be of the class named. The bindings
// below rely on that when they apply to the bound effect.
TdtpFrameEffect& AsFrame(TdtpEffect& effect) { return static_cast<TdtpFrameEffect&>(effect); }
TdtpTextureEffect& AsTexture(TdtpEffect& effect) { return static_cast<TdtpTextureEffect&>(effect); }

// The value of a field; none while it is blank.
std::function<std::optional<double>()> FieldValue(const NumField* edit) {
  // The field is read when the returned function is called, not when it is made. The function
  // keeps the bare pointer, so it must not be called after the field is gone.
  return [edit] { return edit->Value(); };
}

NumField* FrameLengthSpin(QWidget* parent, const char* name) { return kit::NewSpin(parent, name, 0, 15, 0.5, 2); }

}  // namespace

// ---- frame ------------------------------------------------------------------------------

TdtpEffectClass TfrFrameInlay::EditedClass() { return EffectClassOf<TdtpFrameEffect>(); }

// The order matters: the three Build methods create the controls, BindControls stores their
// pointers, and the connections then use those pointers as keys. Body starts hidden, and
// RefreshControls shows it once a frame is bound.
TfrFrameInlay::TfrFrameInlay(IPanelHost& host, QWidget* parent) : TfrInlay(host, parent, EditedClass()) {
  setObjectName("frFrameInlay");
  pnlEffectName->setText("Frame");
  Body = new QWidget(sPanel1->widget());
  Body->setObjectName("pnlFrame");
  Content()->insertWidget(0, Body);
  auto* lines = new QVBoxLayout(Body);
  lines->setContentsMargins(0, 0, 0, 0);
  BuildFrameBox(lines);
  BuildFillBox(lines);
  BuildPictureRow(lines);
  BindControls();
  // The pointer is captured by value, so each connection keeps its own control to hand to
  // ApplyBinding after the loop variable has gone.
  for (TsColorSelectEx* colour : {cpbFrameColor, cpbFillColor})
    connect(colour, &TsColorSelectEx::OnChange, this, [this, colour] { ApplyBinding(colour); });
  for (NumField* edit : {edFrameWidth, edFrameSpacing, edFrameRadius})
    connect(edit, &NumField::changed, this, [this, edit] { ApplyBinding(edit); });
  // The label is written before the edit is applied, so it follows the slider even when
  // ApplyBinding changes nothing.
  connect(trbFillAlpha, &QSlider::valueChanged, this, [this](int value) {
    lbFillAlpha->setText(QString::number(value));
    ApplyBinding(trbFillAlpha);
  });
  connect(btnChange, &QPushButton::clicked, this, &TfrFrameInlay::btnChangeClick);
  connect(DrawnFrameButton, &QToolButton::clicked, this, &TfrFrameInlay::sSpeedButton1Click);
  Body->hide();
  Translate();
}

void TfrFrameInlay::BuildFrameBox(QVBoxLayout* lines) {
  sGroupBox1 = new QGroupBox("Frame properties", Body);
  sGroupBox1->setObjectName("sGroupBox1");
  {
    auto* grid = new QGridLayout(sGroupBox1);
    cpbFrameColor = new TsColorSelectEx(sGroupBox1);
    cpbFrameColor->setObjectName("cpbFrameColor");
    cpbFrameColor->SetHost(&Host());
    edFrameWidth = FrameLengthSpin(sGroupBox1, "edFrameWidth");
    edFrameSpacing = FrameLengthSpin(sGroupBox1, "edFrameSpacing");
    edFrameRadius = FrameLengthSpin(sGroupBox1, "edFrameRadius");
    grid->addWidget(NewLabel(sGroupBox1, "sLabel1", "Color:"), 0, 0);
    grid->addWidget(cpbFrameColor, 0, 1);
    grid->addWidget(NewLabel(sGroupBox1, "sLabel2", "Width:"), 1, 0);
    grid->addWidget(edFrameWidth, 1, 1);
    grid->addWidget(NewLabel(sGroupBox1, "sLabel3", "Spacing:"), 2, 0);
    grid->addWidget(edFrameSpacing, 2, 1);
    grid->addWidget(NewLabel(sGroupBox1, "sLabel4", "Radius:"), 3, 0);
    grid->addWidget(edFrameRadius, 3, 1);
    grid->setColumnStretch(2, 1);
    for (NumField* edit : {edFrameWidth, edFrameSpacing, edFrameRadius})
      new TDragUndoGroup(edit, Host().Document());  // a held arrow is one undo step
  }
  lines->addWidget(sGroupBox1);
}

void TfrFrameInlay::BuildFillBox(QVBoxLayout* lines) {
  sGroupBox2 = new QGroupBox("Fill properties", Body);
  sGroupBox2->setObjectName("sGroupBox2");
  {
    auto* grid = new QGridLayout(sGroupBox2);
    cpbFillColor = new TsColorSelectEx(sGroupBox2);
    cpbFillColor->setObjectName("cpbFillColor");
    cpbFillColor->SetHost(&Host());
    trbFillAlpha = kit::NewSlider(sGroupBox2, "trbFillAlpha", 0, 255, 1, 50, 0);
    new TDragUndoGroup(trbFillAlpha, Host().Document());
    lbFillAlpha = NewLabel(sGroupBox2, "lbFillAlpha", "0");
    // Room for four digits is kept although the slider stops at 255, so the row does not shift
    // when the label grows from one digit to three.
    lbFillAlpha->setMinimumWidth(lbFillAlpha->fontMetrics().horizontalAdvance("0000"));
    grid->addWidget(NewLabel(sGroupBox2, "sLabel5", "Color:"), 0, 0);
    grid->addWidget(cpbFillColor, 0, 1);
    grid->addWidget(NewLabel(sGroupBox2, "sLabel6", "Alpha"), 1, 0);
    // The slider covers columns 1 and 2, and column 2 takes the spare width. The slider therefore
    // grows with the panel while the colour control above it stays in column 1.
    grid->addWidget(trbFillAlpha, 1, 1, 1, 2);
    grid->addWidget(lbFillAlpha, 1, 3);
    grid->setColumnStretch(2, 1);
  }
  lines->addWidget(sGroupBox2);
}

void TfrFrameInlay::BuildPictureRow(QVBoxLayout* lines) {
  {
    auto* row = new QHBoxLayout;
    btnChange = new QPushButton("Load Frame", Body);
    btnChange->setObjectName("btnChange");
    DrawnFrameButton = new QToolButton(Body);
    DrawnFrameButton->setObjectName("sSpeedButton1");
    DrawnFrameButton->setIcon(PictureGlyph(glClearPicture));
    DrawnFrameButton->setAutoRaise(true);
    row->addWidget(btnChange);
    row->addWidget(DrawnFrameButton);
    row->addStretch();
    lines->addLayout(row);
  }
}

// Ties each control to the effect property it edits. The lambdas read the control at the time of
// the edit, so nothing has to be kept in step here. The two picture buttons change more than one
// property and are given an Apply of their own.
void TfrFrameInlay::BindControls() {
  FBindings.Add(EffectRowBinding(cpbFrameColor, "FrameColor", [this] { return double(cpbFrameColor->ColorValue()); }));
  FBindings.Add(EffectRowBinding(cpbFillColor, "FillColor", [this] { return double(cpbFillColor->ColorValue()); }));
  FBindings.Add(EffectRowBinding(edFrameWidth, "FrameWidth", FieldValue(edFrameWidth)));
  FBindings.Add(EffectRowBinding(edFrameSpacing, "FrameSpacing", FieldValue(edFrameSpacing)));
  FBindings.Add(EffectRowBinding(edFrameRadius, "FrameRadius", FieldValue(edFrameRadius)));
  FBindings.Add(EffectRowBinding(trbFillAlpha, "FillAlpha", [this] { return double(trbFillAlpha->value()); }));
  // The picture is no row: the shape's former state is recorded.
  FBindings.Add({.Control = btnChange,
                 .HasValue = [this] { return FLoaded != nullptr; },
                 .Apply =
                     [this](TdtpEffect& effect) {
                       // FLoaded can be dereferenced because HasValue above answers false while it
                       // is null. The picture goes in first, then the fill method switches the
                       // frame over to it.
                       AsFrame(effect).Frame().TakeLoadedFile(*FLoaded);
                       AsFrame(effect).SetFillMethod(fmPictureFrame);
                     },
                 .Record = erReplace});
  // There is no HasValue here: the click itself is the whole request. Clearing the picture and
  // going back to the drawn method belong together, and erReplace records them as one replacement.
  FBindings.Add({.Control = DrawnFrameButton,
                 .Apply =
                     [](TdtpEffect& effect) {
                       AsFrame(effect).Frame().Clear();
                       AsFrame(effect).SetFillMethod(fmDrawnFrame);
                     },
                 .Record = erReplace});
}

// FLoaded is destroyed before the base class deletes the child widgets, so the controls are
// quieted here, while the members their handlers read still exist.
TfrFrameInlay::~TfrFrameInlay() { QuietControls(); }

// Null when no frame is bound, so callers test the result before using it.
TdtpFrameEffect* TfrFrameInlay::Frame() const { return BoundAs<TdtpFrameEffect>(); }

// Copies the effect's values into the controls, after the base class has refreshed its own part.
// Without a frame the body is hidden and the controls keep what they last showed.
void TfrFrameInlay::RefreshControls() {
  TfrInlay::RefreshControls();
  TdtpFrameEffect* frame = Frame();
  Body->setVisible(frame != nullptr);
  if (!frame) return;
  kit::ShowValue(edFrameWidth, frame->FrameWidth());
  kit::ShowValue(edFrameSpacing, frame->FrameSpacing());
  kit::ShowValue(edFrameRadius, frame->FrameRadius());
  cpbFrameColor->SetColorValue(frame->FrameColor());
  cpbFillColor->SetColorValue(frame->FillColor());
  trbFillAlpha->setValue(frame->FillAlpha());
  // Set here as well, because the slider sends no valueChanged when it already stands at this
  // value.
  lbFillAlpha->setText(QString::number(frame->FillAlpha()));
}

void TfrFrameInlay::btnChangeClick() {
  if (!Frame() || FUpdating) return;
  // The frames folder the user last took a frame from.
  const std::optional<std::string> file = AppServices().OpenPicture(AppServices().FolderForRole("Frame"));
  // The dialog may have closed the editor's effect's shape: look again.
  TdtpFrameEffect* frame = Frame();
  if (!frame || !file || !PictureFileExists(*file)) return;
  // A file that cannot be read leaves FLoaded null. The button's HasValue is then false, so the
  // edit has no value to apply and the frame stays as it was.
  FLoaded = ReadEffectPicture(Host(), frame->Frame(), *file);
  ApplyBinding(btnChange);
  // The picture is held just for the one edit. Left in place, it would make HasValue true for a
  // later edit that had loaded nothing.
  FLoaded.reset();
}

void TfrFrameInlay::sSpeedButton1Click() { ApplyBinding(DrawnFrameButton); }

// ---- texture ----------------------------------------------------------------------------

TdtpEffectClass TfrTextureInlay::EditedClass() { return EffectClassOf<TdtpTextureEffect>(); }

// Follows the same order as the frame editor: controls, then bindings, then connections. The
// replace row comes ready made with its button group, and its buttons 0 to 4 are red, green, blue,
// alpha and any.
TfrTextureInlay::TfrTextureInlay(IPanelHost& host, QWidget* parent) : TfrInlay(host, parent, EditedClass()) {
  setObjectName("frTextureInlay");
  pnlEffectName->setText("Texture");
  Body = new QWidget(sPanel1->widget());
  Body->setObjectName("pnlTexture");
  Content()->insertWidget(0, Body);
  auto* grid = new QGridLayout(Body);
  grid->setContentsMargins(0, 0, 0, 0);

  {
    const TReplaceRow replace = NewReplaceRow(Body, this);
    auto* row = replace.Row;
    FReplace = replace.Group;
    rbRed = replace.Buttons[0];
    rbGreen = replace.Buttons[1];
    rbBlue = replace.Buttons[2];
    rbAlpha = replace.Buttons[3];
    rbAny = replace.Buttons[4];
    grid->addLayout(row, 0, 0, 1, 4);
  }
  BuildSourceRows(grid);
  BuildTilingRows(grid);
  BindControls();
  // idClicked comes from clicks and not from setChecked, so when RefreshControls checks a button
  // no edit is started.
  connect(FReplace, &QButtonGroup::idClicked, this, [this](int id) { ApplyBinding(FReplace->button(id)); });
  connect(BrowseButton, &QToolButton::clicked, this, &TfrTextureInlay::sBitBtn1Click);
  connect(btnChange, &QPushButton::clicked, this, &TfrTextureInlay::btnChangeClick);
  connect(FolderBox, &QComboBox::currentIndexChanged, this, &TfrTextureInlay::sComboBox1Change);
  // toggled also fires when code changes the box. The tiling fields follow the new state here only
  // if ApplyBinding accepted the edit; RefreshControls sets them by itself.
  connect(chbTiled, &QCheckBox::toggled, this, [this](bool tiled) {
    if (ApplyBinding(chbTiled)) ShowTiled(tiled);
  });
  for (NumField* edit : {edOffsetX, edOffsetY})
    connect(edit, &NumField::changed, this, [this, edit] { ApplyBinding(edit); });
  BrowseButton->setEnabled(Host().HasTextureBrowser());
  Body->hide();
  Translate();
}

void TfrTextureInlay::BuildSourceRows(QGridLayout* grid) {
  {
    auto* row = new QHBoxLayout;
    row->addWidget(NewLabel(Body, "sLabel2", "Load texture :"));
    BrowseButton = new QToolButton(Body);
    BrowseButton->setObjectName("sBitBtn1");
    BrowseButton->setIcon(PictureGlyph(glBrowse));
    btnChange = new QPushButton("Other location", Body);
    btnChange->setObjectName("btnChange");
    row->addWidget(BrowseButton);
    row->addWidget(btnChange);
    row->addStretch();
    grid->addLayout(row, 1, 0, 1, 4);
  }
  FolderBox = new QComboBox(Body);
  FolderBox->setObjectName("sComboBox1");
  grid->addWidget(FolderBox, 2, 0, 1, 4);
  ImageEnMTexture2 = new TThumbnailView(Body);
  ImageEnMTexture2->setObjectName("ImageEnMTexture2");
  ImageEnMTexture2->SetThumbnailSize(36);
  ImageEnMTexture2->SetSpacing(8);
  ImageEnMTexture2->SetSelectionWidth(4);
  ImageEnMTexture2->SetShowCaptions(false);
  ImageEnMTexture2->SetMultiSelect(false);
  ImageEnMTexture2->setMinimumHeight(120);
  // The view's mouse presses arrive at its viewport, not at the view, so the filter has to sit
  // there. eventFilter compares against the same viewport.
  ImageEnMTexture2->viewport()->installEventFilter(this);
  grid->addWidget(ImageEnMTexture2, 3, 0, 1, 4);
}

void TfrTextureInlay::BuildTilingRows(QGridLayout* grid) {
  chbTiled = new QCheckBox("Tiled", Body);
  chbTiled->setObjectName("chbTiled");
  grid->addWidget(chbTiled, 4, 0, 1, 4);
  OffsetXLabel = NewLabel(Body, "sLabel3", "Offset X");
  edOffsetX = kit::NewSpin(Body, "edOffsetX", -1000, 1000, 1, 2);
  OffsetYLabel = NewLabel(Body, "sLabel4", "Offset Y");
  edOffsetY = kit::NewSpin(Body, "edOffsetY", -1000, 1000, 1, 2);
  DpiLabel = NewLabel(Body, "sLabel5", "Texture DPI");
  edTextureDpi = new QLineEdit(Body);
  edTextureDpi->setObjectName("edTextureDpi");
  edTextureDpi->setEnabled(false);  // shown, never typed
  edFileName = new QLineEdit(Body);
  edFileName->setObjectName("edFileName");
  // This field is put in no layout and stays hidden; it just holds the name of the texture's file.
  edFileName->hide();
  grid->addWidget(OffsetXLabel, 5, 0);
  grid->addWidget(edOffsetX, 5, 1);
  grid->addWidget(OffsetYLabel, 5, 2);
  grid->addWidget(edOffsetY, 5, 3);
  grid->addWidget(DpiLabel, 6, 0);
  grid->addWidget(edTextureDpi, 6, 1);
  grid->setColumnStretch(3, 1);
  new TDragUndoGroup(edOffsetX, Host().Document());
  new TDragUndoGroup(edOffsetY, Host().Document());
}

// The replace rows use the button's id as the property's value, so ids 0 to 3 must stay in the
// order red, green, blue, alpha. The fifth button gets no row, since it only stands for other
// values.
void TfrTextureInlay::BindControls() {
  // The channel read, the tiling and its offsets are rows; the texture's picture, from
  // the library's thumbnails, the browser or a file, is none.
  for (int channel = 0; channel < 4; ++channel)
    FBindings.Add(EffectRowBinding(FReplace->button(channel), "Replace", [channel] { return double(channel); }));
  FBindings.Add(EffectRowBinding(chbTiled, "Tiled", [this] { return chbTiled->isChecked() ? 1.0 : 0.0; }));
  FBindings.Add(EffectRowBinding(edOffsetX, "OffsetX", FieldValue(edOffsetX)));
  FBindings.Add(EffectRowBinding(edOffsetY, "OffsetY", FieldValue(edOffsetY)));
  // The three sources share one way of applying and differ only as keys, so LoadTexture can name
  // the control that chose the file. The list's type is spelled out because the pointers are of
  // different classes.
  for (QObject* source : std::initializer_list<QObject*>{ImageEnMTexture2, BrowseButton, btnChange})
    FBindings.Add({.Control = source,
                   .HasValue = [this] { return FLoaded != nullptr; },
                   .Apply = [this](TdtpEffect& effect) { AsTexture(effect).Texture().TakeLoadedFile(*FLoaded); },
                   .Record = erReplace});
}

TfrTextureInlay::~TfrTextureInlay() { QuietControls(); }

TdtpTextureEffect* TfrTextureInlay::Texture() const { return BoundAs<TdtpTextureEffect>(); }

// The parts are joined as they stand, so ProgramFolder() has to end with a separator of its own.
std::string TfrTextureInlay::TextureFolder() const { return Host().ProgramFolder() + "textures/"; }

void TfrTextureInlay::ListSubFolders(const std::string& pattern, QStringList& names) {
  const fs::path path(pattern);
  std::vector<std::string> found;
  orv::ListSubFolders(path.parent_path().string(), path.filename().string(), found);
  for (const std::string& name : found) names << QString::fromStdString(name);
}

// Adds the folder's readable pictures in name order without clearing the view, so a caller that
// changes folders must call Clear first. Painting is locked during the loop, and a folder without
// pictures adds nothing.
void TfrTextureInlay::FillView(const std::string& folder) {
  TThumbnailView& view = *ImageEnMTexture2;
  view.LockPaint();
  const QDir dir(QString::fromStdString(folder));
  const QStringList pictures = dir.entryList({"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif", "*.tif", "*.tiff",
                                              "*.webp", "*.PNG", "*.JPG", "*.JPEG", "*.BMP"},
                                             QDir::Files | QDir::Readable, QDir::Name);
  for (const QString& name : pictures) view.AppendFile(dir.filePath(name));
  view.UnlockPaint();
}

// The offsets and the resolution are shown for a tiled texture only, labels included.
void TfrTextureInlay::ShowTiled(bool tiled) {
  for (QWidget* w : std::initializer_list<QWidget*>{OffsetXLabel, edOffsetX, OffsetYLabel, edOffsetY, DpiLabel, edTextureDpi})
    w->setVisible(tiled);
}

void TfrTextureInlay::RefreshControls() {
  TfrInlay::RefreshControls();
  BrowseButton->setEnabled(Host().HasTextureBrowser());
  // The folder list is filled once and then kept. If no sub-folder was found the count stays 0,
  // and the next refresh looks again.
  if (FolderBox->count() == 0) {
    QStringList names;
    ListSubFolders(TextureFolder() + "*.*", names);
    const QSignalBlocker quiet(FolderBox);  // the view is filled below, once
    FolderBox->addItems(names);
    if (!names.isEmpty()) FolderBox->setCurrentIndex(0);
  }
  TdtpTextureEffect* texture = Texture();
  Body->setVisible(texture != nullptr);
  if (!texture) return;
  // Fills the view on the first refresh that has a texture, and again on later ones while it is
  // still empty. With no sub-folder listed the current text is empty, so the pictures directly in
  // the texture folder are shown.
  if (ImageEnMTexture2->Count() == 0) {
    FillView(TextureFolder() + FolderBox->currentText().toStdString());
  }
  Host().SkinThumbnailView(*ImageEnMTexture2);
  const int replace = texture->Replace();
  // Values 0 to 3 check their own channel's button and anything from 4 up checks the hidden one: 2
  // checks blue, 7 becomes 4. An id without a button is skipped.
  if (QAbstractButton* button = FReplace->button(replace < 4 ? replace : 4)) button->setChecked(true);
  edFileName->setText(QString::fromStdString(texture->Texture().Filename()));
  chbTiled->setChecked(texture->Tiled());
  // Called directly because setChecked sends no signal when the box already has this state.
  ShowTiled(texture->Tiled());
  if (texture->Tiled()) {
    kit::ShowValue(edOffsetX, texture->OffsetX());
    kit::ShowValue(edOffsetY, texture->OffsetY());
    // Converts dots per millimetre to dots per inch, at 25.4 mm to the inch: 11.811 gives
    // 299.9994, shown as 300.
    edTextureDpi->setText(QString::number(RoundHalfEven(double(texture->RenderDpm()) * 25.4)));
  }
}

// The one path by which thumbnails, browser and file dialog reach the effect. The control must be
// one of the three given a picture binding in BindControls. A missing file or texture ends it
// without a message, while an unreadable file is reported by ReadEffectPicture.
void TfrTextureInlay::LoadTexture(const QObject* control, const std::string& file) {
  TdtpTextureEffect* texture = Texture();
  if (!texture || !PictureFileExists(file)) return;
  FLoaded = ReadEffectPicture(Host(), texture->Texture(), file);
  // The file name is shown only when the edit went through, so after a failed load the field still
  // names the former texture.
  if (ApplyBinding(control)) edFileName->setText(QString::fromStdString(file));
  FLoaded.reset();
}

// The index is checked against the view's present count, since the view can be refilled with
// another folder's pictures. It is remembered before the load and so stays set even if the file
// cannot be read.
void TfrTextureInlay::ThumbnailChosen(int index) {
  if (!Texture() || FUpdating || index < 0 || index >= ImageEnMTexture2->Count()) return;
  SelectedTextureIndex = index;
  LoadTexture(ImageEnMTexture2, ImageEnMTexture2->FileName(index).toStdString());
}

bool TfrTextureInlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ImageEnMTexture2->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      const int index = ImageEnMTexture2->ItemAt(mouse->position().toPoint());
      // A negative index means the press hit no thumbnail, and the selection is left alone.
      if (index >= 0) {
        ImageEnMTexture2->SetSelectedIndex(index);
        ThumbnailChosen(index);
      }
    }
  }
  // The press is passed on even after a thumbnail was chosen, so the view still gets its own mouse
  // handling.
  return TfrInlay::eventFilter(watched, event);
}

void TfrTextureInlay::sBitBtn1Click() {
  if (!Texture() || FUpdating || !Host().HasTextureBrowser()) return;
  // An empty name needs no test here: PictureFileExists refuses it inside LoadTexture.
  LoadTexture(BrowseButton, Host().ChooseTexture().toStdString());
}

void TfrTextureInlay::btnChangeClick() {
  if (!Texture() || FUpdating) return;
  // The dialog starts in the library's top folder, whichever sub-folder the list shows. No file
  // chosen means no edit.
  if (const std::optional<std::string> file = AppServices().OpenPicture(TextureFolder())) LoadTexture(btnChange, *file);
}

void TfrTextureInlay::sComboBox1Change() {
  const std::string folder = TextureFolder() + FolderBox->currentText().toStdString();
  // A folder gone since the list was made leaves the view as it was.
  if (!TextureFolderExists(folder)) return;
  // FillView only appends, so without this the former folder's pictures would stay in front of the
  // new ones.
  ImageEnMTexture2->Clear();
  FillView(folder);
}

}  // namespace orv
