// ShortVideoShareSdk: the short-video service's share kit as the app uses
// it: a share request naming photo-library items by local identifier, their
// media type and the app's redirect URI, answered later with a response.
// Headless, the requests are recorded and a test or tool answers them with
// an error code and a share state, as the service's app would on return.
//
// Lives on the main loop. Each request's completion runs at most once.
//
//   sdk.send({{id}, ShortVideoMediaType::video, "app://"}, [](const ShortVideoResponse& r) { ... });
//   sdk.respond(0, {.errorCode = 0, .shareState = 0});
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorb::shortvideo {

enum class ShortVideoMediaType { image, video };

struct ShortVideoShareRequest {
  std::vector<std::string> localIdentifiers;
  ShortVideoMediaType mediaType = ShortVideoMediaType::video;
  std::string redirectURI;
};

// The kit's general response; only share responses carry a share state.
struct ShortVideoResponse {
  bool isShareResponse = true;
  int errorCode = 0;  // 0: no error
  int shareState = 0;
};

class ShortVideoShareSdk {
 public:
  using Completion = std::function<void(const ShortVideoResponse&)>;
  struct Sent {
    ShortVideoShareRequest request;
    Completion completion;
    bool answered = false;
  };

  void send(ShortVideoShareRequest request, Completion completion);
  // Answers request number `index`; false when there is none or it was
  // answered already.
  bool respond(std::size_t index, const ShortVideoResponse& response);
  const std::vector<Sent>& sent() const { return sent_; }

 private:
  std::vector<Sent> sent_;
};

}  // namespace zorb::shortvideo
