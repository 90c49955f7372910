// The step navigation of a dialog of steps: a page control whose pages are the steps,
// and the Back, Next and Finish buttons, each enabled by where the steps stand. The
// owner decides with BeforeNext and BeforePrior whether a move may happen.
#pragma once

#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace orv {

class TWizard : public QObject {
  Q_OBJECT
public:
  using TNotifyEvent = std::function<void(QObject* sender)>;
  using TWizardBeforeEvent = std::function<void(QObject* sender, int pageIndex, bool& canJump)>;
  using TWizardAfterEvent = std::function<void(QObject* sender, int pageIndex)>;

  // Designer off, FirstIndex 0, LastIndex -1.
  explicit TWizard(QObject* parent = nullptr);
  // OnDestroy is raised first.
  ~TWizard() override;

  QTabWidget* PageCtrl() const { return FPageCtrl; }
  // Shows page FirstIndex, hides the tabs unless Designer is on, and starts there.
  void SetPageCtrl(QTabWidget* pages);
  QPushButton* Prior() const { return FPrior; }
  QPushButton* Next() const { return FNext; }
  QPushButton* Finish() const { return FFinish; }
  // Each button's click is taken over: Next and Prior move, Finish runs OnFinishClick.
  // Next becomes the default button; Prior and Finish start disabled.
  void SetPrior(QPushButton* button);
  void SetNext(QPushButton* button);
  void SetFinish(QPushButton* button);

  int FirstIndex() const { return FFirstIndex; }
  void SetFirstIndex(int value);
  // -1: the last page of the control.
  int LastIndex() const { return FLastIndex; }
  void SetLastIndex(int value) { FLastIndex = value; }
  int CurrIndex() const { return FCurrIndex; }
  // The last step's page index.
  int LastStep() const;

  // The glyphs on the buttons; a button still captioned with its object name is
  // given "Next", "Finish" or "Back".
  bool DefImages() const { return FDefImages; }
  void SetDefImages(bool value);
  // The page tabs, a design aid; off also shows page FirstIndex.
  bool Designer() const { return FDesigner; }
  void SetDesigner(bool value);

  void NextClick();
  void PriorClick();
  // Finish only on the last step, Next exactly when Finish is not, Prior past the first.
  void UpdateButtons();

  TNotifyEvent OnFinishClick, OnDestroy;
  TWizardBeforeEvent BeforeNext, BeforePrior;
  TWizardAfterEvent AfterNext, AfterPrior;

private:
  void ShowPage(int index);
  void ShowTabs();
  void LoadGlyphs();

  QPointer<QTabWidget> FPageCtrl;
  QPointer<QPushButton> FPrior, FNext, FFinish;
  int FFirstIndex = 0, FLastIndex = -1, FCurrIndex = 0;
  bool FDefImages = false, FDesigner = false;
  // Whether the next move forward or back is allowed; the handlers before a move may
  // turn them off, and a move the other way turns them on again.
  bool FCanNext = true, FCanPrior = true;
};

}  // namespace orv
