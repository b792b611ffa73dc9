/*
 * Decodes the engine's frame-rate report from JSON text, all or nothing. The read helpers return
 * false on a missing key or wrong type, and decode then gives nullopt, so a caller never sees a
 * half-filled report.
 */
#include "app/companions/animation/engine_events.h"

#include <nlohmann/json.hpp>

namespace zorb::companions {

namespace {

bool readDouble(const nlohmann::json& j, const char* key, double& out) {
  auto it = j.find(key);
  // Whole numbers pass too: 30 is read as 30.0.
  if (it == j.end() || !it->is_number()) return false;
  out = it->get<double>();
  return true;
}

bool readText(const nlohmann::json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// Optional keys: absent or null is none; another type fails the report.
bool readOptionalText(const nlohmann::json& j, const char* key, std::optional<std::string>& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace

std::optional<EngineFpsTrackingEvent> EngineFpsTrackingEvent::decode(const std::string& json) {
  // The false argument turns parse exceptions off; malformed text comes back as a discarded value,
  // tested next.
  auto j = nlohmann::json::parse(json, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  EngineFpsTrackingEvent e;
  if (!readDouble(j, "averageFps", e.averageFps) || !readDouble(j, "criticalFpsRatio", e.criticalFpsRatio) ||
      !readText(j, "qualityPresetName", e.qualityPresetName) ||
      !readDouble(j, "timeSinceStartup", e.timeSinceStartup) ||
      !readDouble(j, "timeSinceTrackingSessionStart", e.timeSinceTrackingSessionStart) ||
      !readText(j, "sceneId", e.sceneId)) {
    return std::nullopt;
  }
  auto index = j.find("trackingSessionIndex");
  // The JSON type decides, not the value: 3 is accepted, while 3.0 is parsed as floating point and
  // rejected.
  if (index == j.end() || !index->is_number_integer()) return std::nullopt;
  e.trackingSessionIndex = index->get<std::int64_t>();
  if (!readOptionalText(j, "clothId", e.clothId) || !readOptionalText(j, "hairId", e.hairId)) return std::nullopt;
  // A missing or null list leaves backgroundIds unset, whereas an empty array gives an empty
  // vector.
  if (auto it = j.find("backgroundIds"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& id : *it) {
      // One entry that is not a string rejects the whole report, not just that entry.
      if (!id.is_string()) return std::nullopt;
      ids.push_back(id.get<std::string>());
    }
    e.backgroundIds = std::move(ids);
  }
  return e;
}

}  // namespace zorb::companions
