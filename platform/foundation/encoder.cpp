#include "platform/foundation/encoder.h"

#include "platform/foundation/key_case.h"

namespace zorb::foundation {

void Encoder::fail(CodingErrorKind kind, std::string description) const {
  if (state_->error) return;
  state_->error = CodingError{kind, codingPath(), std::move(description)};
}

KeyedEncoder::KeyedEncoder(Encoder& encoder)
    : state_(&encoder.state()), path_(encoder.path()), target_(&encoder.json()) {}

KeyedEncoder::KeyedEncoder(KeyedEncoder& parent, std::string_view key)
    : state_(parent.state_), path_(parent.childPath(key)), keyedParent_(&parent),
      parentIndex_(parent.reserve(key)) {}

KeyedEncoder::KeyedEncoder(UnkeyedEncoder& parent)
    : state_(parent.state_), path_(detail::childPath(parent.path_, parent.count())),
      unkeyedParent_(&parent), parentIndex_(parent.reserve()) {}

KeyedEncoder::~KeyedEncoder() {
  if (target_) {
    *target_ = std::move(object_);
  } else if (keyedParent_) {
    keyedParent_->slot(parentIndex_) = std::move(object_);
  } else if (unkeyedParent_) {
    unkeyedParent_->slot(parentIndex_) = std::move(object_);
  }
}

detail::PathRef KeyedEncoder::childPath(std::string_view key) const {
  return detail::childPath(path_, key, key);
}

std::size_t KeyedEncoder::reserve(std::string_view key) {
  std::string written = state_->options->keys == KeyEncodingStrategy::kConvertToSnakeCase
                            ? keyToSnakeCase(key)
                            : std::string(key);
  auto& members = object_.get_ref<Json::object_t&>();
  for (std::size_t i = 0; i < members.size(); ++i) {
    if ((members.begin() + static_cast<std::ptrdiff_t>(i))->first == written) return i;
  }
  members.emplace(std::move(written), nullptr);
  return members.size() - 1;
}

Json& KeyedEncoder::slot(std::size_t index) {
  auto& members = object_.get_ref<Json::object_t&>();
  return (members.begin() + static_cast<std::ptrdiff_t>(index))->second;
}

void KeyedEncoder::fail(std::string_view key, CodingErrorKind kind, std::string description) const {
  if (state_->error) return;
  state_->error = CodingError{kind, detail::describePath(childPath(key)), std::move(description)};
}

UnkeyedEncoder::UnkeyedEncoder(Encoder& encoder)
    : state_(&encoder.state()), path_(encoder.path()), target_(&encoder.json()) {}

UnkeyedEncoder::UnkeyedEncoder(KeyedEncoder& parent, std::string_view key)
    : state_(parent.state_), path_(parent.childPath(key)), keyedParent_(&parent),
      parentIndex_(parent.reserve(key)) {}

UnkeyedEncoder::UnkeyedEncoder(UnkeyedEncoder& parent)
    : state_(parent.state_), path_(detail::childPath(parent.path_, parent.count())),
      unkeyedParent_(&parent), parentIndex_(parent.reserve()) {}

UnkeyedEncoder::~UnkeyedEncoder() {
  if (target_) {
    *target_ = std::move(array_);
  } else if (keyedParent_) {
    keyedParent_->slot(parentIndex_) = std::move(array_);
  } else if (unkeyedParent_) {
    unkeyedParent_->slot(parentIndex_) = std::move(array_);
  }
}

std::size_t UnkeyedEncoder::reserve() {
  array_.push_back(nullptr);
  return array_.size() - 1;
}

}  // namespace zorb::foundation
