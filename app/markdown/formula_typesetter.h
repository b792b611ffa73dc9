// FormulaTypesetter: how the renderer reaches TeX typesetting. `inlineSVG`
// gives the typeset SVG document of an inline formula at a scale (the
// typesetter's cached formula image); `displayImage` gives the cached plain
// image of a display formula (typeset, read with scales 72 and 0.08, drawn
// at 0.1). An absent function fails like an uninitialised typesetter.
//
// Both may be called from any thread; the typesetter's caches are its own.
//
//   FormulaTypesetter t{.inlineSVG = [&](const std::string& tex, double scale) { return latex.image(tex, scale).svg; }};
#pragma once

#include <functional>
#include <string>

#include "app/markdown/svg_document.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"

namespace zorb::markdown {

struct FormulaTypesetter {
  std::function<Result<SVG>(const std::string& tex, double scale)> inlineSVG;
  std::function<Result<ui::Image>(const std::string& tex)> displayImage;

  Result<SVG> typesetInline(const std::string& tex, double scale) const {
    if (!inlineSVG) return Error("latex", "mathJaxUninitialized");
    return inlineSVG(tex, scale);
  }
  Result<ui::Image> typesetDisplay(const std::string& tex) const {
    if (!displayImage) return Error("latex", "mathJaxUninitialized");
    return displayImage(tex);
  }
};

}  // namespace zorb::markdown
