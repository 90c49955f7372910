// The base of every image effect of a shape's chain: the enabled flag, the owner shape,
// which picture a source-reading effect reads, and the setter pattern every effect
// property follows (compare, repaint the old area where it draws outside the shape,
// record the old value for undo, store, remember it for the next new effect, report).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/device_context.h"
#include "engine/property_table.h"
#include "platform/gfx/bitmap32.h"
#include "platform/rtl/numtext.h"
#include "platform/xml/xml.h"

namespace orv {

class TdtpEffect;
class TdtpEffectShape;

// A class of effect, as the registry, the chain, the editors and undo refer to it: its
// name and category as a new effect of it gives them, how to make one, and whether an
// effect is of it or of a class derived from it.
struct TEffectClassInfo {
  std::string ClassName;
  std::string Category;
  std::unique_ptr<TdtpEffect> (*Create)();
  bool (*Includes)(const TdtpEffect& effect);
};
using TdtpEffectClass = const TEffectClassInfo*;

// One row of an effect class's property table, and the table (effects/effect_properties.*).
using TEffectRow = TPropertyRow<TdtpEffect>;
using TEffectTable = TPropertyTable<TdtpEffect>;

// The one class reference of T (every call returns the same).
template <class T>
TdtpEffectClass EffectClassOf() {
  static const TEffectClassInfo info = [] {
    const T sample;
    return TEffectClassInfo{
        sample.ClassName(),
        sample.Category(),
        [] { return std::unique_ptr<TdtpEffect>(std::make_unique<T>()); },
        [](const TdtpEffect& e) {
          if constexpr (std::is_same_v<T, TdtpEffect>) return true;
          else return dynamic_cast<const T*>(&e) != nullptr;
        },
    };
  }();
  return &info;
}

// Source values other than the index of an earlier effect.
constexpr int32_t srcRunning = -2;   // the bitmap as the chain has made it so far
constexpr int32_t srcOriginal = -1;  // the shape's picture before any effect ran

class TdtpEffect {
public:
  TdtpEffect();
  virtual ~TdtpEffect();
  TdtpEffect(const TdtpEffect&) = delete;
  TdtpEffect& operator=(const TdtpEffect&) = delete;

  // The registered class name; every subclass returns its own.
  virtual std::string ClassName() const { return "TdtpEffect"; }

  // Takes over what source writes as its effect XML.
  virtual void Assign(const TdtpEffect& source);
  // The owner's current screen area repaints; nothing without an owner.
  virtual void InvalidateShape();
  // Renders the effect onto bitmap; nothing in the base.
  virtual void Apply(TBitmap32& /*bitmap*/, TDeviceContext& /*device*/) {}
  // Rebuilds what the effect derives from its parameters; nothing in the base.
  virtual void Prepare() {}
  virtual void SetShape(TdtpEffectShape* shape) { FShape = shape; }
  // Grows the shape's drawing margins (mm) by what the effect draws outside it.
  virtual void ExpandMargins(float& /*left*/, float& /*top*/, float& /*right*/, float& /*bottom*/) const {}
  // The class's properties, which SetValueByName, the XML and the undo records walk:
  // every class with properties of its own answers its table, whose parent is its base's.
  static const TEffectTable& Table();
  virtual const TEffectTable& Properties() const { return Table(); }

  // The replay of a property undo record by the table's name (case-sensitive); a name
  // the table does not hold changes nothing.
  virtual void SetValueByName(const std::string& name, const std::string& value);
  // The class name without "Tdtp" and "Effect" ("Shadow"), or the name of the three
  // kinds that show another.
  virtual std::string GetEffectName() const;
  // The document-storage streams the effect's pictures occupy.
  virtual void GetArchiveNames(std::vector<std::string>& /*names*/) const {}
  // The base writes "ClassName", then both walk the table: every element reads the
  // row's XML default when absent. Subclasses with conversions call them first.
  // Nothing for a null node.
  virtual void ReadEffectXml(TXmlNode node);
  virtual void WriteEffectXml(TXmlNode node);
  // The owner's UpdateShape; nothing without an owner.
  virtual void UpdateShape();

  // The chain's two special kinds answer these: a picture frame starts the chain's
  // layer, and a mask always works on the shape's bitmap itself.
  virtual bool IsPictureFrame() const { return false; }
  virtual bool IsMask() const { return false; }

  // Files a property undo record for this effect's index; nothing without an owner.
  void AddPropertyUndo(const std::string& propName, const std::string& oldValue);
  // Prepare, the owner's UpdateShape and its change notification.
  void Changed();
  // The position in the owner's chain; -1 without an owner.
  int GetIndex() const;
  // Lets the next property record of the owner fold into the last (a slider drag).
  void MergeNextUndo();

  TdtpEffectShape* Shape() const { return FShape; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  int32_t Source() const { return FSource; }
  void SetSource(int32_t value);
  const std::string& Category() const { return FCategory; }
  void SetCategory(const std::string& text) { FCategory = text; }

  // During a chain pass only: the picture this effect's Source names, given the
  // bitmap the effect is applied to; nullptr when the Source names nothing kept (this
  // effect, a later one, no position of the chain).
  const TBitmap32* SourceBitmap(const TBitmap32& running) const;
  // Whether the pass in progress on this thread keeps this effect's output, and that
  // output once it is made.
  bool KeepOutput() const;
  const TBitmap32* KeptOutput() const;

  // The text an undo record holds for a value: decimal integers (a colour as its
  // integer value), the shortest float text, "True" / "False".
  template <class T>
  static std::string UndoText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) return value ? "True" : "False";
    else if constexpr (std::is_floating_point_v<T>) return FloatToStr(value);
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) return IntToStr(static_cast<int64_t>(value));
    else return std::string(value);
  }

protected:
  enum : unsigned {
    spUndo = 1,    // the old value is recorded for undo
    spWidens = 2,  // the value moves where the effect draws: the old area repaints first
  };

  // The setter pattern: nothing for an equal value (floats compare exactly); else the
  // old area repaints when the value widens the drawing, the old value is recorded,
  // the value stored and kept as the start value of new effects of the class (when
  // startValue is given), derived values are recomputed and the change reported.
  // Values are never refused: ranges are the editors' business. This form is for a
  // class without a table (the tests' own); the table's classes take the row's steps.
  template <class T, class Derive>
  bool SetProperty(T& field, const std::type_identity_t<T>& value, const char* name, unsigned steps,
                   std::type_identity_t<T>* startValue, Derive&& derive) {
    if (field == value) return false;
    if (steps & spWidens) InvalidateShape();
    if (steps & spUndo) AddPropertyUndo(name, UndoText(field));
    field = value;
    if (startValue) *startValue = value;
    derive();
    Changed();
    return true;
  }
  template <class T>
  bool SetProperty(T& field, const std::type_identity_t<T>& value, const char* name, unsigned steps,
                   std::type_identity_t<T>* startValue = nullptr) {
    return SetProperty(field, value, name, steps, startValue, [] {});
  }

  // The same pattern for a field of the class's table: its row gives the name, whether
  // it is recorded or widens the drawing, and where its start value is remembered.
  template <class T, class Derive>
  bool SetProperty(T& field, const std::type_identity_t<T>& value, Derive&& derive) {
    if (field == value) return false;
    const TEffectRow* row = Properties().FindField(*this, &field);
    if (row && row->Has(pfWidens)) InvalidateShape();
    if (row && row->Has(pfUndo)) {
      // A text row has no number value: the record keeps the text itself.
      if constexpr (std::is_same_v<T, std::string>) AddPropertyUndo(row->Name, field);
      else AddPropertyUndo(row->Name, PropertyUndoText(row->Kind, row->Get(*this)));
    }
    field = value;
    if (row && row->StoreStart) row->StoreStart(row->Get(*this));
    derive();
    Changed();
    return true;
  }
  template <class T>
  bool SetProperty(T& field, const std::type_identity_t<T>& value) {
    return SetProperty(field, value, [] {});
  }

private:
  friend class TdtpEffectShape;

  bool FEnabled = true;
  TdtpEffectShape* FShape = nullptr;
  int32_t FSource = srcRunning;
  std::string FCategory;
};

using TdtpEffectPtr = std::unique_ptr<TdtpEffect>;

// What the table's setter pattern asks of an effect.
template <>
struct TPropertyOwner<TdtpEffect> {
  static void Widen(TdtpEffect& e) { e.InvalidateShape(); }
  static void Undo(TdtpEffect& e, const char* name, const std::string& old) { e.AddPropertyUndo(name, old); }
  static void Changed(TdtpEffect& e, const TEffectRow&) { e.Changed(); }
};

}  // namespace orv
