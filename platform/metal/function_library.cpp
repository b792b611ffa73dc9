/*
 * A locked map from name to function, in which vertex and fragment functions share one set of
 * names.
 */
#include "platform/metal/function_library.h"

namespace zorb::metal {

FunctionLibrary& FunctionLibrary::defaultLibrary() {
  static FunctionLibrary library;
  return library;
}

void FunctionLibrary::addVertex(const std::string& name, VertexFunction fn) {
  std::lock_guard lock(mutex_);
  // Registering a name again replaces its function, even one of the other stage.
  functions_[name] = ShaderFunction{name, std::move(fn), {}};
}

void FunctionLibrary::addFragment(const std::string& name, FragmentFunction fn) {
  std::lock_guard lock(mutex_);
  functions_[name] = ShaderFunction{name, {}, std::move(fn)};
}

void FunctionLibrary::remove(const std::string& name) {
  std::lock_guard lock(mutex_);
  functions_.erase(name);
}

std::optional<ShaderFunction> FunctionLibrary::makeFunction(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = functions_.find(name);
  if (it == functions_.end()) return std::nullopt;
  // Returns a copy, so a later removal does not affect pipelines already built from it.
  return it->second;
}

}  // namespace zorb::metal
