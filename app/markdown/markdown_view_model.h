// MarkdownViewModel: the state the views of one message's markdown share:
// the artifacts met so far, the signals with which artifact previews talk to
// the message view around them, and the posts, web results and tool results
// that tool-use cards and carousels inside the markdown show.
//
// Lives on the main loop with the message view that owns it; it is kept
// across re-renders of streamed text, so artifacts keep their place while
// their content grows. The subjects are fixed at construction.
//
//   MarkdownViewModel model;
//   model.upsertRawArtifact(artifact);
//   auto sub = model.rawArtifacts.sink([](const std::vector<RawArtifact>& list) { ... });
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/markdown/raw_artifact.h"
#include "app/models/post.h"
#include "app/models/tool_usage_result.h"
#include "app/models/web_search_result.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/core/rect.h"

namespace zorb::markdown {

class MarkdownViewModel {
 public:
  runtime::CurrentValueSubject<std::vector<RawArtifact>> rawArtifacts{std::vector<RawArtifact>{}};
  runtime::PassthroughSubject<std::string> activateRawArtifactIDFromMarkdown;
  runtime::PassthroughSubject<std::pair<std::string, ui::Rect>> rawArtifactFinishedWithFrame;
  runtime::PassthroughSubject<std::optional<std::string>> rawArtifactIDWasActivated;
  runtime::PassthroughSubject<std::pair<std::string, bool>> rawArtifactToggleVisibility;
  // Published values: observers see every change.
  runtime::CurrentValueSubject<std::vector<models::Post>> vanePosts{std::vector<models::Post>{}};
  runtime::CurrentValueSubject<std::vector<models::WebSearchResult>> webResults{std::vector<models::WebSearchResult>{}};
  runtime::CurrentValueSubject<std::vector<models::ToolUsageResult>> toolUsageResults{
      std::vector<models::ToolUsageResult>{}};
  runtime::CurrentValueSubject<bool> toolUseCardsExpanded{true};

  // Replaces the artifact with the same id in place, or appends it; then
  // sends the new list. The list keeps first-appearance order, each id once.
  void upsertRawArtifact(const RawArtifact& artifact);
};

}  // namespace zorb::markdown
