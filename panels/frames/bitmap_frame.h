// The frame of the photo shapes: a thumbnail of the picture with its replace button,
// the quarter turn, the crop dialog, flip, mirror and the aspect lock, one transparent
// colour with its tolerance, the colour adjustments recorded as an effect (so the
// picture itself stays), and the retouch workshop opened on a copy of the picture.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "panels/io/dialog_params.h"
#include "panels/shape_frame.h"
#include "platform/gfx/bitmap32.h"

class QCheckBox;
class QPushButton;
class QSlider;
class QToolButton;

namespace orv {

class TdtpBitmapShape;
class TdtpCropBitmap;
class TdtpImageEnEffect;
class TdtpResource;
class TsColorPanel;

class TfrBitmapShape : public TfrShape {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrBitmapShape";

  explicit TfrBitmapShape(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrBitmapShape() override;
  const char* FrameClassName() const override { return ClassName; }

  void btnChangeClick();
  void srotate1Click();
  void stnij1Click();
  void chbFlippedClick();
  void chbMirroredClick();
  void chbPreserveAspectClick();
  // The five tool buttons: tbtn_<button>, 1 red eye, 2 clone, 3 erase, 4 retouch, 5 restore.
  void tbtn_1Click(int button);
  void sEfect1Click();
  void sBitBtn2Click();
  // The adjustment dialog applied: its page's line goes before the effect's last line
  // (inside the edit of the button that opened the dialog).
  void ImageEnView1FinishWork(const std::string& line, const TColorAdjustParams& params);
  void sTrans1Click();
  void sTrackBar1Change();
  void sColorPanel1Change();
  void ApplyColorAdjust();
  void ApplyTransparency();
  void EnableAllControls();
  void DisableAllControls();

  // The tolerance label's text for a track-bar position.
  static QString ToleranceText(int position);

  QGroupBox* sGroupBox2 = nullptr;
  QFrame* Shape1 = nullptr;
  QLabel* ImageEnView2 = nullptr;  // the thumbnail, 105 x 75 on a chessboard
  QToolButton* ReplaceButton = nullptr;
  QPushButton *stnij1 = nullptr, *srotate1 = nullptr;
  QCheckBox *chbFlipped = nullptr, *chbMirrored = nullptr, *chbPreserveAspect = nullptr;
  QGroupBox *sGroupBox7 = nullptr, *sGroupBox4 = nullptr, *sGroupBox6 = nullptr, *sGroupBox3 = nullptr,
            *sGroupBox5 = nullptr, *sGroupBox9 = nullptr;
  QToolButton *tbtn_1 = nullptr, *tbtn_2 = nullptr, *tbtn_3 = nullptr, *tbtn_4 = nullptr, *tbtn_5 = nullptr;
  QCheckBox* sEfect1 = nullptr;
  QToolButton* AdjustButton = nullptr;
  QCheckBox* sTrans1 = nullptr;
  TsColorPanel* sColorPanel1 = nullptr;
  QLabel* ToleranceLabel = nullptr;
  QSlider* sTrackBar1 = nullptr;
  QLabel* stol = nullptr;

  // The adjustment dialog's work area: the copy of the picture it is shown, the lines
  // recorded so far and the dialog's settings; emptied once an adjustment is applied.
  struct TWorkArea {
    TBitmap32 Picture;
    std::string Lines;
    TColorAdjustParams Params;
    bool ParamsSet = false;  // the dialog gave them: the effect's stored bytes take them
  } ImageEnView1;

  // What the thumbnail was made from: it is made again when the resource or its change
  // count differ, so a turned or retouched picture shows at once, and two photos of
  // the same file name do not share one.
  struct TThumbnailKey {
    const TdtpResource* Resource = nullptr;
    int32_t ShapeId = -1;
    int64_t ChangeCount = -1;
    bool operator==(const TThumbnailKey&) const = default;
  };
  TThumbnailKey ThumbnailKey() const { return FThumbnailKey; }

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frbitmapshape"; }

private:
  TdtpBitmapShape* Photo() const;
  TdtpCropBitmap* Crop() const;
  void RefreshThumbnail(TdtpBitmapShape* photo);
  bool HasPicture() const;
  // The work area's lines := those of photo's colour adjustments, none without them.
  void TakeWorkLines(TdtpBitmapShape& photo);
  // Copies shape 0's picture; false without one.
  bool CopyPicture(TBitmap32& out) const;
  // Loads the chosen file into photo through a scratch resource; false, photo unchanged,
  // when it does not decode.
  bool ReplacePicture(TdtpBitmapShape& photo, const std::string& fileName);
  // The picture of the file chosen last (FChosen) in place of photo's, with the place,
  // size and aspect lock a replaced picture keeps; FReplaced says whether it decoded.
  void ReplaceChosenPicture(TdtpBitmapShape& photo);
  // The adjustment dialog over photo's picture; its adjustment applied when the user
  // applies it.
  void AdjustThroughTheDialog(TdtpBitmapShape& photo);
  // The constructor's parts: the picture and its switches, the workshop's tools, the
  // transparent colour; then the bindings and the handlers. add puts a row in the frame.
  void BuildPictureRows(QWidget* inside, const std::function<void(QWidget*)>& add);
  void BuildToolGrid(QWidget* inside, const std::function<void(QWidget*)>& add);
  void BuildTransparencyRows(QWidget* inside, const std::function<void(QWidget*)>& add);
  void BindControls();
  void ConnectControls();
  void AddToolGroup(QGroupBox*& group, const char* groupName, const char* caption, QToolButton*& button,
                    const char* buttonName, const char* hint, int number);

  TThumbnailKey FThumbnailKey;
  std::optional<std::string> FChosen;  // the picture the replace button's edit loads
  bool FReplaced = false;
};

}  // namespace orv
