// The rich reply blocks' handlers of the middle renderer's chain: a chart
// fence ("chartjs" while it streams, "chartjs-complete" once closed, under
// the gate "ios_display_chartjs_charts") becomes a chart block, and an
// artifact tag becomes an artifact card (an empty block while its opening
// tag is incomplete or malformed). The parsers are pure; `install` fills
// the renderer's hooks with the views built from them.
//
// Any thread.
//
//   auto chart = chartBlockOf("chartjs-complete", code, gate);   // isComplete
//   auto block = parseArtifactBlock(text);   // none: not an artifact
#pragma once

#include <optional>
#include <string>

#include "app/markdown/feature_gate.h"
#include "app/markdown/raw_artifact.h"

namespace zorb::conversation::artifacts {

inline constexpr const char* kChartGate = "ios_display_chartjs_charts";

struct ChartBlock {
  bool isComplete = false;
  std::string chartString;  // the fence's text trimmed at both ends
  friend bool operator==(const ChartBlock&, const ChartBlock&) = default;
};

std::optional<ChartBlock> chartBlockOf(const std::optional<std::string>& language, const std::string& code,
                                       const markdown::FeatureGate& gate);

// An artifact block: the artifact, or none for a block consumed and shown
// as nothing (an opening tag not yet complete or not well formed).
struct ArtifactBlock {
  std::optional<markdown::RawArtifact> artifact;
};

// None when the trimmed text does not begin with "<ordaArtifact".
std::optional<ArtifactBlock> parseArtifactBlock(const std::string& text);

}  // namespace zorb::conversation::artifacts
