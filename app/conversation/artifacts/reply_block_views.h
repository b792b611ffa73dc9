// Fills the middle renderer's hooks for the rich reply blocks: chart
// fences, artifact tags, link blocks and tool-use cards become their views
// (the handlers of reply_blocks.h and link_previews.h), and artifact
// previews the artifact card. Taps on artifact cards follow the gate
// "raw_thinking_trace_enabled".
//
// Main loop to install; the hooks are then called wherever the renderer
// runs and only build nodes.
//
//   installReplyBlockViews(services.views, gate);
#pragma once

#include "app/markdown/feature_gate.h"
#include "app/markdown/legacy_render_services.h"

namespace zorb::conversation::artifacts {

void installReplyBlockViews(markdown::LegacyBlockViews& views, markdown::FeatureGate gate);

}  // namespace zorb::conversation::artifacts
