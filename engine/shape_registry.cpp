/*
 * Keeps one list of shape classes for the whole process and makes shapes from it by class name.
 * The first entry answers for a name not found, so an unknown class still yields a shape. The
 * placeholder's maker lives outside that list, in a static of its own that one function swaps and
 * another calls.
 */
#include "engine/shape_registry.h"

#include "engine/page.h"
#include "platform/rtl/class_registry.h"

namespace orv {

namespace {

// Names compare exactly; the engine's own classes come first, TdtpShape at the front.
TClassRegistry<TShapeClassHolder>& Registry() {
  // Built on the first call, so a registration made during another file's static initialisation
  // finds it ready.
  static TClassRegistry<TShapeClassHolder> registry({
      .Name = [](const TShapeClassHolder& h) -> std::string_view { return h.ClassName; },
      .BuiltIns =
          [] {
            // TdtpShape has to stay first: FindShapeClass falls back on entry 0.
            return std::vector<TShapeClassHolder>{
                {"TdtpShape", [] { return std::make_unique<TdtpShape>(); }},
                {"TdtpPage", [] { return std::make_unique<TdtpPage>(); }},
            };
          },
  });
  return registry;
}

}  // namespace

void RegisterShapeClass(const std::string& className, TShapeFactory factory) {
  Registry().Register({className, std::move(factory)});
}

const TShapeClassHolder& FindShapeClass(const std::string& className) {
  const TShapeClassHolder* found = Registry().Find(className);
  return found ? *found : *Registry().At(0);
}

std::unique_ptr<TdtpShape> CreateShapeOfClass(const std::string& className) {
  return FindShapeClass(className).Create();
}

namespace {
TShapeFactory& PlaceHolderFactory() {
  static TShapeFactory factory;
  return factory;
}
}  // namespace

TShapeFactory SetPlaceHolderFactory(TShapeFactory factory) {
  TShapeFactory previous = std::move(PlaceHolderFactory());
  PlaceHolderFactory() = std::move(factory);
  return previous;
}

std::unique_ptr<TdtpShape> CreatePlaceHolder() {
  const TShapeFactory& factory = PlaceHolderFactory();
  // Calling an empty std::function would throw.
  return factory ? factory() : nullptr;
}

std::vector<std::string> RegisteredShapeClasses() {
  std::vector<std::string> names;
  for (const TShapeClassHolder* h : Registry().Entries()) names.push_back(h->ClassName);
  return names;
}

}  // namespace orv
