/*
 * Turns the report's metadata into JSON text: jsonString() hands the record to the encoder, which
 * calls back into encode() for the keys.
 */
#include "app/models/issue_report_metadata.h"

#include "platform/foundation/json_encoder.h"

namespace zorb::models {

std::optional<std::string> IssueReportMetadata::jsonString() const {
  auto text = foundation::JsonEncoder().encode(*this);
  if (!text) return std::nullopt;
  return std::move(*text);
}

// The three plain strings are written even when empty; only the optionals can drop their key.
void IssueReportMetadata::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("platform", platform);
  e.set("countryCode", countryCode);
  e.setIfPresent("conversationId", conversationId);
  e.setIfPresent("modelId", modelId);
  e.setIfPresent("userId", userId);
  e.set("feedbackType", feedbackType);
  e.setIfPresent("responseId", responseId);
}

}  // namespace zorb::models
