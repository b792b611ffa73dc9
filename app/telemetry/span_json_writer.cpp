#include "app/telemetry/span_json_writer.h"

#include <charconv>
#include <cmath>

namespace zorb::telemetry {
namespace {

constexpr double kReferenceOffset = 978307200.0;
constexpr const char* kKinds[] = {"internal", "server", "client", "producer", "consumer"};

// Length of the valid UTF-8 sequence starting at s[i] (a lead byte of 0x80
// or more), or 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  std::uint32_t cp = 0;
  if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07;
  else return 0;
  if (i + n >= s.size()) return 0;
  for (std::size_t k = 1; k <= n; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return n + 1;
}

class Writer {
 public:
  bool ok = true;
  std::string out;

  void raw(std::string_view s) { out += s; }
  // A JSON string: runs of bytes that need no escape are copied at once;
  // UTF-8 is checked on the way.
  void str(std::string_view s) {
    out += '"';
    std::size_t runStart = 0, i = 0;
    while (i < s.size()) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
        ++i;
        continue;
      }
      if (c >= 0x80) {
        const std::size_t n = utf8SequenceLength(s, i);
        if (n == 0) {
          ok = false;
          return;
        }
        i += n;
        continue;
      }
      out.append(s.data() + runStart, i - runStart);
      escape(static_cast<char>(c));
      runStart = ++i;
    }
    out.append(s.data() + runStart, s.size() - runStart);
    out += '"';
  }
  void escape(char ch) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default: {
        static const char* hex = "0123456789abcdef";
        const auto c = static_cast<unsigned char>(ch);
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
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

  void value(const AttributeValue& v) {
    raw("{\""), raw(v.kindName()), raw("\":{\"_0\":");
    switch (v.value.index()) {
      case 0: str(std::get<0>(v.value)); break;
      case 1: boolean(std::get<1>(v.value)); break;
      case 2: integer(std::get<2>(v.value)); break;
      case 3: number(std::get<3>(v.value)); break;
      case 4: list(std::get<4>(v.value), [this](const std::string& s) { str(s); }); break;
      case 5: list(std::get<5>(v.value), [this](bool b) { boolean(b); }); break;
      case 6: list(std::get<6>(v.value), [this](std::int64_t i) { integer(i); }); break;
      case 7: list(std::get<7>(v.value), [this](double d) { number(d); }); break;
      case 8:
        raw("{\"values\":");
        list(std::get<8>(v.value), [this](const AttributeValue& e) { value(e); });
        raw("}");
        break;
      case 9: {
        raw("{\"labels\":{");
        bool first = true;
        for (const auto& [k, e] : std::get<9>(v.value)) {
          if (!first) out += ',';
          first = false;
          key(k), value(e);
        }
        raw("}}");
        break;
      }
    }
    out += "}}";
  }
  template <class List, class F>
  void list(const List& items, F each) {
    out += '[';
    bool first = true;
    for (const auto& item : items) {
      if (!first) out += ',';
      first = false;
      each(item);
    }
    out += ']';
  }
  void attributes(const Attributes& attributes) {
    out += '{';
    bool first = true;
    for (const auto& [k, v] : attributes) {
      if (!first) out += ',';
      first = false;
      key(k);
      value(v);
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

std::optional<std::string> encodeSpanJson(const SpanData& span) {
  std::string out;
  out.reserve(512);
  if (!encodeSpanJson(span, out)) return std::nullopt;
  return out;
}

bool encodeSpanJson(const SpanData& s, std::string& out) {
  out.clear();
  Writer w{true, std::move(out)};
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
  out = std::move(w.out);
  return w.ok;
}

}  // namespace zorb::telemetry
