// profilePicturePng: turns a photo the user picked into the picture the
// profile keeps: decoded within pixel limits (a photo over them is refused
// before it is decoded), redrawn opaque 400 pixels wide with the height
// rounded up to keep the aspect ratio (narrower photos are enlarged), and
// encoded as PNG.
//
// A pure function; any thread.
//
//   Result<std::string> png = profilePicturePng(photoBytes);
#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::shell::settings {

inline constexpr int kProfilePictureWidth = 400;

Result<std::string> profilePicturePng(std::string_view photo);

}  // namespace zorb::shell::settings
