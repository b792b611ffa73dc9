#include "app/chat/conversation_list.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/chat/store_context.h"
#include "platform/runtime/main_loop.h"

namespace zorb::chat {

using models::Conversation;
using models::Message;
using telemetry::LogLevel;

namespace {

// The conversation every store of the process starts with, made on first use.
const Conversation& initialConversation(const runtime::Clock& clock) {
  static const Conversation initial(Conversation::Fields{}, {}, models::Date::now(clock));
  return initial;
}

ConversationListSnapshot snapshotOf(std::vector<Conversation> list) {
  return std::make_shared<const std::vector<Conversation>>(std::move(list));
}

}  // namespace

ConversationList::ConversationList(std::shared_ptr<const StoreContext> context)
    : context_(std::move(context)),
      conversations_(snapshotOf({initialConversation(context_->loop().clock())})),
      selectedConversationLocalID_(initialConversation(context_->loop().clock()).localID) {
  using namespace std::chrono_literals;
  auto& loop = context_->loop();
  // A conversation edit reaches the screens only while it is still selected,
  // and as the conversation is now: a newer state of it may have been
  // published and announced at once since the edit (a switch between
  // versions of a message does that), and the throttle's later delivery must
  // not take the screens back to the older one.
  selectedConversationChangedBuffer_.throttle(100ms, loop)
      .sink([this](const Conversation& conversation) {
        if (conversation.localID != selectedConversationLocalID_.value()) return;
        const auto list = conversations_.value();
        auto now = std::find_if(list->begin(), list->end(),
                                [&](const Conversation& c) { return c.localID == conversation.localID; });
        if (now != list->end()) {
          sendSelectedConversation(*now, list);
        } else {
          sendSelectedConversation(conversation, nullptr);
        }
      })
      .store(cancellables_);
  // Two throttled paths side by side: the fast one keeps the transcript
  // fluent, the slow one delivers the latest state again should a view have
  // dropped the fast one's value.
  messageChangedBuffer_.throttle(100ms, loop)
      .sink([this](const Message& message) { messageChanged_.send(message); })
      .store(cancellables_);
  messageChangedBuffer_.throttle(500ms, loop)
      .sink([this](const Message& message) { messageChanged_.send(message); })
      .store(cancellables_);
  selectedConversationLocalID_.removeDuplicates()
      .sink([this](const std::string& localID) { uniqueSelectedConversationLocalID_.send(localID); })
      .store(cancellables_);
}

ConversationList::~ConversationList() {
  for (auto& subscription : cancellables_) subscription.cancel();
}

// ---- Reads ----

std::optional<Conversation> ConversationList::conversation(const std::string& localID) const {
  const auto list = conversations_.value();
  auto it = std::find_if(list->begin(), list->end(), [&](const Conversation& c) { return c.localID == localID; });
  if (it == list->end()) return std::nullopt;
  return *it;
}

std::optional<Conversation> ConversationList::conversationWithServerID(const std::string& conversationID) const {
  const auto list = conversations_.value();
  auto it = std::find_if(list->begin(), list->end(),
                         [&](const Conversation& c) { return c.conversationID == conversationID; });
  if (it == list->end()) return std::nullopt;
  return *it;
}

Conversation ConversationList::selectedConversation() {
  const auto list = conversations_.value();
  const std::string selected = selectedConversationLocalID_.value();
  auto byLocalID = [&](const Conversation& c) { return c.localID == selected; };
  if (auto it = std::find_if(list->begin(), list->end(), byLocalID); it != list->end()) return *it;
  if (auto it = std::find_if(searchResults_.begin(), searchResults_.end(), byLocalID); it != searchResults_.end()) {
    return *it;
  }
  if (auto it = std::find_if(list->begin(), list->end(), [](const Conversation& c) { return !c.conversationID; });
      it != list->end()) {
    return *it;
  }
  // Reads before the fresh conversation is listed give the same one.
  if (freshSelection_) return *freshSelection_;
  context_->log("No conversation for selected ID??? selected local id: " + selected +
                    " conversations: " + std::to_string(list->size()),
                LogLevel::error);
  freshSelection_ = context_->makeEmptyConversation();
  context_->loop().async(guard_.wrap([this] { listFreshSelection(); }));
  return *freshSelection_;
}

void ConversationList::listFreshSelection() {
  if (!freshSelection_) return;
  Conversation fresh = *std::exchange(freshSelection_, std::nullopt);
  select(fresh.localID);
  std::vector<Conversation> next{fresh};
  const auto current = conversations_.value();
  next.insert(next.end(), current->begin(), current->end());
  publish(std::move(next));
}

std::optional<models::FriendConversation> ConversationList::selectedCompanionFriendConversation() const {
  const auto companion = selectedCompanionID_.value();
  const auto& services = context_->services();
  if (!companion || !services.friendsConversations) return std::nullopt;
  const auto friends = services.friendsConversations();
  if (!friends) return std::nullopt;
  for (const auto& entry : *friends) {
    if (entry.avatarID == *companion) return entry;
  }
  return std::nullopt;
}

// ---- Selection ----

void ConversationList::select(const std::string& localID) {
  context_->assertOnLoop();
  // A conversation chosen while a repairing fresh one still waits to be
  // listed wins: the queued listing would take the selection back from it
  // (a conversation opened from a link just as a history page replaced the
  // list would lose its selection to an empty one).
  if (freshSelection_ && freshSelection_->localID != localID) freshSelection_.reset();
  selectedConversationLocalID_.send(localID);
}

void ConversationList::announceSelectedConversation(const Conversation& conversation) {
  context_->assertOnLoop();
  // An announced conversation is mostly a copy of the listed one: where it
  // equals that, the listed one is shared.
  const auto list = conversations_.value();
  auto listed = std::find_if(list->begin(), list->end(),
                             [&](const Conversation& c) { return c.localID == conversation.localID; });
  if (listed != list->end() && *listed == conversation) {
    sendSelectedConversation(*listed, list);
  } else {
    sendSelectedConversation(conversation, nullptr);
  }
}

void ConversationList::sendSelectedConversation(const Conversation& conversation, const ConversationListSnapshot& list) {
  selectedConversationChanged_.send(conversation);
  sharedSelectedConversationChanged_.send(list ? std::shared_ptr<const Conversation>(list, &conversation)
                                               : std::make_shared<const Conversation>(conversation));
}

void ConversationList::setSearchResults(std::vector<Conversation> results) {
  context_->assertOnLoop();
  searchResults_ = std::move(results);
}

void ConversationList::selectCompanion(std::optional<std::string> companionID) {
  context_->assertOnLoop();
  selectedCompanionID_.send(std::move(companionID));
}

// ---- Edits ----

void ConversationList::publish(std::vector<Conversation> list) {
  context_->assertOnLoop();
  conversations_.send(snapshotOf(std::move(list)));
}

bool ConversationList::applyConversationChange(const std::string& conversationLocalID,
                                               const std::function<void(Conversation&)>& change) {
  context_->assertOnLoop();
  // An edit of the fresh conversation a read just gave (a turn sent into
  // it) lists it first, instead of waiting for its queued listing.
  if (freshSelection_ && freshSelection_->localID == conversationLocalID) listFreshSelection();
  const auto current = conversations_.value();
  auto at = std::find_if(current->begin(), current->end(),
                         [&](const Conversation& c) { return c.localID == conversationLocalID; });
  if (at == current->end()) {
    context_->log("No conversation for ID " + conversationLocalID, LogLevel::warning);
    return false;
  }
  std::vector<Conversation> next = *current;
  Conversation& edited = next[static_cast<std::size_t>(at - current->begin())];
  change(edited);
  Conversation changed = edited;
  publish(std::move(next));
  // Only the selected conversation: the buffer's throttle keeps its latest
  // value, so another conversation's edit would hide the selected one's.
  if (selectedConversationLocalID_.value() == conversationLocalID) selectedConversationChangedBuffer_.send(changed);
  return true;
}

bool ConversationList::applyMessageChange(const std::string& conversationLocalID, const std::string& messageLocalID,
                                          const models::MessageChange& change) {
  context_->assertOnLoop();
  if (freshSelection_ && freshSelection_->localID == conversationLocalID) listFreshSelection();
  const auto current = conversations_.value();
  const bool listed = std::any_of(current->begin(), current->end(),
                                  [&](const Conversation& c) { return c.localID == conversationLocalID; });
  if (!listed) {
    context_->log("[edit message] no conversation for " + conversationLocalID, LogLevel::warning);
    return false;
  }
  return applyConversationChange(conversationLocalID, [&](Conversation& conversation) {
    conversation.editMessage(
        messageLocalID, [this](const Message& message) { messageChangedBuffer_.send(message); }, change,
        [this](int level, std::string_view line) { context_->log(line, static_cast<LogLevel>(level)); });
  });
}

void ConversationList::keepListed(const Conversation& conversation) {
  context_->assertOnLoop();
  if (freshSelection_ && freshSelection_->localID == conversation.localID) {
    listFreshSelection();
    return;
  }
  if (this->conversation(conversation.localID)) return;
  context_->log("Listing again the conversation " + conversation.localID + " a turn was sent into",
                LogLevel::warning);
  select(conversation.localID);
  std::vector<Conversation> next{conversation};
  const auto current = conversations_.value();
  next.insert(next.end(), current->begin(), current->end());
  publish(std::move(next));
}

void ConversationList::replaceConversations(std::vector<Conversation> conversations) {
  publish(std::move(conversations));
}

void ConversationList::showTrailTo(const std::string& conversationLocalID, const std::string& messageLocalID) {
  context_->assertOnLoop();
  std::vector<Conversation> next = *conversations_.value();
  for (auto& c : next) {
    if (c.localID != conversationLocalID) continue;
    if (auto trail = c.messageTree.trail(messageLocalID)) c.messages = *trail;
    break;
  }
  publish(std::move(next));
}

void ConversationList::sortByRecency() {
  context_->assertOnLoop();
  std::vector<Conversation> next = *conversations_.value();
  sortConversationsByRecency(next);
  publish(std::move(next));
}

void ConversationList::sortConversationsByRecency(std::vector<Conversation>& list) {
  std::stable_sort(list.begin(), list.end(), models::conversationPrecedes);
}

void ConversationList::announceMessageEdit(const Message& message) {
  context_->assertOnLoop();
  messageChangedBuffer_.send(message);
}

}  // namespace zorb::chat
