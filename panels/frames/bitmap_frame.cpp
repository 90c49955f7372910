#include "panels/frames/bitmap_frame.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <optional>

#include "effects/recorded_ops_effect.h"
#include "effects/transparent_effect.h"
#include "engine/app_services.h"
#include "engine/brackets.h"
#include "engine/document.h"
#include "engine/page.h"
#include "engine/shape_roles.h"
#include "panels/colour/color_panel.h"
#include "panels/drag_undo.h"
#include "panels/frames/color_adjust_dialog.h"
#include "panels/panel_host.h"
#include "panels/retouch/workshop_call.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/scope.h"
#include "platform/rtl/stream.h"
#include "qtbridge/qt_clipboard.h"
#include "shapes/bitmap_shape.h"
#include "shapes/crop_bitmap.h"

namespace orv {

namespace {

constexpr int kThumbWidth = 105, kThumbHeight = 75;
constexpr int kChessSquare = 8;
constexpr char kPageBackgroundName[] = "tlo";
// The message dialog's error type (TMsgDlgType mtError) and its OK button.
constexpr int kMtError = 1;
constexpr uint16_t kMbOK = 4;
// The storage kind a retouched picture goes to: its bytes embedded in the project.
constexpr int kEmbeddedStorage = 3;

template <class W> W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// The library role a photo's folder comes from, by the name the program gives the shape.
std::string RoleOf(const std::string& shapeName) {
  for (const char* role : {"Clipart", "Frame", kBackgroundName})
    if (shapeName == role) return role;
  return "Photo";
}

bool SamePicture(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  return a.Empty() || std::equal(a.Bits(), a.Bits() + a.PixelCount(), b.Bits());
}

QPixmap Chessboard() {
  QPixmap board(kThumbWidth, kThumbHeight);
  board.fill(Qt::white);
  QPainter p(&board);
  for (int y = 0; y < kThumbHeight; y += kChessSquare)
    for (int x = 0; x < kThumbWidth; x += kChessSquare)
      if ((x / kChessSquare + y / kChessSquare) % 2) p.fillRect(x, y, kChessSquare, kChessSquare, QColor(204, 204, 204));
  return board;
}

}  // namespace

TfrBitmapShape::TfrBitmapShape(IPanelHost& host, QWidget* parent) : TfrShape(host, parent) {
  setObjectName("frBitmapShape");
  QWidget* inside = sPanel1->widget();
  // The frame's rows go above the closing stretch of the content.
  auto add = [this](QWidget* w) { Content()->insertWidget(std::max(0, Content()->count() - 1), w); };
  BuildPictureRows(inside, add);
  BuildToolGrid(inside, add);
  BuildTransparencyRows(inside, add);
  // A drag of the tolerance is one undo step, however many positions it passes.
  new TDragUndoGroup(sTrackBar1, host.Document());
  BindControls();
  ConnectControls();
  Translate();
}

void TfrBitmapShape::BuildPictureRows(QWidget* inside, const std::function<void(QWidget*)>& add) {
  // The thumbnail with the replace button on it.
  sGroupBox2 = Named(new QGroupBox(inside), "sGroupBox2");
  {
    auto* box = new QHBoxLayout(sGroupBox2);
    Shape1 = Named(new QFrame(sGroupBox2), "Shape1");
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setFixedSize(kThumbWidth + 2, kThumbHeight + 2);
    ImageEnView2 = Named(new QLabel(Shape1), "ImageEnView2");
    ImageEnView2->setGeometry(1, 1, kThumbWidth, kThumbHeight);
    ImageEnView2->setAlignment(Qt::AlignCenter);
    ImageEnView2->setPixmap(Chessboard());
    ReplaceButton = Named(new QToolButton(Shape1), "sBitBtn1");
    ReplaceButton->setText("...");
    ReplaceButton->setToolTip("Replace the picture");
    ReplaceButton->setGeometry(kThumbWidth - 28, kThumbHeight - 22, 28, 22);
    box->addWidget(Shape1);
    auto* buttons = new QVBoxLayout;
    stnij1 = Named(new QPushButton("Crop", sGroupBox2), "stnij1");
    srotate1 = Named(new QPushButton("Rotate", sGroupBox2), "srotate1");
    buttons->addWidget(stnij1);
    buttons->addWidget(srotate1);
    buttons->addStretch(1);
    box->addLayout(buttons);
  }
  add(sGroupBox2);
  chbFlipped = Named(new QCheckBox("Flipped", inside), "chbFlipped");
  chbMirrored = Named(new QCheckBox("Mirrored", inside), "chbMirrored");
  chbPreserveAspect = Named(new QCheckBox("Preserve aspect ratio", inside), "chbPreserveAspect");
  for (QWidget* w : {chbFlipped, chbMirrored, chbPreserveAspect}) add(w);
}

void TfrBitmapShape::BuildToolGrid(QWidget* inside, const std::function<void(QWidget*)>& add) {
  // The workshop's tools, two groups a row.
  auto* tools = Named(new QWidget(inside), "pnlTools");
  auto* grid = new QGridLayout(tools);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  AddToolGroup(sGroupBox7, "sGroupBox7", "Eye", tbtn_1, "tbtn_1", "Red Eye", 1);
  AddToolGroup(sGroupBox4, "sGroupBox4", "Stamp", tbtn_2, "tbtn_2", "Clone Tool", 2);
  AddToolGroup(sGroupBox6, "sGroupBox6", "Retouch", tbtn_4, "tbtn_4", "Retouch Tools", 4);
  AddToolGroup(sGroupBox3, "sGroupBox3", "Erase", tbtn_3, "tbtn_3", "Erase Tools", 3);
  AddToolGroup(sGroupBox5, "sGroupBox5", "Restore", tbtn_5, "tbtn_5", "Restore Tools", 5);
  sGroupBox9 = Named(new QGroupBox("Color", tools), "sGroupBox9");
  {
    auto* row = new QHBoxLayout(sGroupBox9);
    sEfect1 = Named(new QCheckBox("Color Adjust", sGroupBox9), "sEfect1");
    AdjustButton = Named(new QToolButton(sGroupBox9), "sBitBtn2");
    AdjustButton->setText("...");
    AdjustButton->setToolTip("Restore Tools");
    row->addWidget(sEfect1, 1);
    row->addWidget(AdjustButton);
  }
  int cell = 0;
  for (QGroupBox* g : {sGroupBox7, sGroupBox4, sGroupBox6, sGroupBox3, sGroupBox5}) {
    g->setParent(tools);
    grid->addWidget(g, cell / 2, cell % 2);
    ++cell;
  }
  grid->addWidget(sGroupBox9, cell / 2, cell % 2);
  add(tools);
}

void TfrBitmapShape::BuildTransparencyRows(QWidget* inside, const std::function<void(QWidget*)>& add) {
  // The transparent colour and its tolerance.
  sTrans1 = Named(new QCheckBox("Transparent", inside), "sTrans1");
  add(sTrans1);
  sColorPanel1 = Named(new TsColorPanel(inside), "sColorPanel1");
  add(sColorPanel1);
  auto* tolerance = Named(new QWidget(inside), "pnlTolerance");
  {
    auto* row = new QHBoxLayout(tolerance);
    row->setContentsMargins(0, 0, 0, 0);
    ToleranceLabel = Named(new QLabel("Trasparent color", tolerance), "sLabel1");
    sTrackBar1 = Named(new QSlider(Qt::Horizontal, tolerance), "sTrackBar1");
    sTrackBar1->setRange(-5, 255);
    sTrackBar1->setValue(5);
    sTrackBar1->setTickPosition(QSlider::NoTicks);
    stol = Named(new QLabel(ToleranceText(5), tolerance), "stol");
    stol->setMinimumWidth(stol->fontMetrics().horizontalAdvance("100%") + 4);
    row->addWidget(ToleranceLabel);
    row->addWidget(sTrackBar1, 1);
    row->addWidget(stol);
  }
  add(tolerance);
}

void TfrBitmapShape::BindControls() {
  // The picture operations, the colour adjustments and the transparent colour act on
  // shape 0; flip, mirror and the aspect lock on every bound shape. The picture, the
  // adjustments' settings and the lock are recorded as the photo's former state.
  using B = TdtpBitmapShape;
  using C = TdtpCropBitmap;
  FBindings.Add({.Control = ReplaceButton,
                 .Concerns = &IsShape<B>,
                 .HasValue = [this] { return FChosen.has_value(); },
                 .Apply = [this](TdtpShape& s) { ReplaceChosenPicture(static_cast<B&>(s)); },
                 .Record = erReplace,
                 .FirstOnly = true});
  // The turn's own record turns the pixels back and stores them anew, which a JPEG does
  // not survive unchanged: the photo's former state, its picture's bytes with it.
  FBindings.Add({.Control = srotate1,
                 .Concerns = &IsShape<C>,
                 .Apply = [](TdtpShape& s) { static_cast<C&>(s).TurnPicture(); },
                 .Record = erReplace,
                 .FirstOnly = true});
  FBindings.Add({.Control = stnij1,
                 .Concerns = &IsShape<C>,
                 .Apply = [](TdtpShape& s) { static_cast<C&>(s).EditCrop(); },
                 .FirstOnly = true});
  FBindings.Add({.Control = chbFlipped, .Apply = [this](TdtpShape& s) { s.SetFlipped(chbFlipped->isChecked()); }});
  FBindings.Add({.Control = chbMirrored, .Apply = [this](TdtpShape& s) { s.SetMirrored(chbMirrored->isChecked()); }});
  FBindings.Add({.Control = chbPreserveAspect,
                 .Concerns = &IsShape<B>,
                 .Apply =
                     [this](TdtpShape& s) {
                       // A page's background fills the page: it never keeps an aspect of its own.
                       s.SetPreserveAspect(s.GetName() != kPageBackgroundName && chbPreserveAspect->isChecked());
                     },
                 .Record = erReplace});
  FBindings.Add({.Control = sEfect1,
                 .Concerns = &IsShape<B>,
                 .Apply = [this](TdtpShape&) { ApplyColorAdjust(); },
                 .Record = erReplace,
                 .FirstOnly = true});
  FBindings.Add({.Control = AdjustButton,
                 .Concerns = &IsShape<B>,
                 .Apply = [this](TdtpShape& s) { AdjustThroughTheDialog(static_cast<B&>(s)); },
                 .Record = erReplace,
                 .FirstOnly = true});
  for (QObject* transparency : std::initializer_list<QObject*>{sTrans1, sTrackBar1, sColorPanel1})
    FBindings.Add({.Control = transparency,
                   .Concerns = &IsShape<B>,
                   // The tolerance alone, without a colour, is nothing to key out.
                   .HasValue = [this, transparency] {
                     return transparency != sTrackBar1 || !sColorPanel1->sEditHex->text().isEmpty();
                   },
                   .Apply = [this](TdtpShape&) { ApplyTransparency(); },
                   .FirstOnly = true});
}

void TfrBitmapShape::ConnectControls() {
  connect(ReplaceButton, &QToolButton::clicked, this, [this] { btnChangeClick(); });
  connect(stnij1, &QPushButton::clicked, this, [this] { stnij1Click(); });
  connect(srotate1, &QPushButton::clicked, this, [this] { srotate1Click(); });
  connect(chbFlipped, &QCheckBox::clicked, this, [this] { chbFlippedClick(); });
  connect(chbMirrored, &QCheckBox::clicked, this, [this] { chbMirroredClick(); });
  connect(chbPreserveAspect, &QCheckBox::clicked, this, [this] { chbPreserveAspectClick(); });
  int number = 1;
  for (QToolButton* b : {tbtn_1, tbtn_2, tbtn_3, tbtn_4, tbtn_5}) {
    connect(b, &QToolButton::clicked, this, [this, number] { tbtn_1Click(number); });
    ++number;
  }
  connect(sEfect1, &QCheckBox::clicked, this, [this] { sEfect1Click(); });
  connect(AdjustButton, &QToolButton::clicked, this, [this] { sBitBtn2Click(); });
  connect(sTrans1, &QCheckBox::clicked, this, [this] { sTrans1Click(); });
  connect(sTrackBar1, &QSlider::valueChanged, this, [this] { sTrackBar1Change(); });
  connect(sColorPanel1, &TsColorPanel::OnChange, this, [this] { sColorPanel1Change(); });
}

TfrBitmapShape::~TfrBitmapShape() {
  // The controls outlive this part of the frame while the widgets are torn down.
  for (QObject* control : std::initializer_list<QObject*>{sTrackBar1, sColorPanel1, sEfect1, sTrans1})
    disconnect(control, nullptr, this, nullptr);
}

void TfrBitmapShape::AddToolGroup(QGroupBox*& group, const char* groupName, const char* caption,
                                  QToolButton*& button, const char* buttonName, const char* hint, int number) {
  group = Named(new QGroupBox(caption, sPanel1->widget()), groupName);
  auto* row = new QHBoxLayout(group);
  button = Named(new QToolButton(group), buttonName);
  // The tool's name on its button; the number tells the workshop which tool to press.
  button->setText(hint);
  button->setProperty("workshopTool", number);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setToolTip(hint);
  row->addWidget(button);
}

QString TfrBitmapShape::ToleranceText(int position) {
  if (position > 250) return "100%";
  if (position < 1) return "0%";
  return QString::number(std::lround(position / 250.0 * 100)) + "%";
}

TdtpBitmapShape* TfrBitmapShape::Photo() const {
  return ShapeCount() > 0 ? dynamic_cast<TdtpBitmapShape*>(FShapes[0]) : nullptr;
}

TdtpCropBitmap* TfrBitmapShape::Crop() const {
  return ShapeCount() > 0 ? dynamic_cast<TdtpCropBitmap*>(FShapes[0]) : nullptr;
}

bool TfrBitmapShape::CopyPicture(TBitmap32& out) const {
  TdtpBitmapShape* photo = Photo();
  out.Delete();
  if (!photo) return false;
  try {
    const TdtpBitmapAccess picture = photo->Resource().Bitmap();
    if (!picture || picture->Empty()) return false;
    out.Assign(*picture);
  } catch (const Exception&) {
    // A picture that does not decode is no picture here.
    return false;
  }
  return true;
}

bool TfrBitmapShape::HasPicture() const {
  TdtpBitmapShape* photo = Photo();
  if (!photo) return false;
  try {
    const TdtpBitmapAccess picture = photo->Resource().Bitmap();
    return picture && !picture->Empty();
  } catch (const Exception&) {
    return false;
  }
}

void TfrBitmapShape::TakeWorkLines(TdtpBitmapShape& photo) {
  const auto* adjust = dynamic_cast<const TdtpImageEnEffect*>(photo.GetEffects(0));
  ImageEnView1.Lines = adjust ? adjust->ImageEnEffect() : std::string();
}

void TfrBitmapShape::EnableAllControls() {
  for (QWidget* w : sPanel1->widget()->findChildren<QWidget*>()) w->setEnabled(true);
}

void TfrBitmapShape::DisableAllControls() {
  // The replace button and what holds it stay usable: an empty photo offers only it.
  for (QWidget* w : sPanel1->widget()->findChildren<QWidget*>())
    w->setEnabled(w == ReplaceButton || w->isAncestorOf(ReplaceButton));
}

void TfrBitmapShape::RefreshControls() {
  TfrShape::RefreshControls();
  if (ShapeCount() == 0) return;
  const QString caption = Host().Caption("acShapeAddBitmap").remove('&');
  lblTitle->setText(ShapeCount() == 1 ? caption : QString("%1 (%2)").arg(caption).arg(ShapeCount()));

  if (HasPicture()) EnableAllControls();
  else DisableAllControls();

  TdtpCropBitmap* crop = Crop();
  if (!crop) return;
  chbPreserveAspect->setChecked(crop->PreserveAspect());
  chbMirrored->setChecked(crop->Mirrored());
  chbFlipped->setChecked(crop->Flipped());
  if (!crop->NeedsCache()) crop->SetAlwaysCache(true);

  if (auto* adjust = dynamic_cast<TdtpImageEnEffect*>(crop->GetEffects(0))) {
    sEfect1->setChecked(adjust->Enabled());
    ImageEnView1.Lines = adjust->ImageEnEffect();
  } else {
    sEfect1->setChecked(false);
    ImageEnView1.Lines.clear();
  }

  // The transparency is found wherever it stands in the chain: an older chain may hold
  // it after other effects.
  if (auto* trans = crop->FindEffectOfClass<TdtpTransparentEffect>()) {
    sTrans1->setChecked(trans->Enabled());
    sTrackBar1->setValue(trans->Tolerance());
    sColorPanel1->SetColor(trans->TransColor());
    stol->setText(ToleranceText(trans->Tolerance()));
  } else {
    sTrans1->setChecked(false);
    sTrackBar1->setValue(0);
    sColorPanel1->SetColor(0);
    stol->setText("0%");
  }
  RefreshThumbnail(crop);
}

void TfrBitmapShape::RefreshThumbnail(TdtpBitmapShape* photo) {
  TdtpBitmapResource& resource = photo->Resource();
  const TThumbnailKey key{&resource, photo->ShapeId(), resource.ChangeCount()};
  if (key == FThumbnailKey) return;
  QPixmap thumb = Chessboard();
  QImage image;
  try {
    const TdtpBitmapAccess picture = resource.Bitmap();
    if (picture && !picture->Empty()) image = PictureToQImage(*picture);
  } catch (const Exception&) {
    // A picture that does not decode shows as none.
  }
  if (!image.isNull()) {
    // Shrunk to fit, never enlarged.
    const QImage shown = image.width() > kThumbWidth || image.height() > kThumbHeight
                             ? image.scaled(kThumbWidth, kThumbHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : image;
    QPainter p(&thumb);
    p.drawImage((kThumbWidth - shown.width()) / 2, (kThumbHeight - shown.height()) / 2, shown);
  }
  ImageEnView2->setPixmap(thumb);
  // The change count read after the copy: decoding on demand may itself raise it.
  FThumbnailKey = {&resource, photo->ShapeId(), resource.ChangeCount()};
}

bool TfrBitmapShape::ReplacePicture(TdtpBitmapShape& photo, const std::string& fileName) {
  const float pageWidth = FDocument->CurrentPage() ? FDocument->CurrentPage()->PageWidth() : 0;
  const float pageHeight = FDocument->CurrentPage() ? FDocument->CurrentPage()->PageHeight() : 0;
  const float dpi = FDocument->RenderDPI() / float(std::max(1, AppServices().ImageLoadDivisor()));
  if (auto* image = dynamic_cast<TdtpCropBitmap*>(&photo)) return image->LoadImageFile(fileName, pageWidth, pageHeight, dpi);
  // A plain photo: tried on a scratch resource, so that a file that does not decode
  // leaves the picture it has.
  TdtpBitmapResource scratch;
  try {
    scratch.SetStorage(photo.Resource().Storage());
    scratch.LoadFromFile(fileName, pageWidth, pageHeight, dpi);
    const TdtpBitmapAccess picture = scratch.Bitmap();
    if (!picture || picture->Empty()) return false;
  } catch (const Exception&) {
    return false;
  }
  photo.Resource().TakeLoadedFile(scratch);
  return true;
}

void TfrBitmapShape::btnChangeClick() {
  if (FUpdating) return;
  TdtpBitmapShape* photo = Photo();
  if (!photo) return;
  // The folder of the current picture when its file is there, else the library's.
  std::string folder;
  std::error_code ec;
  const std::string current = photo->Resource().Filename();
  if (!current.empty() && std::filesystem::is_regular_file(current, ec))
    folder = std::filesystem::path(current).parent_path().string() + "/";
  else folder = AppServices().FolderForRole(RoleOf(photo->GetName()));

  FChosen = AppServices().OpenPicture(folder);
  TScopeExit forget([this] { FChosen.reset(); });
  FReplaced = false;
  ApplyBinding(ReplaceButton);
  if (FChosen && !FReplaced) {
    // Nothing of the photo has changed: it keeps its picture, flip and mirror.
    QString text = Host().Constant("PictureNotLoaded");
    if (text.isEmpty()) text = "The picture \"%s\" cannot be opened.";
    Host().MessageDlgLang(text.replace("%s", QString::fromStdString(*FChosen)), kMtError, kMbOK);
  }
  Host().DocumentChanged();
}

void TfrBitmapShape::ReplaceChosenPicture(TdtpBitmapShape& photo) {
  const float width = photo.DocWidth(), height = photo.DocHeight();
  const float left = photo.DocLeft(), top = photo.DocTop();
  const bool keepAspect = photo.PreserveAspect();
  FReplaced = ReplacePicture(photo, *FChosen);
  if (!FReplaced) return;
  photo.SetFlipped(false);
  photo.SetMirrored(false);
  photo.SetDocLeft(left);
  photo.SetDocTop(top);
  if (photo.GetName() == "Photo") {
    photo.SetDocWidth(width);
    photo.SetDocHeight(height);
  }
  photo.LockAspectRatio();
  if (auto* crop = dynamic_cast<TdtpCropBitmap*>(&photo)) crop->SetAdaptAspectToImage(keepAspect);
  photo.SetPreserveAspect(keepAspect);
  Host().SetLastImageFolder(QFileInfo(QString::fromStdString(*FChosen)).absolutePath() + "/");
}

void TfrBitmapShape::srotate1Click() {
  // The turn is one undo step of its own: angle, pixels and crop go back together.
  ApplyBinding(srotate1);
}

void TfrBitmapShape::stnij1Click() {
  try {
    ApplyBinding(stnij1);
  } catch (const Exception& e) {
    // The edit has ended by now: the crop stays as the dialog left it.
    Host().MessageDlgLang(QString::fromStdString(e.Message()), kMtError, kMbOK);
  }
}

void TfrBitmapShape::chbFlippedClick() { ApplyBinding(chbFlipped); }
void TfrBitmapShape::chbMirroredClick() { ApplyBinding(chbMirrored); }
void TfrBitmapShape::chbPreserveAspectClick() { ApplyBinding(chbPreserveAspect); }

void TfrBitmapShape::tbtn_1Click(int button) {
  if (FUpdating) return;
  TdtpBitmapShape* photo = Photo();
  if (!photo || !FDocument) return;
  TBitmap32 original;
  if (!CopyPicture(original)) return;
  TBitmap32 edited;
  edited.Assign(original);
  bool changed = false;
  try {
    // Nothing the workshop's round trip does is recorded; both brackets end however
    // the hand-back ends, so undo is back on even when a step raises.
    TUndoDisabled noUndo(*FDocument);
    ShapeEditScope edit = BeginShapeEdit();
    const TWorkshopRun& run = WorkshopRun();
    // Changed means the picture differs from the one handed in, whatever was pressed.
    changed = run && run(edited, button, Host(), this) && !SamePicture(edited, original);
    if (changed) {
      TScopeExit progressOff([this] { Host().SetImageProgress(0); });
      photo->SetResourceStorage(kEmbeddedStorage);
      if (auto* crop = dynamic_cast<TdtpCropBitmap*>(photo)) crop->SetModifiedEditor(true);
      Host().SetImageProgress(1);
      TdtpBitmapResource& resource = photo->Resource();
      resource.BeginAccess();
      {
        TScopeExit endAccess([&resource] { resource.EndAccess(); });
        TdtpBitmapAccess picture = resource.Bitmap();
        if (!picture) throw EResourceError("The picture is gone");
        picture->Assign(edited);
        picture.Release();
        Host().SetImageProgress(2);
        resource.Changed();
      }
      Host().SetImageProgress(4);
      // Drawn again from the new pixels with the crop it had.
      photo->UpdateShapeTree();
      Host().SetImageProgress(5);
    }
    edit.Close();
    noUndo.Close();
  } catch (const Exception& e) {
    // The brackets have ended by now: the photo keeps what it had, undo works again.
    Host().MessageDlgLang(QString::fromStdString(e.Message()), kMtError, kMbOK);
  }
}

void TfrBitmapShape::sEfect1Click() {
  if (FUpdating) return;
  // The lines are the photo's own, whatever photo the frame showed before.
  if (TdtpBitmapShape* photo = Photo()) TakeWorkLines(*photo);
  ApplyBinding(sEfect1);
}

void TfrBitmapShape::ApplyColorAdjust() {
  TdtpBitmapShape* photo = Photo();
  if (!photo) return;
  const std::string lines = ImageEnView1.Lines.empty() ? std::string("brak") : ImageEnView1.Lines;
  auto* adjust = dynamic_cast<TdtpImageEnEffect*>(photo->GetEffects(0));
  if (!adjust) adjust = static_cast<TdtpImageEnEffect*>(
                   photo->InsertEffectOfClass(0, EffectClassOf<TdtpImageEnEffect>(), true));
  if (adjust) {
    adjust->SetImageEnEffect(lines);
    // The settings are written only when the dialog gave new ones: a tick of the box
    // leaves the stored bytes as they are.
    if (ImageEnView1.ParamsSet) {
      TStringStream stream(WriteDialogParams(ImageEnView1.Params));
      adjust->DialogParams().LoadFromStream(&stream, "", 0);
    }
    adjust->SetEnabled(sEfect1->isChecked());
  }
  ImageEnView1.Picture.Delete();
  ImageEnView1.ParamsSet = false;
}

void TfrBitmapShape::sBitBtn2Click() { ApplyBinding(AdjustButton); }

void TfrBitmapShape::AdjustThroughTheDialog(TdtpBitmapShape& photo) {
  // The box is ticked first, which puts the adjustments' effect in place; with the
  // dialog's adjustment the whole is one step.
  if (!sEfect1->isChecked()) {
    sEfect1->setChecked(true);
    TakeWorkLines(photo);
    ApplyColorAdjust();
  }
  if (!CopyPicture(ImageEnView1.Picture)) return;
  ImageEnView1.Params = {};
  TakeWorkLines(photo);
  if (auto* adjust = dynamic_cast<TdtpImageEnEffect*>(photo.GetEffects(0))) {
    TdtpResource& stored = adjust->DialogParams();
    stored.BeginAccess();
    TScopeExit end([&stored] { stored.EndAccess(); });
    const std::vector<uint8_t> bytes = stored.Stream().Bytes();
    if (!bytes.empty()) ImageEnView1.Params = ReadDialogParams(std::string(bytes.begin(), bytes.end()));
  }
  TColorAdjustDialog dialog(ImageEnView1.Picture, ImageEnView1.Params, this);
  Host().Translate(&dialog, "ColorAdjust");
  if (dialog.exec() == QDialog::Accepted) ImageEnView1FinishWork(dialog.RecordedLine(), dialog.Params());
  ImageEnView1.Picture.Delete();
}

void TfrBitmapShape::ImageEnView1FinishWork(const std::string& line, const TColorAdjustParams& params) {
  ImageEnView1.Lines = InsertAdjustmentLine(ImageEnView1.Lines, line);
  ImageEnView1.Params = params;
  ImageEnView1.ParamsSet = true;
  ApplyColorAdjust();
}

void TfrBitmapShape::sTrans1Click() { ApplyBinding(sTrans1); }

void TfrBitmapShape::sTrackBar1Change() {
  stol->setText(ToleranceText(sTrackBar1->value()));
  ApplyBinding(sTrackBar1);
}

void TfrBitmapShape::sColorPanel1Change() { ApplyBinding(sColorPanel1); }

void TfrBitmapShape::ApplyTransparency() {
  TdtpBitmapShape* photo = Photo();
  if (!photo) return;
  auto* trans = photo->FindEffectOfClass<TdtpTransparentEffect>();
  if (!trans) {
    // A new one goes after the colour adjustments, which work on the opaque picture.
    const int at = dynamic_cast<TdtpImageEnEffect*>(photo->GetEffects(0)) ? 1 : 0;
    trans = static_cast<TdtpTransparentEffect*>(
        photo->InsertEffectOfClass(at, EffectClassOf<TdtpTransparentEffect>(), true));
    if (!trans) return;
  }
  trans->SetTransColor(sColorPanel1->Color());
  trans->SetTolerance(sTrackBar1->value());
  trans->SetEnabled(sTrans1->isChecked());
}

}  // namespace orv
