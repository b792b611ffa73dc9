/*
 * Sorts an artifact's media type by its prefix to pick an icon, and updates a list of artifacts by
 * id.
 */
#include "app/markdown/raw_artifact.h"

#include <algorithm>

namespace zorb::markdown {

RawArtifact::TypedKind RawArtifact::typedKind() const {
  // The comparison is case-sensitive. "text/markdown" gives text with "markdown";
  // "application/json" gives unknown with an empty subtype.
  if (kind.starts_with("text/")) return {TypedKind::Family::text, kind.substr(5)};
  if (kind.starts_with("image/")) return {TypedKind::Family::image, kind.substr(6)};
  return {};
}

std::string RawArtifact::iconName() const {
  TypedKind typed = typedKind();
  if (typed.family == TypedKind::Family::image) return "photo";
  if (typed.family == TypedKind::Family::text && (typed.ext == "markdown" || typed.ext == "latex")) return "doc.richtext";
  return "doc.text";
}

void upsertArtifact(std::vector<RawArtifact>& list, const RawArtifact& artifact) {
  auto it = std::find_if(list.begin(), list.end(), [&](const RawArtifact& a) { return a.id == artifact.id; });
  // Assigning in place keeps the artifact's position in the list; a new id goes to the end.
  if (it != list.end()) {
    *it = artifact;
  } else {
    list.push_back(artifact);
  }
}

}  // namespace zorb::markdown
