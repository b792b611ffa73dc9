// LumoraToastMessage: a toast shown over the image screens: its style (none
// for a plain error), the text, the prompt that moderation stopped, details
// of a failed video, a display time replacing the default and the action of
// its retry button.
//
// Plain value without equality (it holds an action).
//
//   LumoraToastMessage toast{.kind = LumoraToastMessage::Kind::success, .message = "Saved"};
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zorb::imagegen {

struct LumoraToastMessage {
  enum class Kind { rateLimitImage, rateLimitVideo, success, loadingMediaPost, quickFailure };

  std::optional<Kind> kind;
  std::string message;
  std::optional<std::string> moderatedPrompt;
  std::optional<std::string> videoGenerationErrorDetails;
  // Seconds.
  std::optional<double> overrideShowDuration;
  std::function<void()> retryHandler;
};

}  // namespace zorb::imagegen
