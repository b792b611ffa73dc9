#include "app/markdown/markdown_view_model.h"

#include <algorithm>

namespace zorb::markdown {

void MarkdownViewModel::upsertRawArtifact(const RawArtifact& artifact) {
  std::vector<RawArtifact> list = rawArtifacts.value();
  auto it = std::find_if(list.begin(), list.end(), [&](const RawArtifact& a) { return a.id == artifact.id; });
  if (it != list.end()) {
    *it = artifact;
  } else {
    list.push_back(artifact);
  }
  rawArtifacts.send(std::move(list));
}

}  // namespace zorb::markdown
