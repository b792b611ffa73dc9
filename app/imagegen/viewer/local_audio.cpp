#include "app/imagegen/viewer/local_audio.h"

namespace zorb::imagegen {

std::filesystem::path localFilePath(const std::string& url) {
  constexpr std::string_view kScheme = "file://";
  if (url.rfind(kScheme, 0) == 0) return url.substr(kScheme.size());
  return url;
}

}  // namespace zorb::imagegen
