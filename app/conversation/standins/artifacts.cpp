/*
 * Builds the artifact sheet's hosting controller and works on tool-use entry lists.
 * makeArtifactSheet copies the current finished flag into the shared sheet model before building
 * the view; the controller then forwards later values and keeps both models alive. The list
 * helpers are stateless, and the height estimate does not remove duplicates itself, so callers do
 * that first if they need it.
 */
#include "app/conversation/standins/artifacts.h"

#include <set>

#include "app/conversation/artifacts/artifact_sheet_view.h"
#include "app/conversation/artifacts/tool_usage.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

namespace {

class ArtifactSheetController : public ui::HostingController {
 public:
  ArtifactSheetController(ui::Node root, std::shared_ptr<markdown::MarkdownContentViewModel> content,
                          std::shared_ptr<ArtifactSheetViewModel> sheet)
      : ui::HostingController(std::move(root)), content_(std::move(content)), sheet_(std::move(sheet)) {
    // Held weakly so the callback does not prolong the sheet model's life; after it is gone, a
    // value is ignored.
    std::weak_ptr<artifacts::ArtifactSheetViewModel> real = sheet_->sheet;
    finished_ = sheet_->isFinished.sink([real](bool finished) {
      if (auto m = real.lock()) m->setFinished(finished);
    });
  }

 private:
  std::shared_ptr<markdown::MarkdownContentViewModel> content_;
  std::shared_ptr<ArtifactSheetViewModel> sheet_;
  // Declared last, hence destroyed first, before sheet_ lets go of the subject it listens to.
  runtime::Cancellable finished_;
};

}  // namespace

std::shared_ptr<ui::HostingController> makeArtifactSheet(
    std::shared_ptr<markdown::MarkdownContentViewModel> markdownContentViewModel,
    std::shared_ptr<ArtifactSheetViewModel> artifactSheetViewModel, std::string id) {
  artifactSheetViewModel->sheet->setFinished(artifactSheetViewModel->isFinished.value());
  ui::Node root = artifacts::ArtifactSheetViewNew(markdownContentViewModel, artifactSheetViewModel->sheet, std::move(id));
  return std::make_shared<ArtifactSheetController>(std::move(root), std::move(markdownContentViewModel),
                                                   std::move(artifactSheetViewModel));
}

std::vector<std::string> uniquedByURL(const std::vector<std::string>& entries) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  for (const auto& e : entries) {
    // Insertion succeeds only for unseen text, so "a", "b", "a" yields "a", "b".
    if (seen.insert(e).second) out.push_back(e);
  }
  return out;
}

double estimatedToolUsageCardsHeight(const std::vector<models::ToolUsageResult>& results,
                                     const std::vector<std::string>& entries) {
  return artifacts::estimatedToolCardsHeight(results, artifacts::foldedItems(entries));
}

}  // namespace zorb::conversation
