// The host names of the asset servers that serve pictures the user uploaded;
// an image URL containing one of them is a user upload.
#pragma once

#include <array>
#include <string_view>

namespace zorb::imagegen {

inline constexpr std::array<std::string_view, 2> kUploadAssetHosts = {"uploads.zorb.dev", "user-assets.zorb.dev"};

}  // namespace zorb::imagegen
