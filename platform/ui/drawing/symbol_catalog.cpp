/*
 * Looks icons up by name in a table built once, on the first call to find or outline, with each
 * path already parsed and scaled to the unit square.
 */
#include "platform/ui/drawing/symbol_catalog.h"

#include <string>
#include <unordered_map>

namespace zorb::ui {

namespace {

struct Loaded {
  const SymbolOutline* entry;
  Path outline;
};

// The table is never freed, so outline pointers stay valid even during static destruction at exit.
const std::unordered_map<std::string_view, Loaded>& table() {
  static const auto* kTable = [] {
    auto* t = new std::unordered_map<std::string_view, Loaded>();
    // Material icons sit on a 960-unit grid whose y runs from -960 to 0.
    const AffineTransform toUnit =
        AffineTransform::translation(0, 960).concatenating(AffineTransform::scale(1.0 / 960, 1.0 / 960));
    for (const SymbolOutline& e : SymbolCatalog::entries()) {
      // Keys are views of the entry names; emplace keeps the first of any duplicates.
      t->emplace(e.name, Loaded{&e, Path::fromSvgData(e.pathData).applying(toUnit)});
    }
    return t;
  }();
  return *kTable;
}

}  // namespace

const SymbolOutline* SymbolCatalog::find(std::string_view name) {
  auto it = table().find(name);
  return it == table().end() ? nullptr : it->second.entry;
}

const Path* SymbolCatalog::outline(std::string_view name) {
  auto it = table().find(name);
  return it == table().end() ? nullptr : &it->second.outline;
}

}  // namespace zorb::ui
