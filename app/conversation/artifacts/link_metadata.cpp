#include "app/conversation/artifacts/link_metadata.h"

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>

#include <cctype>
#include <memory>

#include "platform/foundation/url.h"
#include "platform/http/url_session.h"

namespace zorb::conversation::artifacts {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::optional<std::string> attribute(xmlNode* node, const char* name) {
  xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!v) return std::nullopt;
  std::string out(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return out;
}

std::string trimmedMetadata(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::optional<std::string> resolved(const std::optional<std::string>& href, const std::string& base) {
  if (!href || trimmedMetadata(*href).empty()) return std::nullopt;
  xmlChar* uri = xmlBuildURI(reinterpret_cast<const xmlChar*>(trimmedMetadata(*href).c_str()),
                             reinterpret_cast<const xmlChar*>(base.c_str()));
  if (!uri) return std::nullopt;
  std::string out(reinterpret_cast<const char*>(uri));
  xmlFree(uri);
  auto parsed = foundation::Url::parse(out);
  if (!parsed.ok() || (parsed->scheme() != "http" && parsed->scheme() != "https")) return std::nullopt;
  return out;
}

struct Collected {
  std::optional<std::string> ogTitle, titleElement, icon, ogImage, twitterImage, video;
};

void walk(xmlNode* node, Collected& c, int depth) {
  // Metadata lives near the top of the tree; a deeply nested page is not walked further.
  if (depth > 64) return;
  for (xmlNode* n = node; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    const std::string name = lower(reinterpret_cast<const char*>(n->name));
    if (name == "title" && !c.titleElement) {
      xmlChar* text = xmlNodeGetContent(n);
      if (text) {
        c.titleElement = trimmedMetadata(reinterpret_cast<const char*>(text));
        xmlFree(text);
      }
    } else if (name == "meta") {
      const std::string key = lower(attribute(n, "property").value_or(attribute(n, "name").value_or("")));
      auto content = attribute(n, "content");
      if (content) {
        if (key == "og:title" && !c.ogTitle) c.ogTitle = trimmedMetadata(*content);
        if ((key == "og:image" || key == "og:image:url" || key == "og:image:secure_url") && !c.ogImage) c.ogImage = content;
        if ((key == "twitter:image" || key == "twitter:image:src") && !c.twitterImage) c.twitterImage = content;
        if ((key == "og:video" || key == "og:video:url" || key == "og:video:secure_url") && !c.video) c.video = content;
      }
    } else if (name == "link") {
      const std::string rel = lower(attribute(n, "rel").value_or(""));
      if ((rel == "icon" || rel == "shortcut icon" || rel == "apple-touch-icon") && !c.icon) c.icon = attribute(n, "href");
    }
    if (name != "body") walk(n->children, c, depth + 1);
  }
}

}  // namespace

LinkMetadata parseLinkMetadata(const std::string& html, const std::string& pageURL) {
  LinkMetadata meta;
  if (html.empty()) return meta;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      htmlReadMemory(html.data(), static_cast<int>(html.size()), pageURL.c_str(), nullptr,
                     HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
      &xmlFreeDoc);
  if (!doc) return meta;
  Collected c;
  walk(xmlDocGetRootElement(doc.get()), c, 0);
  if (c.ogTitle && !c.ogTitle->empty()) {
    meta.title = c.ogTitle;
  } else if (c.titleElement && !c.titleElement->empty()) {
    meta.title = c.titleElement;
  }
  meta.iconURL = resolved(c.icon, pageURL);
  meta.imageURL = resolved(c.ogImage ? c.ogImage : c.twitterImage, pageURL);
  meta.remoteVideoURL = resolved(c.video, pageURL);
  return meta;
}

runtime::Task<Result<LinkMetadata>> fetchLinkMetadata(std::string url, double timeoutSeconds, std::size_t bodyCap) {
  auto parsed = foundation::Url::parse(url);
  if (!parsed.ok() || (parsed->scheme() != "http" && parsed->scheme() != "https")) {
    co_return Error("link_metadata", "Not a web address: " + url);
  }
  http::HttpRequest request;
  request.url = url;
  request.timeout = std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
  request.headers = {{"Accept", "text/html"}};
  request.followRedirects = true;
  request.maxBodyBytes = bodyCap;
  auto response = co_await http::UrlSession::shared().data(std::move(request));
  if (!response.ok()) co_return response.error();
  if (response->statusCode < 200 || response->statusCode > 299) {
    co_return Error("link_metadata", "The page answered " + std::to_string(response->statusCode));
  }
  LinkMetadata meta = parseLinkMetadata(response->body, url);
  if (!meta.title && !meta.imageURL) co_return Error("LinkMetadataFetcherError", "Failed to fetch metadata");
  co_return meta;
}

}  // namespace zorb::conversation::artifacts
