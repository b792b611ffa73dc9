// Errors of the image loader beyond the HTTP layer's URL errors: a response
// that is not a picture, and a picture over the loader's pixel limits.
// Decoding failures keep the codec's "image" domain.
//
// Free functions; any thread.
//
//   if (isImageLoadError(result.error(), ImageLoadErrorCode::badStatus)) showMissing();
#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::image {

inline constexpr std::string_view kImageLoadErrorDomain = "imageload";

enum class ImageLoadErrorCode {
  // The server answered with a status other than 2xx.
  badStatus = 1,
  // The picture's pixel size is over the limits and the loader refuses it.
  tooLarge = 2,
};

Error imageLoadError(ImageLoadErrorCode code, std::string message);
bool isImageLoadError(const Error& error, ImageLoadErrorCode code);

}  // namespace zorb::image
