// WebSearchResult: a web page a reply cites or a research step found, in the
// chat's form (the voice side uses Webpage).
//
// Plain value. Equality compares all ten fields; hashing feeds `url` alone, so
// results for the same address share a bucket while equality still tells
// them apart.
//
//   WebSearchResult r{.url = "https://example.org", .title = "Example"};
#pragma once

#include <string>

#include "app/models/hasher.h"

namespace zorb::models {

struct WebSearchResult {
  std::string url;
  std::string title;
  std::string preview;
  std::string searchEngineText;
  std::string description;
  std::string siteName;
  std::string metadataTitle;
  std::string creator;
  std::string image;
  std::string citationId;

  friend bool operator==(const WebSearchResult&, const WebSearchResult&) = default;
  void hashInto(Hasher& h) const { h.combine(url); }
};

}  // namespace zorb::models
