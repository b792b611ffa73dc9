// IssueReportMetadata: what an issue report says about where it came from:
// the platform, the region, the conversation, reply, model and user it
// concerns, and the report's category. Sent as JSON beside the report text.
//
// Plain value. JSON keys "platform", "countryCode", "conversationId",
// "modelId", "userId", "feedbackType", "responseId"; absent optionals are
// left out.
//
//   IssueReportMetadata m{.countryCode = "US", .feedbackType = "issue_report"};
//   std::string json = m.jsonString().value_or("");
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct IssueReportMetadata {
  std::string platform = "iOS";
  std::string countryCode;
  std::optional<std::string> conversationId;
  std::optional<std::string> modelId;
  std::optional<std::string> userId;
  std::string feedbackType;
  std::optional<std::string> responseId;

  // The JSON text; none when it cannot be written (text that is not UTF-8).
  std::optional<std::string> jsonString() const;

  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::models
