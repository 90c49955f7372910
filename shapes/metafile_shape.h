// A clipart shape: a vector picture (EMF or WMF) replayed record by record into the
// shape's cache, so that every line can be drawn with an override pen and every area
// filled with an override brush. The user recolours a clipart without changing its file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect_shape.h"
#include "engine/resources/resource.h"
#include "platform/metafile/metafile_player.h"
#include "platform/ui/canvas.h"

namespace orv {

class TdtpExposedMetafile : public TdtpEffectShape {
public:
  TdtpExposedMetafile();
  ~TdtpExposedMetafile() override;

  std::string ClassName() const override { return "TdtpExposedMetafile"; }

  bool OverrideBrush() const { return FOverrideBrush; }
  bool OverridePen() const { return FOverridePen; }
  // When different: store, rebuild, report the change (no undo record).
  void SetOverrideBrush(bool value);
  void SetOverridePen(bool value);

  // The override pen and brush. Setting one rebuilds the shape and reports the change.
  // A pen's width is in the picture's logical units; 0 draws one device pixel wide. A
  // brush's pattern bitmap is copied: the shape keeps its own for as long as the brush
  // uses it.
  const TPen& Pen() const { return FPen; }
  const TBrush& Brush() const { return FBrush; }
  void SetPen(const TPen& pen);
  void SetBrush(const TBrush& brush);

  // The picture's bytes; decoded into a TMetafile on first use.
  TdtpResource& Resource() const { return *FResource; }
  // The decoded picture held by use, nullptr without bytes; decoding errors propagate.
  const TMetafile* Metafile(TdtpResourceUse& use) const;

  // Plays one record of the picture, the override pen and brush selected around it so
  // that the record draws with them and any selection of its own is undone after it.
  // Always 1: the playback goes on (a damaged record ends it inside the player).
  virtual int PlayRecord(TMetafilePlayer& player, size_t index);

  void SetDocument(TdtpDocument* document) override;
  void GetArchiveNames(std::vector<std::string>& list) const override;
  bool NeedsCanvas() const override { return true; }
  void PaintCanvas(TCanvas& canvas, TDeviceContext& device) override;
  // At least 10 mm on every side, for the lines and parts of the picture outside its
  // frame; then the effects'.
  void AdjustMargins(float& left, float& top, float& right, float& bottom) const override;
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;

  // The pen and brush as the player takes them.
  static TMetafilePen PlayerPen(const TPen& pen);
  static TMetafileBrush PlayerBrush(const TBrush& brush);

private:
  // The resource's events: the bytes decoded into a TMetafile, and a new picture
  // sizing a shape that has no size yet.
  void LoadMetafile(TdtpResource* sender, std::unique_ptr<TdtpResourceObject>& object);
  void MetafileLoaded(TdtpResource* sender);
  void PenOrBrushChanged();

  bool FOverrideBrush = false;
  bool FOverridePen = false;
  TBrush FBrush;
  TPen FPen;
  std::unique_ptr<TBitmap32> FBrushBitmap;  // the pattern FBrush points at, when it has one
  std::unique_ptr<TdtpResource> FResource;
};

}  // namespace orv
