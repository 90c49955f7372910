// Every edit a panel makes is one undo step. For every control of every registered effect
// editor and of every registered frame, taken from the panels' binding tables, the control
// is driven as a person drives it (a slider or a knob dragged with several moves, a spin
// edit's arrow, a box ticked, another item chosen, a colour picked, a text typed, a picture
// loaded, a preset chosen); one Undo gives the document's XML back byte for byte and Redo
// the edited XML. A frame's control that edits every selected shape does so over two, and
// one Undo restores both. A control added to a table later is tried here by itself; a frame
// registered later needs its shapes in the table below. Last, every visible effect kind has
// its editor and its caption, and the captions come from the language by class name, or
// from a language file's old lists by position.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/effect_registry.h"
#include "effects/effect_shape.h"
#include "effects/gradient_effect.h"
#include "effects/mask_effect.h"
#include "effects/frame_effect.h"
#include "effects/texture_effect.h"
#include "engine/app_services.h"
#include "panels/chain/effect_frame.h"
#include "panels/colour/color_dialog.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_select.h"
#include "panels/effects/effect_captions.h"
#include "panels/effects/inlay.h"
#include "panels/effects/inlay_classes.h"
#include "panels/effects/knob.h"
#include "panels/frame_base.h"
#include "panels/frame_registry.h"
#include "panels/frames/color_adjust_dialog.h"
#include "panels/gradient/gradient_inlay.h"
#include "panels/num_field.h"
#include "platform/rtl/lang_file.h"
#include "qtbridge/thumbnail_view.h"
#include "qtbridge/translator.h"
#include "shapes/crop_bitmap.h"
#include "shapes/line_shape.h"
#include "shapes/metafile_shape.h"
#include "shapes/outline_text.h"
#include "shapes/polygon_shape.h"
#include "shapes/shape_kinds.h"
#include "shapes/text_shape.h"
#include "tests/panels/panel_kit.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/pictures.h"
#include "tests/support/qtest_classes.h"
#include "tests/support/test_fonts.h"

namespace orv::test {
namespace undo_table_qtest {

namespace {

// ---- what the dialogs answer ----------------------------------------------------------

// The picture-open dialog answers with the picture the test drew.
class TAnsweringServices : public IAppServices {
public:
  std::string Picture;
  std::optional<std::string> OpenPicture(const std::string&) override { return Picture; }
};

// The colour dialog picks a colour other than the one it is opened on.
class TPickingColourDialog : public TsColorDialogEx {
public:
  bool Execute() override {
    SetColor(Color() ^ 0x00305070);
    return true;
  }
};

// Whatever modal dialog the click opens is answered as a person would: the colour
// adjustment gets a change of its red, green and blue.
void AnswerModal() {
  QTimer::singleShot(0, [] {
    if (auto* adjust = qobject_cast<TColorAdjustDialog*>(QApplication::activeModalWidget())) {
      adjust->Pages->setCurrentIndex(apRGB);
      for (QSpinBox* spin : {adjust->seRed, adjust->seGreen, adjust->seBlue}) spin->setValue(12);
      QTest::mouseClick(adjust->btnApply, Qt::LeftButton);
    }
  });
}

void WritePng(const QString& file, QColor colour) {
  QImage image(24, 16, QImage::Format_RGB32);
  image.fill(colour);
  QVERIFY(image.save(file));
}

// The program's folder of the scenes: two textures in a library folder and two gradient
// presets; the pictures the dialogs answer with.
struct TFolders {
  QTemporaryDir Program, Settings;
  QString Texture, Picture, OtherPicture;
  TFolders() {
    QDir dir(Program.path());
    dir.mkpath("textures/wood");
    dir.mkpath("gradients");
    Texture = dir.filePath("textures/wood/oak.png");
    WritePng(Texture, QColor(150, 100, 50));
    WritePng(dir.filePath("textures/wood/pine.png"), QColor(200, 170, 90));
    Picture = dir.filePath("picture.png");
    WritePng(Picture, QColor(20, 160, 90));
    OtherPicture = dir.filePath("other.png");
    WritePng(OtherPicture, QColor(220, 40, 40));
    for (const char* preset : {"Clear sky", "Deep lagoon"})
      for (const char* ext : {".vlg", ".jpg"})
        QFile::copy(QString(ORVELLE_DATA "/gradients/") + preset + ext, dir.filePath(QString("gradients/") + preset + ext));
  }
};

// A scene on the fake host with everything the dialogs need to answer.
struct TUndoScene : TPanelScene {
  TFolders Folders;
  TAnsweringServices Services;
  TFakePictureDialogs Dialogs;
  TPickingColourDialog ColourDialog;

  TUndoScene() {
    Host.SetProgramFolder(Folders.Program.path().toStdString());
    Host.SetSettingsFolder(Folders.Settings.path().toStdString());
    Host.Constants["Enabled"] = "Enabled";
    Host.Constants["Disabled"] = "Disabled";
    Host.TextureBrowser = true;
    Host.ChosenTexture = Folders.OtherPicture;
    Services.Picture = Folders.Picture.toStdString();
    SetAppServices(&Services);
    // The crop band drawn smaller, then OK.
    Dialogs.CropScript = [](TFakeCropDialog& d) {
      const TFloatRect band = d.Location();
      d.DragBandTo({band.Left + 2, band.Top + 2, band.Right - 3, band.Bottom - 3});
      return true;
    };
  }
  ~TUndoScene() {
    Doc().OnShapeChanged = nullptr;
    SetAppServices(nullptr);
  }
};

// ---- driving a control as a person does ------------------------------------------------

void Flush() { QCoreApplication::processEvents(); }

void ClickButton(QAbstractButton* button) {
  if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));  // the box
  else QTest::mouseClick(button, Qt::LeftButton);
}

// A drag of the handle by several moves towards the end with more room, then let go.
void DragSlider(QSlider* slider) {
  const QPoint from = HandleCentre(slider);
  const bool right = slider->value() - slider->minimum() <= slider->maximum() - slider->value();
  const int dx = (right ? 1 : -1) * slider->width() / 3;
  SendMouse(slider, QEvent::MouseButtonPress, from, true);
  for (int i = 1; i <= 5; ++i) SendMouse(slider, QEvent::MouseMove, from + QPoint(dx * i / 5, 0), true);
  SendMouse(slider, QEvent::MouseButtonRelease, from + QPoint(dx, 0), false);
  Flush();  // the release's end of the drag's undo group
}

// A turn of the knob by several moves, from a quarter turn off its mark to the opposite
// of its mark, so that it ends away from where it stood.
void TurnKnob(TmKnob* knob) {
  const double cx = knob->width() / 2.0, cy = knob->height() / 2.0, r = knob->width() / 3.0;
  // The mark's direction, clockwise from the top (TmKnob's convention).
  const double mark = (knob->Position() - (knob->Min() + knob->Max()) / 2.0) / (knob->Max() - knob->Min()) * 7;
  std::vector<QPoint> path;
  for (int i = 0; i <= 4; ++i) {
    const double a = mark + M_PI / 2 + M_PI / 2 * i / 4;
    path.push_back(QPoint(int(std::lround(cx + r * std::sin(a))), int(std::lround(cy - r * std::cos(a)))));
  }
  SendMouse(knob, QEvent::MouseButtonPress, path.front(), true);
  for (const QPoint& p : path) SendMouse(knob, QEvent::MouseMove, p, true);
  SendMouse(knob, QEvent::MouseButtonRelease, path.back(), false);
  Flush();
}

void StepField(NumField* field) {
  const double v = field->Value().value_or(field->Minimum());
  ClickArrow(field, v + field->Increment() <= field->Maximum() ? 1 : -1);
}

// One key typed over the whole text, then the field is left.
void TypeOver(QWidget* edit, const QString& key, QWidget* elsewhere) {
  edit->setFocus();
  Flush();
  if (auto* line = qobject_cast<QLineEdit*>(edit)) line->selectAll();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(edit)) memo->selectAll();
  QTest::keyClicks(edit, key);
  elsewhere->setFocus();
  Flush();
}

void ChooseAnother(QComboBox* list) {
  list->setFocus();
  QTest::keyClick(list, list->currentIndex() + 1 < list->count() ? Qt::Key_Down : Qt::Key_Up);
}

void PickColour(TsColorPanel* panel, TsColorDialogEx& dialog) {
  if (panel->sColorSelect->isVisibleTo(panel)) {
    panel->sColorSelect->SetColorDialog(&dialog);
    ClickButton(panel->sColorSelect);
    return;
  }
  // Only the screen picker: the pixel taken under the pointer.
  emit panel->pickStarted();
  panel->SetColor(panel->Color() ^ 0x00305070);
  emit panel->pickEnded(true);
}

// A checked button among buttons of one choice (radio buttons, the alignments) changes
// nothing when clicked again: the next bound button of its kind beside it is chosen
// first, and that edit forgotten.
template <class Target>
void UncheckByASibling(QObject* control, const TBindingTable<Target>& table, TUndoScene& scene) {
  auto* button = qobject_cast<QAbstractButton*>(control);
  const bool choice = qobject_cast<QRadioButton*>(control) || qobject_cast<QToolButton*>(control);
  if (!button || !choice || !button->isCheckable() || !button->isChecked()) return;
  const auto& rows = table.Rows();
  const auto at = std::find_if(rows.begin(), rows.end(), [&](const TBinding<Target>& r) { return r.Control == control; });
  std::vector<QObject*> order;
  for (auto it = at + 1; it != rows.end(); ++it) order.push_back(it->Control);
  for (auto it = at; it != rows.begin();) order.push_back((--it)->Control);
  for (QObject* candidate : order) {
    auto* other = qobject_cast<QAbstractButton*>(candidate);
    if (other && other->metaObject() == button->metaObject() && other->parent() == button->parent() &&
        other->isCheckable() && !other->isChecked() && other->isVisibleTo(button->window())) {
      ClickButton(other);
      scene.Settle();
      return;
    }
  }
}

// Whether a person can reach the control in the panel: one a panel hides (a line has no
// aspect lock) is left out; one disabled fails the test, since the scene is to enable it.
bool Reachable(QObject* control, QWidget* panel) {
  auto* widget = qobject_cast<QWidget*>(control);
  // A menu is reached through the button it drops down from.
  if (auto* menu = qobject_cast<QMenu*>(control)) widget = menu->parentWidget();
  return !widget || widget->isVisibleTo(panel);
}

// Drives control; false for a kind of control the test does not know, which fails it.
bool Drive(QObject* control, TUndoScene& scene, QWidget* elsewhere) {
  if (auto* slider = qobject_cast<QSlider*>(control)) DragSlider(slider);
  else if (auto* knob = qobject_cast<TmKnob*>(control)) TurnKnob(knob);
  else if (auto* field = qobject_cast<NumField*>(control)) StepField(field);
  else if (auto* panel = qobject_cast<TsColorPanel*>(control)) PickColour(panel, scene.ColourDialog);
  else if (auto* colour = qobject_cast<TsColorSelectEx*>(control)) {
    colour->SetColorDialog(&scene.ColourDialog);
    ClickButton(colour);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    AnswerModal();
    ClickButton(button);
    Flush();
  } else if (auto* list = qobject_cast<QComboBox*>(control)) ChooseAnother(list);
  else if (auto* wave = qobject_cast<QLineEdit*>(control)) TypeOver(wave, wave->text().startsWith('7') ? "8" : "7", elsewhere);
  else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) TypeOver(memo, "Z", elsewhere);
  else if (auto* view = qobject_cast<TThumbnailView*>(control)) {
    if (view->Count() == 0) return false;
    view->EnsureVisible(0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->ItemRect(0).center());
  } else if (auto* rows = qobject_cast<QListWidget*>(control)) {
    // The first row's check mark, by its key.
    if (rows->count() == 0) return false;
    rows->setFocus();
    rows->setCurrentRow(0);
    QTest::keyClick(rows->viewport(), Qt::Key_Space);
  } else if (auto* menu = qobject_cast<QMenu*>(control)) {
    emit menu->aboutToShow();
    if (menu->actions().isEmpty()) return false;
    menu->actions().front()->trigger();
  } else {
    return false;
  }
  Flush();
  return true;
}

// Where two XML texts part, a line of each, for a failure's message.
QString Parting(const std::string& expected, const std::string& actual) {
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const auto line = [at](const std::string& text) {
    const size_t from = text.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t to = text.find('\n', at);
    return QString::fromStdString(text.substr(from == std::string::npos ? 0 : from + 1,
                                              to == std::string::npos ? std::string::npos : to - from - 1))
        .trimmed();
  };
  return QString(" (expected %1, got %2)").arg(line(expected), line(actual));
}

// A wavy text lays itself out from its width, which its file keeps to six digits: read
// back, as Redo reads its former state, its width may differ in the last of them.
const char* const kReadBackLaysOutAnew[] = {"TfrWavyText edFontHeightPts"};

// The check of one driven control: something changed, one Undo gives the XML before
// back, Redo the XML after.
void CheckOneStep(TUndoScene& scene, const std::string& before, const QString& what) {
  const std::string after = scene.Xml();
  QVERIFY2(after != before, qPrintable(what + ": the control changed nothing"));
  QCOMPARE(scene.Doc().UndoGroupCount(), 0);
  QCOMPARE(scene.Doc().UpdateCount(), 0);
  scene.Doc().Undo();
  const std::string undone = scene.Xml();
  QVERIFY2(undone == before, qPrintable(what + ": one Undo does not give the document back" + Parting(before, undone)));
  scene.Doc().Redo();
  const std::string redone = scene.Xml();
  if (std::find(std::begin(kReadBackLaysOutAnew), std::end(kReadBackLaysOutAnew), what) != std::end(kReadBackLaysOutAnew))
    QEXPECT_FAIL("", "the text read back is laid out anew", Continue);
  QVERIFY2(redone == after, qPrintable(what + ": Redo does not give the edit back" + Parting(after, redone)));
}

// ---- the editors ------------------------------------------------------------------------

// An editor on a photo holding one effect of its class, bound again after every change
// to the effect at that place in the chain, as the chain editor binds it.
struct TEditorScene : TUndoScene {
  TdtpCropBitmap* Photo = nullptr;
  int Index = -1;
  std::unique_ptr<TfrInlay> Editor;

  explicit TEditorScene(const TInlayRow& row) {
    Photo = Add<TdtpCropBitmap>(20, 20, 60, 40);
    TBitmap32 picture;
    MakePhotoLike(picture, 60, 40, 3);
    Photo->Resource().LoadFromBitmap(&picture, ".png");
    Photo->SetCropRect(Photo->FitCropRect());
    Index = Photo->AddEffect(row.Effect->Create());
    Prepare(*Photo->GetEffects(Index));
    Editor = row.Make(Host, nullptr);
    if (auto* gradient = dynamic_cast<TfrGradientInlay*>(Editor.get()))
      gradient->GradBuilder = [](IPanelHost&, TdtpGradientEffect& effect, QWidget*) {
        effect.ColorStops().AddStop(0xFF80A0C0, 0.5);
        return true;
      };
    Doc().OnShapeChanged = [this](TdtpDocument*, TdtpShape*) {
      if (Editor) Editor->BindEffect(Photo->GetEffects(Index));
    };
    Editor->resize(451, 760);
    Editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(Editor.get()));
    Editor->BindEffect(Photo->GetEffects(Index));
    ReadBack();
  }

  // Each kind in a state where every one of its controls can change it: a mask to
  // invert, a texture tiled (its offsets show), a gradient of stops (Modify works) and a
  // picture frame (the drawn frame is a change).
  void Prepare(TdtpEffect& effect) {
    if (auto* mask = dynamic_cast<TdtpMaskEffect*>(&effect)) mask->AddMaskOfClass("TdtpFeatherMask", true);
    if (auto* texture = dynamic_cast<TdtpTextureEffect*>(&effect)) texture->SetTiled(true);
    if (auto* gradient = dynamic_cast<TdtpGradientEffect*>(&effect)) {
      gradient->ColorStops().AddStop(0xFF000000, 0);
      gradient->ColorStops().AddStop(0xFFFFFFFF, 1);
      gradient->SetPaletteMethod(pmStops);
    }
    if (auto* frame = dynamic_cast<TdtpFrameEffect*>(&effect)) {
      frame->Frame().LoadFromFile(Folders.OtherPicture.toStdString(), 0, 0, 0);
      frame->SetFillMethod(fmPictureFrame);
    }
  }
};

// The controls that change the effect only in a state of their own: the preset list of
// a gradient acts on a preset palette.
struct TControlState {
  const char* Inlay;
  const char* Control;
  void (*Set)(TdtpEffect&);
};
const TControlState kControlStates[] = {
    {"TfrGradientInlay", "cbbPreset",
     [](TdtpEffect& e) { static_cast<TdtpGradientEffect&>(e).SetPaletteMethod(pmPreset); }},
};

// ---- the frames -------------------------------------------------------------------------

// The shapes each frame edits, made twice at the same place and selected, so that the
// controls show what both share; a third shape, not selected, for what a frame takes
// from the rest of the document (the text presets).
struct TFrameKind {
  const char* Frame;
  std::function<TdtpShape*(TUndoScene&, bool selected)> Make;
};

template <class T> TdtpShape* Plain(TUndoScene& s, bool selected) { return s.Add<T>(20, 20, 40, 30, selected); }

// A text with its outline on, so that its colour and width can change.
template <class T> TdtpShape* Text(TUndoScene& s, bool selected) {
  T* t = s.Add<T>(20, 20, 40, 12, selected);
  // The one not selected has a style of its own, which sorts first among the presets.
  t->SetFontName(selected ? "Liberation Sans" : "DejaVu Sans");
  t->SetText(u"Text");
  t->SetFontUseOutline(true);
  return t;
}

TdtpShape* Photo(TUndoScene& s, bool selected) {
  auto* p = s.Add<TdtpCropBitmap>(20, 20, 60, 40, selected);
  TBitmap32 picture;
  MakePhotoLike(picture, 48, 32, 5);
  p->Resource().LoadFromBitmap(&picture, ".png");
  p->SetCropRect(p->FitCropRect());
  return p;
}

// A rectangle with three effects, the middle one's row selected and an effect to add
// chosen: every button of the chain has something to do.
TdtpShape* WithAChain(TUndoScene& s, bool selected) {
  auto* r = s.Add<TdtpRectangleShape>(20, 20, 40, 30, selected);
  for (const char* kind : {"TdtpSepiaEffect", "TdtpBlurEffect", "TdtpNoiseEffect"})
    r->AddEffectOfClass(FindEffectClass(kind), true);
  return r;
}

const TFrameKind kFrameKinds[] = {
    {"TfrShape", Plain<TdtpRectangleShape>},
    {"TfrPolygonShape", Plain<TdtpRectangleShape>},
    {"TfrLineShape", Plain<TdtpLineShape>},
    {"TfrRoundRectShape", Plain<TdtpRoundRectShape>},
    {"TfrStarShape", Plain<TdtpStarShape>},
    {"TfrTextShape", Text<TdtpTextShape>},
    {"TfrMemoShape", Text<TdtpPolygonMemo>},
    {"TfrPolygonText", Text<TdtpPolygonText>},
    {"TfrCurvedText", Text<TdtpCurvedText>},
    {"TfrWavyText", Text<TdtpWavyText>},
    {"TfrBitmapShape", Photo},
    {"TfrExposedMetafile", Plain<TdtpExposedMetafile>},
    {"TfrEffectBase", Plain<TdtpRectangleShape>},
    {"TfrEffect", WithAChain},
};

const TFrameKind* KindOf(const QString& frame) {
  for (const TFrameKind& k : kFrameKinds)
    if (frame == k.Frame) return &k;
  return nullptr;
}

// A text's width and height are its own only while it does not size itself.
void OwnSize(TdtpShape& s) {
  if (auto* t = dynamic_cast<TdtpTextBaseShape*>(&s)) {
    t->SetWordWrap(false);
    t->SetAutoSize(false);
  }
}

// The frame controls that change their shapes only in a state of their own.
struct TFrameControlState {
  const char* Control;
  void (*Set)(TdtpShape&);
};
const TFrameControlState kFrameControlStates[] = {
    {"edWidth", OwnSize},
    {"edHeight", OwnSize},
};

struct TFrameScene : TUndoScene {
  std::unique_ptr<TfrBase> Frame;
  std::vector<TdtpShape*> Shapes;

  explicit TFrameScene(const TFrameKind& kind) {
    Host.Captions["acShapeAddMemo"] = "Memo";
    Shapes = {kind.Make(*this, true), kind.Make(*this, true)};
    kind.Make(*this, false);
    Frame = CreateFrame(kind.Frame, Host);
    Doc().OnShapeChanged = [this](TdtpDocument*, TdtpShape*) {
      if (Frame && Frame->Document()) Frame->BindDocument(Frame->Document());
    };
    Frame->resize(320, 1100);
    Frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(Frame.get()));
    QApplication::setActiveWindow(Frame.get());
    Frame->BindDocument(&Doc());
    if (auto* chain = dynamic_cast<TfrEffect*>(Frame.get())) {
      chain->clbInstalled->setCurrentRow(1);
      chain->lbAvailable->setCurrentRow(9);  // not the mask: the first row adds nothing
    }
    ReadBack();
  }
};

// ---- a language for the captions ---------------------------------------------------------

// The fake host translating from a language file's text, as the main window does.
class TTranslatingHost : public TFakePanelHost {
public:
  explicit TTranslatingHost(const std::string& text) : FFile(ParseLangFile(text)) {}
  void Translate(QObject* root, const QString& section, const QStringList& ignore = {}) override {
    FTranslator.Translate(root, &FFile, section, ignore);
  }

private:
  TLangFile FFile;
  TTranslator FTranslator;
};

QStringList Rows(const QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

}  // namespace

class UndoTableTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    QLocale::setDefault(QLocale::c());
    UseTestFonts();
    RegisterShapeKinds();
    RegisterEffectKinds();
    RegisterEffectInlays();
    RegisterPanelFrames();
  }

  // Every control of every effect editor, the brightness of a brightness/contrast among
  // them (dragged: the rectangle goes pale, and one Undo takes it back).
  void everyEditorControlIsOneStep_data() {
    QTest::addColumn<int>("editor");
    QTest::addColumn<int>("control");
    TFakePanelHost host;
    for (size_t e = 0; e < InlayRows().size(); ++e) {
      const std::unique_ptr<TfrInlay> editor = InlayRows()[e].Make(host, nullptr);
      for (size_t c = 0; c < editor->Bindings().Rows().size(); ++c)
        QTest::addRow("%s %s", InlayRows()[e].Inlay.c_str(),
                      qPrintable(editor->Bindings().Rows()[c].Control->objectName()))
            << int(e) << int(c);
    }
  }
  void everyEditorControlIsOneStep() {
    QFETCH(int, editor);
    QFETCH(int, control);
    TEditorScene s(InlayRows()[size_t(editor)]);
    const TEffectBinding& row = s.Editor->Bindings().Rows()[size_t(control)];
    const QString what = s.Editor->InlayClassName() + QString(" ") + row.Control->objectName();
    for (const TControlState& state : kControlStates)
      if (what == QString(state.Inlay) + " " + state.Control) {
        state.Set(*s.Photo->GetEffects(s.Index));
        s.ReadBack();
      }
    if (!Reachable(row.Control, s.Editor.get())) QSKIP("the editor hides it");
    if (auto* widget = qobject_cast<QWidget*>(row.Control)) QVERIFY2(widget->isEnabled(), qPrintable(what + ": disabled"));
    UncheckByASibling(row.Control, s.Editor->Bindings(), s);
    const std::string before = s.Xml();
    QVERIFY2(Drive(row.Control, s, s.Editor->pnlEffectName), qPrintable(what + ": no way to drive it"));
    CheckOneStep(s, before, what);
  }

  // Every control of every frame, over two selected shapes of its kind.
  void everyFrameControlIsOneStep_data() {
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("control");
    TFakePanelHost host;
    for (const std::string& name : RegisteredFrameClasses()) {
      const std::unique_ptr<TfrBase> frame = CreateFrame(name, host);
      for (size_t c = 0; c < frame->Bindings().Rows().size(); ++c)
        QTest::addRow("%s %s", name.c_str(), qPrintable(frame->Bindings().Rows()[c].Control->objectName()))
            << QString::fromStdString(name) << int(c);
    }
  }
  void everyFrameControlIsOneStep() {
    QFETCH(QString, frame);
    QFETCH(int, control);
    const TFrameKind* kind = KindOf(frame);
    QVERIFY2(kind, qPrintable(frame + " has no shapes in the test's table"));
    TFrameScene s(*kind);
    const TControlBinding& row = s.Frame->Bindings().Rows()[size_t(control)];
    const QString what = frame + " " + row.Control->objectName();
    for (const TFrameControlState& state : kFrameControlStates)
      if (row.Control->objectName() == state.Control) {
        for (TdtpShape* shape : s.Shapes) state.Set(*shape);
        s.ReadBack();
      }
    if (!Reachable(row.Control, s.Frame.get())) QSKIP("the frame hides it");
    if (auto* widget = qobject_cast<QWidget*>(row.Control)) QVERIFY2(widget->isEnabled(), qPrintable(what + ": disabled"));
    UncheckByASibling(row.Control, s.Frame->Bindings(), s);
    const std::string before = s.Xml();
    const std::string first = ShapeXml(*s.Shapes[0]), second = ShapeXml(*s.Shapes[1]);
    QVERIFY2(Drive(row.Control, s, s.Frame->lblTitle), qPrintable(what + ": no way to drive it"));
    if (!row.FirstOnly) {
      QVERIFY2(ShapeXml(*s.Shapes[0]) != first && ShapeXml(*s.Shapes[1]) != second,
               qPrintable(what + ": not both selected shapes changed"));
    }
    CheckOneStep(s, before, what);
  }

  // The registry's every visible kind: an editor row of its own class and a caption in
  // the shipped language, by its class name.
  void everyKindHasItsEditorAndCaption() {
    const TLangFile english = LoadLangFile(ORVELLE_DATA "/lang/english.lng");
    const std::vector<TLangProperty>* captions = english.Section(TEffectCaptions::Section);
    QVERIFY(captions);
    for (const TEffectClassHolder& kind : ListEffectClasses()) {
      const TdtpEffectPtr effect = kind.Class->Create();
      const TInlayRow* row = InlayRowForEffect(effect.get());
      QVERIFY2(row && row->Effect == kind.Class, qPrintable(QString::fromStdString(kind.Name) + " has no editor row"));
      const bool named = std::any_of(captions->begin(), captions->end(), [&](const TLangProperty& p) {
        return p.Object == kind.Name && p.Property == "Caption" && !p.Text.empty();
      });
      QVERIFY2(named, qPrintable(QString::fromStdString(kind.Name) + " has no caption"));
    }
  }

  // The chain's lists take the captions by class name; a language without them names
  // the kinds by their old lists' positions.
  void captionsByClassNameOrByPosition() {
    const std::string head = "[Language]\nIdentifier=1033\n";
    const std::string byPosition = "[freffect]\nsListBox1.Items=Maske|Helligkeit\n";
    const std::string byName = "[effects]\nTdtpShadowEffect.Caption=Schatten\nTdtpMaskEffect.Caption=Maske\n";
    struct Case {
      std::string Text;
      QStringList First;
      QString Shadow;
    } cases[] = {
        // A kind past the old list's end shows its class name.
        {head + byPosition, {"Maske", "Helligkeit", "TdtpHSLAdjustEffect"}, "TdtpShadowEffect"},
        {head + byPosition + byName, {"Maske", "Helligkeit", "TdtpHSLAdjustEffect"}, "Schatten"},
        {head, {"Mask", "Brightness/Contrast", "HSL Adjustment"}, "Shadow"},
    };
    for (const Case& c : cases) {
      TTranslatingHost host(c.Text);
      TfrEffect chain(host);
      QCOMPARE(Rows(chain.lbAvailable).mid(0, 3), c.First);
      QCOMPARE(Rows(chain.lbAvailable)[4], c.Shadow);
      host.Doc.CurrentPage()->AddShape(std::make_unique<TdtpRectangleShape>());
      auto* shape = static_cast<TdtpEffectShape*>(host.Doc.GetShapes(0));
      shape->SetSelected(true);
      shape->AddEffectOfClass(FindEffectClass("TdtpShadowEffect"), true);
      chain.BindDocument(&host.Doc);
      QCOMPARE(Rows(chain.clbInstalled), QStringList{c.Shadow});
      chain.BindDocument(nullptr);
    }
  }
};

}  // namespace undo_table_qtest
}  // namespace orv::test

ORVELLE_QTEST_CLASS(Panels.UndoTable, orv::test::RunQtTestMain<orv::test::undo_table_qtest::UndoTableTest>);

#include "undo_table_qtest.moc"
