// The design wizard: a new project in four steps (a template, photos, a background,
// finish). A small preview document shows the template with the chosen photos spread
// over its "Photo" placeholders and the chosen background beneath; finishing opens the
// template untitled in the main window and gives it the same background and photos.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/document.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

namespace orv {

class TControlWidget;
class TThumbnailView;
class TWizard;
class TWizardController;

ORV_DECLARE_EXCEPTION(ETemplateLoadError, Exception)

// The order the photos are spread in: 0 .. n - 1 shuffled by Sattolo's rule, so that
// with two photos or more none keeps its place. The same seed gives the same order.
std::vector<int> ShuffledPhotoOrder(int count, uint32_t seed);

// The page's shapes named name, in page order.
std::vector<TdtpShape*> ShapesNamed(const TdtpPage& page, const std::string& name);

class TfrmCreator : public QDialog {
  Q_OBJECT
public:
  static constexpr int FormWidth = 794, FormHeight = 552;
  static constexpr int PreviewWidth = 397, PreviewHeight = 351;
  static constexpr float PreviewDpi = 90;
  // The chosen background's value while none is chosen.
  static constexpr int NoBackground = 210985;

  explicit TfrmCreator(TWizardController& main, QWidget* parent = nullptr);
  ~TfrmCreator() override;

  // ---- state -----------------------------------------------------------------------
  // The template loaded into the preview; empty until one is.
  QString TemplateFile() const { return FTemplateFile; }
  int ChosenBackground() const { return FChosenBackground; }
  const std::vector<int>& PhotoOrder() const { return FPhotoOrder; }
  // The shuffle's seed; without one (the program's way) each shuffle takes the clock.
  void SetShuffleSeed(std::optional<uint32_t> seed) { FShuffleSeed = seed; }
  TdtpDocument& Preview() { return dtpDocument1; }

  // ---- controls (by the names the language files use) ------------------------------
  TWizard* Wizard1 = nullptr;
  QTabWidget* sPageControl1 = nullptr;
  QWidget *sTabSheet1 = nullptr, *sTabSheet4 = nullptr, *sTabSheet2 = nullptr, *sTabSheet3 = nullptr;
  QPushButton *sBitBtn1 = nullptr, *sBitBtn2 = nullptr, *sBitBtn3 = nullptr;  // Back, Next, Cancel
  QPushButton *sBitBtn4 = nullptr, *sBitBtn5 = nullptr;                       // the template; "new", never enabled
  QListWidget* sListBox1 = nullptr;
  QPushButton *sAddFiles1 = nullptr, *sAddFolder1 = nullptr, *sRemoveFiles1 = nullptr, *sRemoveAll1 = nullptr,
              *sRefresh1 = nullptr;
  QLabel* ImageEnView1 = nullptr;  // the selected photo
  QLabel* edDefaultPageWidth = nullptr;
  TThumbnailView* ImageEnMView1 = nullptr;  // the backgrounds
  QLabel* sLabel1 = nullptr;
  QPushButton* datafromtable = nullptr;
  QPushButton* sBitBtn8 = nullptr;  // Finish
  QLabel *lblCaption = nullptr, *lblDescription = nullptr;
  QWidget* sPanel1 = nullptr;
  TControlWidget* PreviewWidget = nullptr;

  // ---- handlers ----------------------------------------------------------------------
  void FormShow();
  // Step 1: the template browser in "creator" mode, then TemplateChosen with its choice.
  void sBitBtn4Click();
  // The rest of step 1 for a chosen file (empty: nothing chosen): the template in the
  // preview, stretched, its outlines gone, and Next clicked in every case.
  void TemplateChosen(const QString& fileName);
  // Reads the template into the preview; raises "load file error !!!" for a file that
  // is no storage container, and the reader's error for a damaged one.
  void LoadTemplate(const QString& fileName);
  void sAddFiles1Click();
  void sAddFolder1Click();
  void sRemoveFiles1Click();
  void sRemoveAll1Click();
  // The photos spread over the preview's "Photo" placeholders in a new order.
  void sRefresh1Click();
  void sListBox1Click();
  void sTabSheet2Show();
  void ImageEnMView1ImageSelect(int index);
  void sBitBtn3Click() { close(); }
  // Finish: the template opened untitled in the main window with the background and
  // the photos of the preview.
  void sBitBtn7Click();
  void Wizard1BeforeNext(int pageIndex, bool& canJump);
  void Wizard1AfterNext(int pageIndex);
  void Wizard1AfterPrior(int pageIndex);
  // The photo list's files, in order.
  QStringList PhotoFiles() const;
  // Adds files to the photo list, as the open dialog's choice does.
  void AddPhotoFiles(const QStringList& files);

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void BuildControls();
  void BuildHeading();
  void BuildPages();
  void BuildTemplateStep();
  void BuildPhotosStep();
  void BuildBackgroundStep();
  void BuildFinishStep();
  void BuildPreview();
  void BuildWizard();
  // Every way out but Finish: the preview emptied and the main window enabled again.
  void FormCloseQuery();
  void SetCaptions();
  void UpdateStepHeading();
  void ShowPreviewDocument();
  void ShowPhoto(const QString& file);
  void StretchTemplate();
  // The background file as the new background at the bottom of doc's current page.
  static void PutBackground(TdtpDocument& doc, const QString& file, float dpi);
  void ResetPreview();
  QString PhotoFolder() const;

  TWizardController& FMain;
  TdtpDocument dtpDocument1;
  QString FTemplateFile;
  int FChosenBackground = NoBackground;
  QStringList FBackgroundFiles;
  std::vector<int> FPhotoOrder;
  std::optional<uint32_t> FShuffleSeed;
  bool FFinishing = false;
};

}  // namespace orv
