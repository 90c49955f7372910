// The one dialog through which the program opens pictures and projects: Qt's own file
// dialog (not the desktop's, so that it carries a pane of ours) with a preview of the
// selected file and two lines about the picture shown. A project shows the preview
// picture stored inside it instead of being read as a picture.
#pragma once

#include <QFileDialog>
#include <QImage>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/picture_dialogs.h"

class QLabel;

namespace orv {

// "Pictures (*.jpg *.jpeg ...)": every extension platform/imaging reads, the engine's
// own formats included.
QString PictureNameFilter();

class TOpenImageEnDialog : public QFileDialog {
  Q_OBJECT
public:
  explicit TOpenImageEnDialog(QWidget* parent = nullptr);

  QWidget* InfoPanel = nullptr;
  QLabel* ImageEnView = nullptr;
  QLabel* InfoLabel1 = nullptr;  // the picture's size in pixels
  QLabel* InfoLabel2 = nullptr;  // its format and the file's size

  // The selection changed: the pane shows file, or nothing when it is no file or
  // cannot be read (a damaged picture, a project without its preview).
  void SelectionChange(const QString& file);
  // What the pane shows at full size; null when nothing.
  const QImage& Preview() const { return FPreview; }

private:
  void ClearPreview();
  void ShowPreview(const QImage& picture, const QString& formatName, qint64 fileSize, int width, int height);

  QImage FPreview;
};

// The seam's open dialog over TOpenImageEnDialog: pictures of every readable format
// unless Filters name others.
class TQtPictureOpenDialog : public IPictureOpenDialog {
public:
  std::optional<std::string> Execute(const std::string& initialFolder) override;
  std::vector<std::string> ExecuteMultiple(const std::string& initialFolder) override;

private:
  std::vector<std::string> Run(const std::string& initialFolder, bool multiple);
};

}  // namespace orv
