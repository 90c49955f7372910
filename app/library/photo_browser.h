// The photo browser's large preview: the selected picture turned upright by its EXIF
// orientation and fitted into the view, on the window's ground with a soft shadow, and
// the picture's IPTC list that the keyword editor shows and changes.
#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "platform/imaging/image_codec.h"
#include "platform/imaging/iptc.h"

namespace orv {

class TBrowserView : public QWidget {
  Q_OBJECT
public:
  explicit TBrowserView(QWidget* parent = nullptr);

  // Reads the file's facts and IPTC list; with picture also its picture, decoded for
  // the view's size. A file that cannot be read leaves the view empty, its facts unknown.
  void LoadFile(const QString& fileName, bool picture);
  void Clear();

  const QString& FileName() const { return FFileName; }
  const QImage& Picture() const { return FPicture; }
  const TImageInfo& Info() const { return FInfo; }
  int Orientation() const { return FOrientation; }
  // The picture's IPTC entries in file order; the keyword editor changes them here.
  std::vector<TIptcEntry>& IptcList() { return FIptc; }
  // Only JPEG and TIFF take keywords in place.
  bool TakesKeywords() const { return FInfo.Format == ifJpeg || FInfo.Format == ifTiff; }
  // Where the picture is drawn; empty without one.
  QRect PictureRect() const;

signals:
  void DoubleClicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  void Decode();

  QString FFileName;
  QImage FPicture;
  TImageInfo FInfo;
  int FOrientation = 1;
  bool FWithPicture = false;
  std::vector<TIptcEntry> FIptc;
  QTimer FRedecode;  // a new size decodes again once the resizing settles
};

}  // namespace orv
