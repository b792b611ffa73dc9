// FeedbackView: the thumbs up and down of a reply's action bar. Thumbs up
// records positive feedback (a second tap takes it back); the thumbs down
// opens a menu of reasons from the dynamic config "negative_feedback_menu"
// (the built-in list when it yields none). A chosen reason records negative
// feedback with the reason as its category and may regenerate the reply
// with changed tools or open the "Tell us more" composer. Every change of
// the thumbs moves the user's satisfaction points.
//
// Declarative node; main loop. Needs ReplyServices in the environment.
//
//   Node thumbs = FeedbackView(reply, 30);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/message.h"
#include "app/models/negative_feedback_menu.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/context_menu.h"

namespace zorb::conversation::reply {

struct ReplyServices;

enum class Feedback { up, down };

// The feedback state of one reply and what each gesture does to it.
class FeedbackActions {
 public:
  FeedbackActions(std::shared_ptr<ReplyServices> services, models::Message message,
                  std::function<std::optional<Feedback>()> get, std::function<void(std::optional<Feedback>)> set,
                  std::function<void()> openComposer)
      : services_(std::move(services)),
        message_(std::move(message)),
        get_(std::move(get)),
        set_(std::move(set)),
        openComposer_(std::move(openComposer)) {}

  void thumbsUpTapped();
  // The thumbs-down menu is about to show.
  void menuPresented();
  // A tap on the filled thumbs down.
  void normalTap();
  void handleNegativeFeedbackItem(const models::NegativeFeedbackItem& item);
  // The composer's "Ok".
  void submitFeedbackComposer(const std::string& text);

  // The menu's items: the configured menu, else the built-in one.
  std::vector<models::NegativeFeedbackItem> menuItems() const;
  // The menu sections for this reply (filtered by its images and search
  // results), each choice handled by handleNegativeFeedbackItem.
  std::vector<ui::MenuElement> negativeFeedbackMenuElements();

 private:
  void addPoints(std::int64_t points);
  std::shared_ptr<ReplyServices> services_;
  models::Message message_;
  std::function<std::optional<Feedback>()> get_;
  std::function<void(std::optional<Feedback>)> set_;
  std::function<void()> openComposer_;
};

ui::Node FeedbackView(const models::Message& message, double length);

}  // namespace zorb::conversation::reply
