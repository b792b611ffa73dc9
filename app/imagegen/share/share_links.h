// The links of a share: the social network's post deep link and the
// tracking id added to post links.
//
// Every outside text (the post text, the photo-library identifier, the post
// link) enters the deep link as a query value with only unreserved
// characters left as they are, so no text can add, cut or change a
// parameter of the link. Pure functions; callable from any thread.
//
//   vaneDeepLink("Hi & bye", "ID/L0/001", "https://p.zorb.dev/x?a=1");
//   // "quillet://post?text=Hi%20%26%20bye&asset_id=ID%2FL0%2F001&post_link=https%3A%2F%2Fp.zorb.dev%2Fx%3Fa%3D1"
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorb::imagegen {

inline constexpr std::string_view kVaneScheme = "quillet://";
inline constexpr std::string_view kInstagramScheme = "instagram://";
inline constexpr std::string_view kTikTokScheme = "tiktok://";
inline constexpr std::string_view kTikTokRedirectURI = "qzkvtrmwplxbhdne://";

// A text encoded as one query value: everything but ASCII letters, digits
// and "-._~" becomes "%XX" per UTF-8 byte.
std::string encodedQueryValue(std::string_view text);

// The post composer's deep link with the text, then the asset id when there
// is one, then the post link when there is one. No link when there is
// neither an asset id nor a post link.
std::optional<std::string> vaneDeepLink(std::string_view text, const std::optional<std::string>& assetIdentifier,
                                        const std::optional<std::string>& postLink);

// Twelve lower-case hexadecimal digits from a new random UUID.
std::string newTrackingID();

// `link` with the query item "t" = `trackingID` after its existing items
// (which stay exactly as they were). No value when `link` is not a URL.
std::optional<std::string> addingTrackingID(std::string_view link, std::string_view trackingID);

}  // namespace zorb::imagegen
