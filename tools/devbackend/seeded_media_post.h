// A public post of the development backend's image feed, made before any
// client calls: a picture or a video at a URL (media_routes.h serves them).
//
// Plain value; any thread.
//
//   backend.seedPublicMediaPosts({{.isVideo = false, .url = "http://127.0.0.1:8080/lumora/public/1.png"}});
#pragma once

#include <string>

namespace zorb::devbackend {

struct SeededMediaPost {
  bool isVideo = false;
  std::string url;
};

}  // namespace zorb::devbackend
