// A status bar of fixed panels side by side, the last one taking what is left, each
// with a text; a handler is told where each panel lies whenever the bar is laid out,
// so that a control can be laid over a panel. A panel can also say a word for a while.
#pragma once

#include <QStatusBar>

#include <functional>
#include <vector>

class QLabel;
class QTimer;

namespace orv {

class TStatusBar : public QStatusBar {
  Q_OBJECT
public:
  // widths: of every panel but the last.
  TStatusBar(std::vector<int> widths, QWidget* parent = nullptr);

  int PanelCount() const { return static_cast<int>(FPanels.size()); }
  QRect PanelRect(int index) const;        // in the bar's own pixels; empty outside the panels
  QString PanelText(int index) const;
  void SetPanelText(int index, const QString& text);
  // text in the panel, widened over the panels after it to show it whole, until
  // SayMilliseconds pass, the next mouse press or key, or another text there.
  void Say(int index, const QString& text);
  static constexpr int SayMilliseconds = 12000;

  std::function<void(int index, const QRect& rect)> OnDrawPanel;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void LayoutPanels();
  void Unsay();
  // Where a panel lies: its own place, or wider while it says something long.
  QRect ShownRect(int index) const;

  std::vector<int> FWidths;
  std::vector<QLabel*> FPanels;
  int FSaying = -1;  // the panel that says something, or -1
  QString FSaid;
  QTimer* FSayTimer = nullptr;
};

}  // namespace orv
