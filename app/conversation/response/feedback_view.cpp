/*
 * Turns gestures on a reply's two thumbs into state changes, analytics records, satisfaction
 * points and regeneration requests, and builds the buttons that show the outcome. FeedbackActions
 * does not hold the chosen thumb: it reads and writes it through closures that FeedbackView backs
 * with component state, so the copies captured by buttons and menu entries act on the same value.
 * Opening the menu marks the reply as down before a reason is picked. The picked reason then goes
 * through handleNegativeFeedbackItem, which records it first and only afterwards regenerates the
 * reply or opens the composer.
 */
#include "app/conversation/response/feedback_view.h"

#include "app/chat/chat_view_model.h"
#include "app/conversation/cells/reply/reply_feedback_record.h"
#include "app/conversation/response/menu_button.h"
#include "app/conversation/response/reply_services.h"
#include "app/models/tool_overrides.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::reply {

using Item = models::NegativeFeedbackItem;

namespace {

// One spring for both thumbs, so that the button leaving and the icon filling move together.
// Damping of 1 settles without overshoot.
const ui::Animation kSpring = ui::Animation::spring(0.3, 1);

}  // namespace

// Points are dropped silently when there is no chat or the chat has no user manager.
void FeedbackActions::addPoints(std::int64_t points) {
  if (services_->chat && services_->chat->userManager())
    services_->chat->userManager()->addUserSatisfactionPoints(points);
}

void FeedbackActions::thumbsUpTapped() {
  ui::withAnimation(kSpring, [&] {
    // A second tap only clears the state: the record sent by the first tap is not withdrawn, and
    // no new one is sent.
    if (get_() == Feedback::up) {
      set_(std::nullopt);
    } else {
      set_(Feedback::up);
      if (services_->chat) sendFeedback(*services_->chat, message_, "chat_positive_feedback_pressed", std::nullopt);
    }
  });
  addPoints(1);
}

// Runs when the menu opens, not when a reason is chosen, so dismissing the menu without a choice
// still leaves the reply marked down and the points taken.
void FeedbackActions::menuPresented() {
  ui::withAnimation(kSpring, [&] { set_(Feedback::down); });
  addPoints(-3);
}

void FeedbackActions::normalTap() { set_(std::nullopt); }

// Records the reason before acting on it, since the action may replace the very reply being
// judged. Without a chat neither the record nor a regeneration happens, but the composer can still
// open.
void FeedbackActions::handleNegativeFeedbackItem(const Item& item) {
  if (services_->chat) sendFeedback(*services_->chat, message_, "chat_negative_feedback_pressed", item.text);
  // Passing no overrides asks for a plain retry, while a value switches one tool on or off. The
  // reply is named by its local ID.
  auto regenerate = [&](std::optional<models::ToolOverrides> overrides) {
    if (services_->chat) {
      services_->chat->regenerateResponse(message_.localID, std::move(overrides),
                                          chat::ChatViewModel::RegenerateOptions::none());
    }
  };
  // There is no default case, so a compiler that checks enum switches can point here when an
  // action is added.
  switch (item.action) {
    case Item::Action::none:
      break;
    case Item::Action::regenerate:
      regenerate(std::nullopt);
      break;
    case Item::Action::regenerate_with_image:
      regenerate(models::imageGenerationOverrides(true));
      break;
    case Item::Action::regenerate_without_image:
      regenerate(models::imageGenerationOverrides(false));
      break;
    case Item::Action::regenerate_with_search:
      regenerate(models::searchOverrides(true));
      break;
    case Item::Action::regenerate_without_search:
      regenerate(models::searchOverrides(false));
      break;
    case Item::Action::open_feedback_composer:
      if (openComposer_) openComposer_();
      break;
  }
}

void FeedbackActions::submitFeedbackComposer(const std::string& text) {
  services_->logEvent("chat_negative_feedback_tell_us_more", {{"negative_feedback_message", text}},
                      telemetry::allTrackers());
}

std::vector<Item> FeedbackActions::menuItems() const {
  if (services_->dynamicConfig) {
    // The logger holds its own reference to the services instead of capturing this. Levels of 2
    // and above are logged as errors, lower ones as warnings.
    auto log = [services = services_](int level, std::string_view line) {
      services->log(std::string(line), level >= 2 ? telemetry::LogLevel::error : telemetry::LogLevel::warning);
    };
    // A menu that cannot be built from the config falls through to the built-in items, as does a
    // missing config hook.
    if (auto menu = models::NegativeFeedbackMenu::fromDynamicConfig(services_->dynamicConfig("negative_feedback_menu"), log)) {
      return menu->items;
    }
  }
  return Item::defaults();
}

std::vector<ui::MenuElement> FeedbackActions::negativeFeedbackMenuElements() {
  const bool hasImage = !message_.generatedImages.empty();
  // Either kind of result is enough: a reply with no web results but one entry in vanePosts still
  // counts as having search results.
  const bool hasSearchResults = !message_.webResults.empty() || !message_.vanePosts.empty();
  // The menu entries run after this call has returned, when the object it was called on may be
  // gone, so they capture a copy. The copy still reaches the shared state through its closures.
  auto self = *this;
  auto sections = models::negativeFeedbackMenuElements(menuItems(), hasImage, hasSearchResults,
                                                       [self](const Item& item) mutable {
                                                         self.handleNegativeFeedbackItem(item);
                                                       });
  std::vector<ui::MenuElement> out;
  for (auto& section : sections) {
    std::vector<ui::MenuElement> actions;
    for (auto& a : section.actions) {
      ui::MenuAction action = ui::MenuAction::make(a.title, a.select);
      action.imageName = a.systemImage;
      actions.push_back(std::move(action));
    }
    auto menu = ui::Menu::make("", std::move(actions));
    // Inline display shows each section's actions directly in the parent menu, as an untitled
    // group, rather than behind a submenu entry.
    menu->displayInline = true;
    out.push_back(std::move(menu));
  }
  return out;
}

ui::Node FeedbackView(const models::Message& message, double length) {
  using namespace ui::nodes;
  return Component([message, length](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    // An empty set of services stands in when the environment has none, so FeedbackActions can
    // dereference the pointer unchecked and test only the individual hooks.
    if (!services) services = std::make_shared<ReplyServices>();
    auto sent = ctx.state<std::optional<Feedback>>(std::nullopt);
    auto composerShown = ctx.state<bool>(false);
    auto composerText = ctx.state<std::string>("");
    FeedbackActions actions(
        services, message, [sent] { return sent.get(); }, [sent](std::optional<Feedback> f) { sent.set(f); },
        [composerShown] { composerShown.set(true); });
    const auto state = sent.get();
    const auto transition = ui::AnyTransition::scale(0.25).combined(ui::AnyTransition::opacity());
    std::vector<ui::Node> children;
    // With no choice made both thumbs show; once one is chosen the other leaves the row. Up
    // therefore hides the thumbs down, and down hides the thumbs up.
    if (state != Feedback::down) {
      children.push_back(
          Button(ImageNode(ui::Image::systemNamed(state == Feedback::up ? "hand.thumbsup.fill" : "hand.thumbsup", 17))
                     .frame(length, length)
                     .contentShape(ui::ShapeSpec{}),
                 [actions]() mutable { actions.thumbsUpTapped(); })
              .accessibilityLabel("Thumbs up")
              .transition(transition));
    }
    if (state != Feedback::up) {
      ShareButtonWithMenuOptions o;
      o.label = "Thumbs Down";
      // The button opens the menu only while nothing is chosen. Once down is set, a tap goes to
      // normalTap, which clears the choice and brings both thumbs back.
      o.showMenu = !state.has_value();
      o.iconName = state == Feedback::down ? "hand.thumbsdown.fill" : "hand.thumbsdown";
      o.iconFillColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.5);
      o.menuElements = actions.negativeFeedbackMenuElements();
      o.menuPresented = [actions]() mutable { actions.menuPresented(); };
      o.normalTap = [actions]() mutable { actions.normalTap(); };
      // The composer's alert hangs on this button because the button stays in the row while the
      // state is down, which is the state the menu leaves behind when its composer entry is
      // picked.
      children.push_back(
          ShareButtonWithMenu(std::move(o))
              .frame(length, length)
              .accessibilityLabel("Thumbs down")
              .alert("What can Zorb do better?", composerShown.binding(), "Describe what went wrong",
                     composerText.binding(),
                     {{"Ok", ui::AlertButton::Role::none,
                       [actions, composerText]() mutable {
                         // The text is sent before it is cleared; clearing it makes the next
                         // composer start empty.
                         actions.submitFeedbackComposer(composerText.get());
                         composerText.set("");
                       }}},
                     "Thank you for leaving feedback.")
              .transition(transition));
    }
    return HStack({.spacing = 4}, std::move(children));
  });
}

}  // namespace zorb::conversation::reply
