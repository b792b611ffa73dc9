/*
 * Answers icon requests with a PNG computed from the host name alone, so nothing is fetched or
 * stored. The route handler reads the query, hostOf() reduces the address to a lower-case host,
 * and faviconPng() hashes that host into the disc's colour.
 */
#include "tools/devbackend/favicon_route.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/foundation/url.h"

namespace zorb::devbackend {
namespace {

constexpr int kDefaultSize = 32;
constexpr int kMaxSize = 256;

cairo_status_t appendFaviconBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The host of an http(s) address without user information, lower-case;
// none for anything else.
std::optional<std::string> hostOf(const std::string& url) {
  auto parsed = foundation::Url::parse(url);
  // Addresses with user information are turned down here, before the scheme and host are looked
  // at.
  if (!parsed || !parsed->scheme() || parsed->components().user()) return std::nullopt;
  std::string scheme = *parsed->scheme();
  std::string host = parsed->host().value_or("");
  auto lower = [](std::string& text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  };
  lower(scheme);
  // Without this, two spellings of one host would hash to different colours.
  lower(host);
  if ((scheme != "http" && scheme != "https") || host.empty()) return std::nullopt;
  return host;
}

}  // namespace

std::string faviconPng(const std::string& host, int size) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : host) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  // The lowest three bytes of the hash become red, green and blue: a hash ending in 3366cc gives
  // red cc, green 66 and blue 33. The corners outside the disc stay transparent.
  cairo_set_source_rgb(cr, ((hash >> 0) & 0xff) / 255.0, ((hash >> 8) & 0xff) / 255.0, ((hash >> 16) & 0xff) / 255.0);
  cairo_arc(cr, size / 2.0, size / 2.0, size / 2.0, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_arc(cr, size / 2.0, size / 2.0, size / 5.0, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(surface, appendFaviconBytes, &png);
  cairo_surface_destroy(surface);
  return png;
}

void serveFavicons(DevWebServer& web) {
  web.route("/faviconV2", [](const DevWebServer::Request& request) -> DevWebServer::Response {
    std::optional<std::string> url;
    int size = kDefaultSize;
    // A name without a value is skipped, and a repeated "url" replaces the earlier one.
    for (const auto& [name, value] : request.query) {
      if (name == "url" && value) url = *value;
      if (name == "size" && value) {
        int asked = 0;
        auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), asked);
        // The whole value must be a number that fits an int: "64px" leaves the size at 32, while
        // "5" becomes 16 and "300" becomes 256.
        if (ec == std::errc{} && end == value->data() + value->size()) size = std::clamp(asked, 16, kMaxSize);
      }
    }
    if (!url) return {400, "text/plain", "missing url"};
    const auto host = hostOf(*url);
    if (!host) return {400, "text/plain", "url is not an http or https address with a host"};
    return {200, "image/png", faviconPng(*host, size)};
  });
}

}  // namespace zorb::devbackend
