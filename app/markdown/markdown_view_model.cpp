#include "app/markdown/markdown_view_model.h"

#include <algorithm>

namespace zorb::markdown {

void MarkdownViewModel::upsertRawArtifact(const RawArtifact& artifact) {
  std::vector<RawArtifact> list = rawArtifacts.value();
  upsertArtifact(list, artifact);
  rawArtifacts.send(std::move(list));
}

}  // namespace zorb::markdown
