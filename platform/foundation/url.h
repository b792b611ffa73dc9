// Url: a parsed, valid URL (absolute like "https://zorb.app/chat/abc?m=x"
// or relative like "widget/voice-mode"), with the readers links need.
//
// Parsing is strict (see UrlComponents): text that is not a URL is an error
// value. absoluteString() is the text as given. path() is decoded and drops a
// trailing "/" (the root path "/" stays); components().path() keeps it.
// Reads and writes in JSON as its string; a string that is not a URL is a
// data-corrupted error. An immutable value; copy freely across threads.
//
// Example:
//   Result<Url> link = Url::parse("orda-zorb://lumora/post/123?source=push");
//   link->host();                  // "lumora"
//   link->path();                  // "/post/123"
//   link->queryValue("source");    // "push"
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/json_fwd.h"
#include "platform/foundation/url_components.h"
#include "platform/runtime/result.h"

namespace zorb::foundation {

class Url {
 public:
  // The empty relative URL "".
  Url() = default;

  static Result<Url> parse(std::string_view text);
  // The URL of the components; an error when they cannot form one.
  static Result<Url> fromComponents(const UrlComponents& components);
  // "file://" URL of an absolute path, each segment percent-encoded.
  static Url fileUrl(const std::filesystem::path& absolutePath);

  const std::string& absoluteString() const { return text_; }
  const UrlComponents& components() const { return components_; }

  const std::optional<std::string>& scheme() const { return components_.scheme(); }
  std::optional<std::string> host() const { return components_.host(); }
  std::optional<int> port() const { return components_.port(); }
  std::string path() const;
  std::optional<std::string> query() const { return components_.query(); }
  std::optional<std::string> fragment() const { return components_.fragment(); }
  std::optional<std::vector<UrlQueryItem>> queryItems() const { return components_.queryItems(); }
  // The value of the first query item with this name; no value when there is
  // no such item or it has no value.
  std::optional<std::string> queryValue(std::string_view name) const;

  bool isFileUrl() const { return scheme() == "file"; }
  // Last segment of path() ("" for the root); its extension after the last "." .
  std::string lastPathComponent() const;
  std::string pathExtension() const;
  // The URL with the encoded component added to its path after one "/": a
  // component that begins with "/" ("/logos/a.png") is not given a second.
  Url appendingPathComponent(std::string_view component) const;

  friend bool operator==(const Url& a, const Url& b) { return a.text_ == b.text_; }

  static Url decode(const Decoder& decoder);
  void encode(Encoder& encoder) const;

 private:
  Url(std::string text, UrlComponents components) : text_(std::move(text)), components_(std::move(components)) {}

  std::string text_;
  UrlComponents components_;
};

}  // namespace zorb::foundation
