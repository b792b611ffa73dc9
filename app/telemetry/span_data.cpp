#include "app/telemetry/span_data.h"

#include <array>

namespace zorb::telemetry {
namespace {

// Seconds from 1970-01-01 to 2001-01-01, the stored dates' reference.
constexpr double kReferenceOffset = 978307200.0;

constexpr std::array<const char*, 5> kKinds = {"internal", "server", "client", "producer", "consumer"};

using Json = nlohmann::json;

Json attributeToJson(const SpanAttributeValue& value) {
  struct Visitor {
    Json operator()(const std::string& s) const { return {{"string", {{"_0", s}}}}; }
    Json operator()(bool b) const { return {{"bool", {{"_0", b}}}}; }
    Json operator()(std::int64_t i) const { return {{"int", {{"_0", i}}}}; }
    Json operator()(double d) const { return {{"double", {{"_0", d}}}}; }
  };
  return std::visit(Visitor{}, value);
}

std::optional<SpanAttributeValue> attributeFromJson(const Json& json) {
  if (!json.is_object() || json.size() != 1) return std::nullopt;
  const auto& [kind, wrapped] = *json.items().begin();
  if (!wrapped.is_object() || !wrapped.contains("_0")) return std::nullopt;
  const Json& v = wrapped["_0"];
  if (kind == "string" && v.is_string()) return SpanAttributeValue{v.get<std::string>()};
  if (kind == "bool" && v.is_boolean()) return SpanAttributeValue{v.get<bool>()};
  if (kind == "int" && v.is_number_integer()) return SpanAttributeValue{v.get<std::int64_t>()};
  if (kind == "double" && v.is_number()) return SpanAttributeValue{v.get<double>()};
  return std::nullopt;
}

Json traceStateJson(const std::vector<std::pair<std::string, std::string>>& entries) {
  Json list = Json::array();
  for (const auto& [k, v] : entries) list.push_back({{"key", k}, {"value", v}});
  return {{"entries", list}};
}

// Typed readers that fail the whole record on a missing or mistyped key.
struct Reader {
  bool ok = true;
  const Json* at(const Json& j, const char* key) {
    if (!ok || !j.is_object()) return ok = false, nullptr;
    auto it = j.find(key);
    if (it == j.end()) return ok = false, nullptr;
    return &*it;
  }
  template <class T>
  T get(const Json& j, const char* key) {
    const Json* v = at(j, key);
    if (!v) return T{};
    try {
      return v->get<T>();
    } catch (const Json::exception&) {
      ok = false;
      return T{};
    }
  }
  double date(const Json& j, const char* key) {
    const Json* v = at(j, key);
    if (!v || !v->is_number()) return ok = false, 0.0;
    return v->get<double>() + kReferenceOffset;
  }
};

}  // namespace

Json attributesToJson(const SpanAttributes& attributes) {
  Json out = Json::object();
  for (const auto& [k, v] : attributes) out[k] = attributeToJson(v);
  return out;
}

SpanAttributes attributesFromJson(const Json& json) {
  SpanAttributes out;
  if (!json.is_object()) return out;
  for (const auto& [k, v] : json.items()) {
    if (auto value = attributeFromJson(v)) out.emplace(k, std::move(*value));
  }
  return out;
}

Json spanToJson(const SpanData& s) {
  Json j;
  j["traceId"] = {{"idHi", s.traceIdHi}, {"idLo", s.traceIdLo}};
  j["spanId"] = {{"id", s.spanId}};
  j["traceFlags"] = {{"options", s.traceFlags}};
  j["traceState"] = traceStateJson(s.traceState);
  if (s.parentSpanId) j["parentSpanId"] = {{"id", *s.parentSpanId}};
  j["resource"] = {{"attributes", attributesToJson(s.resource)}};
  Json scope{{"name", s.scopeName}};
  if (s.scopeVersion) scope["version"] = *s.scopeVersion;
  if (s.scopeSchemaUrl) scope["schemaUrl"] = *s.scopeSchemaUrl;
  j["instrumentationScope"] = scope;
  j["name"] = s.name;
  j["kind"] = kKinds[static_cast<std::size_t>(s.kind)];
  j["startTime"] = s.startTime - kReferenceOffset;
  j["attributes"] = attributesToJson(s.attributes);
  Json events = Json::array();
  for (const auto& e : s.events) {
    events.push_back({{"timestamp", e.timestamp - kReferenceOffset}, {"name", e.name},
                      {"attributes", attributesToJson(e.attributes)}});
  }
  j["events"] = events;
  Json links = Json::array();
  for (const auto& l : s.links) {
    links.push_back({{"context",
                      {{"traceId", {{"idHi", l.traceIdHi}, {"idLo", l.traceIdLo}}},
                       {"spanId", {{"id", l.spanId}}},
                       {"traceFlags", {{"options", l.traceFlags}}},
                       {"traceState", traceStateJson({})},
                       {"isRemote", l.isRemote}}},
                     {"attributes", attributesToJson(l.attributes)}});
  }
  j["links"] = links;
  switch (s.status.code) {
    case SpanStatus::Code::ok: j["status"] = {{"ok", Json::object()}}; break;
    case SpanStatus::Code::unset: j["status"] = {{"unset", Json::object()}}; break;
    case SpanStatus::Code::error:
      j["status"] = {{"error", {{"description", s.status.description}}}};
      break;
  }
  j["endTime"] = s.endTime - kReferenceOffset;
  j["hasRemoteParent"] = s.hasRemoteParent;
  j["hasEnded"] = s.hasEnded;
  j["totalRecordedEvents"] = s.totalRecordedEvents;
  j["totalRecordedLinks"] = s.totalRecordedLinks;
  j["totalAttributeCount"] = s.totalAttributeCount;
  return j;
}

std::optional<SpanData> spanFromJson(const Json& j) {
  Reader r;
  SpanData s;
  if (const Json* trace = r.at(j, "traceId")) {
    s.traceIdHi = r.get<std::uint64_t>(*trace, "idHi");
    s.traceIdLo = r.get<std::uint64_t>(*trace, "idLo");
  }
  if (const Json* span = r.at(j, "spanId")) s.spanId = r.get<std::uint64_t>(*span, "id");
  if (const Json* flags = r.at(j, "traceFlags")) s.traceFlags = r.get<std::uint8_t>(*flags, "options");
  if (const Json* state = r.at(j, "traceState")) {
    if (const Json* entries = r.at(*state, "entries"); entries && entries->is_array()) {
      for (const auto& e : *entries) {
        s.traceState.emplace_back(r.get<std::string>(e, "key"), r.get<std::string>(e, "value"));
      }
    }
  }
  if (r.ok && j.contains("parentSpanId")) s.parentSpanId = r.get<std::uint64_t>(j["parentSpanId"], "id");
  if (const Json* resource = r.at(j, "resource")) {
    if (const Json* a = r.at(*resource, "attributes")) s.resource = attributesFromJson(*a);
  }
  if (const Json* scope = r.at(j, "instrumentationScope")) {
    s.scopeName = r.get<std::string>(*scope, "name");
    if (r.ok && scope->contains("version")) s.scopeVersion = r.get<std::string>(*scope, "version");
    if (r.ok && scope->contains("schemaUrl")) s.scopeSchemaUrl = r.get<std::string>(*scope, "schemaUrl");
  }
  s.name = r.get<std::string>(j, "name");
  const auto kind = r.get<std::string>(j, "kind");
  bool kindKnown = false;
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (kind == kKinds[i]) s.kind = static_cast<SpanKind>(i), kindKnown = true;
  }
  if (!kindKnown) r.ok = false;
  s.startTime = r.date(j, "startTime");
  if (const Json* attributes = r.at(j, "attributes")) s.attributes = attributesFromJson(*attributes);
  if (const Json* events = r.at(j, "events"); events && events->is_array()) {
    for (const auto& e : *events) {
      SpanEvent event{r.date(e, "timestamp"), r.get<std::string>(e, "name"), {}};
      if (const Json* a = r.at(e, "attributes")) event.attributes = attributesFromJson(*a);
      s.events.push_back(std::move(event));
    }
  }
  if (const Json* links = r.at(j, "links"); links && links->is_array()) {
    for (const auto& l : *links) {
      SpanLink link;
      if (const Json* c = r.at(l, "context")) {
        if (const Json* t = r.at(*c, "traceId")) {
          link.traceIdHi = r.get<std::uint64_t>(*t, "idHi");
          link.traceIdLo = r.get<std::uint64_t>(*t, "idLo");
        }
        if (const Json* sp = r.at(*c, "spanId")) link.spanId = r.get<std::uint64_t>(*sp, "id");
        if (const Json* f = r.at(*c, "traceFlags")) link.traceFlags = r.get<std::uint8_t>(*f, "options");
        link.isRemote = r.get<bool>(*c, "isRemote");
      }
      if (const Json* a = r.at(l, "attributes")) link.attributes = attributesFromJson(*a);
      s.links.push_back(std::move(link));
    }
  }
  if (const Json* status = r.at(j, "status"); status && status->is_object()) {
    if (status->contains("ok")) {
      s.status.code = SpanStatus::Code::ok;
    } else if (status->contains("error")) {
      s.status.code = SpanStatus::Code::error;
      s.status.description = r.get<std::string>((*status)["error"], "description");
    } else if (!status->contains("unset")) {
      r.ok = false;
    }
  }
  s.endTime = r.date(j, "endTime");
  s.hasRemoteParent = r.get<bool>(j, "hasRemoteParent");
  s.hasEnded = r.get<bool>(j, "hasEnded");
  s.totalRecordedEvents = r.get<std::int64_t>(j, "totalRecordedEvents");
  s.totalRecordedLinks = r.get<std::int64_t>(j, "totalRecordedLinks");
  s.totalAttributeCount = r.get<std::int64_t>(j, "totalAttributeCount");
  if (!r.ok) return std::nullopt;
  return s;
}

}  // namespace zorb::telemetry
