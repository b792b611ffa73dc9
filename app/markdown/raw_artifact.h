// RawArtifact: an artifact as the reply text carries it, read from one
// artifact tag, complete or still streaming; and its classified kind.
//
// A plain value; any thread.
//
//   RawArtifact a{"id1", "Notes", "text/markdown", "# Notes", false};
//   a.iconName();   // "doc.richtext"
#pragma once

#include <string>
#include <vector>

namespace zorb::markdown {

struct RawArtifact {
  std::string id;
  std::string title;
  std::string kind;     // the tag's contentType, a media type
  std::string content;  // fences restored, trimmed
  bool isGenerating = false;

  struct TypedKind {
    enum class Family { text, image, unknown };
    Family family = Family::unknown;
    std::string ext;  // the subtype after "text/" or "image/"
    friend bool operator==(const TypedKind&, const TypedKind&) = default;
  };

  TypedKind typedKind() const;
  // The system symbol that stands for the artifact.
  std::string iconName() const;

  friend bool operator==(const RawArtifact&, const RawArtifact&) = default;
};

// Replaces the artifact of `artifact`'s id in `list`, or appends it.
void upsertArtifact(std::vector<RawArtifact>& list, const RawArtifact& artifact);

}  // namespace zorb::markdown
