// The Effect tab's style view (the kinds of ready-made styles beside the program, their
// previews, the switch to the effect chain), the edit tabs' change, the "Efekty" menu
// that adds an effect or selects the one a shape has, "more objects...", and the saved
// objects, styles and picture replacement with the undo group and the loading flag
// around each.
#pragma once

#include <QIcon>
#include <QString>

#include <map>
#include <string>

#include "app/common/controller.h"
#include "platform/xml/xml.h"

class QAction;
class QComboBox;
class QMenu;
class QPushButton;

namespace orv {

class TdtpEffectShape;
class TEditCommands;
class TLayersController;
class TLibraryController;
class TShapeCommands;
class TToolbarsController;
class TThumbnailView;

class TStyleView : public TController {
  Q_OBJECT
public:
  // library: the template browser, the strip's drag and what a style item is; toolbars:
  // the image settings' effect list; layers: filled when their tab shows; edit and
  // shapes: the menus the Efekty entries go into.
  TStyleView(IShellHost& shell, TLibraryController& library, TToolbarsController& toolbars, TLayersController& layers,
             TEditCommands& edit, TShapeCommands& shapes);

  void Build() override { BuildStyleView(); }
  // The Efekty menu made at the start, captioned again after a language change.
  void Translate(bool atStart) override { BuildEffectsMenu(atStart, true, true, false); }
  // The Advanced button with a selection, the Efekty entries with one shape, and the
  // commands of saved objects and Replace Image.
  void Refresh() override;

  TLibraryController& Library;
  TToolbarsController& Toolbars;
  TLayersController& Layers;
  TEditCommands& Edit;
  TShapeCommands& Shapes;

  // ---- the style view and the Efekty menu (style_view.cpp)
  // The kinds of styles (the folders under ProgramFolder + "styles"), their previews and
  // the switch to the effect chain; while sComboEF1 is shown the chain's frame is not.
  QComboBox* sComboEF1 = nullptr;
  TThumbnailView* ImageEnMView2 = nullptr;
  QPushButton* sAdvanced1 = nullptr;
  // Hidden: its items caption the effect entries by position.
  QComboBox* sListBox2 = nullptr;
  QMenu* mniEfekty = nullptr;
  QAction *acSelectEffects = nullptr, *AddMoreObject = nullptr;
  QAction *acSaveShapeToFile = nullptr, *acLoadFromFile = nullptr;
  QWidget* FStyleView = nullptr;
  // The effect the chain's frame is to select on the Effect tab; 1000 for none.
  int FSelectedEffectIndex = 1000;
  void BuildStyleView();
  bool StyleViewShown() const;
  void pcEditChange();
  // After a focus change: the Shape tab, unless the Layers or Effect tab shows (and no
  // shape was just added) or a style is being applied; FJustAdded is cleared.
  void EditTabsFollowFocus();
  void sComboEF1Change();
  void ImageEnMView2ImageSelect(int index);
  void ImageEnMView2StartDrag(int index);
  void ImageEnMView2DblClick();
  void sAdvanced1Click();
  // The Effect tab between the style view and the effect chain.
  void SwitchStyleView();
  // The caption of visible effect index: sListBox2's item, "effekt<index>" past its end.
  QString EffectDisplayName(int index) const;
  void BuildEffectsMenu(bool build, bool recaption, bool enableBySelection, bool toToolbar);
  // The picture of a visible kind beside its name; all of them are drawn the first time
  // one is asked for (a menu or list about to show), never at the start.
  QIcon EffectPicture(const std::string& className);
  // The menu's entries without their picture get it.
  void GiveMenuPictures();
  // sender: the menu item named after the effect's class.
  void acSelectEffectsExecute(QObject* sender);
  // The template browser over the saved objects; the chosen one is placed at the next click.
  void AddMoreObjectClick();

  // ---- saved objects, styles and picture replacement (style_files.cpp)
  // Each reader takes the name of a file beside the one it reads (usually its preview),
  // puts its own extension in place of the last four characters and does nothing when
  // that file is missing. Styles go to the shape FDropTarget names.
  void acSaveShapeToFileExecute();
  void LoadObjectFile(const QString& fileName);
  // Whether the style or text effect went onto the drop's target.
  bool ApplyStyleFile(const QString& fileName);
  bool ApplyTextEffectFile(const QString& fileName);
  void acLoadFromFileExecute();
  // One effect per "Effect" child of node appended to shape, each recorded for undo.
  void AddEffectsFromXml(TXmlNode node, TdtpEffectShape& shape);
  // The shape FDropTarget names: the focused one for 1000, else the one at that index on
  // the current page; nullptr for -1, an index past the page or a shape without effects.
  TdtpEffectShape* DropTargetShape() const;
  // Set while an object, style or text-effect file is applied.
  bool FLoadingStyle = false;

private:
  std::map<std::string, QIcon> FEffectPictures;
  bool FEffectPicturesDrawn = false;
};

}  // namespace orv
