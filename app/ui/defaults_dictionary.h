// DefaultsDictionary<Value>: a string-keyed dictionary of JSON-codable values
// kept as one JSON document (a data value) under one key of the app's
// key-value store. Nothing is cached: every read decodes the stored document
// again, and every change is a full read-modify-write of it.
//
// A stored document that cannot be decoded reads as empty and is replaced by
// the next change; an encoding failure leaves the stored document as it was
// and prints one line to standard output.
//
// Not locked: use one instance from one thread at a time. The store must
// outlive the dictionary.
//
//   DefaultsDictionary<std::string> map("imageURLToVideoGenConversationID", defaults);
//   map.setValue("conv-1", "https://host/a.png");
//   std::optional<std::string> id = map.value("https://host/a.png");
#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"
#include "platform/foundation/user_defaults.h"

namespace zorb::appui {

template <class Value>
class DefaultsDictionary {
 public:
  using Map = std::map<std::string, Value>;

  DefaultsDictionary(std::string storageKey, foundation::UserDefaults& defaults)
      : storageKey_(std::move(storageKey)), defaults_(defaults) {}

  const std::string& storageKey() const { return storageKey_; }

  // The stored dictionary; empty when nothing is stored or it cannot be read.
  Map dictionary() const {
    auto data = defaults_.data(storageKey_);
    if (!data) return {};
    const std::string text(data->begin(), data->end());
    auto decoded = decoder_.template decode<Map>(text);
    if (!decoded) return {};
    return std::move(*decoded);
  }

  // Replaces the stored dictionary.
  void save(const Map& dictionary) {
    auto encoded = encoder_.encode(dictionary);
    if (!encoded) {
      std::fprintf(stderr, "Could not set data %s: %s\n", describe(dictionary).c_str(),
                  encoded.error().describe().c_str());
      return;
    }
    defaults_.set(storageKey_, foundation::Data(encoded->begin(), encoded->end()));
  }

  void setValue(Value value, const std::string& key) {
    Map map = dictionary();
    map.insert_or_assign(key, std::move(value));
    save(map);
  }

  std::optional<Value> value(const std::string& key) const {
    Map map = dictionary();
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return std::move(it->second);
  }

  void removeValue(const std::string& key) {
    Map map = dictionary();
    map.erase(key);
    save(map);
  }

  // Stores an empty dictionary; the key stays present.
  void removeAll() { save({}); }

  Map allValues() const { return dictionary(); }

  std::vector<std::string> allKeys() const {
    std::vector<std::string> keys;
    for (const auto& entry : dictionary()) keys.push_back(entry.first);
    return keys;
  }

  // Subscript-style write: an empty value removes the entry.
  void set(const std::string& key, std::optional<Value> value) {
    if (value) {
      setValue(std::move(*value), key);
    } else {
      removeValue(key);
    }
  }

 private:
  static std::string describe(const Map& map) {
    std::string out = "[";
    for (const auto& entry : map) {
      if (out.size() > 1) out += ", ";
      out += "\"" + entry.first + "\": ...";
    }
    return out + "]";
  }

  std::string storageKey_;
  foundation::UserDefaults& defaults_;
  foundation::JsonEncoder encoder_;
  foundation::JsonDecoder decoder_;
};

}  // namespace zorb::appui
