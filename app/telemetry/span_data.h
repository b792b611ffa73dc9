// The record of one ended span as the tracing layer keeps and buffers it,
// and its stored JSON form.
//
// JSON: "traceId" {"idHi","idLo"}, "spanId" {"id"}, "traceFlags"
// {"options"}, "traceState" {"entries"}, optional "parentSpanId", "resource"
// {"attributes"}, "instrumentationScope" {"name", optional "version" and
// "schemaUrl"}, "name", "kind", "startTime", "attributes", "events", "links",
// "status", "endTime", "hasRemoteParent", "hasEnded" and the three totals.
// Dates are seconds since 2001-01-01 00:00 UTC; attribute values are objects
// with one key naming their kind (AttributeValue::kindName) holding
// {"_0": payload}; the payload of "array" is {"values": [...]}, that of "set"
// {"labels": {...}}. The buffer writes this form with encodeSpanJson and
// reads it with SpanJsonReader; `spanToJson` builds the same document.
//
// Threading: plain values and pure functions.
// Example:
//   std::string text = spanToJson(span).dump();
//   std::optional<SpanData> back = SpanJsonReader().decode(text);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/telemetry/attribute_value.h"

namespace zorb::telemetry {

enum class SpanKind { internal, server, client, producer, consumer };

struct SpanEvent {
  double timestamp = 0;  // seconds since 1970
  std::string name;
  Attributes attributes;
  friend bool operator==(const SpanEvent&, const SpanEvent&) = default;
};

struct SpanLink {
  std::uint64_t traceIdHi = 0, traceIdLo = 0, spanId = 0;
  std::uint8_t traceFlags = 0;
  bool isRemote = false;
  Attributes attributes;
  friend bool operator==(const SpanLink&, const SpanLink&) = default;
};

struct SpanStatus {
  enum class Code { unset, ok, error };
  Code code = Code::unset;
  std::string description;  // error only
  friend bool operator==(const SpanStatus&, const SpanStatus&) = default;
};

struct SpanData {
  std::uint64_t traceIdHi = 0;
  std::uint64_t traceIdLo = 0;
  std::uint64_t spanId = 0;
  std::uint8_t traceFlags = 0;
  std::vector<std::pair<std::string, std::string>> traceState;
  std::optional<std::uint64_t> parentSpanId;
  Attributes resource;
  std::string scopeName;
  std::optional<std::string> scopeVersion;
  std::optional<std::string> scopeSchemaUrl;
  std::string name;
  SpanKind kind = SpanKind::internal;
  double startTime = 0;  // seconds since 1970
  Attributes attributes;
  std::vector<SpanEvent> events;
  std::vector<SpanLink> links;
  SpanStatus status;
  double endTime = 0;  // seconds since 1970
  bool hasRemoteParent = false;
  bool hasEnded = true;
  std::int64_t totalRecordedEvents = 0;
  std::int64_t totalRecordedLinks = 0;
  std::int64_t totalAttributeCount = 0;

  friend bool operator==(const SpanData&, const SpanData&) = default;
};

nlohmann::json spanToJson(const SpanData& span);
nlohmann::json attributesToJson(const Attributes& attributes);

}  // namespace zorb::telemetry
