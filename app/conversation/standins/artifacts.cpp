#include "app/conversation/standins/artifacts.h"

#include <set>

#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

namespace {

class ArtifactSheetController : public ui::HostingController {
 public:
  ArtifactSheetController(ui::Node root, std::shared_ptr<markdown::MarkdownContentViewModel> content,
                          std::shared_ptr<ArtifactSheetViewModel> sheet)
      : ui::HostingController(std::move(root)), content_(std::move(content)), sheet_(std::move(sheet)) {}

 private:
  std::shared_ptr<markdown::MarkdownContentViewModel> content_;
  std::shared_ptr<ArtifactSheetViewModel> sheet_;
};

}  // namespace

std::shared_ptr<ui::HostingController> makeArtifactSheet(
    std::shared_ptr<markdown::MarkdownContentViewModel> markdownContentViewModel,
    std::shared_ptr<ArtifactSheetViewModel> artifactSheetViewModel, std::string id) {
  using namespace ui::nodes;
  const int segment = 1;
  ui::Node root = VStack({Text("Artifact " + id), Text(segment == 1 ? "Preview" : "Code")}).padding(20);
  return std::make_shared<ArtifactSheetController>(std::move(root), std::move(markdownContentViewModel),
                                                   std::move(artifactSheetViewModel));
}

std::vector<std::string> uniquedByURL(const std::vector<std::string>& entries) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  for (const auto& e : entries) {
    if (seen.insert(e).second) out.push_back(e);
  }
  return out;
}

double estimatedToolUsageCardsHeight(const std::vector<models::ToolUsageResult>& results,
                                     const std::vector<std::string>& entries) {
  (void)results;
  if (entries.empty()) return 0;
  return 52.0 * static_cast<double>(entries.size()) + 8.0 * static_cast<double>(entries.size() - 1);
}

}  // namespace zorb::conversation
