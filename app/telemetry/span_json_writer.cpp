#include "app/telemetry/span_json_writer.h"

#include <charconv>
#include <cmath>

namespace zorb::telemetry {
namespace {

constexpr double kReferenceOffset = 978307200.0;
constexpr const char* kKinds[] = {"internal", "server", "client", "producer", "consumer"};

bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07;
    else return false;
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

class Writer {
 public:
  bool ok = true;
  std::string out;

  void raw(std::string_view s) { out += s; }
  void str(std::string_view s) {
    if (!validUtf8(s)) ok = false;
    out += '"';
    for (char ch : s) {
      const auto c = static_cast<unsigned char>(ch);
      switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
          if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
          } else {
            out += ch;
          }
      }
    }
    out += '"';
  }
  void key(std::string_view k) {
    str(k);
    out += ':';
  }
  template <class Int>
  void integer(Int v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    out.append(buf, end);
  }
  void number(double d) {
    if (!std::isfinite(d)) {
      ok = false;
      out += "null";
      return;
    }
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    (void)ec;
    out.append(buf, end);
  }
  void boolean(bool b) { out += b ? "true" : "false"; }
  void date(double secondsSince1970) { number(secondsSince1970 - kReferenceOffset); }

  void attributes(const SpanAttributes& attributes) {
    out += '{';
    bool first = true;
    for (const auto& [k, v] : attributes) {
      if (!first) out += ',';
      first = false;
      key(k);
      if (const auto* s = std::get_if<std::string>(&v)) {
        raw("{\"string\":{\"_0\":"), str(*s);
      } else if (const auto* b = std::get_if<bool>(&v)) {
        raw("{\"bool\":{\"_0\":"), boolean(*b);
      } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
        raw("{\"int\":{\"_0\":"), integer(*i);
      } else {
        raw("{\"double\":{\"_0\":"), number(std::get<double>(v));
      }
      out += "}}";
    }
    out += '}';
  }
  void traceId(std::uint64_t hi, std::uint64_t lo) {
    raw("{\"idHi\":"), integer(hi), raw(",\"idLo\":"), integer(lo), raw("}");
  }
  void spanId(std::uint64_t id) { raw("{\"id\":"), integer(id), raw("}"); }
  void flags(std::uint8_t options) { raw("{\"options\":"), integer(static_cast<unsigned>(options)), raw("}"); }
  void traceState(const std::vector<std::pair<std::string, std::string>>& entries) {
    raw("{\"entries\":[");
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i) out += ',';
      raw("{\"key\":"), str(entries[i].first), raw(",\"value\":"), str(entries[i].second), raw("}");
    }
    raw("]}");
  }
};

}  // namespace

std::optional<std::string> encodeSpanJson(const SpanData& s) {
  Writer w;
  w.out.reserve(512);
  w.raw("{\"traceId\":"), w.traceId(s.traceIdHi, s.traceIdLo);
  w.raw(",\"spanId\":"), w.spanId(s.spanId);
  w.raw(",\"traceFlags\":"), w.flags(s.traceFlags);
  w.raw(",\"traceState\":"), w.traceState(s.traceState);
  if (s.parentSpanId) w.raw(",\"parentSpanId\":"), w.spanId(*s.parentSpanId);
  w.raw(",\"resource\":{\"attributes\":"), w.attributes(s.resource), w.raw("}");
  w.raw(",\"instrumentationScope\":{\"name\":"), w.str(s.scopeName);
  if (s.scopeVersion) w.raw(",\"version\":"), w.str(*s.scopeVersion);
  if (s.scopeSchemaUrl) w.raw(",\"schemaUrl\":"), w.str(*s.scopeSchemaUrl);
  w.raw("},\"name\":"), w.str(s.name);
  w.raw(",\"kind\":"), w.str(kKinds[static_cast<std::size_t>(s.kind)]);
  w.raw(",\"startTime\":"), w.date(s.startTime);
  w.raw(",\"attributes\":"), w.attributes(s.attributes);
  w.raw(",\"events\":[");
  for (std::size_t i = 0; i < s.events.size(); ++i) {
    if (i) w.raw(",");
    const auto& e = s.events[i];
    w.raw("{\"timestamp\":"), w.date(e.timestamp), w.raw(",\"name\":"), w.str(e.name);
    w.raw(",\"attributes\":"), w.attributes(e.attributes), w.raw("}");
  }
  w.raw("],\"links\":[");
  for (std::size_t i = 0; i < s.links.size(); ++i) {
    if (i) w.raw(",");
    const auto& l = s.links[i];
    w.raw("{\"context\":{\"traceId\":"), w.traceId(l.traceIdHi, l.traceIdLo);
    w.raw(",\"spanId\":"), w.spanId(l.spanId);
    w.raw(",\"traceFlags\":"), w.flags(l.traceFlags);
    w.raw(",\"traceState\":"), w.traceState({});
    w.raw(",\"isRemote\":"), w.boolean(l.isRemote);
    w.raw("},\"attributes\":"), w.attributes(l.attributes), w.raw("}");
  }
  w.raw("],\"status\":");
  switch (s.status.code) {
    case SpanStatus::Code::ok: w.raw("{\"ok\":{}}"); break;
    case SpanStatus::Code::unset: w.raw("{\"unset\":{}}"); break;
    case SpanStatus::Code::error:
      w.raw("{\"error\":{\"description\":"), w.str(s.status.description), w.raw("}}");
      break;
  }
  w.raw(",\"endTime\":"), w.date(s.endTime);
  w.raw(",\"hasRemoteParent\":"), w.boolean(s.hasRemoteParent);
  w.raw(",\"hasEnded\":"), w.boolean(s.hasEnded);
  w.raw(",\"totalRecordedEvents\":"), w.integer(s.totalRecordedEvents);
  w.raw(",\"totalRecordedLinks\":"), w.integer(s.totalRecordedLinks);
  w.raw(",\"totalAttributeCount\":"), w.integer(s.totalAttributeCount);
  w.raw("}");
  if (!w.ok) return std::nullopt;
  return std::move(w.out);
}

}  // namespace zorb::telemetry
