// FormulaTypesetter: how the renderer reaches TeX typesetting. `inlineSVG`
// gives the typeset SVG document of an inline formula at a scale (the
// typesetter's cached formula image); `displayImage` gives the cached plain
// image of a display formula (typeset, read with scales 72 and 0.08, drawn
// at 0.1). An absent function fails like an uninitialised typesetter.
//
// Both may be called from any thread; the typesetter's caches are its own.
//
//   RendererServices services{.typesetter = FormulaTypesetter::using_(LaTeXRenderer::shared())};
#pragma once

#include <functional>
#include <string>

#include "app/markdown/latex_renderer.h"
#include "app/markdown/svg_document.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"

namespace zorb::markdown {

struct FormulaTypesetter {
  std::function<Result<SVG>(const std::string& tex, double scale)> inlineSVG;
  std::function<Result<ui::Image>(const std::string& tex)> displayImage;

  // Typesetting through `renderer` and its caches: inline formulas as its
  // image at the asked scale, display formulas as its plain image at 0.1.
  static FormulaTypesetter using_(LaTeXRenderer& renderer) {
    FormulaTypesetter t;
    t.inlineSVG = [&renderer](const std::string& tex, double scale) -> Result<SVG> {
      auto image = renderer.image(tex, scale);
      if (!image.ok()) return image.error();
      return (*image)->svg;
    };
    t.displayImage = [&renderer](const std::string& tex) { return renderer.uiImage(tex, 0.1); };
    return t;
  }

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
