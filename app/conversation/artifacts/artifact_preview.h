// ArtifactPreview: the card of an artifact in a reply. While the artifact
// streams it shows the newest lines of its code over the blurred circles;
// once complete it turns (0.5 s after finishing on screen, at once when
// first seen complete) into FinalArtifactPreview: the kind's icon, the
// title and the content type. It registers its artifact in the reply's
// MarkdownViewModel (replacing the first element of the same id, or
// appending) whenever it appears or its artifact changes; reports its
// window frame when its artifact finishes; sends its id on a tap (only
// while taps are enabled); and follows which artifact the sheet shows and
// which card is hidden.
//
// Nodes; main loop. The reply's MarkdownViewModel must be in the
// environment (without it the card draws nothing).
//
//   Node card = ArtifactPreview(artifact, {.tapsEnabled = gateOn});
#pragma once

#include <vector>

#include "app/markdown/markdown_view_model.h"
#include "app/markdown/raw_artifact.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::artifacts {

inline constexpr const char* kArtifactTapGate = "raw_thinking_trace_enabled";

struct ArtifactPreviewOptionsOfCard {
  // The gate "raw_thinking_trace_enabled": off, the card is a plain display.
  bool tapsEnabled = true;
};

// The list after registering `artifact`: the first element of its id
// replaced, or the artifact appended.
std::vector<markdown::RawArtifact> registeredArtifacts(std::vector<markdown::RawArtifact> list,
                                                       const markdown::RawArtifact& artifact);
void registerArtifact(markdown::MarkdownViewModel& model, const markdown::RawArtifact& artifact);

ui::Node FinalArtifactPreview(const markdown::RawArtifact& artifact, bool isActive, double imageLength = 26,
                              double spacing = 10);

ui::Node ArtifactPreview(markdown::RawArtifact artifact, ArtifactPreviewOptionsOfCard options = {});

}  // namespace zorb::conversation::artifacts
