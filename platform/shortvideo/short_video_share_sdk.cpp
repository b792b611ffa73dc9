/*
 * Records share requests in order and answers each by its index.
 */
#include "platform/shortvideo/short_video_share_sdk.h"

namespace zorb::shortvideo {

void ShortVideoShareSdk::send(ShortVideoShareRequest request, Completion completion) {
  sent_.push_back({std::move(request), std::move(completion), false});
}

bool ShortVideoShareSdk::respond(std::size_t index, const ShortVideoResponse& response) {
  if (index >= sent_.size() || sent_[index].answered) return false;
  sent_[index].answered = true;
  // Called through a copy: a completion that calls `send` may reallocate `sent_` and destroy the
  // stored function.
  auto completion = sent_[index].completion;
  if (completion) completion(response);
  return true;
}

}  // namespace zorb::shortvideo
