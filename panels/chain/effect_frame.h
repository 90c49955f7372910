// The frames on the Effect tab. TfrEffectBase mirrors and flips the selected shapes of
// any kind; TfrEffect, for a shape with an effect chain, adds the chain editor: the
// installed effects with their check marks, the kinds that can be added, the buttons
// that add, remove and reorder, the editor of the selected effect below, and the
// buttons that save the chain as a style.
#pragma once

#include <QPointer>

#include "panels/effects/inlay.h"
#include "panels/frame_base.h"

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace orv {

class TdtpEffect;
class TdtpEffectShape;
class TEffectCaptions;

class TfrEffectBase : public TfrBase {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrEffectBase";
  explicit TfrEffectBase(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrEffectBase() override;
  const char* FrameClassName() const override { return ClassName; }

  // Every bound shape, in order, takes the box's state, as one undo step.
  void chbMirroredClick();
  void chbFlippedClick();

  QCheckBox* chbMirrored = nullptr;
  QCheckBox* chbFlipped = nullptr;

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "freffectbase"; }
};

class TfrEffect : public TfrEffectBase {
  Q_OBJECT
public:
  static constexpr const char* ClassName = "TfrEffect";
  explicit TfrEffect(IPanelHost& host, QWidget* parent = nullptr);
  ~TfrEffect() override;
  const char* FrameClassName() const override { return ClassName; }

  // The effect at a chain index of the bound shape; nullptr without one, outside the
  // chain, or once the shape has left the page (it is compared, never followed, then).
  TdtpEffect* GetEffects(int index) const;
  // The effect of the selected installed row while the chain holds it; nullptr with no
  // row or no bound shape.
  TdtpEffect* SelectedEffect() const;
  int EffectCount() const;
  TdtpEffectShape* EffectShape() const { return FEffectShape; }
  // The chain index of the effect whose editor is shown (or is to be, once listed).
  int SelectedIndex() const { return FSelectedIndex; }
  // The editor below the lists; there is always one once the frame is bound.
  TfrInlay* Editor() const { return FEditor.data(); }
  // The effect a row of the installed list stands for.
  static TdtpEffect* RowEffect(const QListWidgetItem* item);

  // The buttons' and lists' handlers.
  void btnAddEffectsClick();
  void btnRemovesEffectClick();
  void btnEffectUp2Click();
  void btnEffectDn2Click();
  void clbInstalledClick();
  void clbInstalledClickCheck(QListWidgetItem* item);
  void sAdvanced1Click();
  void stylesClick();
  void savetext1Click();

  QToolButton* sAdvanced1 = nullptr;
  QLabel* InstalledLabel = nullptr;
  QLabel* AvailableLabel = nullptr;
  QListWidget* clbInstalled = nullptr;
  QListWidget* lbAvailable = nullptr;
  QToolButton* btnAddEffect = nullptr;
  QToolButton* btnRemoveEffect = nullptr;
  QToolButton* btnEffectUp = nullptr;
  QToolButton* btnEffectDn = nullptr;
  QPushButton* styles = nullptr;
  QPushButton* savetext1 = nullptr;
  // The display texts of the available kinds by position and, at the same rows, their
  // class names; never shown. A language file of before the captions by class name
  // gives its texts here.
  QListWidget* sListBox1 = nullptr;
  QListWidget* sListBox2 = nullptr;
  QWidget* pnlEffect = nullptr;

protected:
  void RefreshControls() override;
  QString LanguageSection() const override { return "freffect"; }
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The constructor's parts: the Close button of the title bar, the two lists with their
  // buttons, the rows of the chain's edits.
  void BuildTitleButton();
  void BuildChainLists(QWidget* inside);
  void BindControls();
  void FillAvailableList();
  void FillEffectLists();
  void ShowEffectEditor();
  // The shape the handlers work on: the bound one while it is still on the page.
  TdtpEffectShape* LiveEffectShape() const;
  // The row of an effect, nullptr when it is not listed.
  QListWidgetItem* RowOf(const TdtpEffect* effect) const;
  void SelectRowOf(const TdtpEffect* effect);
  void Move(const QObject* button, int direction);
  void SaveStyle(bool textStyle);
  // The text of a kind: its caption by class name, else the old list's row.
  QString DisplayText(const std::string& className) const;
  QString ListText(int row, const QString& className) const;

  // What the chain's edits act on, set by their handlers: the effect a check mark
  // switches, the class added, the effect removed, the two effects exchanged.
  struct TChainEdit {
    TdtpEffect* Checked = nullptr;
    bool Enabled = false;
    TdtpEffectClass Added = nullptr;
    TdtpEffect* AddedEffect = nullptr;
    TdtpEffect* Removed = nullptr;
    TdtpEffect* Moved = nullptr;
    TdtpEffect* Other = nullptr;
  } FChainEdit;

  TEffectCaptions* FCaptions = nullptr;
  int FSelectedIndex = -1;
  TdtpEffectShape* FEffectShape = nullptr;  // the first bound shape's chain, not owned
  // A child of pnlEffect; a replaced one goes with deleteLater, since the change that
  // replaces it may come from one of its own controls.
  QPointer<TfrInlay> FEditor;
  bool FMoving = false;
};

}  // namespace orv
