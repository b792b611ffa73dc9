// Survey: the inline survey attached to a reply: title, survey name, its
// elements (each kept as its serialized wire form) and the wire bytes the app
// does not read.
//
// Plain value; two surveys are equal when all four fields are equal.
//
//   Survey s{.title = "How did we do?", .surveyName = "csat"};
#pragma once

#include <string>
#include <vector>

namespace zorb::models {

struct Survey {
  std::string title;
  std::string surveyName;
  std::vector<std::string> elements;
  std::string unknownFields;

  friend bool operator==(const Survey&, const Survey&) = default;
};

}  // namespace zorb::models
