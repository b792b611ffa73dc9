// ActivityRecord: one Live Activity as the activity center keeps it on file
// (the layout is in activity_center.h), with its attributes and content state
// as JSON trees.
//
// A plain value; copy freely.
//
//   Result<ActivityRecord> record = ActivityRecord::fromJson(tree);
//   if (record && record->active) show(record->contentState);
#pragma once

#include <optional>
#include <string>

#include "platform/activities/activity_center.h"
#include "platform/foundation/date.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/result.h"

namespace zorb::activities {

struct ActivityRecord {
  std::string type;
  std::string id;
  foundation::Json attributes = foundation::Json::object();
  foundation::Json contentState = foundation::Json::object();
  std::optional<foundation::Date> staleDate;
  double relevanceScore = 0;
  bool active = true;
  DismissalPolicy dismissalPolicy = DismissalPolicy::defaultPolicy;
  std::optional<foundation::Date> dismissalDate;
  foundation::Date createdAt;
  foundation::Date updatedAt;

  foundation::Json toJson() const;
  static Result<ActivityRecord> fromJson(const foundation::Json& json);
};

}  // namespace zorb::activities
