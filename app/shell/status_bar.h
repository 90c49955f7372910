// A status bar of fixed panels side by side, the last one taking what is left, each
// with a text; a handler is told where each panel lies whenever the bar is laid out,
// so that a control can be laid over a panel.
#pragma once

#include <QStatusBar>

#include <functional>
#include <vector>

class QLabel;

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

  std::function<void(int index, const QRect& rect)> OnDrawPanel;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void LayoutPanels();

  std::vector<int> FWidths;
  std::vector<QLabel*> FPanels;
};

}  // namespace orv
