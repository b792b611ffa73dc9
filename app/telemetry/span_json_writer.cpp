#include "app/telemetry/span_json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace zorb::telemetry {
namespace {

constexpr double kWriterReferenceOffset = 978307200.0;
constexpr const char* kKindWords[] = {"internal", "server", "client", "producer", "consumer"};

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

// Bytes that go into a JSON string as they are: printable ASCII other than
// the quote and the backslash.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// True when one of the eight bytes of `w` is not plain: below 0x20, from
// 0x80 up, a quote or a backslash.
inline bool hasSpecialByte(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  const auto zeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
  const std::uint64_t control = (w - ones * 0x20) & ~w & highs;
  return ((control | (w & highs) | zeroByte(w ^ (ones * '"')) | zeroByte(w ^ (ones * '\\'))) != 0);
}

// Writes into a scratch buffer of its thread (reused from span to span);
// `take` copies the text out once at the end.
class Writer {
 public:
  bool ok = true;

  void take(std::string& out) const { out.assign(buffer_.data(), n_); }

  void raw(std::string_view s) {
    reserve(s.size());
    std::memcpy(buffer_.data() + n_, s.data(), s.size());
    n_ += s.size();
  }
  void put(char c) {
    reserve(1);
    buffer_[n_++] = c;
  }
  // A JSON string: runs of bytes that need no escape are copied at once;
  // UTF-8 is checked on the way.
  void str(std::string_view s) {
    put('"');
    std::size_t runStart = 0, i = 0;
    while (i < s.size()) {
      if (i + 8 <= s.size()) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if (!hasSpecialByte(word)) {
          i += 8;
          continue;
        }
      }
      const auto c = static_cast<unsigned char>(s[i]);
      if (kPlainBytes[c]) {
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
      raw(s.substr(runStart, i - runStart));
      escape(static_cast<char>(c));
      runStart = ++i;
    }
    raw(s.substr(runStart));
    put('"');
  }
  void escape(char ch) {
    switch (ch) {
      case '"': raw("\\\""); break;
      case '\\': raw("\\\\"); break;
      case '\n': raw("\\n"); break;
      case '\r': raw("\\r"); break;
      case '\t': raw("\\t"); break;
      case '\b': raw("\\b"); break;
      case '\f': raw("\\f"); break;
      default: {
        static const char* hex = "0123456789abcdef";
        const auto c = static_cast<unsigned char>(ch);
        raw("\\u00");
        put(hex[c >> 4]);
        put(hex[c & 15]);
      }
    }
  }
  void key(std::string_view k) {
    str(k);
    put(':');
  }
  template <class Int>
  void integer(Int v) {
    reserve(24);
    char* at = buffer_.data() + n_;
    auto [end, ec] = std::to_chars(at, at + 24, v);
    (void)ec;
    n_ += static_cast<std::size_t>(end - at);
  }
  void number(double d) {
    if (!std::isfinite(d)) {
      ok = false;
      raw("null");
      return;
    }
    reserve(32);
    char* at = buffer_.data() + n_;
    auto [end, ec] = std::to_chars(at, at + 32, d);
    (void)ec;
    n_ += static_cast<std::size_t>(end - at);
  }
  void boolean(bool b) { raw(b ? std::string_view("true") : std::string_view("false")); }
  void date(double secondsSince1970) { number(secondsSince1970 - kWriterReferenceOffset); }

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
          if (!first) put(',');
          first = false;
          key(k), value(e);
        }
        raw("}}");
        break;
      }
    }
    raw("}}");
  }
  template <class List, class F>
  void list(const List& items, F each) {
    put('[');
    bool first = true;
    for (const auto& item : items) {
      if (!first) put(',');
      first = false;
      each(item);
    }
    put(']');
  }
  void attributes(const Attributes& attributes) {
    put('{');
    bool first = true;
    for (const auto& [k, v] : attributes) {
      if (!first) put(',');
      first = false;
      key(k);
      value(v);
    }
    put('}');
  }
  void traceId(std::uint64_t hi, std::uint64_t lo) {
    raw("{\"idHi\":"), integer(hi), raw(",\"idLo\":"), integer(lo), raw("}");
  }
  void spanId(std::uint64_t id) { raw("{\"id\":"), integer(id), raw("}"); }
  void flags(std::uint8_t options) { raw("{\"options\":"), integer(static_cast<unsigned>(options)), raw("}"); }
  void traceState(const std::vector<std::pair<std::string, std::string>>& entries) {
    raw("{\"entries\":[");
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i) put(',');
      raw("{\"key\":"), str(entries[i].first), raw(",\"value\":"), str(entries[i].second), raw("}");
    }
    raw("]}");
  }
 private:
  static std::vector<char>& scratch() {
    thread_local std::vector<char> buffer(1024);
    return buffer;
  }
  void reserve(std::size_t extra) {
    if (n_ + extra > buffer_.size()) buffer_.resize(std::max(buffer_.size() * 2, n_ + extra));
  }
  std::vector<char>& buffer_ = scratch();
  std::size_t n_ = 0;
};

}  // namespace

std::optional<std::string> encodeSpanJson(const SpanData& span) {
  std::string out;
  out.reserve(512);
  if (!encodeSpanJson(span, out)) return std::nullopt;
  return out;
}

bool encodeSpanJson(const SpanData& s, std::string& out) {
  Writer w;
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
  w.raw(",\"kind\":"), w.str(kKindWords[static_cast<std::size_t>(s.kind)]);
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
  if (!w.ok) return false;
  w.take(out);
  return true;
}

}  // namespace zorb::telemetry
