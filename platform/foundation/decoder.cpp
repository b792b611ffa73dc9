/*
 * Walks a JSON tree through light positions, each pairing a value with its path and a pointer to
 * one shared run state. Keyed and unkeyed readers check the container type once, then hand out
 * child positions that share that state. The first failure is stored there, and readers built
 * afterwards stay empty, so later reads find nothing to visit. Paths are parent-linked nodes,
 * turned into text only for error messages and for looking up number spellings.
 */
#include "platform/foundation/decoder.h"

#include <algorithm>

#include "platform/foundation/key_case.h"

namespace zorb::foundation {
namespace detail {

// Children share their parent's node, so a step costs one allocation however deep the tree is. An
// empty jsonKey means the JSON spelling equals key.
PathRef childPath(const PathRef& parent, std::string_view key, std::string_view jsonKey) {
  auto node = std::make_shared<PathNode>();
  node->parent = parent;
  node->key = std::string(key);
  if (jsonKey != key) node->jsonKey = std::string(jsonKey);
  return node;
}

PathRef childPath(const PathRef& parent, std::size_t index) {
  auto node = std::make_shared<PathNode>();
  node->parent = parent;
  node->index = static_cast<std::int64_t>(index);
  return node;
}

namespace {
// The links run from leaf to root, hence the reversal. The raw pointers are valid only while the
// given path keeps its nodes alive.
std::vector<const PathNode*> nodesOf(const PathRef& path) {
  std::vector<const PathNode*> nodes;
  for (const PathNode* n = path.get(); n; n = n->parent.get()) nodes.push_back(n);
  std::reverse(nodes.begin(), nodes.end());
  return nodes;
}
}  // namespace

std::string describePath(const PathRef& path) {
  std::string out;
  for (const PathNode* n : nodesOf(path)) {
    if (n->index >= 0) {
      out += '[';
      out += std::to_string(n->index);
      out += ']';
    } else {
      // The dot goes only between parts: "messages", index 2 and "sender" join as
      // "messages[2].sender", with no dot in front of the first key.
      if (!out.empty()) out += '.';
      out += n->key;
    }
  }
  return out;
}

std::string jsonPointerOf(const PathRef& path) {
  std::string out;
  for (const PathNode* n : nodesOf(path)) {
    if (n->index >= 0) {
      appendJsonPointerToken(out, std::to_string(n->index));
    } else {
      // The lookup must use the key as the JSON spells it, so the converted name serves only when
      // both are the same.
      appendJsonPointerToken(out, n->jsonKey.empty() ? n->key : n->jsonKey);
    }
  }
  return out;
}

std::string_view describeJsonType(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

}  // namespace detail

void Decoder::fail(CodingErrorKind kind, std::string description) const {
  // Later failures are often consequences of the first, so they must not replace it. Returning
  // here also skips building the path text.
  if (state_->error) return;
  state_->error = CodingError{kind, codingPath(), std::move(description)};
}

void Decoder::failTypeMismatch(std::string_view expected) const {
  // Null gets its own kind, so callers can tell a missing value from one of the wrong type.
  if (isNull()) {
    fail(CodingErrorKind::kValueNotFound,
         "Expected " + std::string(expected) + " value but found null instead.");
    return;
  }
  fail(CodingErrorKind::kTypeMismatch, "Expected to decode " + std::string(expected) + " but found " +
                                           std::string(detail::describeJsonType(*value_)) + " instead.");
}

KeyedDecoder Decoder::keyed() const { return KeyedDecoder(*this); }
UnkeyedDecoder Decoder::unkeyed() const { return UnkeyedDecoder(*this); }

std::optional<std::string> Decoder::numberText() const {
  if (!value_->is_number()) return std::nullopt;
  // A parsed float no longer knows its spelling, for example "1.50", so the text is fetched from
  // the document by JSON pointer. Integers, and floats without a recorded text, are written out
  // from the parsed value.
  if (value_->is_number_float() && state_->document) {
    if (auto text = state_->document->numberLexeme(detail::jsonPointerOf(path_))) return std::string(*text);
  }
  return value_->dump();
}

// On each early return object_ stays null, which makes find and keys act as if the record had no
// members.
KeyedDecoder::KeyedDecoder(const Decoder& decoder) : decoder_(decoder) {
  if (decoder.failed()) return;
  const Json& json = decoder.json();
  if (!json.is_object()) {
    decoder.failTypeMismatch("a keyed record (object)");
    return;
  }
  object_ = &json;
  if (decoder.options().keys == KeyDecodingStrategy::kConvertFromSnakeCase) {
    converted_.reserve(json.size());
    for (const auto& [k, v] : json.get_ref<const Json::object_t&>()) {
      // Names are converted once here rather than on each lookup. The entry refers to the key and
      // value inside the tree, so the tree must outlive this reader.
      converted_.emplace_back(keyFromSnakeCase(k), Entry{k, &v});
    }
  }
}

std::optional<KeyedDecoder::Entry> KeyedDecoder::find(std::string_view key) const {
  if (!object_) return std::nullopt;
  if (decoder_.options().keys == KeyDecodingStrategy::kConvertFromSnakeCase) {
    // The search is linear and the first match wins, which decides the case where two JSON keys
    // convert to the same name.
    for (const auto& [name, entry] : converted_) {
      if (name == key) return entry;
    }
    return std::nullopt;
  }
  for (const auto& [k, v] : object_->get_ref<const Json::object_t&>()) {
    if (k == key) return Entry{k, &v};
  }
  return std::nullopt;
}

bool KeyedDecoder::isAbsentOrNull(std::string_view key) const {
  const std::optional<Entry> entry = find(key);
  return !entry || entry->value->is_null();
}

std::vector<std::string> KeyedDecoder::keys() const {
  std::vector<std::string> out;
  if (!object_) return out;
  if (decoder_.options().keys == KeyDecodingStrategy::kConvertFromSnakeCase) {
    for (const auto& [name, entry] : converted_) out.push_back(name);
  } else {
    for (const auto& [k, v] : object_->get_ref<const Json::object_t&>()) out.push_back(k);
  }
  return out;
}

Decoder KeyedDecoder::child(std::string_view key, const Entry& entry) const {
  // The path gets both spellings: the record's name for messages, the JSON's for pointers.
  return Decoder(*entry.value, decoder_.state(), detail::childPath(decoder_.path(), key, entry.jsonKey));
}

std::optional<Decoder> KeyedDecoder::at(std::string_view key) const {
  const std::optional<Entry> entry = find(key);
  if (!entry) return std::nullopt;
  return child(key, *entry);
}

void KeyedDecoder::failKeyNotFound(std::string_view key) const {
  fail(key, CodingErrorKind::kKeyNotFound, "No value associated with key \"" + std::string(key) + "\".");
}

void KeyedDecoder::fail(std::string_view key, CodingErrorKind kind, std::string description) const {
  // The key may be absent, so there is no real value to stand on; a null one serves, as fail needs
  // only the path and state.
  static const Json kNull;
  Decoder(kNull, decoder_.state(), detail::childPath(decoder_.path(), key, key)).fail(kind, std::move(description));
}

KeyedDecoder KeyedDecoder::nested(std::string_view key) const {
  // Static because the returned reader keeps a pointer to this value after the call ends.
  static const Json kEmpty = Json::object();
  if (failed()) return KeyedDecoder(decoder_);
  const std::optional<Entry> entry = find(key);
  if (!entry) {
    failKeyNotFound(key);
    // The failure just recorded makes the constructor return early, so the caller gets an empty
    // reader and no second error.
    return KeyedDecoder(Decoder(kEmpty, decoder_.state(), decoder_.path()));
  }
  return KeyedDecoder(child(key, *entry));
}

UnkeyedDecoder KeyedDecoder::nestedArray(std::string_view key) const {
  static const Json kEmpty = Json::array();
  if (failed()) return UnkeyedDecoder(Decoder(kEmpty, decoder_.state(), decoder_.path()));
  const std::optional<Entry> entry = find(key);
  if (!entry) {
    failKeyNotFound(key);
    return UnkeyedDecoder(Decoder(kEmpty, decoder_.state(), decoder_.path()));
  }
  return UnkeyedDecoder(child(key, *entry));
}

UnkeyedDecoder::UnkeyedDecoder(const Decoder& decoder) : decoder_(decoder) {
  if (decoder.failed()) return;
  if (!decoder.json().is_array()) {
    decoder.failTypeMismatch("an unkeyed list (array)");
    return;
  }
  array_ = &decoder.json();
}

Decoder UnkeyedDecoder::next() {
  static const Json kNull;
  if (isAtEnd()) {
    // The error names the index one past the last element, such as "tags[3]" for three tags. The
    // index does not advance, and the caller gets a position on a static null.
    Decoder(kNull, decoder_.state(), detail::childPath(decoder_.path(), index_))
        .fail(CodingErrorKind::kValueNotFound, "Unkeyed container is at end.");
    return Decoder(kNull, decoder_.state(), decoder_.path());
  }
  const std::size_t i = index_++;
  return Decoder((*array_)[i], decoder_.state(), detail::childPath(decoder_.path(), i));
}

bool UnkeyedDecoder::nextIsNull() {
  // isAtEnd also covers a null array_, whose count is 0, so the element access is reached only
  // with a real array. A non-null element is left for next to read.
  if (isAtEnd() || !(*array_)[index_].is_null()) return false;
  ++index_;
  return true;
}

}  // namespace zorb::foundation
