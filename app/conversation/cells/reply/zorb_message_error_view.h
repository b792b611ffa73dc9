// ZorbMessageErrorView: which box a reply cell shows for its message, and
// the box itself. Both reply cells remove their old box and build a new one
// on every update, taking the first matching row:
//
//   rateLimit       failed with "resourceExhausted" (but not the storage quota)
//   offline         failed, the connection is unavailable
//   moderated       failed with "Content Moderated"
//   timedOut        failed with "deadlineExceeded" or "StreamClosed"
//   uploadFailed    failed with "invalidArgument: Cannot be uploaded" or the storage quota
//   edit / retry    failed without content and without siblings (edit: file too large)
//   cancelledRetry  cancelled without content and without siblings: the blue Retry alone
//   failed          failed otherwise: the readable description
//   none            anything else
//
// Main loop only. The buttons hold the cell's delegate weakly and do
// nothing once it (or its chat view model) is gone.
//
//   auto box = ZorbMessageErrorView::make(message, siblingsAndSelf, credentials, delegate);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/conversation/cells/message_cell_delegate.h"
#include "app/conversation/cells/reply/error_view.h"
#include "app/models/message.h"
#include "app/session/credentials.h"

namespace zorb::conversation {

class ZorbMessageErrorView {
 public:
  enum class Row { rateLimit, offline, moderated, timedOut, uploadFailed, edit, retry, cancelledRetry, failed, none };

  static constexpr const char* kOffline = "The Internet connection appears to be offline.";
  static constexpr const char* kModerated = "Content moderated. Try a different idea.";
  static constexpr const char* kTimedOut = "Request timed out. Please try again.";
  static constexpr const char* kUploadFailed = "Failed to upload file";

  static Row choose(const models::Message& message, int siblingsAndSelf);

  // The box of `message`, or null for `none`. `credentials`: the session's
  // at this moment (for the rate-limit line).
  static std::shared_ptr<ui::View> make(const models::Message& message, int siblingsAndSelf,
                                        const std::optional<session::Credentials>& credentials,
                                        std::weak_ptr<MessageCellDelegate> delegate);
};

}  // namespace zorb::conversation
