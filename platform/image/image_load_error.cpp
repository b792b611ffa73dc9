/*
 * Makes and recognises errors by domain and code together, so an equal number from another domain
 * does not match.
 */
#include "platform/image/image_load_error.h"

namespace zorb::image {

Error imageLoadError(ImageLoadErrorCode code, std::string message) {
  return Error(std::string(kImageLoadErrorDomain), std::move(message), static_cast<int>(code));
}

bool isImageLoadError(const Error& error, ImageLoadErrorCode code) {
  return error.domain() == kImageLoadErrorDomain && error.code() == static_cast<int>(code);
}

}  // namespace zorb::image
