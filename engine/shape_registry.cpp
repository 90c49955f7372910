#include "engine/shape_registry.h"

#include <deque>
#include <mutex>

#include "engine/page.h"

namespace orv {

namespace {

// The engine's own classes are in the list before anything else asks; a static
// initialiser in a static library might never be linked in.
std::deque<TShapeClassHolder>& Registry() {
  static std::deque<TShapeClassHolder> list = [] {
    std::deque<TShapeClassHolder> l;
    l.push_back({"TdtpShape", [] { return std::make_unique<TdtpShape>(); }});
    l.push_back({"TdtpPage", [] { return std::make_unique<TdtpPage>(); }});
    return l;
  }();
  return list;
}

std::mutex& RegistryLock() {
  static std::mutex m;
  return m;
}

}  // namespace

void RegisterShapeClass(const std::string& className, TShapeFactory factory) {
  std::lock_guard lock(RegistryLock());
  auto& list = Registry();
  for (const auto& h : list)
    if (h.ClassName == className) return;
  list.push_back({className, std::move(factory)});
}

const TShapeClassHolder& FindShapeClass(const std::string& className) {
  std::lock_guard lock(RegistryLock());
  auto& list = Registry();
  for (const auto& h : list)
    if (h.ClassName == className) return h;
  return list.front();
}

std::unique_ptr<TdtpShape> CreateShapeOfClass(const std::string& className) {
  return FindShapeClass(className).Create();
}

std::vector<std::string> RegisteredShapeClasses() {
  std::lock_guard lock(RegistryLock());
  std::vector<std::string> names;
  for (const auto& h : Registry()) names.push_back(h.ClassName);
  return names;
}

}  // namespace orv
