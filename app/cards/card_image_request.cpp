#include "app/cards/card_image_request.h"

#include "platform/foundation/url.h"

namespace zorb::cards {

namespace {

std::optional<foundation::Url> fullAddress(std::string_view text) {
  Result<foundation::Url> url = foundation::Url::parse(text);
  if (!url.ok() || !url->scheme() || !url->host() || url->host()->empty()) return std::nullopt;
  return *url;
}

// "/x", never "//host/x", which would name another server.
bool isAssetPath(std::string_view text) { return text.size() > 1 && text[0] == '/' && text[1] != '/'; }

}  // namespace

bool isCardImageAddress(std::string_view text) { return fullAddress(text) || isAssetPath(text); }

std::optional<appui::AuthenticatedRequest> cardImageRequest(std::string_view text,
                                                            const appui::AuthenticatedAssetRequests* requests) {
  if (auto url = fullAddress(text)) return appui::AuthenticatedRequest{*url, {}, 60};
  if (!isAssetPath(text)) return std::nullopt;
  if (requests) return requests->makeAuthenticatedImageRequest(text);
  const auto origin = foundation::Url::parse(appui::AuthenticatedAssetRequests::kDefaultAssetsOrigin);
  return appui::AuthenticatedRequest{origin->appendingPathComponent(text), {}, 60};
}

}  // namespace zorb::cards
