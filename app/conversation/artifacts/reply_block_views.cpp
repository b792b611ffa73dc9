#include "app/conversation/artifacts/reply_block_views.h"

#include "app/conversation/artifacts/artifact_preview.h"
#include "app/conversation/artifacts/chart_block_view.h"
#include "app/conversation/artifacts/link_previews.h"
#include "app/conversation/artifacts/reply_blocks.h"
#include "app/conversation/artifacts/tool_card_view.h"

namespace zorb::conversation::artifacts {

using namespace ui::nodes;

void installReplyBlockViews(markdown::LegacyBlockViews& views, markdown::FeatureGate gate) {
  views.chartBlock = [gate](const markup::Markup& block) -> std::optional<ui::Node> {
    auto chart = chartBlockOf(block.language(), block.literal(), gate);
    if (!chart) return std::nullopt;
    return RendererGraphView(chart->isComplete, chart->chartString);
  };
  auto card = [gate](const markdown::RawArtifact& artifact) {
    return ArtifactPreview(artifact, {.tapsEnabled = markdown::isGateOn(gate, kArtifactTapGate)});
  };
  views.artifactPreview = card;
  views.artifactBlock = [card](const std::string& text) -> std::optional<ui::Node> {
    auto block = parseArtifactBlock(text);
    if (!block) return std::nullopt;
    if (!block->artifact) return VStack({});
    return card(*block->artifact);
  };
  views.linkPreviewBlock = [](const std::string& text) -> std::optional<ui::Node> {
    auto block = parseLinkBlock(text);
    if (!block) return std::nullopt;
    if (auto* c = std::get_if<LinkCardBlock>(&*block)) return LinkPreviewCard(c->url);
    return LinkPreviewsView(std::get<LinkListBlock>(*block).links, 6);
  };
  views.toolUsageCard = [](const markdown::ToolUsageItem& item) { return ToolUsageCardView(item); };
}

}  // namespace zorb::conversation::artifacts
