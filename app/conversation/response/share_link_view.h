// ShareLinkView: the share icon of a reply's action bar. The first press
// asks the backend for a share link of the conversation up to this reply
// (showing a spinner over the icon) and hands the link to `action`; later
// presses hand over the same link without asking again. A reply that has
// no response id yet (still streaming) is waited for; the wait ends with
// an error alert when the reply ends without an id or the button leaves
// the screen, or after thirty seconds. On appearing the button loads the reply's first picture into
// the image pipeline's cache.
//
// Declarative node; main loop. Needs ReplyServices in the environment.
//
//   Node share = ShareLinkView(conversationID, reply, [](const std::string& url) { share(url); }, icon, 30);
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/models/message.h"
#include "platform/runtime/result.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

struct ReplyServices;

// The wait for a reply's response id and the share call after it.
class ShareLinkRequest : public std::enable_shared_from_this<ShareLinkRequest> {
 public:
  using Completion = std::function<void(Result<std::string>)>;
  ShareLinkRequest(std::shared_ptr<ReplyServices> services, std::string conversationID)
      : services_(std::move(services)), conversationID_(std::move(conversationID)) {}

  // The reply as last given by the host.
  void setMessage(const models::Message& message);
  // Makes the link: with the reply's response id at once, or when it
  // arrives; completes exactly once.
  void getShareLink(Completion done);
  // The button left the screen: a waiting request fails.
  void cancelWait();
  bool isWaiting() const { return static_cast<bool>(waiting_); }

  static constexpr const char* kEndedWithoutID = "The reply ended before it could be shared. Please try again.";
  static constexpr const char* kLeftScreen = "Sharing stopped: the reply is no longer on screen.";
  static constexpr const char* kNoIDYet = "The reply has no link to share yet. Please try again.";
  // How long a press waits for the response id at most.
  static constexpr std::chrono::seconds kMaxWait{30};

 private:
  void share(const std::string& responseID, Completion done);
  std::shared_ptr<ReplyServices> services_;
  std::string conversationID_;
  std::optional<models::Message> message_;
  Completion waiting_;
  // Numbers the waits, so a time limit ends only its own.
  std::uint64_t waitNumber_ = 0;
};

ui::Node ShareLinkView(std::string conversationID, const models::Message& message,
                       std::function<void(const std::string& url)> action, ui::Node label, double length);

}  // namespace zorb::conversation::reply
