// What the message cells use of the artifacts and rich reply blocks until
// they are built: the artifact sheet's model and a plain sheet that shows
// the artifact's id, the reduction of tool-use card entries to distinct
// addresses, and the estimated height of the tool-use cards. The artifact
// views replace these when they are built.
//
// Main loop only.
//
//   auto sheet = makeArtifactSheet(contentModel, sheetModel, "artifact-1");
//   double h = estimatedToolUsageCardsHeight(reply.toolUsageResults, uniquedByURL(entries));
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/markdown/content/markdown_content_view_model.h"
#include "app/models/tool_usage_result.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/declarative/hosting_view.h"

namespace zorb::conversation {

class ArtifactSheetViewModel {
 public:
  explicit ArtifactSheetViewModel(bool isFinished) : isFinished(isFinished) {}
  runtime::CurrentValueSubject<std::string> loadedData{std::string()};
  runtime::CurrentValueSubject<std::string> loadedLocalURL{std::string()};
  runtime::CurrentValueSubject<bool> isFinished;
};

// The sheet of artifact `id`, opened on its second segment.
std::shared_ptr<ui::HostingController> makeArtifactSheet(
    std::shared_ptr<markdown::MarkdownContentViewModel> markdownContentViewModel,
    std::shared_ptr<ArtifactSheetViewModel> artifactSheetViewModel, std::string id);

// The first of each entry with the same address text, in order.
std::vector<std::string> uniquedByURL(const std::vector<std::string>& entries);

// The height the tool-use cards of a reply take: one row of 52 points per
// entry, 8 points apart.
double estimatedToolUsageCardsHeight(const std::vector<models::ToolUsageResult>& results,
                                     const std::vector<std::string>& entries);

}  // namespace zorb::conversation
