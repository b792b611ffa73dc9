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
// The kinds' words as JSON strings (none needs an escape).
constexpr std::string_view kKindStrings[] = {"\"internal\"", "\"server\"", "\"client\"", "\"producer\"",
                                             "\"consumer\""};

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

// Writes straight into the caller's scratch string through a cursor: the
// string is opened up to its capacity and left so, so a scratch reused from
// span to span is neither allocated nor cleared again. Every
// write makes sure of its room with one comparison; a string makes room for
// a block of its bytes at a time (each byte may become six), and a block is
// then copied eight bytes at a time up to the first byte that needs a look.
class Writer {
 public:
  bool ok = true;

  explicit Writer(std::string& out) : out_(out) {
    out_.resize(std::max(out_.capacity(), kInitialSize));
    at_ = out_.data();
    end_ = at_ + out_.size();
  }

  // What has been written.
  std::string_view text() const { return {out_.data(), static_cast<std::size_t>(at_ - out_.data())}; }

  template <std::size_t N>
  void lit(const char (&s)[N]) {
    room(N - 1);
    std::memcpy(at_, s, N - 1);
    at_ += N - 1;
  }
  void raw(std::string_view s) {
    room(s.size());
    std::memcpy(at_, s.data(), s.size());
    at_ += s.size();
  }
  void put(char c) {
    room(1);
    *at_++ = c;
  }
  // A JSON string: bytes that need no escape are copied as they are; UTF-8
  // is checked on the way.
  void str(std::string_view s) {
    put('"');
    std::size_t i = 0;
    while (i < s.size()) {
      const std::size_t blockEnd = std::min(s.size(), i + kStringBlock);
      room((blockEnd - i) * kMaxEscapeSize);
      while (i < blockEnd) {
        if (i + 8 <= blockEnd) {
          std::uint64_t word;
          std::memcpy(&word, s.data() + i, 8);
          std::memcpy(at_, &word, 8);
          if (!hasSpecialByte(word)) {
            at_ += 8;
            i += 8;
            continue;
          }
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (kPlainBytes[c]) {
          *at_++ = static_cast<char>(c);
          ++i;
        } else if (c >= 0x80) {
          // At most four bytes: within the room made for this block even
          // when the sequence reaches past its end.
          const std::size_t n = utf8SequenceLength(s, i);
          if (n == 0) {
            ok = false;
            return;
          }
          std::memcpy(at_, s.data() + i, n);
          at_ += n;
          i += n;
        } else {
          escape(static_cast<char>(c));
          ++i;
        }
      }
    }
    put('"');
  }
  // Within the room `str` made.
  void escape(char ch) {
    switch (ch) {
      case '"': lit("\\\""); break;
      case '\\': lit("\\\\"); break;
      case '\n': lit("\\n"); break;
      case '\r': lit("\\r"); break;
      case '\t': lit("\\t"); break;
      case '\b': lit("\\b"); break;
      case '\f': lit("\\f"); break;
      default: {
        static const char* hex = "0123456789abcdef";
        const auto c = static_cast<unsigned char>(ch);
        lit("\\u00");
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
    room(24);
    at_ = std::to_chars(at_, at_ + 24, v).ptr;
  }
  void number(double d) {
    if (!std::isfinite(d)) {
      ok = false;
      lit("null");
      return;
    }
    room(32);
    at_ = std::to_chars(at_, at_ + 32, d).ptr;
  }
  void boolean(bool b) {
    if (b) {
      lit("true");
    } else {
      lit("false");
    }
  }
  void date(double secondsSince1970) { number(secondsSince1970 - kWriterReferenceOffset); }

  void value(const AttributeValue& v) {
    lit("{\""), raw(v.kindName()), lit("\":{\"_0\":");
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
        lit("{\"values\":");
        list(std::get<8>(v.value), [this](const AttributeValue& e) { value(e); });
        lit("}");
        break;
      case 9: {
        lit("{\"labels\":{");
        bool first = true;
        for (const auto& [k, e] : std::get<9>(v.value)) {
          if (!first) put(',');
          first = false;
          key(k), value(e);
        }
        lit("}}");
        break;
      }
    }
    lit("}}");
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
    lit("{\"idHi\":"), integer(hi), lit(",\"idLo\":"), integer(lo), lit("}");
  }
  void spanId(std::uint64_t id) { lit("{\"id\":"), integer(id), lit("}"); }
  void flags(std::uint8_t options) { lit("{\"options\":"), integer(static_cast<unsigned>(options)), lit("}"); }
  void traceState(const std::vector<std::pair<std::string, std::string>>& entries) {
    lit("{\"entries\":[");
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i) put(',');
      lit("{\"key\":"), str(entries[i].first), lit(",\"value\":"), str(entries[i].second), lit("}");
    }
    lit("]}");
  }
 private:
  static constexpr std::size_t kInitialSize = 1024;
  static constexpr std::size_t kStringBlock = 256;
  static constexpr std::size_t kMaxEscapeSize = 6;  // \u00XX

  void room(std::size_t size) {
    if (static_cast<std::size_t>(end_ - at_) < size) grow(size);
  }
  [[gnu::noinline]] void grow(std::size_t size) {
    const auto used = static_cast<std::size_t>(at_ - out_.data());
    out_.resize(std::max(out_.size() * 2, used + size));
    at_ = out_.data() + used;
    end_ = out_.data() + out_.size();
  }

  std::string& out_;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace

std::optional<std::string> encodeSpanJson(const SpanData& span) {
  std::string scratch;
  auto text = encodeSpanJson(span, scratch);
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::optional<std::string_view> encodeSpanJson(const SpanData& s, std::string& scratch) {
  Writer w(scratch);
  w.lit("{\"traceId\":"), w.traceId(s.traceIdHi, s.traceIdLo);
  w.lit(",\"spanId\":"), w.spanId(s.spanId);
  w.lit(",\"traceFlags\":"), w.flags(s.traceFlags);
  w.lit(",\"traceState\":"), w.traceState(s.traceState);
  if (s.parentSpanId) w.lit(",\"parentSpanId\":"), w.spanId(*s.parentSpanId);
  w.lit(",\"resource\":{\"attributes\":"), w.attributes(s.resource), w.lit("}");
  w.lit(",\"instrumentationScope\":{\"name\":"), w.str(s.scopeName);
  if (s.scopeVersion) w.lit(",\"version\":"), w.str(*s.scopeVersion);
  if (s.scopeSchemaUrl) w.lit(",\"schemaUrl\":"), w.str(*s.scopeSchemaUrl);
  w.lit("},\"name\":"), w.str(s.name);
  w.lit(",\"kind\":"), w.raw(kKindStrings[static_cast<std::size_t>(s.kind)]);
  w.lit(",\"startTime\":"), w.date(s.startTime);
  w.lit(",\"attributes\":"), w.attributes(s.attributes);
  w.lit(",\"events\":[");
  for (std::size_t i = 0; i < s.events.size(); ++i) {
    if (i) w.lit(",");
    const auto& e = s.events[i];
    w.lit("{\"timestamp\":"), w.date(e.timestamp), w.lit(",\"name\":"), w.str(e.name);
    w.lit(",\"attributes\":"), w.attributes(e.attributes), w.lit("}");
  }
  w.lit("],\"links\":[");
  for (std::size_t i = 0; i < s.links.size(); ++i) {
    if (i) w.lit(",");
    const auto& l = s.links[i];
    w.lit("{\"context\":{\"traceId\":"), w.traceId(l.traceIdHi, l.traceIdLo);
    w.lit(",\"spanId\":"), w.spanId(l.spanId);
    w.lit(",\"traceFlags\":"), w.flags(l.traceFlags);
    w.lit(",\"traceState\":"), w.traceState({});
    w.lit(",\"isRemote\":"), w.boolean(l.isRemote);
    w.lit("},\"attributes\":"), w.attributes(l.attributes), w.lit("}");
  }
  w.lit("],\"status\":");
  switch (s.status.code) {
    case SpanStatus::Code::ok: w.lit("{\"ok\":{}}"); break;
    case SpanStatus::Code::unset: w.lit("{\"unset\":{}}"); break;
    case SpanStatus::Code::error:
      w.lit("{\"error\":{\"description\":"), w.str(s.status.description), w.lit("}}");
      break;
  }
  w.lit(",\"endTime\":"), w.date(s.endTime);
  w.lit(",\"hasRemoteParent\":"), w.boolean(s.hasRemoteParent);
  w.lit(",\"hasEnded\":"), w.boolean(s.hasEnded);
  w.lit(",\"totalRecordedEvents\":"), w.integer(s.totalRecordedEvents);
  w.lit(",\"totalRecordedLinks\":"), w.integer(s.totalRecordedLinks);
  w.lit(",\"totalAttributeCount\":"), w.integer(s.totalAttributeCount);
  w.put('}');
  if (!w.ok) return std::nullopt;
  return w.text();
}

}  // namespace zorb::telemetry
