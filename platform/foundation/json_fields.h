// JsonFields: a record's JSON coding written once, as a table of its fields
// (key, member, how the key is read and written), that both decodes and
// encodes the record.
//
// Decoding reads the keys in table order through a KeyedDecoder, so the first
// failing field in table order is the one an error names; encoding writes
// them in the same order, so the table's order is the order of the keys in
// the JSON written. Each field's coding decides how its key is read and
// written:
//   - `field(key, &T::m)`: a plain member is required (require<M>, set); a
//     std::optional member is optional (absent or null reads as none, none
//     leaves the key out);
//   - `nullableField(key, &T::m)`: a std::optional member whose none is
//     written as null;
//   - `codedField<Coding>(key, &T::m)`: a coding of the record's own, a type
//     with `static void read(const KeyedDecoder&, std::string_view key, M&)`
//     and `static void write(KeyedEncoder&, std::string_view key, const M&)`,
//     for values with rules of their own (a web address, a date in a form of
//     its own).
// Tables are constant values: keep one beside the record's coder and call
// decodeFields/encodeFields from its decode and encode.
//
// Example:
//   constexpr auto kPromptFields = jsonFields(field("original", &Prompt::original),
//                                             field("interpretation", &Prompt::interpretation));
//   Prompt Prompt::decode(const Decoder& d) { return decodeFields<Prompt>(d, kPromptFields); }
//   void Prompt::encode(Encoder& e) const { encodeFields(e, *this, kPromptFields); }
#pragma once

#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/foundation/decoder.h"
#include "platform/foundation/encoder.h"
#include "platform/foundation/json_coding.h"

namespace zorb::foundation {

// Reads and writes a member by its type: see the file comment.
struct MemberCoding {
  template <class M>
  static void read(const KeyedDecoder& d, std::string_view key, M& out) {
    if constexpr (detail::kIsOptional<M>) {
      out = d.optional<typename M::value_type>(key);
    } else {
      out = d.require<M>(key);
    }
  }
  template <class M>
  static void write(KeyedEncoder& e, std::string_view key, const M& value) {
    if constexpr (detail::kIsOptional<M>) {
      e.setIfPresent(key, value);
    } else {
      e.set(key, value);
    }
  }
};

// An optional member whose absence is written as null.
struct NullableCoding {
  template <class M>
  static void read(const KeyedDecoder& d, std::string_view key, std::optional<M>& out) {
    out = d.optional<M>(key);
  }
  template <class M>
  static void write(KeyedEncoder& e, std::string_view key, const std::optional<M>& value) {
    e.setOrNull(key, value);
  }
};

template <class Record, class Member, class CodingT>
struct JsonField {
  using Coding = CodingT;
  std::string_view key;
  Member Record::*member;
};

template <class Record, class Member>
constexpr JsonField<Record, Member, MemberCoding> field(std::string_view key, Member Record::*member) {
  return {key, member};
}

template <class Record, class Member>
constexpr JsonField<Record, std::optional<Member>, NullableCoding> nullableField(
    std::string_view key, std::optional<Member> Record::*member) {
  return {key, member};
}

template <class Coding, class Record, class Member>
constexpr JsonField<Record, Member, Coding> codedField(std::string_view key, Member Record::*member) {
  return {key, member};
}

// The fields of one record, in the order its keys are read and written.
template <class... Fields>
constexpr std::tuple<Fields...> jsonFields(Fields... fields) {
  return {fields...};
}

// Reads the fields of `table` from the object at `d` into `out`.
template <class Record, class... Fields>
void readFields(const KeyedDecoder& d, Record& out, const std::tuple<Fields...>& table) {
  std::apply([&](const auto&... f) { (..., std::remove_cvref_t<decltype(f)>::Coding::read(d, f.key, out.*f.member)); },
             table);
}

// Writes the fields of `table` from `value` into the object `e` builds.
template <class Record, class... Fields>
void writeFields(KeyedEncoder& e, const Record& value, const std::tuple<Fields...>& table) {
  std::apply(
      [&](const auto&... f) { (..., std::remove_cvref_t<decltype(f)>::Coding::write(e, f.key, value.*f.member)); },
      table);
}

// The record at `decoder`, read field by field (defaults after a failure).
template <class Record, class... Fields>
Record decodeFields(const Decoder& decoder, const std::tuple<Fields...>& table) {
  KeyedDecoder d(decoder);
  Record out{};
  readFields(d, out, table);
  return out;
}

// Writes `value` as an object at `encoder`'s position.
template <class Record, class... Fields>
void encodeFields(Encoder& encoder, const Record& value, const std::tuple<Fields...>& table) {
  KeyedEncoder e(encoder);
  writeFields(e, value, table);
}

}  // namespace zorb::foundation
