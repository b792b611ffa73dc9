// What the message cells use of the artifacts and rich reply blocks: the
// cell's artifact sheet model (its finished flag, followed by the real
// sheet model it holds), the artifact sheet (ArtifactSheetViewNew in a
// hosting controller), the reduction of tool-use card entries to distinct
// addresses, and the estimated height of the tool-use cards (the entries'
// cards folded by tool).
//
// Main loop only.
//
//   auto sheet = makeArtifactSheet(contentModel, sheetModel, "artifact-1");
//   double h = estimatedToolUsageCardsHeight(reply.toolUsageResults, uniquedByURL(entries));
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/conversation/artifacts/artifact_sheet_model.h"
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
  // The model the sheets share: its PDFs and, following `isFinished`, its
  // finished flag.
  const std::shared_ptr<artifacts::ArtifactSheetViewModel> sheet = std::make_shared<artifacts::ArtifactSheetViewModel>();
};

// The sheet of artifact `id`, opened on its second segment.
std::shared_ptr<ui::HostingController> makeArtifactSheet(
    std::shared_ptr<markdown::MarkdownContentViewModel> markdownContentViewModel,
    std::shared_ptr<ArtifactSheetViewModel> artifactSheetViewModel, std::string id);

// The first of each entry with the same address text, in order.
std::vector<std::string> uniquedByURL(const std::vector<std::string>& entries);

// The height the tool-use cards of a reply take, before they are laid out.
double estimatedToolUsageCardsHeight(const std::vector<models::ToolUsageResult>& results,
                                     const std::vector<std::string>& entries);

}  // namespace zorb::conversation
