// What the corpus tests share: the replies of the corpus folder and a
// stand-in typesetter for inline formulas (one small outline for every
// formula), so that the measure is the renderers' own work and no warning
// line is printed for each formula.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/markdown/svg_document.h"
#include "platform/runtime/result.h"

namespace zorb::markdown::testing {

inline std::string readCorpus(const std::string& name) {
  std::ifstream in(std::filesystem::path(ZORB_MARKDOWN_CORPUS_DIR) / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline Result<SVG> standInInlineFormula(const std::string&, double) {
  return SVG::parse(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"1ex\" "
      "height=\"1ex\" viewBox=\"0 0 10 10\"><defs><path id=\"g\" d=\"M0 0L10 10\"/></defs><use xlink:href=\"#g\"/></svg>",
      72, 0.08);
}

}  // namespace zorb::markdown::testing
