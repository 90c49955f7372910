// The crop dialog in Qt, behind the interface the photo shapes use, and the factory of
// all the program's dialogs (the picture-open dialog is picture_open_dialog.*). The crop
// dialog shows the whole picture at 70 per cent of its view with a band the user moves
// (dragging inside it) and resizes (dragging an edge or a corner); every change passes
// the shape's resizing rule before it is shown.
#pragma once

#include <QDialog>
#include <QWidget>

#include "platform/gfx/bitmap32.h"
#include "platform/ui/picture_dialogs.h"

class QPushButton;

namespace orv {

// The view: the picture, the overlay and the band with its handles.
class TCropView : public QWidget {
  Q_OBJECT
public:
  explicit TCropView(QWidget* parent = nullptr);

  void SetPicture(const TBitmap32& picture);
  const TBitmap32& Picture() const { return FPicture; }
  void SetBand(const TFloatRect& band) { FBand = band; update(); }
  const TFloatRect& Band() const { return FBand; }
  // Picture pixels per view pixel and back, with the picture centred in the view.
  double Zoom() const;
  QPointF PictureToView(double x, double y) const;
  QPointF ViewToPicture(QPointF p) const;
  // The band in view pixels.
  QRectF BandInView() const;

  std::function<void(TBitmap32& buffer, const TFloatRect& band)> OnPaintOverlay;
  std::function<void(const TFloatRect& oldLocation, TFloatRect& newLocation)> OnResizing;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  // Which edges a press at p grabs: bit 0 left, 1 top, 2 right, 3 bottom; 15 inside
  // (a move); 0 outside.
  int GrabAt(QPointF p) const;
  void Rescale();

  TBitmap32 FPicture;
  TBitmap32 FScaled;  // the picture at the view's zoom
  TFloatRect FBand;
  int FGrab = 0;
  QPointF FPressAt;
  TFloatRect FPressBand;
};

class TfrmCropBitmap : public QDialog, public ICropDialog {
  Q_OBJECT
public:
  explicit TfrmCropBitmap(QWidget* parent = nullptr);

  void SetCaption(const std::string& text) override;
  void SetOkCaption(const std::string& text) override;
  void SetReplaceCaption(const std::string& text) override;
  void SetReplaceVisible(bool visible) override;
  void SetImage(const TBitmap32& picture, const TFloatRect& location) override;
  TFloatRect Location() const override { return FView->Band(); }
  bool Execute() override;

  TCropView* View() const { return FView; }
  QPushButton* ReplaceButton() const { return FReplace; }
  QPushButton* OkButton() const { return FOk; }

private:
  void ReplaceClicked();

  TCropView* FView;
  QPushButton* FReplace;
  QPushButton* FOk;
};

// Makes Qt's dialogs the ones the shapes open, for as long as it lives.
class TQtPictureDialogs : public IPictureDialogs {
public:
  TQtPictureDialogs();
  ~TQtPictureDialogs() override;
  std::unique_ptr<IPictureOpenDialog> CreatePictureOpenDialog() override;
  std::unique_ptr<ICropDialog> CreateCropDialog() override;
  std::unique_ptr<ISaveDialog> CreateSaveDialog() override;
  std::unique_ptr<IFolderDialog> CreateFolderDialog() override;
  std::unique_ptr<IPrintDialog> CreatePrintDialog() override;
  std::unique_ptr<IPageSetupDialog> CreatePageSetupDialog() override;
};

}  // namespace orv
