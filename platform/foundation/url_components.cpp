#include "platform/foundation/url_components.h"

#include <charconv>

#include "platform/foundation/percent_encoding.h"

namespace zorb::foundation {
namespace {

Error urlError(std::string message) { return Error("url", std::move(message)); }

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool isValidScheme(std::string_view s) {
  if (s.empty() || !isAlpha(s[0])) return false;
  for (char c : s) {
    if (!isAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// What each component may hold as it stands (";" is valid in paths even
// though the path set used for encoding leaves it out).
const UrlCharacterSet& pathValid() {
  static const UrlCharacterSet set = UrlCharacterSet::pathAllowed().adding(";");
  return set;
}
const UrlCharacterSet& regNameValid() {
  static const UrlCharacterSet set = UrlCharacterSet::hostAllowed().removing(":[]");
  return set;
}
const UrlCharacterSet& ipLiteralValid() {
  static const UrlCharacterSet set = UrlCharacterSet::unreserved().adding("!$&'()*+,;=:");
  return set;
}

}  // namespace

Result<UrlComponents> UrlComponents::parse(std::string_view text) {
  UrlComponents c;
  std::string_view rest = text;

  // Scheme: letters, digits, "+-." before the first ":" that comes before any "/?#".
  const std::size_t colon = rest.find(':');
  const std::size_t delimiter = rest.find_first_of("/?#");
  if (colon != std::string_view::npos && (delimiter == std::string_view::npos || colon < delimiter)) {
    const std::string_view scheme = rest.substr(0, colon);
    if (!isValidScheme(scheme)) return urlError("invalid URL scheme in \"" + std::string(text) + "\"");
    c.scheme_ = std::string(scheme);
    rest.remove_prefix(colon + 1);
  }

  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    const std::string_view fragment = rest.substr(hash + 1);
    if (!isValidPercentEncoded(fragment, UrlCharacterSet::fragmentAllowed())) {
      return urlError("invalid URL fragment in \"" + std::string(text) + "\"");
    }
    c.fragment_ = std::string(fragment);
    rest = rest.substr(0, hash);
  }
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    const std::string_view query = rest.substr(question + 1);
    if (!isValidPercentEncoded(query, UrlCharacterSet::queryAllowed())) {
      return urlError("invalid URL query in \"" + std::string(text) + "\"");
    }
    c.query_ = std::string(query);
    rest = rest.substr(0, question);
  }

  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);

    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      std::string_view userinfo = authority.substr(0, at);
      authority.remove_prefix(at + 1);
      const std::size_t sep = userinfo.find(':');
      const std::string_view user = userinfo.substr(0, sep);
      if (!isValidPercentEncoded(user, UrlCharacterSet::userAllowed())) {
        return urlError("invalid URL user in \"" + std::string(text) + "\"");
      }
      c.user_ = std::string(user);
      if (sep != std::string_view::npos) {
        const std::string_view password = userinfo.substr(sep + 1);
        if (!isValidPercentEncoded(password, UrlCharacterSet::passwordAllowed())) {
          return urlError("invalid URL password in \"" + std::string(text) + "\"");
        }
        c.password_ = std::string(password);
      }
    }

    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    if (authority.starts_with('[')) {
      const std::size_t close = authority.find(']');
      if (close == std::string_view::npos) return urlError("unterminated IP literal in \"" + std::string(text) + "\"");
      host = authority.substr(0, close + 1);
      const std::string_view after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after[0] != ':') return urlError("invalid URL host in \"" + std::string(text) + "\"");
        port = after.substr(1);
        hasPort = true;
      }
      if (!isValidPercentEncoded(host.substr(1, host.size() - 2), ipLiteralValid())) {
        return urlError("invalid IP literal in \"" + std::string(text) + "\"");
      }
    } else {
      if (const std::size_t sep = authority.rfind(':'); sep != std::string_view::npos) {
        host = authority.substr(0, sep);
        port = authority.substr(sep + 1);
        hasPort = true;
      }
      if (!isValidPercentEncoded(host, regNameValid())) {
        return urlError("invalid URL host in \"" + std::string(text) + "\"");
      }
    }
    c.host_ = std::string(host);
    if (hasPort && !port.empty()) {
      int value = 0;
      const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
      if (ec != std::errc{} || end != port.data() + port.size() || !isAsciiDigit(port[0]) || value > 65535) {
        return urlError("invalid URL port in \"" + std::string(text) + "\"");
      }
      c.port_ = value;
    }
  }

  if (!isValidPercentEncoded(rest, pathValid())) return urlError("invalid URL path in \"" + std::string(text) + "\"");
  c.path_ = std::string(rest);
  return c;
}

std::optional<std::string> UrlComponents::decoded(const std::optional<std::string>& encoded) {
  if (!encoded) return std::nullopt;
  if (auto plain = removePercentEncoding(*encoded)) return plain;
  return encoded;  // undecodable bytes stay encoded rather than vanish
}

std::string UrlComponents::path() const { return *decoded(path_); }

std::optional<std::vector<UrlQueryItem>> UrlComponents::percentEncodedQueryItems() const {
  if (!query_) return std::nullopt;
  std::vector<UrlQueryItem> items;
  if (query_->empty()) return items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = query_->find('&', start);
    const std::string_view piece = std::string_view(*query_).substr(start, end - start);
    const std::size_t eq = piece.find('=');
    UrlQueryItem item{std::string(piece.substr(0, eq)), std::nullopt};
    if (eq != std::string_view::npos) item.value = std::string(piece.substr(eq + 1));
    items.push_back(std::move(item));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return items;
}

std::optional<std::vector<UrlQueryItem>> UrlComponents::queryItems() const {
  auto items = percentEncodedQueryItems();
  if (!items) return std::nullopt;
  for (UrlQueryItem& item : *items) {
    item.name = *decoded(item.name);
    if (item.value) item.value = decoded(item.value);
  }
  return items;
}

void UrlComponents::setUser(const std::optional<std::string>& user) {
  user_ = user ? std::optional(percentEncode(*user, UrlCharacterSet::userAllowed())) : std::nullopt;
}
void UrlComponents::setPassword(const std::optional<std::string>& password) {
  password_ = password ? std::optional(percentEncode(*password, UrlCharacterSet::passwordAllowed())) : std::nullopt;
}
void UrlComponents::setHost(const std::optional<std::string>& host) {
  host_ = host ? std::optional(percentEncode(*host, UrlCharacterSet::hostAllowed())) : std::nullopt;
}
void UrlComponents::setPath(std::string_view path) { path_ = percentEncode(path, UrlCharacterSet::pathAllowed()); }
void UrlComponents::setQuery(const std::optional<std::string>& query) {
  query_ = query ? std::optional(percentEncode(*query, UrlCharacterSet::queryAllowed())) : std::nullopt;
}
void UrlComponents::setFragment(const std::optional<std::string>& fragment) {
  fragment_ = fragment ? std::optional(percentEncode(*fragment, UrlCharacterSet::fragmentAllowed())) : std::nullopt;
}

void UrlComponents::setQueryItems(const std::optional<std::vector<UrlQueryItem>>& items) {
  if (!items) {
    query_.reset();
    return;
  }
  static const UrlCharacterSet nameSet = UrlCharacterSet::queryAllowed().removing("&=");
  static const UrlCharacterSet valueSet = UrlCharacterSet::queryAllowed().removing("&");
  std::string query;
  for (std::size_t i = 0; i < items->size(); ++i) {
    if (i > 0) query += '&';
    query += percentEncode((*items)[i].name, nameSet);
    if ((*items)[i].value) {
      query += '=';
      query += percentEncode(*(*items)[i].value, valueSet);
    }
  }
  query_ = std::move(query);
}

Result<std::string> UrlComponents::string() const {
  std::string out;
  if (scheme_) {
    if (!isValidScheme(*scheme_)) return urlError("invalid URL scheme \"" + *scheme_ + "\"");
    out += *scheme_;
    out += ':';
  }
  const bool hasAuthority = host_ || user_ || password_ || port_;
  if (hasAuthority) {
    if (!path_.empty() && path_[0] != '/') return urlError("a path after a host must begin with \"/\"");
    out += "//";
    if (user_ || password_) {
      out += user_.value_or("");
      if (password_) out += ':' + *password_;
      out += '@';
    }
    out += host_.value_or("");
    if (port_) out += ':' + std::to_string(*port_);
  } else if (path_.starts_with("//")) {
    return urlError("a path without a host cannot begin with \"//\"");
  }
  out += path_;
  if (query_) out += '?' + *query_;
  if (fragment_) out += '#' + *fragment_;
  return out;
}

}  // namespace zorb::foundation
