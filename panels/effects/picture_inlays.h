// The editors of the two effects that carry a picture: the frame (a drawn frame with
// its colours and widths, or a picture frame loaded from a file) and the texture (a
// tile from the texture library's folders, from the template browser or from any file,
// laid over the shape tiled at a resolution or stretched once).
#pragma once

#include <QStringList>

#include <memory>
#include <string>

#include "panels/effects/inlay.h"
#include "panels/effects/knob_inlay_kit.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace orv {

class NumField;
class TdtpBitmapResource;
class TdtpFrameEffect;
class TdtpTextureEffect;
class TThumbnailView;
class TsColorSelectEx;

class TfrFrameInlay : public TfrInlay {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrFrameInlay";
  static TdtpEffectClass EditedClass();
  explicit TfrFrameInlay(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrFrameInlay() override;
  const char* InlayClassName() const override { return ClassName; }

  QWidget* Body = nullptr;  // every control but the title; shown only for a frame
  QGroupBox* sGroupBox1 = nullptr;  // "Frame properties"
  TsColorSelectEx* cpbFrameColor = nullptr;
  NumField* edFrameWidth = nullptr;
  NumField* edFrameSpacing = nullptr;
  NumField* edFrameRadius = nullptr;
  QGroupBox* sGroupBox2 = nullptr;  // "Fill properties"
  TsColorSelectEx* cpbFillColor = nullptr;
  QSlider* trbFillAlpha = nullptr;
  QLabel* lbFillAlpha = nullptr;
  QPushButton* btnChange = nullptr;     // "Load Frame"
  QToolButton* DrawnFrameButton = nullptr;  // back to a drawn frame

  void btnChangeClick();
  void sSpeedButton1Click();

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frframeinlay"; }

private:
  // The constructor's parts: the frame's box, the fill's box, the picture's row, the rows
  // of the effect's table.
  void BuildFrameBox(QVBoxLayout* lines);
  void BuildFillBox(QVBoxLayout* lines);
  void BuildPictureRow(QVBoxLayout* lines);
  void BindControls();
  TdtpFrameEffect* Frame() const;
  std::unique_ptr<TdtpBitmapResource> FLoaded;  // the picture the edit of btnChange takes
};

class TfrTextureInlay : public TfrInlay {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrTextureInlay";
  static TdtpEffectClass EditedClass();
  explicit TfrTextureInlay(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrTextureInlay() override;
  const char* InlayClassName() const override { return ClassName; }

  QWidget* Body = nullptr;  // every control but the title; shown only for a texture
  QRadioButton* rbRed = nullptr;
  QRadioButton* rbGreen = nullptr;
  QRadioButton* rbBlue = nullptr;
  QRadioButton* rbAlpha = nullptr;
  QRadioButton* rbAny = nullptr;  // hidden: Replace 4
  QToolButton* BrowseButton = nullptr;  // the template browser
  QPushButton* btnChange = nullptr;  // "Other location"
  QComboBox* FolderBox = nullptr;    // the library's sub-folders
  TThumbnailView* ImageEnMTexture2 = nullptr;
  QCheckBox* chbTiled = nullptr;
  QLabel* OffsetXLabel = nullptr;
  NumField* edOffsetX = nullptr;
  QLabel* OffsetYLabel = nullptr;
  NumField* edOffsetY = nullptr;
  QLabel* DpiLabel = nullptr;
  QLineEdit* edTextureDpi = nullptr;
  QLineEdit* edFileName = nullptr;  // hidden: the texture's file

  int SelectedTextureIndex = -1;

  // Appends the names of the folders inside the folder of pattern ("textures/*.*")
  // that match its name part, without the hidden ones, in name order.
  static void ListSubFolders(const std::string& pattern, QStringList& names);
  // The texture library's folder under the program's folder, ending with "/".
  std::string TextureFolder() const;

  void ThumbnailChosen(int index);
  void sBitBtn1Click();
  void btnChangeClick();
  void sComboBox1Change();

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "frtextureinlay"; }
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The constructor's parts: where the texture comes from, its tiling, the table's rows.
  void BuildSourceRows(QGridLayout* grid);
  void BuildTilingRows(QGridLayout* grid);
  void BindControls();
  TdtpTextureEffect* Texture() const;
  // Loads file as the texture, as the edit of the control that chose it.
  void LoadTexture(const QObject* control, const std::string& file);
  void FillView(const std::string& folder);
  void ShowTiled(bool tiled);

  QButtonGroup* FReplace = nullptr;
  std::unique_ptr<TdtpBitmapResource> FLoaded;  // the texture the edit takes
};

}  // namespace orv
