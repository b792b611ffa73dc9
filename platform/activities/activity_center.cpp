#include "platform/activities/activity_center.h"

#include <algorithm>
#include <cstdlib>

#include "platform/activities/activity_record.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/uuid.h"

namespace zorb::activities {

using foundation::Date;
using foundation::Json;

namespace {

constexpr const char* kSettingsFile = "settings.json";

const char* policyName(DismissalPolicy policy) {
  switch (policy) {
    case DismissalPolicy::defaultPolicy: return "default";
    case DismissalPolicy::immediate: return "immediate";
    case DismissalPolicy::after: return "after";
  }
  return "default";
}

std::optional<DismissalPolicy> policyFromName(const std::string& name) {
  if (name == "default") return DismissalPolicy::defaultPolicy;
  if (name == "immediate") return DismissalPolicy::immediate;
  if (name == "after") return DismissalPolicy::after;
  return std::nullopt;
}

Error corrupt(const std::string& what) { return Error(kActivityErrorDomain, "unreadable activity: " + what); }

Json dateJson(const std::optional<Date>& date) {
  return date ? Json(date->timeIntervalSince1970()) : Json(nullptr);
}

}  // namespace

Json ActivityRecord::toJson() const {
  Json j = Json::object();
  j["type"] = type;
  j["id"] = id;
  j["attributes"] = attributes;
  j["contentState"] = contentState;
  j["staleDate"] = dateJson(staleDate);
  j["relevanceScore"] = relevanceScore;
  j["state"] = active ? "active" : "ended";
  j["dismissalPolicy"] = policyName(dismissalPolicy);
  j["dismissalDate"] = dateJson(dismissalDate);
  j["createdAt"] = createdAt.timeIntervalSince1970();
  j["updatedAt"] = updatedAt.timeIntervalSince1970();
  return j;
}

Result<ActivityRecord> ActivityRecord::fromJson(const Json& j) {
  if (!j.is_object()) return corrupt("not an object");
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto number = [&](const char* key) -> std::optional<double> {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
  };
  ActivityRecord r;
  const auto type = text("type");
  const auto id = text("id");
  const auto state = text("state");
  const auto policy = text("dismissalPolicy");
  if (!type || !id || !state || (*state != "active" && *state != "ended")) return corrupt("type, id or state");
  if (!j.contains("attributes") || !j.contains("contentState")) return corrupt("attributes or content state");
  r.type = *type;
  r.id = *id;
  r.attributes = j["attributes"];
  r.contentState = j["contentState"];
  r.active = *state == "active";
  if (auto p = policy ? policyFromName(*policy) : std::optional<DismissalPolicy>(DismissalPolicy::defaultPolicy)) {
    r.dismissalPolicy = *p;
  } else {
    return corrupt("dismissal policy");
  }
  if (auto s = number("staleDate")) r.staleDate = Date::fromUnixSeconds(*s);
  if (auto d = number("dismissalDate")) r.dismissalDate = Date::fromUnixSeconds(*d);
  r.relevanceScore = number("relevanceScore").value_or(0);
  r.createdAt = Date::fromUnixSeconds(number("createdAt").value_or(0));
  r.updatedAt = Date::fromUnixSeconds(number("updatedAt").value_or(0));
  return r;
}

ActivityCenter::ActivityCenter(std::filesystem::path appGroupFolder, runtime::Clock& clock)
    : folder_(std::move(appGroupFolder) / "LiveActivities"), clock_(&clock) {}

std::filesystem::path ActivityCenter::appGroupFolderFromEnvironment(const foundation::AppHome& home) {
  if (const char* value = std::getenv("ZORB_APP_GROUP"); value != nullptr && *value != '\0') return value;
  return home.root() / "AppGroup";
}

ActivitySettings ActivityCenter::settings() const {
  ActivitySettings s;
  Result<std::string> text = foundation::readRegularFile(folder_ / kSettingsFile, kMaxSettingsFileBytes);
  if (!text) return s;
  Result<foundation::JsonDocument> doc = foundation::parseJson(*text);
  if (!doc || !doc->value.is_object()) return s;
  const Json& j = doc->value;
  if (auto it = j.find("enabled"); it != j.end() && it->is_boolean()) s.enabled = it->get<bool>();
  if (auto it = j.find("requestFailure"); it != j.end() && it->is_string()) s.requestFailure = it->get<std::string>();
  return s;
}

Result<void> ActivityCenter::writeSettings(const ActivitySettings& settings) const {
  if (auto made = foundation::createFolder(folder_); !made) return made.error();
  Json j = Json::object();
  j["enabled"] = settings.enabled;
  if (settings.requestFailure) j["requestFailure"] = *settings.requestFailure;
  return foundation::writeFileAtomically(folder_ / kSettingsFile, j.dump(2));
}

Result<void> ActivityCenter::write(const ActivityRecord& record) const {
  const std::string text = record.toJson().dump(2);
  // Readers skip a larger file: one is never written.
  if (text.size() > kMaxActivityFileBytes) {
    return Error(kActivityErrorDomain,
                 "the activity takes " + std::to_string(text.size()) + " bytes, more than the " +
                     std::to_string(kMaxActivityFileBytes) + " an activity file may hold",
                 3);
  }
  if (auto made = foundation::createFolder(folder_); !made) return made.error();
  return foundation::writeFileAtomically(folder_ / (record.id + ".json"), text);
}

Result<ActivityRecord> ActivityCenter::request(std::string type, Json attributes, Json contentState,
                                               std::optional<Date> staleDate, double relevanceScore) const {
  const ActivitySettings s = settings();
  if (!s.enabled) return Error(kActivityErrorDomain, "Live Activities are not enabled", 1);
  if (s.requestFailure) return Error(kActivityErrorDomain, *s.requestFailure, 2);
  ActivityRecord r;
  r.type = std::move(type);
  r.id = foundation::Uuid::random().uuidString();
  r.attributes = std::move(attributes);
  r.contentState = std::move(contentState);
  r.staleDate = staleDate;
  r.relevanceScore = relevanceScore;
  r.createdAt = r.updatedAt = Date::now(*clock_);
  if (auto written = write(r); !written) return written.error();
  return r;
}

std::vector<ActivityRecord> ActivityCenter::allActivities() const {
  std::vector<ActivityRecord> out;
  Result<std::vector<std::string>> names = foundation::listFolder(folder_);
  if (!names) return out;
  for (const std::string& name : *names) {
    if (name == kSettingsFile || !name.ends_with(".json")) continue;
    Result<std::string> text = foundation::readRegularFile(folder_ / name, kMaxActivityFileBytes);
    if (!text) continue;
    Result<foundation::JsonDocument> doc = foundation::parseJson(*text);
    if (!doc) continue;
    Result<ActivityRecord> record = ActivityRecord::fromJson(doc->value);
    if (!record || record->id + ".json" != name) continue;
    out.push_back(std::move(*record));
  }
  std::stable_sort(out.begin(), out.end(), [](const ActivityRecord& a, const ActivityRecord& b) {
    return a.createdAt < b.createdAt;
  });
  return out;
}

std::vector<ActivityRecord> ActivityCenter::activities(std::string_view type) const {
  std::vector<ActivityRecord> all = allActivities();
  std::erase_if(all, [&](const ActivityRecord& r) { return !r.active || r.type != type; });
  return all;
}

std::optional<ActivityRecord> ActivityCenter::activity(const std::string& id) const {
  for (auto& r : allActivities()) {
    if (r.id == id) return r;
  }
  return std::nullopt;
}

Result<void> ActivityCenter::update(const std::string& id, Json contentState, std::optional<Date> staleDate,
                                    double relevanceScore) const {
  std::optional<ActivityRecord> r = activity(id);
  if (!r || !r->active) return {};
  r->contentState = std::move(contentState);
  r->staleDate = staleDate;
  r->relevanceScore = relevanceScore;
  r->updatedAt = Date::now(*clock_);
  return write(*r);
}

Result<void> ActivityCenter::end(const std::string& id, std::optional<Json> finalContent, DismissalPolicy policy,
                                 std::optional<Date> dismissAt) const {
  std::optional<ActivityRecord> r = activity(id);
  if (!r || !r->active) return {};
  if (finalContent) r->contentState = std::move(*finalContent);
  r->active = false;
  r->dismissalPolicy = policy;
  const Date now = Date::now(*clock_);
  r->dismissalDate = policy == DismissalPolicy::immediate ? std::optional<Date>(now)
                     : policy == DismissalPolicy::after  ? dismissAt
                                                         : std::nullopt;
  r->updatedAt = now;
  return write(*r);
}

}  // namespace zorb::activities
