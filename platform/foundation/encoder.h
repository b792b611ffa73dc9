// Encoder, KeyedEncoder, UnkeyedEncoder: writing a record into a JSON tree
// field by field, keys in the order the record writes them.
//
// An Encoder is one position to fill. A KeyedEncoder builds an object, an
// UnkeyedEncoder an array; each holds its container and puts it into its
// position when it goes out of scope, so nested containers may be filled in
// any order. They cannot be copied or moved: keep them as locals.
//
// Optional fields choose how absence is written: setIfPresent leaves the key
// out, setOrNull writes null. A value JSON cannot hold (NaN, infinity, text
// that is not UTF-8) fails the run with invalid-value; JsonEncoder returns it.
//
// Types written: those listed in decoder.h, through `void encode(Encoder&)
// const` on records, RawEnum tables and JsonCoding specialisations.
// Single-threaded.
//
// Example:
//   void encode(Encoder& encoder) const {
//     KeyedEncoder e(encoder);
//     e.set("id", id);
//     e.setOrNull("superTitle", superTitle);   // null when absent
//     e.setIfPresent("description", description);  // key left out when absent
//   }
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/coding_error.h"
#include "platform/foundation/coding_options.h"
#include "platform/foundation/decoder.h"
#include "platform/foundation/json_document.h"

namespace zorb::foundation {

class Encoder;

namespace detail {

struct EncodingState {
  const EncodingOptions* options = nullptr;
  std::optional<CodingError> error;
  // When set, decimals are written as a marker followed by their text: a
  // string the text writer turns back into the exact number. The marker,
  // made on first use, holds a random part, so no string of the record can
  // pass for one.
  bool markDecimals = false;
  std::string decimalMarker;
};

template <class T>
void encodeValue(Encoder& encoder, const T& value);

}  // namespace detail

class Encoder {
 public:
  Encoder(Json& slot, detail::EncodingState& state, detail::PathRef path = nullptr)
      : slot_(&slot), state_(&state), path_(std::move(path)) {}

  Json& json() { return *slot_; }
  const EncodingOptions& options() const { return *state_->options; }
  const detail::PathRef& path() const { return path_; }
  detail::EncodingState& state() const { return *state_; }
  std::string codingPath() const { return detail::describePath(path_); }

  bool failed() const { return state_->error.has_value(); }
  // Records a failure at this position; the first failure of a run is kept.
  void fail(CodingErrorKind kind, std::string description) const;

  // Writes `value` at this position.
  template <class T>
  void encode(const T& value) {
    detail::encodeValue(*this, value);
  }
  void encodeNull() { *slot_ = nullptr; }

 private:
  Json* slot_;
  detail::EncodingState* state_;
  detail::PathRef path_;
};

class UnkeyedEncoder;

class KeyedEncoder {
 public:
  // Builds an object at `encoder`'s position.
  explicit KeyedEncoder(Encoder& encoder);
  // Builds an object under `key` of `parent`.
  KeyedEncoder(KeyedEncoder& parent, std::string_view key);
  // Builds an object as the next element of `parent`.
  explicit KeyedEncoder(UnkeyedEncoder& parent);
  ~KeyedEncoder();
  KeyedEncoder(const KeyedEncoder&) = delete;
  KeyedEncoder& operator=(const KeyedEncoder&) = delete;

  template <class T>
  void set(std::string_view key, const T& value) {
    if (failed()) return;
    Json out;
    Encoder child(out, *state_, childPath(key));
    detail::encodeValue(child, value);
    slot(reserve(key)) = std::move(out);
  }
  template <class T>
  void setIfPresent(std::string_view key, const std::optional<T>& value) {
    if (value) set(key, *value);
  }
  template <class T>
  void setOrNull(std::string_view key, const std::optional<T>& value) {
    if (value) {
      set(key, *value);
    } else {
      setNull(key);
    }
  }
  void setNull(std::string_view key) { slot(reserve(key)) = nullptr; }

  bool failed() const { return state_->error.has_value(); }
  void fail(std::string_view key, CodingErrorKind kind, std::string description) const;

 private:
  friend class UnkeyedEncoder;
  detail::PathRef childPath(std::string_view key) const;
  std::size_t reserve(std::string_view key);  // index of the member for `key`
  Json& slot(std::size_t index);

  Json object_ = Json::object();
  detail::EncodingState* state_;
  detail::PathRef path_;
  Json* target_ = nullptr;             // an Encoder's position
  KeyedEncoder* keyedParent_ = nullptr;
  UnkeyedEncoder* unkeyedParent_ = nullptr;
  std::size_t parentIndex_ = 0;
};

class UnkeyedEncoder {
 public:
  explicit UnkeyedEncoder(Encoder& encoder);
  UnkeyedEncoder(KeyedEncoder& parent, std::string_view key);
  explicit UnkeyedEncoder(UnkeyedEncoder& parent);
  ~UnkeyedEncoder();
  UnkeyedEncoder(const UnkeyedEncoder&) = delete;
  UnkeyedEncoder& operator=(const UnkeyedEncoder&) = delete;

  template <class T>
  void append(const T& value) {
    if (failed()) return;
    Json out;
    Encoder child(out, *state_, detail::childPath(path_, array_.size()));
    detail::encodeValue(child, value);
    array_.push_back(std::move(out));
  }
  void appendNull() { array_.push_back(nullptr); }
  std::size_t count() const { return array_.size(); }

  bool failed() const { return state_->error.has_value(); }

 private:
  friend class KeyedEncoder;
  std::size_t reserve();
  Json& slot(std::size_t index) { return array_[index]; }

  Json array_ = Json::array();
  detail::EncodingState* state_;
  detail::PathRef path_;
  Json* target_ = nullptr;
  KeyedEncoder* keyedParent_ = nullptr;
  UnkeyedEncoder* unkeyedParent_ = nullptr;
  std::size_t parentIndex_ = 0;
};

}  // namespace zorb::foundation
