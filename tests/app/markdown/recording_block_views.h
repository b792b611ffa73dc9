// The block views of the two older renderers replaced by marked texts that
// record what the renderer handed them: "formula", "code", "box", "card"
// and "artifact <title>".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/markdown/legacy_render_services.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown::testing {

struct RecordedBlocks {
  std::vector<std::pair<DisplayedLaTeX, bool>> formulas;  // with the oldest renderer's flag
  std::vector<std::pair<std::optional<std::string>, std::string>> code;
  std::vector<std::string> checkboxes;  // the source each box was made with
  std::vector<ToolUsageItem> cards;
  std::vector<RawArtifact> artifacts;
};

inline LegacyBlockViews recordingBlockViews(std::shared_ptr<RecordedBlocks> r) {
  LegacyBlockViews views;
  views.formula = [r](DisplayedLaTeX f, double, bool legacy) {
    r->formulas.push_back({f, legacy});
    return ui::nodes::Text("formula");
  };
  views.codeBlock = [r](std::optional<std::string> language, std::string code, CodeHighlighterTheme) {
    r->code.push_back({language, code});
    return ui::nodes::Text("code");
  };
  views.checkbox = [r](markup::Markup, std::string text, std::function<void(std::string)>) {
    r->checkboxes.push_back(text);
    return ui::nodes::Text("box");
  };
  views.toolUsageCard = [r](const ToolUsageItem& item) {
    r->cards.push_back(item);
    return ui::nodes::Text("card");
  };
  views.artifactPreview = [r](const RawArtifact& a) {
    r->artifacts.push_back(a);
    return ui::nodes::Text("artifact " + a.title);
  };
  return views;
}

}  // namespace zorb::markdown::testing
