// The template browser: a modal window in which a project, a texture or a saved object
// is picked by its preview. The mode decides the folder, whether the previews are
// tiles or a thumbnail view, and what a choice does; the choice is left in the
// process-wide results below, or, for File > Open, the chosen project is opened. For
// projects the folder list begins with the shipped templates, which it shows first
// while the user's project folder holds no project yet.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QSlider;

namespace orv {

class TThumbnailView;

// What the browser asks of the main window.
class ITemplateHost {
public:
  virtual ~ITemplateHost() = default;
  virtual QString ProjectsFolder() const = 0;  // the user's projects, with its "/"
  virtual QString ProgramFolder() const = 0;   // "textures/", "objects/" and "new/" are there
  virtual QString SettingsFolder() const = 0;  // "noimage.jpg" is there
  virtual QString Constant(const QString& name) const = 0;
  virtual int WarningRow() const = 0;
  // The caption of the main menu's "Templates" item.
  virtual QString TemplatesCaption() const = 0;
  // untitled: the project is opened without its file's name and left out of the
  // recent list, so that Save asks for a name (a shipped template is never written).
  virtual void OpenProjectFile(const QString& fileName, bool untitled) = 0;
  virtual void SkinThumbnailView(TThumbnailView& view) = 0;
  // Lists the projects of folder into the view: each with its preview, the full path
  // as its info text; the host's listing, or the browser's own without one.
  virtual void FillTemplates(TThumbnailView& view, const QString& folder);
};

// The results and the remembered sub-folders, for the whole run.
struct TTemplateResults {
  QString ChosenTemplate, ChosenTexture, ChosenObject;
  int LastProjectFolderIndex = -1, LastBlankFolderIndex = -1, LastTextureFolderIndex = -1,
      LastObjectFolderIndex = -1;
};
TTemplateResults& TemplateResults();

// One tile: its picture stretched over it in a frame of grey above and left, black
// below and right.
class tbi_thumb : public QWidget {
  Q_OBJECT
public:
  explicit tbi_thumb(QWidget* parent = nullptr);
  const QImage& Picture() const { return FPicture; }
  void SetPicture(const QImage& picture);

signals:
  void clicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QImage FPicture;
};

// Where the tiles go: tile n at rects[n], its caption at labels[n].
struct TTileLayout {
  std::vector<QRect> Tiles, Labels;
};
// Tiles 150/z x 100/z (portrait pictures 67/z wide, 42/z to the right; square ones
// 100/z, 25/z to the right) in rows 152/z apart from (5, 5), wrapping once x passes
// areaWidth - 153/z, rows 124/z apart at zoom 1 and 104/z at zoom 2; the captions 150
// wide, 102 below, in rows of their own 152 apart.
TTileLayout LayoutTiles(const std::vector<QSize>& pictures, int areaWidth, int zoom);

class TfrmTemplates : public QDialog {
  Q_OBJECT
public:
  static constexpr int MinWidth = 743, MinHeight = 533;

  // mode: "loadnew", "creator" (project files in a thumbnail view), "textury" or
  // "style" (pictures as tiles). Not shown: exec() it, or show() it in a test.
  TfrmTemplates(ITemplateHost& host, const QString& mode, QWidget* parent = nullptr);
  ~TfrmTemplates() override;

  QString Mode() const { return FMode; }
  bool TileMode() const;
  QString BaseFolder() const;
  // The shipped templates: "new/" beside the program.
  QString TemplatesFolder() const;
  // Whether a project lies among the program's own files (the shipped templates).
  bool ShippedProject(const QString& fileName) const;
  QString CurrentFolder() const { return FCurrentFolder; }

  QListWidget* lsf = nullptr;
  TThumbnailView* ImageEnMView1 = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QWidget* ScrollArea = nullptr;  // what ScrollBox1 scrolls: the tiles and their captions
  QSlider* str1 = nullptr;        // tile zoom, 1 or 2
  QSlider* stbthumb1 = nullptr;   // thumbnail size: 240 less its position
  QPushButton* LoadButton = nullptr;  // Load from file...
  QPushButton* CloseButton = nullptr;
  QLabel* LinkLabel = nullptr;
  QLabel* FolderLabel = nullptr;
  QMenu* popclick = nullptr;

  void FormShow();
  void FillPreviews();
  void ChooseTile(int tag);
  void ImageEnMView1MouseDown(Qt::MouseButton button, const QPoint& pos);
  void lsb1Click();
  void Deletefile1Click();
  void str1Change();
  void stbthumb1Change();
  void Image2Click();
  void Image3Click();
  void LinkClick();
  int TileCount() const { return int(FTiles.size()); }
  tbi_thumb* Tile(int n) const { return FTiles[size_t(n)]; }
  QLabel* TileLabel(int n) const { return FLabels[size_t(n)]; }

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  int& RememberedIndex();
  void BuildFolderList();
  void BuildPreviews();
  void BuildSizeBar();
  void BuildButtons();
  void BuildMenu();
  void ForgetChoice();
  void LayOut();
  void FillFolders();
  void Leave(int ms);
  QImage TilePicture(const QString& entry) const;

  ITemplateHost& FHost;
  QString FMode, FCurrentFolder;
  std::vector<tbi_thumb*> FTiles;
  std::vector<QLabel*> FLabels;
  bool FResizeArmed = false, FShownOnce = false, FFilling = false;
  bool FTemplatesByDefault = false;  // the templates' entry chosen for the user, not by them
};

// "Orvelle (*.ort)" files of folder into the view, each with the preview stored in it
// or, where it has none or cannot be read, noImage; the full path its info text.
void FillProjectPreviews(TThumbnailView& view, const QString& folder, const QString& noImage);

}  // namespace orv
