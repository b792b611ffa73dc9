#include "platform/foundation/url.h"

#include "platform/foundation/decoder.h"
#include "platform/foundation/encoder.h"
#include "platform/foundation/percent_encoding.h"

namespace zorb::foundation {

Result<Url> Url::parse(std::string_view text) {
  Result<UrlComponents> components = UrlComponents::parse(text);
  if (!components) return components.error();
  return Url(std::string(text), std::move(*components));
}

Result<Url> Url::fromComponents(const UrlComponents& components) {
  Result<std::string> text = components.string();
  if (!text) return text.error();
  return parse(*text);
}

Url Url::fileUrl(const std::filesystem::path& absolutePath) {
  UrlComponents c;
  c.setScheme("file");
  c.setHost("");
  c.setPath(absolutePath.string());
  return *fromComponents(c);
}

std::string Url::path() const {
  std::string p = components_.path();
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::optional<std::string> Url::queryValue(std::string_view name) const {
  const auto items = queryItems();
  if (!items) return std::nullopt;
  for (const UrlQueryItem& item : *items) {
    if (item.name == name) return item.value;
  }
  return std::nullopt;
}

std::string Url::lastPathComponent() const {
  const std::string p = path();
  if (p == "/") return "/";
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string Url::pathExtension() const {
  const std::string last = lastPathComponent();
  const std::size_t dot = last.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) return {};
  return last.substr(dot + 1);
}

Url Url::appendingPathComponent(std::string_view component) const {
  UrlComponents c = components_;
  std::string path = c.percentEncodedPath();
  while (component.starts_with('/')) component.remove_prefix(1);
  if (path.empty() || path.back() != '/') path += '/';
  path += percentEncode(component, UrlCharacterSet::pathAllowed());
  c.setPercentEncodedPath(path);
  Result<Url> url = fromComponents(c);
  return url ? *url : *this;
}

Url Url::decode(const Decoder& decoder) {
  if (!decoder.json().is_string()) {
    decoder.failTypeMismatch("URL (string)");
    return {};
  }
  Result<Url> url = parse(decoder.json().get_ref<const std::string&>());
  if (!url) {
    decoder.fail(CodingErrorKind::kDataCorrupted, "Invalid URL string.");
    return {};
  }
  return *url;
}

void Url::encode(Encoder& encoder) const { encoder.json() = text_; }

}  // namespace zorb::foundation
