// FormulaTypesetter: how the renderers reach TeX typesetting. `inlineSVG`
// gives the typeset SVG document of an inline formula at a scale (the
// typesetter's cached formula image); `displayImage` gives the cached plain
// image of a display formula (typeset, read with scales 72 and 0.08, drawn
// at 0.1). An absent function fails like an uninitialised typesetter; the
// places that wire renderers for the app (the content loaders, the
// declarative markdown views) refuse a typesetter that is not set.
//
// `reporting` wraps a typesetter so that a formula that fails is reported
// once: one line per distinct formula text (the error, never the formula,
// which is the reply's content), however often the reply is rendered again
// while it streams. The set of reported formulas is bounded; the oldest
// leave it first.
//
// Both functions may be called from any thread; the typesetter's caches and
// the report's set are its own and locked.
//
//   RendererServices services{.typesetter = FormulaTypesetter::reporting(
//       FormulaTypesetter::using_(LaTeXRenderer::shared()), [&](const std::string& line) { warn(line); })};
#pragma once

#include <cstddef>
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

  // How many failing formulas a reporting typesetter remembers.
  static constexpr std::size_t kReportedFormulas = 256;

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

  // `typesetter`, with the first failure of each formula handed to `report`
  // as one line. `report` may be called from any thread.
  static FormulaTypesetter reporting(FormulaTypesetter typesetter, std::function<void(const std::string& line)> report);

  // Whether both functions are there: a typesetter that can typeset.
  bool isSet() const { return inlineSVG && displayImage; }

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
