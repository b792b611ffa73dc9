// UrlComponents: a URL split into its RFC 3986 parts, for reading links and
// for building them piece by piece.
//
// parse() is strict: a character a URL may not hold (a space, a non-ASCII
// byte, a "%" not followed by two hex digits, a bad port) makes the whole
// text an error, never a crash or a guess. Components are kept
// percent-encoded; the plain accessors decode them, the setters encode
// plain text with the component's character set (see percent_encoding.h).
// Query items split the query at "&" and each item at its first "="; an item
// without "=" has no value, and "+" stays "+".
//
// A plain value; copy freely across threads.
//
// Example:
//   UrlComponents c;
//   c.setScheme("com.zorbapp.share");
//   c.setHost("content");
//   c.setQueryItems({{"text", "a&b"}, {"unhandled", "null"}});
//   c.string();   // "com.zorbapp.share://content?text=a%26b&unhandled=null"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/result.h"

namespace zorb::foundation {

struct UrlQueryItem {
  std::string name;
  std::optional<std::string> value;
  friend bool operator==(const UrlQueryItem&, const UrlQueryItem&) = default;
};

class UrlComponents {
 public:
  UrlComponents() = default;

  // Errors have the domain "url".
  static Result<UrlComponents> parse(std::string_view text);

  const std::optional<std::string>& scheme() const { return scheme_; }
  std::optional<std::string> user() const { return decoded(user_); }
  std::optional<std::string> password() const { return decoded(password_); }
  std::optional<std::string> host() const { return decoded(host_); }
  std::optional<int> port() const { return port_; }
  std::string path() const;
  std::optional<std::string> query() const { return decoded(query_); }
  std::optional<std::string> fragment() const { return decoded(fragment_); }
  // No value when the URL has no query; names and values decoded.
  std::optional<std::vector<UrlQueryItem>> queryItems() const;

  const std::optional<std::string>& percentEncodedHost() const { return host_; }
  const std::string& percentEncodedPath() const { return path_; }
  const std::optional<std::string>& percentEncodedQuery() const { return query_; }
  const std::optional<std::string>& percentEncodedFragment() const { return fragment_; }
  std::optional<std::vector<UrlQueryItem>> percentEncodedQueryItems() const;

  void setScheme(std::optional<std::string> scheme) { scheme_ = std::move(scheme); }
  void setUser(const std::optional<std::string>& user);
  void setPassword(const std::optional<std::string>& password);
  void setHost(const std::optional<std::string>& host);
  void setPort(std::optional<int> port) { port_ = port; }
  void setPath(std::string_view path);
  // Takes text already encoded (its "%XX" stay as they are).
  void setPercentEncodedPath(std::string path) { path_ = std::move(path); }
  void setQuery(const std::optional<std::string>& query);
  void setFragment(const std::optional<std::string>& fragment);
  // Encodes names and values for the query; "&" (and "=" in names) too, so
  // they cannot split an item. No value removes the query.
  void setQueryItems(const std::optional<std::vector<UrlQueryItem>>& items);

  // The URL text; an error when the parts cannot form a URL (an invalid
  // scheme, a path not starting with "/" after a host, a path starting with
  // "//" without a host).
  Result<std::string> string() const;

 private:
  static std::optional<std::string> decoded(const std::optional<std::string>& encoded);

  std::optional<std::string> scheme_;
  std::optional<std::string> user_;
  std::optional<std::string> password_;
  std::optional<std::string> host_;
  std::optional<int> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

}  // namespace zorb::foundation
