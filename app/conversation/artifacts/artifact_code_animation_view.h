// The code preview row: a spinning ring and, beside it, the newest lines of
// a growing text sliding up and fading towards the top (the newest
// blurred), with an optional glowing title, descriptions and chevron.
//
// LinesAnimationView draws displayed lines as a bottom-anchored column;
// ArtifactCodeAnimationViewContent lays the row out for a state
// (generating collapsed, generating expanded, finished);
// ArtifactCodeAnimationView binds a line model to a row (text changes go to
// `updateCode`, the end to `finish`, each published list into its state
// under a spring); ArtifactCodeAnimationViewWrapper is the artifact card's
// row with a line model of its own; LinesAnimationViewWrapper is a bare
// lines view fed by its own line model (the chart placeholder's).
//
// Nodes; built and run on the main loop.
//
//   Node row = ArtifactCodeAnimationViewWrapper(std::nullopt, artifact.content, false);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/conversation/artifacts/artifact_code_animation_model.h"
#include "app/conversation/artifacts/preview_decorations.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::artifacts {

// The blur of the line at `index` of `count` lines.
double lineBlurRadius(bool addBlur, std::size_t index, std::size_t count);

ui::Node LinesAnimationView(bool addBlur, const std::vector<ArtifactCodeDisplayedLine>& displayedLines);

struct CodeAnimationRow {
  std::optional<std::string> header;
  bool isFinished = false;
  bool isExpanded = false;
  bool showChevron = false;
  ArtifactPreviewOptions options;
  std::function<ui::Node()> description;
  std::function<ui::Node()> expandedDescription;
};

// Whether the ring and the lines layer show.
bool showsProgressRing(const CodeAnimationRow& row);
bool showsLinesLayer(const CodeAnimationRow& row, std::size_t lineCount);

ui::Node ArtifactCodeAnimationViewContent(const CodeAnimationRow& row,
                                          const std::vector<ArtifactCodeDisplayedLine>& displayedLines);

ui::Node ArtifactCodeAnimationView(std::shared_ptr<ArtifactCodeAnimationViewModel> model, std::string code,
                                   CodeAnimationRow row);

ui::Node ArtifactCodeAnimationViewWrapper(std::optional<std::string> header, std::string code, bool isFinished);

ui::Node LinesAnimationViewWrapper(bool addBlur, std::string code);

}  // namespace zorb::conversation::artifacts
