// A process-wide list of classes in registration order, by which a class is found
// again by its name or its data: shape classes, resource classes, raster formats.
//
// The built-in classes enter on the first use of the registry rather than through
// static initialisers, which a static library drops when nothing references their
// unit. Entries are never moved or freed while the registry lives, and an entry never
// changes once in: a registration that replaces one puts a new entry in its place, so
// a pointer a lookup returned stays valid and reads the same on any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

namespace orv {

// What a second registration of a class does.
enum TRepeatedClass {
  rcKeepFirst,       // nothing: the first entry stays
  rcReplaceInPlace,  // the new entry takes the old one's place in the order
};

template <typename T>
class TClassRegistry {
public:
  struct TRules {
    // The class name that Find compares.
    std::string_view (*Name)(const T& entry) = nullptr;
    // How two names compare; nullptr: exactly.
    bool (*SameName)(std::string_view a, std::string_view b) = nullptr;
    // Whether two entries stand for the same class; nullptr: the same name.
    bool (*SameClass)(const T& a, const T& b) = nullptr;
    TRepeatedClass Repeated = rcKeepFirst;
    // The built-in classes, registered in this order on first use.
    std::function<std::vector<T>()> BuiltIns;
  };

  explicit TClassRegistry(TRules rules) : FRules(std::move(rules)) {}
  TClassRegistry(const TClassRegistry&) = delete;
  TClassRegistry& operator=(const TClassRegistry&) = delete;

  // True when the list changed: the class was new, or its entry was replaced.
  bool Register(T entry) {
    EnsureBuiltIns();
    std::lock_guard guard(FLock);
    return Add(std::move(entry));
  }

  // The first entry of that name; nullptr for none.
  const T* Find(std::string_view className) const {
    return FindIf([&](const T& e) { return SameName(FRules.Name(e), className); });
  }

  // The first entry pred accepts; nullptr for none. pred runs under the registry's
  // lock and must not call back into it.
  template <class Pred>
  const T* FindIf(Pred pred) const {
    EnsureBuiltIns();
    std::lock_guard guard(FLock);
    for (const T* e : FOrder)
      if (pred(*e)) return e;
    return nullptr;
  }

  size_t Count() const {
    EnsureBuiltIns();
    std::lock_guard guard(FLock);
    return FOrder.size();
  }

  // The entry at index in registration order; nullptr outside the list.
  const T* At(size_t index) const {
    EnsureBuiltIns();
    std::lock_guard guard(FLock);
    return index < FOrder.size() ? FOrder[index] : nullptr;
  }

  // Every entry, in registration order.
  std::vector<const T*> Entries() const {
    EnsureBuiltIns();
    std::lock_guard guard(FLock);
    return FOrder;
  }

private:
  bool SameName(std::string_view a, std::string_view b) const {
    return FRules.SameName ? FRules.SameName(a, b) : a == b;
  }

  bool SameClass(const T& a, const T& b) const {
    return FRules.SameClass ? FRules.SameClass(a, b) : SameName(FRules.Name(a), FRules.Name(b));
  }

  bool Add(T entry) const {
    for (const T*& e : FOrder)
      if (SameClass(*e, entry)) {
        if (FRules.Repeated == rcKeepFirst) return false;
        e = &FStore.emplace_back(std::move(entry));  // the old entry stays for its readers
        return true;
      }
    FOrder.push_back(&FStore.emplace_back(std::move(entry)));
    return true;
  }

  void EnsureBuiltIns() const {
    std::call_once(FBuiltInsOnce, [this] {
      std::vector<T> builtIns = FRules.BuiltIns ? FRules.BuiltIns() : std::vector<T>{};
      std::lock_guard guard(FLock);
      for (T& e : builtIns) Add(std::move(e));
    });
  }

  TRules FRules;
  // The lists are filled by whichever call comes first, a lookup too.
  mutable std::once_flag FBuiltInsOnce;
  mutable std::mutex FLock;
  mutable std::deque<T> FStore;         // every entry ever made; a deque keeps their addresses
  mutable std::vector<const T*> FOrder;  // the current entries, in registration order
};

}  // namespace orv
