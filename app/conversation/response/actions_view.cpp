/*
 * Rebuilds the bar from four pieces of local state and the services: the layout is computed
 * afresh, its `left` children are turned into nodes in order, and its `right` item is added after
 * a spacer. Two subscriptions feed the state, one for the reply with its sibling ids and one for
 * voice mode, so a change there leads back into a new layout. Tap closures mix values copied
 * during the build with state handles read at the tap. Posting to Vane runs as a detached
 * coroutine that outlives the tap and reaches the window through a weak pointer.
 */
#include "app/conversation/response/actions_view.h"

#include <chrono>

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend.h"
#include "app/chat/conversation_list.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/response/action_bar_layout.h"
#include "app/conversation/response/action_bar_copy_button_view.h"
#include "app/conversation/response/feedback_view.h"
#include "app/conversation/response/memory_references_sheet.h"
#include "app/conversation/response/menu_button.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/share_link_view.h"
#include "app/conversation/response/retry_views.h"
#include "app/conversation/artifacts/action_buttons.h"
#include "app/conversation/message/message_sibling_switcher.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "app/chat/message_analytics.h"
#include "app/session/zorb_model.h"
#include "app/ui/alert_presenter.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::reply {

using message::ZorbMessageViewModel;

using namespace ui::nodes;
using ui::Node;

namespace {

constexpr double kSpacing = 4;
// Here it just scales the share icon's offset: -0.06 * 19 = -1.14.
constexpr double kVaneLogoLength = 19;

// Ids of the versions at the reply's level, found by going up to its parent and down to that
// parent's children. A reply with no recorded parent, or a parent with no child list, gives its
// own id alone; one id is below the two that `compute` requires, so no switcher shows.
std::vector<std::string> levelIDs(const models::Conversation& conversation, const std::string& localID) {
  const auto& parents = conversation.messageTree.idToParent();
  auto parent = parents.find(localID);
  if (parent != parents.end()) {
    const auto& children = conversation.messageTree.idToChildren();
    auto list = children.find(parent->second);
    if (list != children.end()) return list->second;
  }
  return {localID};
}

// Returns a value, with an empty conversation when there is no chat or manager, so callers need no
// null check.
models::Conversation selectedConversation(const ReplyServices& services) {
  if (!services.chat || !services.chat->conversationsManager()) return models::Conversation({}, {}, {});
  return services.chat->conversationsManager()->list().selectedConversation();
}

// The cast is unchecked, so `weak` must have been taken from a window. An expired or empty pointer
// gives null.
std::shared_ptr<ui::Window> windowOf(const std::weak_ptr<ui::View>& weak) {
  return std::static_pointer_cast<ui::Window>(weak.lock());
}

}  // namespace

void postToVane(std::shared_ptr<ReplyServices> services, const models::Message& reply, std::string conversationID,
                std::weak_ptr<ui::View> window) {
  // The coroutine dereferences `responseID` and the chat, so both are settled here.
  if (!reply.responseID || !services->chat) return;
  // The lambda must capture nothing: the coroutine keeps running after `run` itself is gone, and
  // captures would dangle. Parameters are copied into the coroutine frame and stay valid across
  // the wait.
  auto run = [](std::shared_ptr<ReplyServices> services, models::Message reply, std::string conversationID,
                std::weak_ptr<ui::View> window) -> runtime::Task<void> {
    auto url = co_await services->chat->zorbAPI()->backend()->sharing().shareConversation(conversationID, *reply.responseID);
    if (!url.ok()) {
      services->log("Failed to share on Vane: " + backend::diagnosticDescription(url.error()), telemetry::LogLevel::error);
      co_return;
    }
    // Shared by both endings below: it runs directly when nothing can be opened, or from the
    // `openURL` callback, whose success flag is ignored.
    auto sharePressed = [services, reply] {
      foundation::Json properties = chat::responseAnalyticsProperties(reply);
      properties["target"] = "vane";
      services->logEvent("chat_share_pressed", properties, telemetry::allTrackers());
    };
    auto post = vanePostURL(url.value());
    auto w = windowOf(window);
    if (!post || !w) co_return sharePressed();
    services->logEvent("chat_share_to_vane_pressed", {{"share_url", url.value()}}, telemetry::allTrackers());
    w->system().openURL(*post, [sharePressed](bool) { sharePressed(); });
  };
  runtime::spawnDetached(services->chat->loop(), run(services, reply, std::move(conversationID), std::move(window)));
}

void postToVane(std::shared_ptr<ReplyServices> services, const models::Message& reply, std::string conversationID) {
  postToVane(std::move(services), reply, std::move(conversationID), {});
}

ui::Node ActionsView(const models::Message& initial, bool isLastMessage, std::function<void()> copyToClipboard) {
  (void)isLastMessage;  // kept for the host; the bar itself does not consult it
  return Component([initial, copyToClipboard](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    // An empty object lets the code below dereference `services` freely; `chat` still has to be
    // tested before use.
    if (!services) services = std::make_shared<ReplyServices>();
    auto messageModel = ctx.environmentObject<ZorbMessageViewModel>();
    auto message = ctx.state<models::Message>(initial);
    // Starts empty, which is fewer than the two ids a switcher needs, so none appears before an
    // update has filled it.
    auto levelMessageIDs = ctx.state<std::vector<std::string>>({});
    auto isVoicePresented = ctx.state<bool>(false);
    auto isShowingMemoryReferences = ctx.state<bool>(false);
    ui::Window* windowPtr = ctx.window();
    std::weak_ptr<ui::View> window = windowPtr ? windowPtr->sharedSelf() : nullptr;

    // A reference into the state, but closures that list `reply` in their captures copy the whole
    // message, so they act on the reply as it was at this build.
    const models::Message& reply = message.get();
    // Read once, so the layout, share link, menu and sheet agree on one conversation id.
    const models::Conversation conversation = selectedConversation(*services);
    std::optional<models::UserProfile> profile;
    if (services->chat && services->chat->userManager()) profile = services->chat->userManager()->userProfile.value();
    const bool quillet = windowPtr && windowPtr->system().canOpenURL("quillet://");
    // `message` points into the state, so `in` must stay within this build.
    ActionBarInputs in{
        .message = &reply,
        .levelMessageIDs = levelMessageIDs.get(),
        .isVoicePresented = isVoicePresented.get(),
        .conversationID = conversation.conversationID,
        .shareLinkID = conversation.shareLinkID,
        .isSharedConversationView =
            services->chat && services->chat->chatConversationManager().isSharedConversationView,
        .checkGate = services->checkGate,
        .canPostToVane = profile && profile->vaneUsername && quillet,
    };
    const ActionBarLayout bar = ActionBarLayout::compute(in);

    std::vector<Node> left;
    for (ActionBarChild child : bar.left) {
      switch (child) {
        case ActionBarChild::copy:
          left.push_back(CopyButtonView(copyToClipboard));
          break;
        case ActionBarChild::download:
          // The save-images button is built with the image feed; its slot
          // stays empty until then.
          break;
        case ActionBarChild::shareLink: {
          // Records the event with the link it is given, then presents the sheet. The presenter
          // receives a lookup rather than a window, so nothing here keeps the window alive.
          auto share = [services, reply, window](const std::string& url) {
            foundation::Json properties = chat::responseAnalyticsProperties(reply);
            properties["share_url"] = url;
            services->logEvent("chat_share_pressed", properties, telemetry::allTrackers());
            if (services->chat) {
              appui::AlertPresenter(services->chat->loop(), [window] { return windowOf(window); })
                  .presentShareSheet({url});
            }
          };
          // Dereferencing the id is valid because `compute` adds `shareLink` only when a
          // conversation id is present.
          left.push_back(ShareLinkView(*conversation.conversationID, reply, share,
                                       ImageNode(ui::Image::systemNamed("square.and.arrow.up", 17))
                                           .offset(0, -0.06 * kVaneLogoLength),
                                       30));
          break;
        }
        case ActionBarChild::feedback:
          left.push_back(FeedbackView(reply, 30));
          break;
        case ActionBarChild::regenerate:
          left.push_back(artifacts::ActionIconView(false, "arrow.clockwise",
                                        [services, reply] {
                                          services->logEvent("chat_regenerate_pressed",
                                                             chat::responseAnalyticsProperties(reply),
                                                             telemetry::trackersWithoutProductAnalytics());
                                          if (services->chat) {
                                            services->chat->regenerateResponse(
                                                reply.localID, std::nullopt,
                                                chat::ChatViewModel::RegenerateOptions::none());
                                          }
                                        },
                                        30)
                             .accessibilityLabel("Retry"));
          break;
        case ActionBarChild::bigRetry:
          left.push_back(BigRetryButton(reply, 10, 10, 20));
          break;
        case ActionBarChild::moreActions: {
          std::vector<ui::MenuElement> entries;
          const auto conversationID = conversation.conversationID;
          // Same arguments as the call inside `compute`, so this list cannot be empty here:
          // `moreActions` was added because it had an entry.
          for (MoreActionsEntry entry : moreActionsEntries(bar, conversationID.has_value(), in.canPostToVane)) {
            ui::MenuAction action;
            switch (entry) {
              case MoreActionsEntry::copyPlaintext:
                // The text is fixed at the build, and a tap after the window is gone does nothing.
                action = ui::MenuAction::make(moreActionsEntryTitle(entry), [window, text = reply.message] {
                  if (auto w = windowOf(window)) w->system().pasteboard.setItems({{{"public.text", text}}});
                });
                break;
              case MoreActionsEntry::copyConversationID:
                // This entry exists only when `conversationID` has a value, which makes the
                // dereference valid.
                action = ui::MenuAction::make(moreActionsEntryTitle(entry), [window, id = *conversationID] {
                  if (auto w = windowOf(window)) w->system().pasteboard.setItems({{{"public.text", id}}});
                });
                break;
              case MoreActionsEntry::referencedChats:
                action = ui::MenuAction::make(moreActionsEntryTitle(entry), [services, isShowingMemoryReferences] {
                  services->logEvent("chat_memories_pressed", nullptr, telemetry::allTrackers());
                  isShowingMemoryReferences.set(true);
                });
                break;
              case MoreActionsEntry::postToVane:
                // Captures the `message` handle rather than `reply`, so the post uses the latest
                // reply at the tap, unlike the copied plaintext.
                action = ui::MenuAction::make(moreActionsEntryTitle(entry), [services, message, window, id = *conversationID] {
                  postToVane(services, message.get(), id, window);
                });
                break;
            }
            // Runs after the switch because each case replaces `action` whole, which would discard
            // a symbol set earlier.
            action.imageName = moreActionsEntrySymbol(entry);
            entries.push_back(std::move(action));
          }
          ShareButtonWithMenuOptions o;
          o.label = "More Actions";
          o.iconName = "ellipsis";
          o.iconFillColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.5);
          o.menuElements = std::move(entries);
          left.push_back(ShareButtonWithMenu(std::move(o)).frame(30, 30).padding(ui::Edge::leading, 2));
          break;
        }
      }
    }

    Node right = EmptyNode();
    if (bar.right == ActionBarRightItem::switcher) {
      right = message::MessageSiblingSwitcher(levelMessageIDs.get(), reply.localID, 8, 2);
    } else if (bar.right == ActionBarRightItem::timeToFirstToken) {
      right = Text(bar.timeToFirstToken)
                  .font(ui::Font::preferred(ui::TextStyle::footnote))
                  .fontWeight(ui::FontWeight::light)
                  .opacity(0.75)
                  .padding(ui::Edge::trailing, 4)
                  .accessibilityIdentifier("TimeToFirstToken");
    }

    std::vector<MemoryReference> references;
    for (const auto& raw : reply.memoryReferences) references.push_back({raw, std::nullopt});
    // Holds copies, so the open sheet does not depend on this build's locals. Its close callback
    // lowers the flag that opened it.
    auto sheetContent = [references, id = conversation.conversationID, responseID = reply.responseID,
                         isShowingMemoryReferences] {
      return MemoryReferencesSheet(references, id, responseID, [isShowingMemoryReferences] {
        isShowingMemoryReferences.set(false);
      });
    };

    auto row = HStack({.alignment = ui::VerticalAlignment::center, .spacing = kSpacing},
                      {HStack({.spacing = kSpacing}, std::move(left)), Spacer(), std::move(right)})
                   .animation(ui::Animation::spring(0.3, 1), isVoicePresented.get());
    // Subscribing needs the model that publishes updates and the chat whose loop times the
    // throttle; if one is missing, the bar gets no updates of the reply.
    if (messageModel && services->chat) {
      std::weak_ptr<chat::ChatViewModel> weakChat = services->chat;
      // The block starts the subscription and returns the closure that ends it; the shared pointer
      // lets that closure be copied and own it.
      row = row.onReceive([messageModel, services, message, levelMessageIDs] {
        auto sub = std::make_shared<runtime::Cancellable>(
            messageModel->messageUpdate.throttle(std::chrono::milliseconds(500), services->chat->loop(), true)
                .sink([services, message, levelMessageIDs](const models::Message& m) {
                  // The sibling ids come from `m` and the tree as selected now, so a version added
                  // since the last update can bring in the switcher.
                  message.set(m);
                  levelMessageIDs.set(levelIDs(selectedConversation(*services), m.localID));
                }));
        return [sub] { sub->cancel(); };
      });
    }
    if (services->isVoicePresented) {
      row = row.onReceive([services, isVoicePresented] {
        auto sub = std::make_shared<runtime::Cancellable>(services->isVoicePresented->sink([isVoicePresented](bool on) {
          // Setting the state just on a change avoids a needless rebuild when the same value
          // arrives again.
          if (on != isVoicePresented.get()) isVoicePresented.set(on);
        }));
        return [sub] { sub->cancel(); };
      });
    }
    return row.font(ui::Font::preferred(ui::TextStyle::body))
        .fontWeight(ui::FontWeight::medium)
        .foregroundColor(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.5))
        .sheet(isShowingMemoryReferences.binding(), sheetContent, {0.5, 1.0})
        .accessibilityIdentifier("ReplyActionBar");
  });
}

}  // namespace zorb::conversation::reply
