/*
 * Parses one stored span with simdjson and rebuilds the SpanData. decode walks the document
 * through a Reader whose ok flag, once cleared by a missing key, wrong type or unknown text, stays
 * cleared, and later reads then yield defaults. That lets decode run straight through and test the
 * flag once at the end. The parser is kept between calls to reuse its buffers, and parsed elements
 * point into it, so what the span keeps is copied out and one reader must not decode two texts at
 * the same time.
 */
#include "app/telemetry/span_json_reader.h"

#include <simdjson.h>

#include <algorithm>
#include <array>

namespace zorb::telemetry {
namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

// Must equal the offset spanToJson subtracts: a stored 1.5 comes back as 978307201.5.
constexpr double kReaderReferenceOffset = 978307200.0;
// The position in this list becomes the SpanKind value, so the order must follow the enum.
constexpr std::array<std::string_view, 5> kKindTexts = {"internal", "server", "client", "producer", "consumer"};

// Typed reads that clear `ok` on a missing key or a wrong type, so one check
// at the end decides the whole record.
struct Reader {
  bool ok = true;

  // Testing ok first matters: after a failure e may be a default element that belongs to no
  // document and must not be queried.
  element at(element e, std::string_view key) {
    element out;
    if (!ok || e.at_key(key).get(out) != simdjson::SUCCESS) ok = false;
    return out;
  }
  // Tests for an optional key without clearing ok. A key holding null counts as present.
  bool has(element e, std::string_view key) {
    element out;
    return ok && e.at_key(key).get(out) == simdjson::SUCCESS;
  }
  // simdjson checks the type and range: a negative number fails as unsigned, while a whole number
  // such as 5 is accepted as the double 5.0.
  template <class T>
  T as(element e) {
    T out{};
    if (!ok || e.get(out) != simdjson::SUCCESS) ok = false;
    return out;
  }
  std::string text(element e, std::string_view key) { return std::string(as<std::string_view>(at(e, key))); }
  std::uint64_t u64(element e, std::string_view key) { return as<std::uint64_t>(at(e, key)); }
  std::int64_t i64(element e, std::string_view key) { return as<std::int64_t>(at(e, key)); }
  bool flag(element e, std::string_view key) { return as<bool>(at(e, key)); }
  double date(element e, std::string_view key) { return as<double>(at(e, key)) + kReaderReferenceOffset; }
  // Calls f for each item of an array (each field of an object) while
  // everything read so far is sound.
  template <class F>
  void forEach(element e, F f) {
    array items = as<array>(e);
    if (!ok) return;
    for (element item : items) {
      f(item);
      if (!ok) return;
    }
  }
  template <class F>
  void forEachField(element e, F f) {
    object fields = as<object>(e);
    if (!ok) return;
    for (const auto field : fields) {
      f(field.key, field.value);
      if (!ok) return;
    }
  }
  // Without the range check 256 would be narrowed to 0 and pass as a valid value.
  std::uint8_t byte(element e, std::string_view key) {
    const std::uint64_t v = u64(e, key);
    if (v > 0xFF) ok = false;
    return static_cast<std::uint8_t>(v);
  }

  // Strings are read as views into the parser and then copied into T; other types are read
  // directly.
  template <class T>
  std::vector<T> values(element payload) {
    using Read = std::conditional_t<std::is_same_v<T, std::string>, std::string_view, T>;
    std::vector<T> out;
    forEach(payload, [&](element item) { out.push_back(T(as<Read>(item))); });
    return out;
  }

  // One attribute value: {"<kind>": {"_0": payload}}.
  AttributeValue value(element e) {
    object o = as<object>(e);
    // Exactly one field is allowed, since its key names the kind: both {} and an object with two
    // kinds fail the record.
    if (!ok || o.size() != 1) return ok = false, AttributeValue();
    const auto field = *o.begin();
    const element payload = at(field.value, "_0");
    if (!ok) return {};
    const std::string_view kind = field.key;
    // The kind text, not the look of the payload, picks the type. A "double" with payload 2 stays
    // a double, and an empty "intArray" stays an integer array.
    if (kind == "string") return std::string(as<std::string_view>(payload));
    if (kind == "bool") return as<bool>(payload);
    if (kind == "int") return as<std::int64_t>(payload);
    if (kind == "double") return as<double>(payload);
    if (kind == "stringArray") return AttributeValue::Storage(values<std::string>(payload));
    if (kind == "boolArray") return AttributeValue::Storage(values<bool>(payload));
    if (kind == "intArray") return AttributeValue::Storage(values<std::int64_t>(payload));
    if (kind == "doubleArray") return AttributeValue::Storage(values<double>(payload));
    if (kind == "array") {
      AttributeValue::Array out;
      // Items are full attribute values with their own kind, so this recurses; a bad item at any
      // depth clears ok and ends the enclosing loops.
      forEach(at(payload, "values"), [&](element item) { out.push_back(value(item)); });
      return AttributeValue::Storage(std::move(out));
    }
    if (kind == "set") {
      AttributeValue::Set out;
      forEachField(at(payload, "labels"),
                   [&](std::string_view k, element v) { out.emplace_back(std::string(k), value(v)); });
      // Puts labels in key order whatever their order in the text, so b, a becomes a, b.
      std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      return AttributeValue::Storage(std::move(out));
    }
    // An unknown kind rejects the whole record instead of dropping one attribute.
    ok = false;
    return {};
  }

  Attributes attributes(element e) {
    Attributes out;
    forEachField(e, [&](std::string_view k, element v) { out.emplace(std::string(k), value(v)); });
    return out;
  }

  std::vector<std::pair<std::string, std::string>> traceState(element e) {
    std::vector<std::pair<std::string, std::string>> out;
    // Reading from an array keeps the order of the entries and any repeated keys.
    forEach(at(e, "entries"), [&](element entry) { out.emplace_back(text(entry, "key"), text(entry, "value")); });
    return out;
  }
};

}  // namespace

struct SpanJsonReader::Impl {
  simdjson::dom::parser parser;
};

SpanJsonReader::SpanJsonReader() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
SpanJsonReader::~SpanJsonReader() = default;

std::optional<SpanData> SpanJsonReader::decode(std::string_view text) {
  element j;
  // simdjson reads a little past the end of its input; with this flag it copies the text into a
  // padded buffer, so callers need not pad it.
  if (impl_->parser.parse(text.data(), text.size(), /*realloc_if_needed=*/true).get(j) != simdjson::SUCCESS) {
    return std::nullopt;
  }
  Reader r;
  SpanData s;
  const element trace = r.at(j, "traceId");
  s.traceIdHi = r.u64(trace, "idHi");
  s.traceIdLo = r.u64(trace, "idLo");
  s.spanId = r.u64(r.at(j, "spanId"), "id");
  s.traceFlags = r.byte(r.at(j, "traceFlags"), "options");
  s.traceState = r.traceState(r.at(j, "traceState"));
  // A missing optional key leaves the field empty, but one that is present with a wrong type still
  // fails the record.
  if (r.has(j, "parentSpanId")) s.parentSpanId = r.u64(r.at(j, "parentSpanId"), "id");
  s.resource = r.attributes(r.at(r.at(j, "resource"), "attributes"));
  const element scope = r.at(j, "instrumentationScope");
  s.scopeName = r.text(scope, "name");
  if (r.has(scope, "version")) s.scopeVersion = r.text(scope, "version");
  if (r.has(scope, "schemaUrl")) s.scopeSchemaUrl = r.text(scope, "schemaUrl");
  s.name = r.text(j, "name");
  const std::string kind = r.text(j, "kind");
  const auto known = std::find(kKindTexts.begin(), kKindTexts.end(), kind);
  // The iterator must not be turned into a kind when nothing matched: its distance would be 5,
  // outside the enum.
  if (known == kKindTexts.end()) r.ok = false;
  else s.kind = static_cast<SpanKind>(known - kKindTexts.begin());
  s.startTime = r.date(j, "startTime");
  s.attributes = r.attributes(r.at(j, "attributes"));
  r.forEach(r.at(j, "events"), [&](element e) {
    SpanEvent event;
    event.timestamp = r.date(e, "timestamp");
    event.name = r.text(e, "name");
    event.attributes = r.attributes(r.at(e, "attributes"));
    s.events.push_back(std::move(event));
  });
  // The trace state of a link's context is not read, since SpanLink has no field for it.
  r.forEach(r.at(j, "links"), [&](element l) {
    SpanLink link;
    const element c = r.at(l, "context");
    const element t = r.at(c, "traceId");
    link.traceIdHi = r.u64(t, "idHi");
    link.traceIdLo = r.u64(t, "idLo");
    link.spanId = r.u64(r.at(c, "spanId"), "id");
    link.traceFlags = r.byte(r.at(c, "traceFlags"), "options");
    link.isRemote = r.flag(c, "isRemote");
    link.attributes = r.attributes(r.at(l, "attributes"));
    s.links.push_back(std::move(link));
  });
  const element status = r.at(j, "status");
  // The first key found in the order ok, error, unset decides. "unset" needs no assignment because
  // it is the default code, and a status with none of the three is rejected.
  if (r.has(status, "ok")) {
    s.status.code = SpanStatus::Code::ok;
  } else if (r.has(status, "error")) {
    s.status.code = SpanStatus::Code::error;
    s.status.description = r.text(r.at(status, "error"), "description");
  } else if (!r.has(status, "unset")) {
    r.ok = false;
  }
  s.endTime = r.date(j, "endTime");
  s.hasRemoteParent = r.flag(j, "hasRemoteParent");
  s.hasEnded = r.flag(j, "hasEnded");
  s.totalRecordedEvents = r.i64(j, "totalRecordedEvents");
  s.totalRecordedLinks = r.i64(j, "totalRecordedLinks");
  s.totalAttributeCount = r.i64(j, "totalAttributeCount");
  // One failure anywhere discards everything, so callers do not get a partly filled span.
  if (!r.ok) return std::nullopt;
  return s;
}

}  // namespace zorb::telemetry
