// A shape with an ordered chain of image effects, the base of every concrete shape
// kind. The shape paints itself into its cache and the chain runs over that bitmap in
// list order; edits of the chain and of effect properties are recorded for undo.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect.h"
#include "engine/shape.h"

namespace orv {

class TdtpEffectShape : public TdtpShape {
public:
  TdtpEffectShape();
  ~TdtpEffectShape() override;

  std::string ClassName() const override { return "TdtpEffectShape"; }
  // Text shapes answer true: effects that light or mask a picture keep letters' edges.
  virtual bool IsTextShape() const { return false; }

  // ---- the effect list (indices from 0) ----------------------------------------
  int EffectCount() const { return static_cast<int>(FEffects.size()); }
  // nullptr outside 0 .. EffectCount() - 1.
  TdtpEffect* GetEffects(int index) const;
  // -1 for nullptr or an effect not in the list.
  int IndexOfEffect(const TdtpEffect* effect) const;
  // Appends (recorded for undo); the new index, -1 for nullptr.
  int AddEffect(TdtpEffectPtr effect);
  // A new effect of the class, enabled as asked, appended; nullptr for a null class.
  TdtpEffect* AddEffectOfClass(TdtpEffectClass effectClass, bool enabled);
  // Inserts at 0 .. EffectCount() (recorded); at any other index the effect is freed
  // and nothing changes.
  void InsertEffect(int index, TdtpEffectPtr effect);
  // As AddEffectOfClass at index; nullptr when nothing was inserted.
  TdtpEffect* InsertEffectOfClass(int index, TdtpEffectClass effectClass, bool enabled);
  // Removes and frees the effect (recorded, with its pictures); nothing out of range.
  void DeleteEffect(int index);
  // DeleteEffect of its index; that index, -1 when it is not in the list.
  int RemoveEffect(TdtpEffect* effect);
  // Swaps two effects (recorded); nothing when equal or either is out of range.
  void ExchangeEffects(int index1, int index2);
  // The first effect of the class or a class derived from it; nullptr for none.
  TdtpEffect* FindEffectOfClass(TdtpEffectClass effectClass) const;
  bool HasEffectOfClass(TdtpEffectClass effectClass) const { return FindEffectOfClass(effectClass) != nullptr; }
  template <class T> T* FindEffectOfClass() const {
    return static_cast<T*>(FindEffectOfClass(EffectClassOf<T>()));
  }

  // Builds and files one effect record of kind ckEffectInserted (at index),
  // ckEffectDeleted (effect serialised with its pictures, which then leave the
  // storage), ckEffectChanged (property propName of the effect at index, old value)
  // or ckEffectsExchanged (value "I,J"), while the document records undo or replays
  // one; any other kind files nothing.
  void AddEffectUndo(uint8_t kind, TdtpEffect* effect, const std::string& value, const std::string& propName,
                     int index);

  // During a chain pass on the calling thread: the shape's picture before any effect
  // ran (when an effect reads it) and the kept output of the effect at index; nullptr
  // otherwise.
  const TBitmap32* OriginalBitmap() const;
  const TBitmap32* KeptOutputOf(int index) const;
  bool KeepsOutputOf(int index) const;

  // ---- shape hooks --------------------------------------------------------------
  void GetArchiveNames(std::vector<std::string>& list) const override;
  bool NeedsBitmapPass() const override;
  // The chain over the freshly painted bitmap, then the mirror and flip.
  void RenderEffects(TBitmap32& bitmap, TDeviceContext& device) override;
  // Every effect's margins, enabled or not, then the mirror and flip evening them.
  void AdjustMargins(float& left, float& top, float& right, float& bottom) const override;
  // Frees the effects (nothing recorded), then the children.
  void Clear() override;
  void ReadShapeXml(TXmlNode node) override;
  void WriteShapeXml(TXmlNode node) override;
  bool ExecuteCommand(const TdtpCommand& command) override;

private:
  // Inserts without recording: what reading and the chain's own moves use.
  void PlaceEffect(int index, TdtpEffectPtr effect);
  void DeleteTemporaryStreams(const TdtpEffect& effect) const;

  std::vector<TdtpEffectPtr> FEffects;
};

}  // namespace orv
