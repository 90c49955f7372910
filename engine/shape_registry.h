// Shape classes by name, so that a shape read from a document, the clipboard or an
// undo record is re-created as the class that wrote it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/shape.h"

namespace orv {

using TShapeFactory = std::function<std::unique_ptr<TdtpShape>()>;

struct TShapeClassHolder {
  std::string ClassName;
  TShapeFactory Create;
};

// Appends a class; a name already registered is ignored.
void RegisterShapeClass(const std::string& className, TShapeFactory factory);

template <typename T>
void RegisterShapeClass() {
  RegisterShapeClass(T().ClassName(), [] { return std::make_unique<T>(); });
}

// The holder of that exact name; the one of TdtpShape when none matches.
const TShapeClassHolder& FindShapeClass(const std::string& className);
// Shorthand: a new instance of the class found by FindShapeClass.
std::unique_ptr<TdtpShape> CreateShapeOfClass(const std::string& className);
// The registered names, in registration order.
std::vector<std::string> RegisteredShapeClasses();

// The maker of the placeholder that AddPlaceHolder puts into a shape. The placeholder is
// a built-in child and no class of its own in the registry (a stored one reads back as
// the fallback class); the shape kinds install its maker at start-up. Gives back the
// maker it replaces; without one, AddPlaceHolder adds nothing.
TShapeFactory SetPlaceHolderFactory(TShapeFactory factory);
std::unique_ptr<TdtpShape> CreatePlaceHolder();

}  // namespace orv
