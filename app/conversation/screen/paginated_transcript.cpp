/*
 * Turns changes of the selected conversation into a window of message rows and decides when those
 * rows become visible. `start` joins store, scroll and renderer signals to the model's steps. A
 * changed conversation moves `startAt` and `cacheStartAt`, whose throttled subscriptions fill
 * `visibleMessages_` and hand the page before it to `preload`. `reset` hides the rows; they come
 * back through `setContentLoaded` and then `settle`, which scrolls before it uncovers them. The
 * delayed reveal steps carry `generation_`, so a reset voids them, and the view redraws on
 * `changed`.
 */
#include "app/conversation/screen/paginated_transcript.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/store_channels.h"
#include "app/conversation/message/message_services.h"
#include "app/conversation/message/message_view.h"
#include "app/telemetry/analytics_value.h"
#include "app/ui/shimmer_view.h"
#include "app/ui/view_utilities.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "app/ui/zorb_scroll_view_representable.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::screen {

using namespace std::chrono_literals;
using namespace ui::nodes;
using ui::Node;

namespace {

constexpr std::size_t kPageCharacters = 9999;
// A rested scroll this close to the top asks for the previous page.
constexpr double kLoadMoreOffset = 100;

// Returns the first match. A missing id and an id that is not in the list both give nullopt, so
// callers choose the fallback: the last message in `windowLength`, the first in `showWindow`, no
// work at all in `renderPageAhead`.
std::optional<std::size_t> indexOf(const std::vector<models::Message>& messages, const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (messages[i].localID == *id) return i;
  }
  return std::nullopt;
}

}  // namespace

// Walks back from the anchor and leaves `k` on the window's first message. With 50 short messages
// and no anchor, `k` goes from 49 to 29 and the result is 21: twenty counted plus the one it stops
// on. Anchored at index 29, the walk ends at 9 and gives 41. For a non-empty list the result lies
// between 1 and `n`, so `n - windowLength(...)` is a valid index.
std::size_t windowLength(const std::vector<models::Message>& messages, const std::optional<std::string>& anchor) {
  const std::size_t n = messages.size();
  if (n == 0) return 0;
  std::size_t k = indexOf(messages, anchor).value_or(n - 1);
  std::size_t counted = 0;
  std::size_t characters = 0;
  while (k > 0) {
    // Both limits are tested before a message is added, so the message that crosses the character
    // limit still belongs to the window. A last message of 12,000 characters is counted, the walk
    // stops on the one before it, and the window is 2 long.
    if (counted >= PaginatedTranscriptModel::kPageSize || characters > kPageCharacters) break;
    characters += foundation::graphemeCount(messages[k].message);
    ++counted;
    --k;
  }
  return n - k;
}

// Growth of the last message's text alone compares equal, which keeps streaming away from
// `takeChangedConversation`. Empty conversations compare as different, so a switch between two of
// them still gets through with its new id. Equal sizes and a non-empty `a` make
// `b.messages.back()` valid too.
bool sameTail(const models::Conversation& a, const models::Conversation& b) {
  if (a.messages.size() != b.messages.size() || a.messages.empty()) return false;
  const models::Message& x = a.messages.back();
  const models::Message& y = b.messages.back();
  return x.localID == y.localID && x.state == y.state;
}

// The check belongs here because `start` and `log` dereference these pointers untested. The
// constructor is private, so `make_shared` could not reach it. The model has to be owned by a
// shared pointer: the subscriptions and delayed steps rely on `weak_from_this`.
std::shared_ptr<PaginatedTranscriptModel> PaginatedTranscriptModel::create(Dependencies dependencies) {
  if (!dependencies.chat || !dependencies.contentLoader) {
    std::fprintf(stderr, "PaginatedTranscriptModel: made without its chat view model or renderer announcements\n");
    std::abort();
  }
  return std::shared_ptr<PaginatedTranscriptModel>(new PaginatedTranscriptModel(std::move(dependencies)));
}

PaginatedTranscriptModel::PaginatedTranscriptModel(Dependencies dependencies)
    : deps_(std::move(dependencies)), showCharacters_(deps_.showCharacters) {}

PaginatedTranscriptModel::~PaginatedTranscriptModel() = default;

void PaginatedTranscriptModel::log(const std::string& line) const {
  deps_.chat->host().log(line, telemetry::LogLevel::info);
}

// On the model's own value subjects, `dropFirst` skips the value they replay on subscription, so a
// restart does not repeat an old window change or page load.
void PaginatedTranscriptModel::start() {
  deps_.loop.assertCurrent();
  if (started_) return;
  started_ = true;
  std::weak_ptr<PaginatedTranscriptModel> weak = weak_from_this();
  auto& chat = *deps_.chat;
  auto& store = *chat.conversationsManager();
  auto& list = store.list();
  auto& scroll = *chat.zorbScrollViewModel();
  auto& loop = deps_.loop;
  // Wraps a step so that its subscription holds the model weakly. `cancellables_` is a member, so
  // a strong capture would form a cycle and the model would not be freed. The lock also keeps the
  // model alive while the step runs.
  auto with = [weak](auto step) {
    return [weak, step](const auto& value) {
      if (auto self = weak.lock()) step(*self, value);
    };
  };

  // Whether the shown conversation is generating depends on the selection and on the list of
  // generating ids. This subscription and the one on `generatingConversationLocalIDs` below each
  // combine their new value with the other's current one, so a change on either side is enough.
  list.selectedConversationLocalID()
      .sink(with([&store](PaginatedTranscriptModel& self, const std::string& id) {
        self.updateGenerating(id, store.tasks().generatingConversationLocalIDs().value());
      }))
      .store(cancellables_);
  chat.showCharactersChanged().removeDuplicates()
      .sink(with([](PaginatedTranscriptModel& self, bool shown) {
        if (self.showCharacters_ == shown) return;
        self.showCharacters_ = shown;
        self.changed();
      }))
      .store(cancellables_);
  store.switchedToConversationFromHistory()
      .sink(with([](PaginatedTranscriptModel& self, const std::string& id) { self.switchedToConversationFromHistory(id); }))
      .store(cancellables_);
  store.switchedToNewConversation()
      .sink(with([](PaginatedTranscriptModel& self, const models::Conversation&) { self.switchedToNewConversation(); }))
      .store(cancellables_);
  store.channels().selectedConversationTrialChanged()
      .sink(with([](PaginatedTranscriptModel& self, const std::string&) {
        self.log("ConversationView+Content - selectedConversationTrialChanged");
      }))
      .store(cancellables_);
  deps_.contentLoader->viewAppeared.sink(with([](PaginatedTranscriptModel& self, const std::string& id) {
    self.viewAppeared(id);
  })).store(cancellables_);
  deps_.contentLoader->viewLoaded.sink(with([](PaginatedTranscriptModel& self, const std::string& id) {
    self.viewLoaded(id);
  })).store(cancellables_);
  resetState.sink(with([](PaginatedTranscriptModel& self, const std::monostate&) { self.reset(); })).store(cancellables_);
  // `scrollCameToRest` only sends true; the load itself runs from here, so that the throttle can
  // limit it. The false that ends a load has no effect in this sink.
  isLoadingMore.dropFirst()
      .throttle(2s, loop, false)
      .sink(with([](PaginatedTranscriptModel& self, bool more) {
        if (more) self.loadPreviousPage();
      }))
      .store(cancellables_);
  list.selectedConversationChanged()
      .removeDuplicates(sameTail)
      .sink(with([](PaginatedTranscriptModel& self, const models::Conversation& c) { self.takeChangedConversation(c); }))
      .store(cancellables_);
  // Empty values are filtered out before the throttle, so clearing `startAt` in a reset neither
  // calls `showWindow` nor takes up a throttle interval.
  startAt.dropFirst()
      .filter([](const std::optional<std::string>& id) { return id.has_value(); })
      .throttle(1s, loop, false)
      .sink(with([](PaginatedTranscriptModel& self, const std::optional<std::string>& id) { self.showWindow(*id); }))
      .store(cancellables_);
  cacheStartAt.dropFirst()
      .filter([](const std::optional<std::string>& id) { return id.has_value(); })
      .throttle(1s, loop, false)
      .sink(with([](PaginatedTranscriptModel& self, const std::optional<std::string>& id) {
        self.renderPageAhead(*id);
      }))
      .store(cancellables_);
  // Without `dropFirst`, a resting false held at subscription would count as a scroll that had
  // just ended, and a transcript near its top would ask for a page at once.
  scroll.isDecelerating.dropFirst()
      .removeDuplicates()
      .throttle(100ms, loop, true)
      .filter([](bool decelerating) { return !decelerating; })
      .sink(with([](PaginatedTranscriptModel& self, bool) { self.scrollCameToRest(); }))
      .store(cancellables_);
  store.selectedMessageWithImage()
      .sink(with([](PaginatedTranscriptModel& self, const models::Message& m) { self.messageWithImage(m); }))
      .store(cancellables_);
  store.tasks().generatingConversationLocalIDs()
      .sink(with([&list](PaginatedTranscriptModel& self, const std::vector<std::string>& ids) {
        self.updateGenerating(list.selectedConversationLocalID().value(), ids);
      }))
      .store(cancellables_);
  chat.chatConversationManager().contentAdditionalTopInset
      .sink(with([](PaginatedTranscriptModel& self, const std::optional<double>& inset) {
        if (self.contentAdditionalTopInset_ == inset) return;
        self.contentAdditionalTopInset_ = inset;
        self.changed();
      }))
      .store(cancellables_);
}

// Leaves the window, the rows and the loading flags as they are, so a later `start` goes on from
// them. Steps already posted to the loop are not withdrawn: `generation_` stays the same here, so
// a pending reveal can still finish.
void PaginatedTranscriptModel::stop() {
  deps_.loop.assertCurrent();
  started_ = false;
  cancellables_.clear();
}

// ---- Resets and switches ----

void PaginatedTranscriptModel::reset() {
  deps_.loop.assertCurrent();
  log("ConversationView+Content - resetState");
  // Steps posted by `setContentLoaded` and `armRevealTimeout` hold the former number and return
  // once it differs, so a late reveal of the previous load cannot uncover the next one.
  ++generation_;
  visibleMessages_.clear();
  isLoading_ = true;
  startAt.send(std::nullopt);
  cacheStartAt.send(std::nullopt);
  isLoadingMore.send(false);
  viewsAppeared_.clear();
  // `viewAppeared` and `viewLoaded` ignore announcements while the content counts as loaded, so
  // without this the next rows would not be tracked. A pending `scrollToImageMessage` is left in
  // place on purpose of order: `settle` consumes it after the new rows have loaded.
  setContentLoaded(false);
  changed();
}

void PaginatedTranscriptModel::switchedToNewConversation() {
  deps_.loop.assertCurrent();
  log("ConversationView+Content - switchedToNewConversation");
  resetState.send({});
}

void PaginatedTranscriptModel::switchedToConversationFromHistory(const std::string& conversationID) {
  deps_.loop.assertCurrent();
  log("ConversationView+Content - switchedToConversationFromHistory");
  // Compares `conversationID`, not the local id. When that conversation is already held, nothing
  // has to be hidden, so a pending target is aligned right away and then cleared, or a later
  // `settle` would go to it again.
  if (conversation_ && conversation_->conversationID && *conversation_->conversationID == conversationID) {
    if (auto target = scrollToImageMessage.value()) {
      deps_.chat->zorbScrollViewModel()->alignItemToTop(*target);
      scrollToImageMessage.send(std::nullopt);
    }
    return;
  }
  resetState.send({});
}

// ---- A changed conversation ----

void PaginatedTranscriptModel::takeChangedConversation(const models::Conversation& conversation) {
  deps_.loop.assertCurrent();
  log("ConversationView+Content - selectedConversationChanged");
  auto& scroll = *deps_.chat->zorbScrollViewModel();
  scroll.allowContentSizeChanges.send(true);
  scroll.allowContentUpdates.send(true);
  auto lastID = [](const std::optional<models::Conversation>& c) -> std::optional<std::string> {
    if (!c || c->messages.empty()) return std::nullopt;
    return c->messages.back().localID;
  };
  // Has to be worked out before `conversation_` is overwritten. Only a different last id moves the
  // window; a new state of the same last message leaves `startAt` alone, so earlier pages the user
  // has opened stay open. An empty conversation gives nullopt, so its first message counts as a
  // change.
  const bool lastChanged = lastID(conversation) != lastID(conversation_);
  conversation_ = conversation;
  const bool identityChanged = conversationID_ != conversation.localID;
  conversationID_ = conversation.localID;
  if (identityChanged) rows_.retainOnly({});
  if (lastChanged) {
    const auto& messages = conversation.messages;
    if (messages.empty()) {
      startAt.send(std::nullopt);
      cacheStartAt.send(std::nullopt);
    } else {
      const std::size_t n = messages.size();
      // With 50 short messages the window starts at index 29 and the page ahead at index 9.
      // `startAt` is sent first because `renderPageAhead` takes it as the end of its page, and
      // `conversation_` is already set because both handlers search it.
      const std::string start = messages[n - windowLength(messages, std::nullopt)].localID;
      startAt.send(start);
      cacheStartAt.send(messages[n - windowLength(messages, start)].localID);
    }
  }
  isLoadingMore.send(false);
  changed();
}

// ---- Paging ----

void PaginatedTranscriptModel::scrollCameToRest() {
  deps_.loop.assertCurrent();
  // An offset of 99 asks for a page and 100 does not. A negative offset, from pulling past the
  // top, asks as well.
  if (deps_.chat->zorbScrollViewModel()->contentOffset.value().y >= kLoadMoreOffset) return;
  log("ConversationView+Content - loadPreviousPage");
  isLoadingMore.send(true);
}

// Moves both marks back by one page: the page rendered ahead joins the window, and the one before
// it is next to be rendered. With 50 short messages `startAt` goes from index 29 to 9 and
// `cacheStartAt` from 9 to 0; one more load puts both at 0, the whole conversation.
void PaginatedTranscriptModel::loadPreviousPage() {
  deps_.loop.assertCurrent();
  // Sends false on each way out, early returns included, so the flag does not stay true after a
  // load that found nothing to do.
  struct EndLoading {
    PaginatedTranscriptModel& model;
    ~EndLoading() { model.isLoadingMore.send(false); }
  } end{*this};
  if (!conversation_) return;
  if (!startAt.value()) {
    deps_.chat->host().log("ConversationView+Content - Empty startAt in loadPreviousPage", telemetry::LogLevel::error);
    return;
  }
  if (!cacheStartAt.value()) return;
  const auto& messages = conversation_->messages;
  // With all messages visible there is no page left; going on would only jump the scroll and log a
  // load event.
  if (visibleMessages_.size() >= messages.size()) return;
  const std::size_t n = messages.size();
  const std::size_t f = indexOf(messages, cacheStartAt.value()).value_or(0);
  const std::size_t k = n - windowLength(messages, cacheStartAt.value());
  const std::string previousFirst = *startAt.value();
  startAt.send(messages[f].localID);
  cacheStartAt.send(messages[k].localID);
  // The rows already read stay where they were: the former first row goes
  // back under the placeholder's height.
  std::weak_ptr<appui::ZorbScrollViewModel> scroll = deps_.chat->zorbScrollViewModel();
  // The id was copied before `startAt` moved on, so it still names the former first row. The delay
  // leaves time for the widened window, and the weak pointer keeps a pending jump from extending
  // the scroll model's life.
  deps_.loop.postAfter(10ms, [scroll, previousFirst] {
    if (auto s = scroll.lock()) s->jumpItemToTop(previousFirst, kPlaceholderHeight);
  });
  isLoadingMore.send(false);
  deps_.chat->host().logEvent("load_more_conversation",
                              foundation::Json{{"count", static_cast<std::int64_t>(messages.size())}},
                              telemetry::allTrackers());
}

// ---- Loading announcements ----

void PaginatedTranscriptModel::viewAppeared(const std::string& id) {
  deps_.loop.assertCurrent();
  if (isContentLoaded_) return;
  viewsAppeared_.insert(id);
}

// The content counts as loaded when the set runs empty: with a and b on screen, b finishing leaves
// a, and a finishing starts the reveal. The set holds an id once, however often its view appears,
// so one finish clears it.
void PaginatedTranscriptModel::viewLoaded(const std::string& id) {
  deps_.loop.assertCurrent();
  if (isContentLoaded_) return;
  viewsAppeared_.erase(id);
  if (viewsAppeared_.empty()) setContentLoaded(true);
}

// A second way to the reveal: the last row coming on screen is enough, whatever `viewsAppeared_`
// still holds. Ids left there have no effect while the content is loaded, and the next reset
// clears them.
void PaginatedTranscriptModel::rowAppeared(const std::string& id) {
  deps_.loop.assertCurrent();
  if (!visibleMessages_.empty() && visibleMessages_.back().localID == id) setContentLoaded(true);
}

// `viewLoaded`, `rowAppeared` and the reveal timeout can all report the same load; the equality
// test lets the first one through, so `settle` is posted once.
void PaginatedTranscriptModel::setContentLoaded(bool loaded) {
  if (loaded == isContentLoaded_) return;
  isContentLoaded_ = loaded;
  log(std::string("ConversationView+Content - isContentLoaded beginning ") + (loaded ? "true" : "false"));
  if (!loaded) return;
  // In seconds, growing with the rows: 21 rows wait 2 × 0.315 = 0.63 s, while three or fewer hit
  // the floor and wait 2 × 0.05 = 0.1 s.
  const double wait = 2 * std::max(0.015 * static_cast<double>(visibleMessages_.size()), 0.05);
  std::weak_ptr<PaginatedTranscriptModel> weak = weak_from_this();
  deps_.loop.postAfter(std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(wait)),
                       [weak, generation = generation_] {
                         auto self = weak.lock();
                         if (self && self->generation_ == generation) self->settle();
                       });
  log("ConversationView+Content - isContentLoaded end true");
}

// Scrolls while the rows are still transparent and only then clears `isLoading_`, so the jump is
// not seen. A requested message takes precedence over the end of the transcript and is cleared
// after use.
void PaginatedTranscriptModel::settle() {
  auto& scroll = *deps_.chat->zorbScrollViewModel();
  if (auto target = scrollToImageMessage.value()) {
    scroll.alignItemToTop(*target);
  } else {
    scroll.jumpToBottom();
  }
  isLoading_ = false;
  scrollToImageMessage.send(std::nullopt);
  changed();
}

// Rows whose views never announce their rendering would keep the
// transcript transparent for good: after a bounded wait the window counts
// as loaded.
void PaginatedTranscriptModel::armRevealTimeout() {
  // Each `showWindow` during a load arms another timer. The first to fire with rows present marks
  // the content loaded, and later ones see that and return. A timer that finds no rows does
  // nothing; the `showWindow` that brings them arms its own.
  if (isContentLoaded_ || !isLoading_) return;
  std::weak_ptr<PaginatedTranscriptModel> weak = weak_from_this();
  deps_.loop.postAfter(deps_.revealTimeout, [weak, generation = generation_] {
    auto self = weak.lock();
    if (!self || self->generation_ != generation || self->isContentLoaded_ || self->visibleMessages_.empty()) return;
    self->log("ConversationView+Content - rows shown without their loading announcements");
    self->viewsAppeared_.clear();
    // Takes the usual path, so the row-dependent wait and the scroll in `settle` still follow: the
    // rows show after `revealTimeout` plus that wait.
    self->setContentLoaded(true);
  });
}

// ---- The window and the page ahead ----

void PaginatedTranscriptModel::showWindow(const std::string& id) {
  deps_.loop.assertCurrent();
  log("ConversationView+Content - onChange startAt " + id);
  if (!conversation_) {
    visibleMessages_.clear();
  } else {
    const auto& messages = conversation_->messages;
    // An id that is no longer in the conversation opens the window at the first message instead of
    // leaving it empty. The copy runs to the end: index 29 of 50 gives 21 messages.
    const std::size_t from = indexOf(messages, id).value_or(0);
    visibleMessages_.assign(messages.begin() + static_cast<std::ptrdiff_t>(from), messages.end());
  }
  std::vector<std::string> ids;
  ids.reserve(visibleMessages_.size());
  for (const auto& m : visibleMessages_) ids.push_back(m.localID);
  rows_.retainOnly(ids);
  armRevealTimeout();
  changed();
}

void PaginatedTranscriptModel::renderPageAhead(const std::string& id) {
  deps_.loop.assertCurrent();
  if (!startAt.value() || !conversation_) return;
  const auto& messages = conversation_->messages;
  const auto first = indexOf(messages, id);
  const auto end = indexOf(messages, startAt.value());
  // The page excludes its end: marks at 9 and 29 pass messages 9 to 28, since 29 is already in the
  // window. Once both marks sit on the first message nothing is left to render, and the test also
  // keeps the iterator range below from running backwards.
  if (!first || !end || *first >= *end) return;
  if (deps_.preload) {
    deps_.preload(std::vector<models::Message>(messages.begin() + static_cast<std::ptrdiff_t>(*first),
                                               messages.begin() + static_cast<std::ptrdiff_t>(*end)));
  }
}

void PaginatedTranscriptModel::messageWithImage(const models::Message& message) {
  deps_.loop.assertCurrent();
  // Reads the list's current selection because `conversation_` follows only the changes that pass
  // `sameTail`. The local copy must outlive `prompt`, which refers into it.
  const models::Conversation selected = deps_.chat->conversationsManager()->list().selectedConversation();
  const auto index = indexOf(selected.messages, message.localID);
  // The scroll goes to the message just before this one, so an unknown message or the very first
  // has no target.
  if (!index || *index == 0) return;
  const std::string& prompt = selected.messages[*index - 1].localID;
  // During a load, `settle` will scroll anyway and would undo an alignment made now, so the target
  // is stored for it.
  if (isLoading_) {
    scrollToImageMessage.send(prompt);
  } else {
    deps_.chat->zorbScrollViewModel()->alignItemToTop(prompt);
  }
}

void PaginatedTranscriptModel::updateGenerating(const std::string& selected, const std::vector<std::string>& generating) {
  const bool on = std::find(generating.begin(), generating.end(), selected) != generating.end();
  if (on == isGenerating_) return;
  isGenerating_ = on;
  changed();
}

// ---- The column ----

namespace {

// The loading placeholder above the window while earlier messages exist.
Node placeholder(double height) {
  Node fill = ColorNode(ui::Color::system(ui::SystemColor::label).opacity(0.1));
  fill = appui::shimmering(fill, true, {}, appui::shimmerDefaultGradient(), 0.8, appui::ShimmerMode::mask(),
                           appui::Shimmer::Direction::horizontal);
  return fill.clipShape(ui::ShapeSpec{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 24, .continuous = true})
      .frame(std::nullopt, height)
      .padding(ui::Edge::horizontal, 16)
      .accessibilityIdentifier("transcript.placeholder");
}

}  // namespace

Node ConversationViewPaginatedContent(std::shared_ptr<PaginatedTranscriptModel> model) {
  return Component([model](ui::BuildContext& ctx) {
    ctx.observe(model);
    auto services = ctx.environmentObject<message::MessageServices>();
    const double maxContentWidth = appui::scaledMetric(ctx, 700);
    const double bottomPadding = appui::scaledMetric(ctx, 50);
    const double placeholderHeight = appui::scaledMetric(ctx, PaginatedTranscriptModel::kPlaceholderHeight);
    // Without services the gate counts as off, so the rows get the appear action below and can
    // trigger the reveal through `rowAppeared`. With the gate on, the reveal rests on the
    // renderer's announcements or the timeout.
    const bool selectionOn = services && services->gate("markdown_selection_enabled");

    Node column = EmptyNode();
    if (model->conversation() && !model->showCharacters()) {
      const models::Conversation& conversation = *model->conversation();
      const auto& visible = model->visibleMessages();
      std::vector<Node> rows;
      rows.reserve(visible.size() + 1);
      // An empty window gets no placeholder. With 21 of 50 messages visible it stands above them;
      // with all 50 visible it is gone.
      if (!visible.empty() && visible.size() < conversation.messages.size()) rows.push_back(placeholder(placeholderHeight));
      for (std::size_t i = 0; i < visible.size(); ++i) {
        const models::Message& m = visible[i];
        std::vector<Node> stack;
        // The inset sits inside the first message's scroll item, not in a row of its own, so
        // aligning that item to the top brings the inset along.
        if (i == 0 && model->contentAdditionalTopInset()) {
          stack.push_back(ColorNode(ui::Color::clear()).frame(std::nullopt, *model->contentAdditionalTopInset()));
        }
        Node row = model->rows().row({.conversation = conversation, .message = m,
                                      .throttleTime = PaginatedTranscriptModel::kThrottleTime});
        if (!selectionOn) {
          std::weak_ptr<PaginatedTranscriptModel> weak = model;
          row = row.onAppear([weak, id = m.localID] {
            if (auto self = weak.lock()) self->rowAppeared(id);
          });
        }
        stack.push_back(std::move(row));
        rows.push_back(appui::ZorbScrollItem(m.localID, VStack({.alignment = ui::HorizontalAlignment::center}, stack)));
      }
      // While loading, the column is transparent and not left out: the rows must be laid out for
      // their appear and rendering announcements to arrive, and those end the loading.
      column = VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0}, std::move(rows))
                   .opacity(model->isLoading() ? 0 : 1)
                   .transition(ui::AnyTransition::opacity())
                   .id(model->conversationID())
                   .accessibilityIdentifier("transcript.column");
    }
    const auto& hub = model->chat()->chatConversationManager();
    double barPadding = 0;
    if (hub.isSharedConversationView && hub.sharedConversationViewToolbarSize) {
      barPadding = hub.sharedConversationViewToolbarSize->height;
    }
    std::weak_ptr<PaginatedTranscriptModel> weak = model;
    // The first limit caps the content; the second lets the frame around it fill the available
    // width, so the column stays centred on wide screens.
    return VStack({.alignment = ui::HorizontalAlignment::center}, {column})
        .maxWidth(maxContentWidth)
        .maxWidth()
        .padding(ui::Edge::bottom, model->isGenerating() ? bottomPadding : 0)
        .padding(ui::Edge::bottom, barPadding)
        .animation(ui::Animation::spring(0.3, 1), model->isGenerating())
        .contentShape(ui::ShapeSpec{})
        .onReceive([weak]() -> std::function<void()> {
          if (auto self = weak.lock()) self->start();
          return [weak] {
            if (auto self = weak.lock()) self->stop();
          };
        })
        .accessibilityIdentifier("transcript.paginated");
  });
}

}  // namespace zorb::conversation::screen
