/*
 * Builds the stored JSON document of a span field by field. Attribute values go through
 * attributeToJson, which names the kind and asks payload for the content; payload calls back into
 * attributeToJson for nested arrays and sets, so nested values are handled by recursion. Times are
 * shifted from the 1970 to the 2001 reference on the way out. SpanJsonReader looks for the same
 * keys and kind texts and undoes the shift, so a change here needs its counterpart there.
 */
#include "app/telemetry/span_data.h"

#include <array>

#include <nlohmann/json.hpp>

namespace zorb::telemetry {
namespace {

// Seconds from 1970-01-01 to 2001-01-01, the stored dates' reference.
constexpr double kReferenceOffset = 978307200.0;

// Indexed by the numeric value of SpanKind, so the order must follow the enum: client is 2 and
// gives "client".
constexpr std::array<const char*, 5> kKinds = {"internal", "server", "client", "producer", "consumer"};

using Json = nlohmann::json;

Json attributeToJson(const AttributeValue& value);

Json payload(const AttributeValue& value) {
  struct Visitor {
    Json operator()(const std::string& s) const { return s; }
    Json operator()(bool b) const { return b; }
    Json operator()(std::int64_t i) const { return i; }
    Json operator()(double d) const { return d; }
    Json operator()(const std::vector<std::string>& a) const { return a; }
    // Iterating a std::vector<bool> yields proxy objects, so each item is first turned into a real
    // bool.
    Json operator()(const std::vector<bool>& a) const {
      Json out = Json::array();
      for (bool b : a) out.push_back(b);
      return out;
    }
    Json operator()(const std::vector<std::int64_t>& a) const { return a; }
    Json operator()(const std::vector<double>& a) const { return a; }
    Json operator()(const AttributeValue::Array& a) const {
      Json values = Json::array();
      for (const auto& v : a) values.push_back(attributeToJson(v));
      return {{"values", values}};
    }
    // A JSON object holds a key once: if a label is repeated, its last value stays.
    Json operator()(const AttributeValue::Set& s) const {
      Json labels = Json::object();
      for (const auto& [k, v] : s) labels[k] = attributeToJson(v);
      return {{"labels", labels}};
    }
  };
  return std::visit(Visitor{}, value.value);
}

// An integer 5 becomes {"int": {"_0": 5}}. The kind name has to be stored because an empty list or
// a whole number does not tell its type by itself.
Json attributeToJson(const AttributeValue& value) {
  return {{std::string(value.kindName()), {{"_0", payload(value)}}}};
}

// A list of key and value objects, not one object, so that the order of the entries and any
// repeated keys survive.
Json traceStateJson(const std::vector<std::pair<std::string, std::string>>& entries) {
  Json list = Json::array();
  for (const auto& [k, v] : entries) list.push_back({{"key", k}, {"value", v}});
  return {{"entries", list}};
}

}  // namespace

Json attributesToJson(const Attributes& attributes) {
  // Starting from an explicit object makes empty attributes {} instead of null, which the reader
  // would reject as a wrong type.
  Json out = Json::object();
  for (const auto& [k, v] : attributes) out[k] = attributeToJson(v);
  return out;
}

Json spanToJson(const SpanData& s) {
  Json j;
  j["traceId"] = {{"idHi", s.traceIdHi}, {"idLo", s.traceIdLo}};
  j["spanId"] = {{"id", s.spanId}};
  j["traceFlags"] = {{"options", s.traceFlags}};
  j["traceState"] = traceStateJson(s.traceState);
  // The key is left out when there is no parent. Writing null would not do: the reader treats a
  // key that is present as a value to be read.
  if (s.parentSpanId) j["parentSpanId"] = {{"id", *s.parentSpanId}};
  j["resource"] = {{"attributes", attributesToJson(s.resource)}};
  Json scope{{"name", s.scopeName}};
  if (s.scopeVersion) scope["version"] = *s.scopeVersion;
  if (s.scopeSchemaUrl) scope["schemaUrl"] = *s.scopeSchemaUrl;
  j["instrumentationScope"] = scope;
  j["name"] = s.name;
  j["kind"] = kKinds[static_cast<std::size_t>(s.kind)];
  // For example, 978307201.5 seconds since 1970 is stored as 1.5.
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
    // SpanLink has no trace state of its own, so the context gets an empty entries list.
    links.push_back({{"context",
                      {{"traceId", {{"idHi", l.traceIdHi}, {"idLo", l.traceIdLo}}},
                       {"spanId", {{"id", l.spanId}}},
                       {"traceFlags", {{"options", l.traceFlags}}},
                       {"traceState", traceStateJson({})},
                       {"isRemote", l.isRemote}}},
                     {"attributes", attributesToJson(l.attributes)}});
  }
  j["links"] = links;
  // The single key tells the status, and only an error carries content; a description set with
  // another code is not written.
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
  // The totals are copied as recorded, not counted from the lists above, so they may differ from
  // the list sizes.
  j["totalRecordedEvents"] = s.totalRecordedEvents;
  j["totalRecordedLinks"] = s.totalRecordedLinks;
  j["totalAttributeCount"] = s.totalAttributeCount;
  return j;
}

}  // namespace zorb::telemetry
