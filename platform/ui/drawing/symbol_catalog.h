// SymbolCatalog: the icons symbol images draw as. Each symbol name the app
// uses maps to one Material Symbols icon (the outlined style, or its filled
// variant for names with a ".fill" part); the table is
// platform/ui/drawing/symbol_map.txt, compiled in by the build.
//
// Static and immutable; any thread. Outlines are read once, on first use.
//
//   if (const Path* p = SymbolCatalog::outline("square.on.square"))
//     ctx.fill(p->applying(AffineTransform::scale(20, 20)), tint);
#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/drawing/path.h"

namespace zorb::ui {

struct SymbolOutline {
  const char* name;      // the symbol name, as code passes it
  const char* icon;      // the Material Symbols icon
  bool filled;           // drawn from the icon's filled variant
  const char* pathData;  // SVG path data on the icon's 960-unit grid
};

class SymbolCatalog {
 public:
  // Every entry of the table.
  static const std::vector<SymbolOutline>& entries();
  // The entry for `name`, or null when the table has none.
  static const SymbolOutline* find(std::string_view name);
  // The icon of `name` as a path in the unit square (x and y from 0 to 1,
  // y down), or null when the table has no entry.
  static const Path* outline(std::string_view name);
};

}  // namespace zorb::ui
