// Activity<Attributes>: the typed face of ActivityCenter, the way the app
// talks about Live Activities of one attribute type.
//
// `Attributes` names its type with `static constexpr std::string_view
// kActivityType`, has a nested `ContentState`, and both read and write JSON
// (foundation's coding kit). Files whose attributes or state do not decode as
// this type are skipped by `activities`.
//
// Threading: as ActivityCenter (any thread). A plain value; the center must
// outlive it.
//
//   for (auto& a : Activity<SpeechActivityAttributes>::activities(center)) a.update({.state = s});
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/activities/activity_center.h"
#include "platform/activities/activity_record.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::activities {

template <class Attributes>
struct ActivityContent {
  typename Attributes::ContentState state;
  std::optional<foundation::Date> staleDate;
  double relevanceScore = 0;
};

template <class Attributes>
class Activity {
 public:
  using Content = ActivityContent<Attributes>;

  static std::vector<Activity> activities(const ActivityCenter& center) {
    std::vector<Activity> out;
    for (ActivityRecord& record : center.activities(Attributes::kActivityType)) {
      if (auto activity = fromRecord(center, std::move(record))) out.push_back(std::move(*activity));
    }
    return out;
  }

  static Result<Activity> request(const ActivityCenter& center, const Attributes& attributes, const Content& content) {
    foundation::JsonEncoder encoder;
    Result<foundation::Json> attributesJson = encoder.encodeToJson(attributes);
    if (!attributesJson) return attributesJson.error();
    Result<foundation::Json> stateJson = encoder.encodeToJson(content.state);
    if (!stateJson) return stateJson.error();
    Result<ActivityRecord> record = center.request(std::string(Attributes::kActivityType), std::move(*attributesJson),
                                                   std::move(*stateJson), content.staleDate, content.relevanceScore);
    if (!record) return record.error();
    return Activity(center, record->id, attributes, content);
  }

  const std::string& id() const { return id_; }
  const Attributes& attributes() const { return attributes_; }
  const Content& content() const { return content_; }

  Result<void> update(const Content& content) const {
    Result<foundation::Json> state = foundation::JsonEncoder().encodeToJson(content.state);
    if (!state) return state.error();
    return center_->update(id_, std::move(*state), content.staleDate, content.relevanceScore);
  }

  Result<void> end(const std::optional<Content>& finalContent, DismissalPolicy policy) const {
    std::optional<foundation::Json> state;
    if (finalContent) {
      Result<foundation::Json> encoded = foundation::JsonEncoder().encodeToJson(finalContent->state);
      if (!encoded) return encoded.error();
      state = std::move(*encoded);
    }
    return center_->end(id_, std::move(state), policy);
  }

 private:
  Activity(const ActivityCenter& center, std::string id, Attributes attributes, Content content)
      : center_(&center), id_(std::move(id)), attributes_(std::move(attributes)), content_(std::move(content)) {}

  static std::optional<Activity> fromRecord(const ActivityCenter& center, ActivityRecord record) {
    foundation::JsonDecoder decoder;
    Result<Attributes> attributes = decoder.decodeJson<Attributes>(record.attributes);
    Result<typename Attributes::ContentState> state = decoder.decodeJson<typename Attributes::ContentState>(record.contentState);
    if (!attributes || !state) return std::nullopt;
    return Activity(center, std::move(record.id), std::move(*attributes),
                    Content{std::move(*state), record.staleDate, record.relevanceScore});
  }

  const ActivityCenter* center_;
  std::string id_;
  Attributes attributes_;
  Content content_;
};

}  // namespace zorb::activities
