// Effect classes by name, so that an effect read from a document, a style or an undo
// record is re-created as the class that wrote it, and the order and groups in which
// the editors offer the kinds.
#pragma once

#include <string>
#include <vector>

#include "effects/effect.h"

namespace orv {

struct TEffectClassHolder {
  TdtpEffectClass Class = nullptr;
  std::string Name;      // the class's name
  bool Visible = false;  // offered to the user
  std::string Category;  // the class's group, as a new effect of it has it
  int Order = 0;         // the editors' order, ascending
};

// Enters a class; a class already registered keeps its first entry (flag and order).
void RegisterEffectClass(TdtpEffectClass effectClass, bool visible, int order);
template <class T>
void RegisterEffectClass(bool visible, int order) {
  RegisterEffectClass(EffectClassOf<T>(), visible, order);
}

// The class registered under exactly that name; TdtpEffect's when there is none.
TdtpEffectClass FindEffectClass(const std::string& name);
// A new effect of the class FindEffectClass gives.
TdtpEffectPtr CreateEffectOfClass(const std::string& name);

// Every entry, by ascending order (entries of one order as they were registered).
std::vector<TEffectClassHolder> RegisteredEffectClasses();
// The visible entries, in the same order: what the editors offer.
std::vector<TEffectClassHolder> ListEffectClasses();

// The effect-shape class with the shape registry, so that a shape with a chain is read
// back as one; once, however often called. The shapes layer's registration calls it.
void RegisterEffectKinds();

}  // namespace orv
