// Classes by name with the factories that make them, in the order they were added:
// the property frames and the effect editors are each looked up this way, so that a
// window asks for a frame or an editor by the name its table gives.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orv {

template <class Factory> class TClassRegistry {
public:
  // A name added already keeps its first factory; an empty factory is not added.
  void Add(const std::string& name, Factory factory) {
    if (Find(name) || !factory) return;
    FEntries.push_back({name, std::move(factory)});
  }
  // The factory of that name, or nullptr.
  const Factory* Find(const std::string& name) const {
    for (const TEntry& e : FEntries)
      if (e.Name == name) return &e.Create;
    return nullptr;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const TEntry& e : FEntries) names.push_back(e.Name);
    return names;
  }

private:
  struct TEntry {
    std::string Name;
    Factory Create;
  };
  std::vector<TEntry> FEntries;
};

}  // namespace orv
