/*
 * Loads the conversation behind a share link into a chat of its own and draws it with a bar for
 * sharing the link or copying the conversation into the parent chat. The view starts `load` when
 * it appears and cancels it when it disappears; `finishedLoadingConversation` replaces the spinner
 * with the bar. `continueConversation` runs apart from the screen's life and writes to the
 * parent's store, with flags that admit one copy at a time. Both coroutines hold the model by
 * shared pointer while they wait, and the view mirrors the model's subjects into its own state.
 */
#include "app/conversation/screen/shared_conversation.h"

#include <chrono>
#include <utility>
#include <vector>

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/store_channels.h"
#include "app/telemetry/analytics_value.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url.h"
#include "platform/ui/declarative/hosted_controller.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::screen {

using namespace ui::nodes;
using ui::Node;

std::shared_ptr<SharedConversationModel> SharedConversationModel::create(Dependencies dependencies,
                                                                         std::string shareLinkID) {
  return std::shared_ptr<SharedConversationModel>(
      new SharedConversationModel(std::move(dependencies), std::move(shareLinkID)));
}

SharedConversationModel::SharedConversationModel(Dependencies dependencies, std::string shareLinkID)
    : deps_(std::move(dependencies)), shareLinkID_(std::move(shareLinkID)) {}

// Made on first use and then kept, so the transcript and `load` work on the same chat. The shared
// flag is set before the chat is handed out because the paginated column reads it when it draws.
// Without a factory, or when it returns null, the result is null and callers must check; a later
// call tries the factory again.
const std::shared_ptr<chat::ChatViewModel>& SharedConversationModel::chat() {
  if (!chat_ && deps_.makePrivateChat) {
    chat_ = deps_.makePrivateChat();
    if (chat_) chat_->chatConversationManager().isSharedConversationView = true;
  }
  return chat_;
}

// Without a parent there is no host to write to, and the line is dropped.
void SharedConversationModel::log(const std::string& line, telemetry::LogLevel level) const {
  if (deps_.parent) deps_.parent->host().log(line, level);
}

// The link id is one path segment: whatever a path cannot hold, and a
// slash, is percent-encoded.
std::string SharedConversationModel::shareAddress() const {
  // Built once, on the first call. A link id `a/b` gives `/share/a%2Fb`; if the slash stayed in
  // the allowed set, the id would spread over two path segments.
  static const foundation::UrlCharacterSet kSegment = foundation::UrlCharacterSet::pathAllowed().removing("/");
  return deps_.webBase + "/share/" + foundation::percentEncode(shareLinkID_, kSegment);
}

// Success is reported through `finishedLoadingConversation`; the other ways out leave it unsent.
// `self` keeps the model alive across the awaits, since the screen may let go of it meanwhile, and
// `privateChat` is a pointer of its own for the same reason.
runtime::Task<void> SharedConversationModel::load() {
  deps_.loop.assertCurrent();
  auto self = shared_from_this();
  auto api = deps_.backend ? deps_.backend() : nullptr;
  auto privateChat = chat();
  if (!api || !privateChat) {
    log("No shared conversation: no backend", telemetry::LogLevel::error);
    co_return;
  }
  auto loaded = co_await api->sharing().getShareLink(shareLinkID_);
  // Asked before the result is examined, so a failure that arrives after `closed` raises no alert
  // over whatever is on screen by then.
  if (co_await runtime::isCancelled()) {
    // The screen closed meanwhile: the load ends quietly.
    log("No shared conversation: the load was cancelled", telemetry::LogLevel::info);
    co_return;
  }
  if (!loaded.ok()) {
    const backend::BackendError failure = loaded.error();
    const Error error = backend::toError(failure);
    log("No shared conversation: " + error.describe(), telemetry::LogLevel::error);
    if (!deps_.alerts) co_return;
    // Only a connection failure offers another attempt; other failures show their own text. The
    // button holds the model weakly, so an alert left open does not keep it alive, and pressing it
    // after the model is gone does nothing.
    if (backend::isConnectionError(failure)) {
      std::weak_ptr<SharedConversationModel> weak = self;
      deps_.alerts->presentAlert(
          "Shared conversation", "Can't open the conversation due to a network issue. Please check your internet connection.",
          {ui::AlertAction{"Try again", ui::AlertActionStyle::defaultStyle,
                           [weak] {
                             if (auto model = weak.lock()) model->retry();
                           }},
           ui::AlertAction{"OK", ui::AlertActionStyle::cancel, nullptr}});
    } else {
      deps_.alerts->presentErrorAlert(error.describe());
    }
    co_return;
  }
  models::Conversation conversation = std::move(loaded).value();
  auto& list = privateChat->conversationsManager()->list();
  // The loaded conversation goes in front and the existing ones keep their order. The list is
  // replaced before `select`, so the selected id is already in it, and the announcement follows
  // the selection. The finished signal comes after all three, so the bar appears with the
  // conversation in place.
  std::vector<models::Conversation> conversations{conversation};
  for (const auto& c : *list.conversations().value()) conversations.push_back(c);
  list.replaceConversations(std::move(conversations));
  list.select(conversation.localID);
  list.announceSelectedConversation(conversation);
  finishedLoadingConversation.send(true);
  // The main composer gives up the keyboard.
  if (deps_.parent) deps_.parent->conversationsManager()->channels().askInputFieldFocus(false);
}

// Works from the link id alone, so it needs neither the private chat nor a finished load. An
// address that does not parse is logged, and no sheet opens.
void SharedConversationModel::share() {
  deps_.loop.assertCurrent();
  const std::string address = shareAddress();
  if (!foundation::Url::parse(address).ok()) {
    log("Invalid URL: " + shareLinkID_, telemetry::LogLevel::error);
    return;
  }
  if (deps_.alerts) deps_.alerts->presentShareSheet({address});
}

runtime::Task<void> SharedConversationModel::continueConversation() {
  deps_.loop.assertCurrent();
  auto self = shared_from_this();
  // One copy at a time: presses while one runs would make duplicates.
  if (isContinueConversationLoading.value() || copied_) co_return;
  // Set before the first await, so a second press on the same loop finds it true and returns. From
  // here on each return has to send false first, or the button would keep its spinner and ignore
  // further presses.
  isContinueConversationLoading.send(true);
  auto api = deps_.backend ? deps_.backend() : nullptr;
  if (!api || !deps_.parent) {
    isContinueConversationLoading.send(false);
    co_return;
  }
  auto cloned = co_await api->conversations().cloneConversation(shareLinkID_);
  if (!cloned.ok()) {
    const Error error = backend::toError(cloned.error());
    log("Could not continue conversation: " + error.describe(), telemetry::LogLevel::error);
    if (deps_.alerts) deps_.alerts->presentErrorAlert(error.describe());
    isContinueConversationLoading.send(false);
    co_return;
  }
  // Set only after a successful clone: a failed one may be pressed again, while a finished one
  // cannot be repeated from this model.
  copied_ = true;
  models::Conversation copy = std::move(cloned).value();
  // Ids only: the copy holds the user's messages.
  log("Successfully cloned conversation: " + copy.conversationID.value_or("") + " from share " + shareLinkID_,
      telemetry::LogLevel::success);
  auto store = deps_.parent->conversationsManager();
  // The same order as in `load`, this time on the parent's store: the copy goes in front, the list
  // is replaced, and only then is the copy selected and announced.
  std::vector<models::Conversation> conversations{copy};
  for (const auto& c : *store->list().conversations().value()) conversations.push_back(c);
  store->list().replaceConversations(std::move(conversations));
  store->list().select(copy.localID);
  store->list().announceSelectedConversation(copy);
  deps_.parent->sidebarsManager()->triggerDetentShown.send(chat::SidebarLayout::none);
  // The loop receives its own copy of the function, so the scroll does not depend on this model
  // still existing 150 ms later. An empty function is not posted, since calling it would throw.
  if (deps_.scrollMainTranscriptToBottom) {
    deps_.loop.postAfter(std::chrono::milliseconds(150), deps_.scrollMainTranscriptToBottom);
  }
  store->channels().setShareLinkConversation(std::nullopt);
  isContinueConversationLoading.send(false);
}

// The first load and `retry` both come through here, so the handle that `closed` cancels belongs
// to the latest load.
void SharedConversationModel::startLoad() { loadTask_.emplace(runtime::spawn(deps_.loop, load())); }

// Cancels the load only; `load` notices when its request returns. A copy in progress goes on,
// because it was spawned detached and has no handle here.
void SharedConversationModel::closed() {
  deps_.loop.assertCurrent();
  if (loadTask_) loadTask_->cancel();
}

void SharedConversationModel::retry() {
  deps_.loop.assertCurrent();
  // Only the event depends on the parent; the new load starts either way.
  if (deps_.parent) {
    deps_.parent->host().logEvent("shared_conversation_retry", foundation::Json::object(), telemetry::allTrackers());
  }
  startLoad();
}

namespace {

const ui::Color& closeCircleColor() {
  static const ui::Color color = ui::Color::dynamic(ui::Color::black().opacity(0.5), ui::Color::white());
  return color;
}

const ui::Color& barTint() {
  // The parse result is dereferenced without a check, so the literal has to remain a well-formed
  // colour.
  static const ui::Color color = ui::Color::dynamic(ui::Color::white(), *ui::Color::fromHex("#1C1C1E"));
  return color;
}

ui::Color background() { return ui::Color::system(ui::SystemColor::systemBackground); }
using ui::hierarchical::primary;

ui::ShapeSpec circle() { return ui::ShapeSpec{.kind = ui::ShapeKind::circle}; }

}  // namespace

ui::Node SharedConversationView(
    std::shared_ptr<SharedConversationModel> model,
    std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<chat::ChatViewModel>&)> makeTranscript,
    std::function<void()> dismiss) {
  return Component([model, makeTranscript, dismiss](ui::BuildContext& ctx) {
    // Starts from the model's value, so a view made for a model that has already loaded shows the
    // bar at once. Later changes arrive through the sinks in `onReceive` below.
    auto loaded = ctx.state<bool>(model->finishedLoadingConversation.value());
    auto copying = ctx.state<bool>(false);
    auto showingActions = ctx.state<bool>(false);
    const double spacing = appui::scaledMetric(ctx, 12);
    const double padding = appui::scaledMetric(ctx, 20);
    const double height = appui::scaledMetric(ctx, 42);
    auto privateChat = model->chat();

    // Without a chat or a transcript maker, a clear node takes the slot, so the header and the bar
    // keep their places.
    Node transcript = privateChat && makeTranscript
                          ? HostedController([makeTranscript, privateChat] { return makeTranscript(privateChat); })
                          : ColorNode(ui::Color::clear());

    Node close = Button(ColorNode(closeCircleColor())
                            .clipShape(circle())
                            .opacity(0.12)
                            .frame(30, 30)
                            .overlay(ImageNode(ui::Image::systemNamed("xmark", 12))
                                         .fontWeight(ui::FontWeight::bold)
                                         .foregroundColor(primary().opacity(0.75))),
                        [dismiss] {
                          if (dismiss) dismiss();
                        })
                     .accessibilityIdentifier("sharedConversation.close");
    Node header = HStack({.alignment = ui::VerticalAlignment::center},
                         {Text("Shared Conversation")
                              .fontWeight(ui::FontWeight::medium)
                              .padding(ui::Edge::top, 20)
                              .padding(ui::Edge::bottom, 12)
                              .maxWidth(1e300, ui::Alignment::leading()),
                          close})
                      .padding(ui::Edge::horizontal, 16)
                      // As tall as its title line: the close circle takes the
                      // line's height, not the screen's.
                      .fixedSize(false, true)
                      .background(ColorNode(background().opacity(0.75)).ignoresSafeArea());

    // One structure in every state: the transcript keeps its place (and its
    // controller) when the bar comes; the bar and the spinner fill slots of
    // their own.
    Node bottomBar = EmptyNode();
    Node spinner = EmptyNode();
    if (loaded.get()) {
      Node shareButton = appui::ButtonView(
          [model] { model->share(); },
          [height](bool pressed) {
            // The 1e300 maxima are in effect unbounded, so the symbol's frame grows to the
            // `height` square set further down and the circle behind it fills that square. With
            // the background applied first, the circle would only be as large as the symbol.
            return ImageNode(ui::Image::systemNamed("square.and.arrow.up"))
                .offset(0, -2)
                .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300)
                .background(ColorNode(background()).clipShape(circle()).overlay(
                    appui::StrokeBorder::strokeInside(circle(), primary().opacity(0.75), 0.25)))
                .frame(height, height)
                .opacity(pressed ? 0.5 : 1)
                .scaleEffect(pressed ? 0.98 : 1);
          },
          {.downDuration = 0.1, .upDuration = 0.5});
      const bool busy = copying.get();
      std::weak_ptr<SharedConversationModel> weak = model;
      Node continueButton = appui::ButtonView(
          [weak] {
            // Not tied to the screen: a copy finishes even when it closes.
            if (auto m = weak.lock()) runtime::spawnDetached(m->loop(), m->continueConversation());
          },
          [height, padding, busy](bool pressed) {
            // While a copy runs the label turns transparent but stays in the layout, and the
            // spinner lies over it, so the button keeps its width.
            return Text("Continue conversation")
                .foregroundColor(background())
                .padding(ui::Edge::horizontal, padding)
                .frame(std::nullopt, height)
                .opacity(busy ? 0 : 1)
                .overlay(ProgressView().tint(background()).scaleEffect(0.9).opacity(busy ? 1 : 0))
                .animation(ui::Animation::spring(0.3, 1), busy)
                .background(Capsule().fill(primary()))
                .opacity(pressed ? 0.5 : 1)
                .scaleEffect(pressed ? 0.98 : 1);
          },
          {.downDuration = 0.1, .upDuration = 0.5});
      // The bar takes up its space as soon as the conversation is loaded but stays transparent
      // until `showingActions` is set, 500 ms after the screen appears. A load that takes longer
      // finds the flag already set, and the bar is opaque from the start.
      Node bar = HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing},
                        {shareButton.accessibilityIdentifier("sharedConversation.share"),
                         continueButton.accessibilityIdentifier("sharedConversation.continue")})
                     .padding(ui::Edge::vertical, 12)
                     .padding(ui::Edge::horizontal, 20)
                     .maxWidth()
                     .opacity(showingActions.get() ? 1 : 0)
                     .background(ColorNode(barTint().opacity(0.75)).ignoresSafeArea());
      // Sends only a size that differs. Repeating an equal one would notify listeners for nothing,
      // and one that changes the layout in response could set off another measurement.
      bar = appui::readContentSize(bar, [model](ui::Size size) {
              if (model->toolbarSize.value() != size) model->toolbarSize.send(size);
            }).accessibilityIdentifier("sharedConversation.bar");
      bottomBar = bar;
    } else {
      spinner = ProgressView().accessibilityIdentifier("sharedConversation.loading");
    }
    // The transcript's height is in effect unbounded, so it takes what the header and the bar
    // leave. The spinner is an overlay and uses no room in the column.
    Node screen = VStack({.spacing = 0},
                         {header,
                          transcript.frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300),
                          bottomBar})
                      .overlay(spinner);

    return screen
        .onAppear([model, showingActions] {
          // The timer captures the view's state handle and not the model, and it runs from the
          // moment of appearing, independent of how the load goes.
          model->loop().postAfter(std::chrono::milliseconds(500), [showingActions] {
            ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { showingActions.set(true); });
          });
          model->startLoad();
        })
        .onDisappear([model] { model->closed(); })
        .onReceive([model, loaded, copying]() -> std::function<void()> {
          // Carries the model's subjects over into view state. The comparison skips values the
          // state already holds, such as the one replayed on subscription, and so avoids needless
          // updates. Shared pointers let the returned closure be copied, which `std::function`
          // requires.
          auto a = std::make_shared<runtime::Cancellable>(
              model->finishedLoadingConversation.sink([loaded](const bool& on) { if (on != loaded.get()) loaded.set(on); }));
          auto b = std::make_shared<runtime::Cancellable>(
              model->isContinueConversationLoading.sink([copying](const bool& on) { if (on != copying.get()) copying.set(on); }));
          // Both sinks capture state of this view, so they have to end with it; the model can live
          // longer while a detached copy finishes.
          return [a, b] {
            a->cancel();
            b->cancel();
          };
        })
        .accessibilityIdentifier("sharedConversation");
  });
}

}  // namespace zorb::conversation::screen
