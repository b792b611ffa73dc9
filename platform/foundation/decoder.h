// Decoder, KeyedDecoder, UnkeyedDecoder: reading a record out of a JSON tree
// field by field, the way a model's decode function is written.
//
// A Decoder is one position in the tree (a value with its coding path). A
// KeyedDecoder reads the members of an object, an UnkeyedDecoder the
// elements of an array. The first failure of a decoding run is recorded and
// fails the whole run (JsonDecoder returns it as the Result's error); after
// it every read is skipped and returns a default value, so decode functions
// read straight through without checking each field.
//
// Rules: a required key that is absent is key-not-found; null where a value
// is required is value-not-found; a wrong JSON type is type-mismatch; a
// well-typed but invalid value (unknown enumeration raw value, bad date,
// number out of range) is data-corrupted. optional() treats absent and null
// alike. Unknown keys are ignored. Integers are accepted where doubles are
// expected; a double is accepted as an integer only when it is integral and
// in range.
//
// Types read: bool, integers, float, double, std::string, Date, Decimal,
// Data (base64 text; std::vector<std::uint8_t> means Data), Json (any value
// as is), std::optional, std::vector, std::map<std::string, T>, enumerations
// with a RawEnum table, records with `static T decode(const Decoder&)`, and
// any type with a JsonCoding specialisation (see json_coding.h).
//
// Decoders are views into a tree owned by the caller of JsonDecoder and are
// valid only during that call. Single-threaded.
//
// Example:
//   static Model decode(const Decoder& decoder) {
//     KeyedDecoder d(decoder);
//     Model m;
//     m.id = d.require<std::string>("id");
//     m.title = d.optional<std::string>("title");
//     m.tags = d.valueOr<std::vector<std::string>>("tags", {});
//     return m;
//   }
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/coding_error.h"
#include "platform/foundation/coding_options.h"
#include "platform/foundation/json_document.h"

namespace zorb::foundation {

class Decoder;
class KeyedDecoder;
class UnkeyedDecoder;

namespace detail {

// One step of a coding path: a key of an object or an index of an array.
struct PathNode {
  std::shared_ptr<const PathNode> parent;
  std::string key;            // the record's name of the key
  std::string jsonKey;        // the key as spelled in the JSON (differs under key conversion)
  std::int64_t index = -1;    // >= 0 for array elements
};
using PathRef = std::shared_ptr<const PathNode>;

PathRef childPath(const PathRef& parent, std::string_view key, std::string_view jsonKey);
PathRef childPath(const PathRef& parent, std::size_t index);
// "messages[2].sender"
std::string describePath(const PathRef& path);
// "/messages/2/sender", with the JSON's own key spelling.
std::string jsonPointerOf(const PathRef& path);

struct DecodingState {
  const DecodingOptions* options = nullptr;
  const JsonDocument* document = nullptr;  // for number texts; may be null
  std::optional<CodingError> error;
};

template <class T>
T decodeValue(const Decoder& decoder);

// "a string", "a number", ... for messages.
std::string_view describeJsonType(const Json& value);

}  // namespace detail

class Decoder {
 public:
  Decoder(const Json& value, detail::DecodingState& state, detail::PathRef path = nullptr)
      : value_(&value), state_(&state), path_(std::move(path)) {}

  const Json& json() const { return *value_; }
  bool isNull() const { return value_->is_null(); }
  const DecodingOptions& options() const { return *state_->options; }
  std::string codingPath() const { return detail::describePath(path_); }
  const detail::PathRef& path() const { return path_; }

  // True once any read of this decoding run has failed.
  bool failed() const { return state_->error.has_value(); }
  // Records a failure at this position. Only the first failure of a run is kept.
  void fail(CodingErrorKind kind, std::string description) const;
  // Type-mismatch naming the expected type and the JSON type found.
  void failTypeMismatch(std::string_view expected) const;

  KeyedDecoder keyed() const;
  UnkeyedDecoder unkeyed() const;

  // This value as a T. Returns T{} after a failure.
  template <class T>
  T decode() const {
    return detail::decodeValue<T>(*this);
  }

  // The number exactly as written in the JSON text, when this is a number.
  std::optional<std::string> numberText() const;

  detail::DecodingState& state() const { return *state_; }

 private:
  const Json* value_;
  detail::DecodingState* state_;
  detail::PathRef path_;
};

class KeyedDecoder {
 public:
  // Reads the object at `decoder`; null gives value-not-found, another type
  // type-mismatch (and the reads that follow return defaults).
  explicit KeyedDecoder(const Decoder& decoder);

  const Decoder& decoder() const { return decoder_; }
  bool failed() const { return decoder_.failed(); }

  // Whether the key is present (null counts as present).
  bool contains(std::string_view key) const { return find(key).has_value(); }
  // Whether the key is absent or null.
  bool isAbsentOrNull(std::string_view key) const;
  // The keys present, by the record's names (after key conversion), in JSON order.
  std::vector<std::string> keys() const;

  // The position of a key, or no value when the key is absent.
  std::optional<Decoder> at(std::string_view key) const;

  // Absent: key-not-found. Null (unless T is optional or Json): value-not-found.
  template <class T>
  T require(std::string_view key) const {
    if (failed()) return T{};
    const std::optional<Entry> entry = find(key);
    if (!entry) {
      failKeyNotFound(key);
      return T{};
    }
    return detail::decodeValue<T>(child(key, *entry));
  }

  // Absent or null: no value. Present with another type: the run fails.
  template <class T>
  std::optional<T> optional(std::string_view key) const {
    if (failed()) return std::nullopt;
    const std::optional<Entry> entry = find(key);
    if (!entry || entry->value->is_null()) return std::nullopt;
    return detail::decodeValue<T>(child(key, *entry));
  }

  // Absent or null: `fallback`. Present with another type: the run fails.
  template <class T>
  T valueOr(std::string_view key, T fallback) const {
    std::optional<T> v = optional<T>(key);
    return v ? std::move(*v) : std::move(fallback);
  }

  // The object or array under a key; absent is key-not-found.
  KeyedDecoder nested(std::string_view key) const;
  UnkeyedDecoder nestedArray(std::string_view key) const;

  // Records a failure at `key` inside this record.
  void fail(std::string_view key, CodingErrorKind kind, std::string description) const;

 private:
  struct Entry {
    std::string_view jsonKey;
    const Json* value;
  };
  std::optional<Entry> find(std::string_view key) const;
  Decoder child(std::string_view key, const Entry& entry) const;
  void failKeyNotFound(std::string_view key) const;

  Decoder decoder_;
  const Json* object_ = nullptr;
  // Under a key conversion: each member's converted name with the member.
  std::vector<std::pair<std::string, Entry>> converted_;
};

class UnkeyedDecoder {
 public:
  // Reads the array at `decoder`; null gives value-not-found, another type
  // type-mismatch.
  explicit UnkeyedDecoder(const Decoder& decoder);

  const Decoder& decoder() const { return decoder_; }
  bool failed() const { return decoder_.failed(); }

  std::size_t count() const { return array_ ? array_->size() : 0; }
  std::size_t currentIndex() const { return index_; }
  bool isAtEnd() const { return index_ >= count(); }

  // The position of the next element, advancing past it. Past the end:
  // value-not-found and a null position.
  Decoder next();

  // The next element as a T; null is value-not-found unless T is optional.
  template <class T>
  T next() {
    if (failed()) return T{};
    return detail::decodeValue<T>(next());
  }
  // Consumes the next element when it is null and says so.
  bool nextIsNull();

  // Every remaining element as a T.
  template <class T>
  std::vector<T> rest() {
    std::vector<T> out;
    out.reserve(count() - std::min(index_, count()));
    while (!isAtEnd() && !failed()) out.push_back(next<T>());
    return out;
  }

 private:
  Decoder decoder_;
  const Json* array_ = nullptr;
  std::size_t index_ = 0;
};

}  // namespace zorb::foundation
