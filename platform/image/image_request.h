// ImageRequest: what the image loader fetches, and how.
//
// A value; any thread. Requests for one URL share one download and one
// cache entry whatever their headers: the headers authorise the fetch, they
// do not change the picture.
//
//   ImageRequest request{.url = "https://assets.zorb.app/a.png", .headers = {{"Authorization", token}}};
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace zorb::image {

struct ImageRequest {
  std::string url;
  // Sent in order with the download.
  std::vector<std::pair<std::string, std::string>> headers;
  // For the whole download, connection included.
  std::chrono::milliseconds timeout{60000};
  // Pixels per point of the decoded image.
  double scale = 1;
};

}  // namespace zorb::image
