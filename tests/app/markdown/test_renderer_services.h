// The real renderer services for tests that hand a content loader (or a
// chat view model, or the declarative markdown views) the services it
// requires but do not look at formulas or code: the shared LaTeX renderer's
// typesetter, every gate off. Cheap: the typesetter starts only when a
// formula is met.
#pragma once

#include <memory>

#include "app/markdown/components/renderer.h"
#include "app/markdown/formula_typesetter.h"
#include "app/markdown/legacy_render_services.h"

namespace zorb::markdown::testing {

inline std::shared_ptr<const RendererServices> testRendererServices() {
  static const auto services = std::make_shared<const RendererServices>(
      RendererServices{.typesetter = FormulaTypesetter::using_(LaTeXRenderer::shared())});
  return services;
}

// The older renderers' services of the same kind: code blocks in the framed
// code view, left plain (no highlighter), formulas typeset on `pool` and
// shown on `loop`.
inline LegacyRenderServices testLegacyRenderServices(runtime::MainLoop& loop, runtime::ThreadPool& pool) {
  LegacyRenderServices services;
  services.typesetter = testRendererServices()->typesetter;
  services.views = LegacyBlockViews::standard({.loop = loop}, loop, pool, services.typesetter);
  return services;
}

}  // namespace zorb::markdown::testing
